#pragma once

#include "../PresetManager.h"
#include "PresetChangeForwarder.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
/** The framework's preset bar: a filled rounded bar with the current preset's name in upper
    case at its right; a click anywhere on it opens or closes the browser with its closer. */
class PresetCombo : public juce::Component,
                    public juce::SettableTooltipClient,
                    public PresetManager::PresetManagerListener
{
public:
    static constexpr float fontPointHeight = 12.0f;

    PresetCombo (PresetManager& presetManager, juce::Component& presetWindow, juce::Component& windowCloser);
    ~PresetCombo() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    void presetChanged (const PresetManager::Preset& preset) override;
    void presetListChanged() override;

    /** The text the bar draws. */
    juce::String getShownText() const;

    PresetManager::Preset shownPreset { juce::File(), juce::Identifier ("NONE") };
    /** Marks the shown preset as changed ("*" after the name); nothing in the framework sets it. */
    bool modified = false;

private:
    PresetManager& presetManager;
    juce::Component& presetWindow;
    juce::Component& windowCloser;
    juce::Font font;
    PresetChangeForwarder forwarder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCombo)
};
} // namespace ondrix
