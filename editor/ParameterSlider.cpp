/*
 * Runs a slider's drag at two sensitivities and ties its value to one registered parameter. The
 * press latches shift in fineDrag, applyDragExtent turns that into JUCE's drag sensitivity, and
 * the base class then moves the value. The binding and the value text both depend on the id and do
 * nothing while it is empty.
 */
#include "ParameterSlider.h"

ParameterSlider::ParameterSlider (ondrix::ParameterManager& m, const juce::String& id, float normal, float fine)
    : manager (m), paramId (id), normalDragExtent (normal), fineDragExtent (fine)
{
    applyDragExtent();

    // JUCE's drag turns velocity-based while Ctrl, Alt or Cmd is held; these controls keep the
    // same drag with every modifier (Cmd-click on a knob is its power switch, and still drags).
    setVelocityModeParameters (1.0, 1, 0.0, false);
}

ParameterSlider::~ParameterSlider() = default;

void ParameterSlider::attachToParameter()
{
    if (paramId.isEmpty())
        return;

    attachment = std::make_unique<ondrix::SliderAttachment> (manager, paramId, *this);
    getProperties().set (ondrix::ParameterManager::COMPONENT_PARAM_ID, paramId);
}

ondrix::ParameterManager::ParamData* ParameterSlider::findParamData() const
{
    if (paramId.isEmpty())
        return nullptr;

    return &manager.parameters.at (paramId);
}

juce::String ParameterSlider::getValueText() const
{
    const auto* record = findParamData();
    if (record == nullptr)
        return {};

    const auto value = getValue();
    if (record->type == ondrix::ParamData::choiceType)
        return record->stringFromInt ((int) value, 100);

    return record->stringFromValue ((float) value, 100);
}

void ParameterSlider::setDragExtents (float normal, float fine)
{
    normalDragExtent = normal;
    fineDragExtent = fine;
    applyDragExtent();
}

void ParameterSlider::applyDragExtent()
{
    // The extent is cut to whole pixels and kept at 1 or more, so 0.6 becomes 1 rather than 0.
    setMouseDragSensitivity (juce::jmax (1, (int) (fineDrag ? fineDragExtent : normalDragExtent)));
}

void ParameterSlider::mouseDown (const juce::MouseEvent& e)
{
    fineDrag = e.mods.isShiftDown();
    applyDragExtent();
    juce::Slider::mouseDown (e);
}

void ParameterSlider::mouseDrag (const juce::MouseEvent& e)
{
    // fineDrag still holds the mode this gesture began with. The base must see its release before
    // the sensitivity changes; the new press then re-anchors the drag here, so travel already made
    // is not rescaled.
    if (e.mods.isShiftDown() != fineDrag)
    {
        juce::Slider::mouseUp (e);
        fineDrag = e.mods.isShiftDown();
        applyDragExtent();
        juce::Slider::mouseDown (e);
    }

    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void ParameterSlider::mouseUp (const juce::MouseEvent& e)
{
    fineDrag = false;
    applyDragExtent();
    juce::Slider::mouseUp (e);
}

void ParameterSlider::updateEnablementAlpha()
{
    setAlpha (isEnabled() ? 1.0f : 0.5f);
}

void ParameterSlider::paint (juce::Graphics& g)
{
    // setAlpha ignores an unchanged value, so calling it while painting does not keep asking for
    // repaints.
    updateEnablementAlpha();
    juce::Slider::paint (g);
}

void ParameterSlider::enablementChanged()
{
    juce::Slider::enablementChanged();
    updateEnablementAlpha();
}
