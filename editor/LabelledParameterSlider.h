#pragma once

#include "ControlAttachedLabelEmitter.h"
#include "ParameterSlider.h"

/** A parameter slider that feeds a value label: hovering shows the value, leaving brings the name
    back after the revert delay, and a value typed into the label is set through the parameter's
    own text conversion. */
class LabelledParameterSlider : public ParameterSlider,
                                public ondrix::ControlAttachedLabelEmitter
{
public:
    static constexpr float revertDelayMs = 500.0f;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void valueChanged() override;

    void setValueFromText (const juce::String& text) override;
    ondrix::ParameterManager::ParamData* getParamData() override;

protected:
    LabelledParameterSlider (ondrix::ParameterManager& manager, const juce::String& id, const juce::String& labelName,
                             float normalExtent, float fineExtent);

private:
    JUCE_DECLARE_NON_COPYABLE (LabelledParameterSlider)
};
