/*
 * Keeps a slider and one registered parameter in step. Parameter values arrive through the
 * attachment's callback, which moves the slider under a guard flag; slider changes come back
 * through the listener methods, which write to the manager. Drag notifications are counted so that
 * one host gesture spans a whole drag.
 */
#include "SliderAttachment.h"

#include "ScopedChangeGesture.h"
#include "SliderRange.h"

namespace ondrix
{
namespace
{
// The constructor taking conversion functions leaves interval at 0 and skew at 1, so these fields
// are copied separately for the slider to read.
juce::NormalisableRange<double> toSliderRange (const juce::NormalisableRange<float>& source)
{
    auto range = makeSliderRange (source);
    range.interval = (double) source.interval;
    range.skew = (double) source.skew;
    range.symmetricSkew = source.symmetricSkew;
    return range;
}
} // namespace

SliderAttachment::SliderAttachment (ParameterManager& m, const juce::String& id, juce::Slider& s)
    : manager (m),
      slider (s),
      paramId (id),
      attachment (m, id, [this] (float value)
                  {
                      // The synchronous notification runs sliderValueChanged before setValue
                      // returns; the flag makes it return early, so the value is not written back.
                      const juce::ScopedValueSetter<bool> guard (ignoreCallbacks, true);
                      slider.setValue ((double) value, juce::sendNotificationSync);
                  })
{
    // The text functions capture this pointer and stay on the slider after the attachment is gone,
    // so the record must outlive their use.
    const ParamData* record = &manager.parameters.at (paramId);

    switch (record->type)
    {
        case ParamData::floatType:
            slider.valueFromTextFunction = [record] (const juce::String& text) { return (double) record->valueFromString (text); };
            slider.textFromValueFunction = [record] (double value) { return record->stringFromValue ((float) value, 0); };
            break;
        case ParamData::choiceType:
            slider.valueFromTextFunction = [record] (const juce::String& text) { return (double) record->intFromString (text); };
            slider.textFromValueFunction = [record] (double value) { return record->stringFromInt ((int) value, 0); };
            break;
        case ParamData::boolType:
            slider.valueFromTextFunction = [record] (const juce::String& text) { return record->boolFromString (text) ? 1.0 : 0.0; };
            slider.textFromValueFunction = [record] (double value) { return record->stringFromBool (value != 0.0, 0); };
            break;
        default:
            break; // int parameters keep the slider's own number text
    }

    slider.setDoubleClickReturnValue (true, (double) record->defaultValue);
    slider.setNormalisableRange (toSliderRange (record->range));

    // The range must be in place by now, or the slider would clip the value to its old limits.
    attachment.parameterChanged (paramId, manager.getValue (paramId));
    // An unchanged value triggers no notification, so the slider's own hook is called explicitly.
    slider.valueChanged();
    slider.addListener (this);
}

SliderAttachment::~SliderAttachment()
{
    slider.removeListener (this);

    // Destruction in mid-drag would otherwise leave the host's gesture open.
    if (dragDepth > 0)
        manager.endChangeGesture (paramId);
}

void SliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (ignoreCallbacks)
        return;

    const auto value = (float) slider.getValue();

    if (dragDepth > 0)
    {
        manager.setValue (paramId, value);
        return;
    }

    // A value set outside a drag (typed into the label, set by code) still gets a gesture of its
    // own: hosts that record automation by gestures would drop a bare change.
    const ScopedChangeGesture gesture (manager, paramId);
    manager.setValue (paramId, value);
}

void SliderAttachment::sliderDragStarted (juce::Slider*)
{
    if (dragDepth++ == 0)
        manager.beginChangeGesture (paramId);
}

void SliderAttachment::sliderDragEnded (juce::Slider*)
{
    // Start, start, end, end takes the depth through 1, 2, 1, 0, so only the last end closes the
    // gesture. An end without a start is ignored.
    if (dragDepth > 0 && --dragDepth == 0)
        manager.endChangeGesture (paramId);
}
} // namespace ondrix
