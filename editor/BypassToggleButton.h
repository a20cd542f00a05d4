#pragma once

#include "ButtonAttachment.h"
#include "ParameterManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The power switch: a filled circle bound to the power parameter. */
class BypassToggleButton : public juce::ToggleButton
{
public:
    BypassToggleButton (ondrix::ParameterManager& manager, const juce::String& id);
    ~BypassToggleButton() override;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    /** The fill for the toggle state and the given mouse state. */
    juce::Colour getFillColour (bool isOver, bool isDown) const;

private:
    ondrix::ParameterManager& manager;
    juce::String paramId;
    std::unique_ptr<ondrix::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassToggleButton)
};
