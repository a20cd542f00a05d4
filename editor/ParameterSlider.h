#pragma once

#include "SliderAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** What the plug-in's parameter sliders share: the binding to one parameter (when the id is not
    empty), half alpha while disabled, and the drag scheme. A drag moves the normalised value by
    the mouse travel over a full-drag extent, from where it was at the press; shift selects the
    fine extent, and pressing or releasing shift mid-drag ends the host gesture and starts a new
    one from the current position. The drag is the same with every modifier (JUCE's velocity
    drag never takes over). */
class ParameterSlider : public juce::Slider
{
public:
    ~ParameterSlider() override;

    const juce::String& getParameterId() const noexcept { return paramId; }
    bool hasAttachment() const noexcept { return attachment != nullptr; }

    /** The registry's record of the parameter, or null without an id. */
    ondrix::ParameterManager::ParamData* findParamData() const;

    /** The parameter's text of the current value: the integer form for choices, otherwise the
        value form. Empty without an id. */
    juce::String getValueText() const;

    bool isFineDrag() const noexcept { return fineDrag; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void enablementChanged() override;

protected:
    ParameterSlider (ondrix::ParameterManager& manager, const juce::String& id, float normalExtent, float fineExtent);

    /** Creates the attachment and records the id on the component; called by the derived
        constructor, so that the first value reaches the derived valueChanged. */
    void attachToParameter();

    void setDragExtents (float normal, float fine);

    ondrix::ParameterManager& manager;

private:
    void applyDragExtent();
    void updateEnablementAlpha();

    juce::String paramId;
    std::unique_ptr<ondrix::SliderAttachment> attachment;
    bool fineDrag = false;
    float normalDragExtent, fineDragExtent;

    JUCE_DECLARE_NON_COPYABLE (ParameterSlider)
};
