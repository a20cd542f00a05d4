#pragma once

#include "../ParameterManager.h"
#include "../SliderAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ondrix
{
/** Binds a slider straight to its host parameter through JUCE's parameter attachment, and keeps
    the two parameters of a linked pair apart: the slider's legal values follow the registry's
    link records (see snapLinked). A click, a key or a typed value reaches the host as one
    complete gesture; a drag as one gesture around all its values. Host changes move the slider
    without being sent back.

    An internal value has no host parameter; its slider then goes through the registry (an
    ondrix::SliderAttachment) with the same link-aware snapping. */
class LinkedSliderAttachment : public juce::Slider::Listener
{
public:
    LinkedSliderAttachment (ParameterManager& manager, const juce::String& id, juce::Slider& slider);
    ~LinkedSliderAttachment() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    /** The legal value nearest to `value` for the id, with the range's start and end set to the
        given ones: the record's own snapping, then, for a link of kind 3, the first parameter of
        the pair is kept at least `gap` below the end and the second at least `gap` above the
        start (in normalised units for mode 1, in the parameter's units otherwise). */
    static float snapLinked (const ParameterManager& manager, const juce::String& id, double start, double end, double value);

    static constexpr int separatingLinkKind = 3;

private:
    juce::NormalisableRange<double> makeSliderRange (const juce::NormalisableRange<float>& source) const;

    bool dragging = false;
    ParameterManager* manager;
    juce::Slider& slider;
    juce::String paramId;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> link;
    std::unique_ptr<SliderAttachment> registryLink;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (LinkedSliderAttachment)
};
} // namespace ondrix
