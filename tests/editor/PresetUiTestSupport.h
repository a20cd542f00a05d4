#pragma once

#include "../framework/RegistryFixture.h"

#include "OndrixPluginProcessor.h"
#include "PresetManager.h"
#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace presetui_test
{
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false);
}

// A fresh, empty folder for one test.
inline juce::File freshFolder (const juce::String& name)
{
    auto folder = testing_support::scratchHome().getNonexistentChildFile (name, {}, false);
    folder.createDirectory();
    return folder;
}

/** A processor with a few parameters, a preset library over a scratch root, and the user-preset
    save of the plug-in's processor: a free file in "User", never overwriting one. */
class UiTestProcessor : public RegistryProcessor, public ondrix::OndrixPluginProcessor
{
public:
    /** The preset files (paths below the root, without extension) are written before the
        library first scans the root. */
    UiTestProcessor (const juce::File& presetRoot, const juce::StringArray& presetPaths = {}) : root (presetRoot)
    {
        registerRecords ({ makeBool ("power", true),
                           makeChoice ("reverb_type", { "plate", "hall", "spring" }, 0),
                           makeChoice ("reverb_position", { "one", "two", "three", "four" }, 0) });

        for (const auto& path : presetPaths)
            writePresetFile (path);

        presets = std::make_unique<ondrix::PresetManager> (*this, manager, root, ".ond", nullptr, "Default Preset");
        presets->presetLoader = [this] (const void* data, int size)
        {
            manager.loadPresetState (data, size);
            if (duringLoad)
                duringLoad();
        };
    }

    ~UiTestProcessor() override { presets.reset(); }

    void getStateInformation (juce::MemoryBlock& block) override
    {
        juce::MemoryOutputStream out (block, false);
        manager.getValueTreeState()->state.writeToStream (out);
    }

    void savePreset (juce::String name) override
    {
        ++saveCalls;
        auto user = root.getChildFile ("User");
        if (! user.isDirectory())
            user.createDirectory();
        presets->savePreset (user.getNonexistentChildFile (name, ".ond", false));
    }

    juce::File writePresetFile (const juce::String& path)
    {
        juce::MemoryBlock blob;
        getStateInformation (blob);
        auto file = root.getChildFile (path + ".ond");
        file.getParentDirectory().createDirectory();
        file.replaceWithData (blob.getData(), blob.getSize());
        return file;
    }

    juce::File root;
    std::unique_ptr<ondrix::PresetManager> presets;
    std::function<void()> duringLoad; // runs inside every preset load, after the state is applied
    int saveCalls = 0;
};
} // namespace presetui_test
