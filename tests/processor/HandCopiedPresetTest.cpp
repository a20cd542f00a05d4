#include "PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <ostream>
#include <thread>

namespace juce
{
inline void PrintTo (const StringArray& names, std::ostream* os) { *os << '{' << names.joinIntoString (", ") << '}'; }
} // namespace juce

namespace
{
using Preset = ondrix::PresetManager::Preset;

juce::File presetFile (const juce::String& relativePath)
{
    return OndrixAudioProcessor::getPresetRootDirectory().getChildFile (relativePath + ".ond");
}

juce::StringArray namesIn (ondrix::PresetManager& presets, const char* category)
{
    juce::StringArray names;
    for (const auto& p : presets.getPresetsInCategory (category))
        names.add (p.name.toString());
    return names;
}

// What a browser shows: on every list change it reads the lists again, as the preset window does.
struct BrowserLists : ondrix::PresetManager::PresetManagerListener
{
    explicit BrowserLists (ondrix::PresetManager& m) : presets (m) { presets.addListener (this); }
    ~BrowserLists() override { presets.removeListener (this); }

    void presetChanged (const Preset&) override {}
    void presetListChanged() override
    {
        offMessageThread += juce::MessageManager::getInstance()->isThisTheMessageThread() ? 0 : 1;
        const std::lock_guard<std::mutex> lock (mutex);
        factory = namesIn (presets, "Factory");
        user = namesIn (presets, "User");
        ++listChanges;
    }

    ondrix::PresetManager& presets;
    std::mutex mutex;
    juce::StringArray factory, user;
    std::atomic<int> listChanges { 0 }, offMessageThread { 0 };
};

struct HandCopiedPresetTest : ::testing::Test
{
    // A fresh preset tree with three presets, and an instance that has listed them.
    void startInstance()
    {
        processor.reset();
        OndrixAudioProcessor::getPresetRootDirectory().deleteRecursively();
        processor = std::make_unique<OndrixAudioProcessor>();
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        for (const auto* name : { "Factory/Clean", "User/Old", "User/Warm" })
            writeFile (name, state);
        processor = std::make_unique<OndrixAudioProcessor>(); // starts with those three listed
    }

    static void writeFile (const juce::String& relativePath, const juce::MemoryBlock& bytes)
    {
        const auto f = presetFile (relativePath);
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    std::unique_ptr<OndrixAudioProcessor> processor;
};

struct Change
{
    const char* what;
    std::function<void (OndrixAudioProcessor&)> make;
    juce::StringArray userAfter;
};

const Change changes[] = {
    { "load", [] (OndrixAudioProcessor& p) { EXPECT_TRUE (p.presetManager->loadPreset (Preset (presetFile ("Factory/Clean"), "Factory"))); },
      { "Fresh User", "Warm" } },
    // From the default preset a step goes to the first preset of the first category.
    { "step", [] (OndrixAudioProcessor& p) { p.presetManager->incrementPreset (true); }, { "Fresh User", "Warm" } },
    { "save", [] (OndrixAudioProcessor& p) { p.savePreset ("Saved"); }, { "Fresh User", "Saved", "Warm" } },
};
} // namespace

// Files copied into the preset folders of a running instance, or deleted from them, show in
// the browser after the next load, step or save.
TEST_F (HandCopiedPresetTest, CopiedAndDeletedFilesShowAfterTheNextChange)
{
    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        startInstance();
        auto& presets = *processor->presetManager;
        BrowserLists browser (presets);
        testing_support::pumpMessages (20);
        ASSERT_EQ (browser.listChanges, 0);

        const auto copy = presetFile ("Factory/Clean").loadFileAsString();
        ASSERT_TRUE (presetFile ("Factory/Fresh Factory").replaceWithText (copy));
        ASSERT_TRUE (presetFile ("User/Fresh User").replaceWithText (copy));
        ASSERT_TRUE (presetFile ("User/Old").deleteFile());
        EXPECT_EQ (namesIn (presets, "User"), juce::StringArray ({ "Old", "Warm" })); // nothing walked yet

        c.make (*processor);

        EXPECT_EQ (namesIn (presets, "Factory"), juce::StringArray ({ "Clean", "Fresh Factory" }));
        EXPECT_EQ (namesIn (presets, "User"), c.userAfter);
        EXPECT_EQ (presets.getCurrentPreset().file, c.userAfter.contains ("Saved") ? presetFile ("User/Saved") : presetFile ("Factory/Clean"));

        // The browser hears of it on the message thread, once the change has returned.
        EXPECT_EQ (browser.listChanges, 0);
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return browser.listChanges > 0; }, 2000));
        testing_support::pumpMessages (20);
        EXPECT_EQ (browser.offMessageThread, 0);
        const std::lock_guard<std::mutex> lock (browser.mutex);
        EXPECT_EQ (browser.factory, juce::StringArray ({ "Clean", "Fresh Factory" }));
        EXPECT_EQ (browser.user, c.userAfter);
    }
}

// One walk of the folders per change of the current preset, whichever way it changes; a session
// restored on the host's thread copies the record's file and category one after the other.
TEST_F (HandCopiedPresetTest, EachChangeWalksTheFoldersOnce)
{
    startInstance();
    auto& presets = *processor->presetManager;
    const auto stateAt = [&] (const char* path, const char* category) {
        EXPECT_TRUE (presets.loadPreset (Preset (presetFile (path), category)));
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        return state;
    };
    const auto cleanSession = stateAt ("Factory/Clean", "Factory");
    const auto warmSession = stateAt ("User/Warm", "User");
    const auto restore = [&] (const juce::MemoryBlock& state) { processor->setStateInformation (state.getData(), (int) state.getSize()); };

    struct Case
    {
        const char* what;
        std::function<void()> change;
        juce::File current;
    };
    const Case cases[] = {
        { "load", [&] { EXPECT_TRUE (presets.loadPreset (Preset (presetFile ("User/Old"), "User"))); }, presetFile ("User/Old") },
        { "step", [&] { presets.incrementPreset (true); }, presetFile ("User/Warm") },
        { "save", [&] { processor->savePreset ("Saved"); }, presetFile ("User/Saved") },
        { "restore", [&] { restore (cleanSession); }, presetFile ("Factory/Clean") },
        { "restore on the host's thread", [&] { std::thread host ([&] { restore (warmSession); }); host.join(); }, presetFile ("User/Warm") },
        { "restore another category on the host's thread", [&] { std::thread host ([&] { restore (cleanSession); }); host.join(); },
          presetFile ("Factory/Clean") },
    };

    for (const auto& c : cases)
    {
        const auto before = presets.getFolderScanCount();
        c.change();
        testing_support::pumpMessages (20);
        EXPECT_EQ (presets.getFolderScanCount() - before, 1) << c.what;
        EXPECT_EQ (presets.getCurrentPreset().file, c.current) << c.what;
    }
}
