#pragma once

#include "ButtonAttachment.h"
#include "ParameterManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A switch bound to a boolean parameter, drawn as one of two embedded pictures. */
class ImageToggle : public juce::ToggleButton
{
public:
    ImageToggle (ondrix::ParameterManager& manager, const juce::String& id);
    ~ImageToggle() override;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    ondrix::ParameterManager& manager;
    juce::String paramId;
    std::unique_ptr<ondrix::ButtonAttachment> attachment;
    juce::Image offImage, onImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageToggle)
};
