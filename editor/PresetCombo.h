#pragma once

#include "ui/PresetChangeForwarder.h"
#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The bar across the top of the editor that shows the current preset; a click in its middle
    opens or closes the preset browser together with the window closer behind it. */
class PresetCombo : public juce::Component,
                    public juce::SettableTooltipClient,
                    public ondrix::PresetManager::PresetManagerListener
{
public:
    // The bar's ends hold the editor's step and save buttons.
    static constexpr int endMargin = 50;

    PresetCombo (ondrix::PresetManager& presetManager, juce::Component& presetWindow, juce::Component& windowCloser);
    ~PresetCombo() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    void presetChanged (const ondrix::PresetManager::Preset& preset) override;
    void presetListChanged() override;

    /** Shows or hides the browser and the window closer, always both. */
    void setBrowserShown (bool shouldShow);

    juce::Rectangle<float> getHitArea() const { return hitArea; }
    bool isHovered() const { return hovered; }
    juce::String getShownName() const { return shownPreset.name.toString().toLowerCase(); }

    ondrix::PresetManager::Preset shownPreset { juce::File(), juce::Identifier ("NONE") };

private:
    ondrix::PresetManager& presetManager;
    juce::Component& presetWindow;
    juce::Component& windowCloser;
    juce::Rectangle<float> hitArea;
    bool hovered = false;
    juce::Font font;
    ondrix::PresetChangeForwarder forwarder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCombo)
};
