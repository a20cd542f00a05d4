/*
 * Keeps the value label in step with the slider by passing hover, value changes and typed text
 * between the two bases, the parameter slider and the label emitter.
 */
#include "LabelledParameterSlider.h"

LabelledParameterSlider::LabelledParameterSlider (ondrix::ParameterManager& m, const juce::String& id,
                                                  const juce::String& labelName, float normalExtent, float fineExtent)
    : ParameterSlider (m, id, normalExtent, fineExtent),
      ondrix::ControlAttachedLabelEmitter (labelName, revertDelayMs)
{
}

void LabelledParameterSlider::mouseEnter (const juce::MouseEvent& e)
{
    ParameterSlider::mouseEnter (e);

    if (isEnabled())
        showValue();
}

void LabelledParameterSlider::mouseExit (const juce::MouseEvent& e)
{
    ParameterSlider::mouseExit (e);
    endHover();
}

void LabelledParameterSlider::valueChanged()
{
    if (getParameterId().isNotEmpty())
        setValueText (getValueText());
}

void LabelledParameterSlider::setValueFromText (const juce::String& text)
{
    // Typed text that gives the current value makes setValue do nothing, so valueChanged stays
    // silent and showValue is called separately.
    setValue (getValueFromText (text), juce::sendNotificationSync);
    showValue();
}

ondrix::ParameterManager::ParamData* LabelledParameterSlider::getParamData()
{
    return findParamData();
}
