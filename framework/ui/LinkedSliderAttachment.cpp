/*
 * Connects a slider to a host parameter, or to the registry when the id has no host parameter, and
 * in both cases gives it a range whose snapping respects linked pairs. Slider changes go out
 * through the listener methods, as part of a gesture while dragging and as a complete gesture
 * otherwise. Host changes come in through the parameter attachment's callback, with a flag that
 * stops them from going back out. The registry path leaves the parameter attachment null, which
 * turns the listener methods into no-ops.
 */
#include "LinkedSliderAttachment.h"

#include "../SliderRange.h"

namespace ondrix
{
namespace
{
// Returns the first link that names the id in any of its three places, or null when there is none.
const ParameterManager::LinkInfo* findLink (const ParameterManager& manager, const juce::String& id)
{
    for (const auto& link : manager.links)
        if (link.ids[0] == id || link.ids[1] == id || link.ids[2] == id)
            return &link;

    return nullptr;
}
} // namespace

float LinkedSliderAttachment::snapLinked (const ParameterManager& manager, const juce::String& id, double start, double end, double value)
{
    // Works on a copy, so the record's own range keeps its start and end.
    auto range = manager.parameters.at (id).range;
    range.start = (float) start;
    range.end = (float) end;
    auto v = range.snapToLegalValue ((float) value);

    // An id without a link, a link of another kind and the link's third id need no separation and
    // keep the plain snapped value.
    const auto* link = findLink (manager, id);
    if (link == nullptr || link->kind != separatingLinkKind || link->ids[2] == id)
        return v;

    const bool normalised = link->mode == 1;
    if (normalised)
        v = range.convertTo0to1 (v);

    const auto lo = normalised ? 0.0f : range.start;
    const auto hi = normalised ? 1.0f : range.end;

    // With a range of 0 to 100, a gap of 5 and mode 0, the first id turns 98 into 95 and the
    // second turns 2 into 5. In mode 1 with a linear range of 0 to 200 and a gap of 0.1, the first
    // id stops at 0.9, which converts back to 180.
    if (link->ids[0] == id)
        v = juce::jmin (v, hi - link->gap);
    else
        v = juce::jmax (v, lo + link->gap);

    return normalised ? range.convertFrom0to1 (v) : v;
}

juce::NormalisableRange<double> LinkedSliderAttachment::makeSliderRange (const juce::NormalisableRange<float>& source) const
{
    // The slider keeps this function, possibly longer than the attachment lives, so it captures
    // the manager and a copy of the id rather than this object. The manager must outlive the
    // slider's use of the range.
    return ondrix::makeSliderRange (source, [m = manager, id = paramId] (double start, double end, double value)
    {
        return (double) snapLinked (*m, id, start, end, value);
    });
}

LinkedSliderAttachment::LinkedSliderAttachment (ParameterManager& m, const juce::String& id, juce::Slider& s)
    : manager (&m), slider (s), paramId (id), parameter (m.getParam (id))
{
    if (parameter == nullptr)
    {
        // An internal value: the registry is its only home.
        registryLink = std::make_unique<SliderAttachment> (m, id, slider);
        // Set after the registry attachment is made, so that the link-aware range is the one left
        // in force.
        slider.setNormalisableRange (makeSliderRange (m.parameters.at (id).range));
        return;
    }

    auto* param = parameter;
    slider.valueFromTextFunction = [param] (const juce::String& text)
    {
        // Typed text becomes a proportion, is held within 0 to 1, and is then converted to the
        // nearest legal value in the parameter's units.
        const auto proportion = juce::jlimit (0.0f, 1.0f, param->getValueForText (text));
        const auto& range = param->getNormalisableRange();
        return (double) range.snapToLegalValue (range.convertFrom0to1 (proportion));
    };
    slider.textFromValueFunction = [param] (double value)
    {
        const auto& range = param->getNormalisableRange();
        return param->getText (range.convertTo0to1 (range.snapToLegalValue ((float) value)), 0);
    };
    slider.setNormalisableRange (makeSliderRange (parameter->getNormalisableRange()));
    slider.setDoubleClickReturnValue (true, (double) parameter->convertFrom0to1 (parameter->getDefaultValue()));

    link = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float value)
    {
        // The synchronous notification reaches sliderValueChanged while the guard is still set, so
        // the host's value is not echoed back to it.
        const juce::ScopedValueSetter<bool> guard (ignoreCallbacks, true);
        slider.setValue ((double) value, juce::sendNotificationSync);
    });
    link->sendInitialUpdate();
    // Listening starts after the initial update, so filling in the first value sends nothing to
    // the host.
    slider.addListener (this);
}

LinkedSliderAttachment::~LinkedSliderAttachment()
{
    if (link == nullptr)
        return;

    slider.removeListener (this);

    // Closes the gesture of a drag that is still under way, since no drag-end call can arrive any
    // more.
    if (dragging)
        parameter->endChangeGesture();

    link.reset();
}

void LinkedSliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (ignoreCallbacks || link == nullptr)
        return;

    const auto value = (float) slider.getValue();

    if (dragging)
        link->setValueAsPartOfGesture (value);
    else
        link->setValueAsCompleteGesture (value);
}

void LinkedSliderAttachment::sliderDragStarted (juce::Slider*)
{
    if (link == nullptr)
        return;

    link->beginGesture();
    dragging = true;
}

void LinkedSliderAttachment::sliderDragEnded (juce::Slider*)
{
    if (link == nullptr)
        return;

    parameter->endChangeGesture();
    dragging = false;
}
} // namespace ondrix
