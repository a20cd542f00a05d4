#pragma once

#include "ParameterManagerAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
/** Binds a slider to one parameter both ways: the slider takes the parameter's range, text
    conversions and default (double-click), and every user change is written to the registry
    inside a host change gesture. Parameter changes from elsewhere move the slider on the message
    thread without being echoed back. */
class SliderAttachment : public juce::Slider::Listener
{
public:
    SliderAttachment (ParameterManager& manager, const juce::String& id, juce::Slider& slider);
    ~SliderAttachment() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

private:
    ParameterManager& manager;
    juce::Slider& slider;
    juce::String paramId;
    ParameterManagerAttachment attachment;
    bool ignoreCallbacks = false;
    // Nesting depth of the slider's drag notifications; a gesture is open while it is above 0.
    int dragDepth = 0;

    JUCE_DECLARE_NON_COPYABLE (SliderAttachment)
};
} // namespace ondrix
