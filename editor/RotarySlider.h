#pragma once

#include "LabelledParameterSlider.h"
#include "PluginLookAndFeel.h"

#include <functional>

/** The editor's knob: a knob image inside a thin track and value arc, with a pointer and an
    origin tick, feeding a value label. A command-click calls `onPowerClick` and still drags. */
class RotarySlider : public LabelledParameterSlider
{
public:
    // Where the value arc starts.
    enum FillType : int
    {
        FillFromStart = 0,
        FillFromCentre = 1,
        FillFromEnd = 2
    };

    static constexpr float normalDragExtent = 250.0f;
    static constexpr float fineDragExtent = 750.0f;
    static constexpr double startAngle = 1.25 * juce::MathConstants<double>::pi;
    static constexpr double endAngle = 2.75 * juce::MathConstants<double>::pi;

    class RotarySliderLnf : public PluginLookAndFeel
    {
    public:
        explicit RotarySliderLnf (FillType fillType);
        ~RotarySliderLnf() override;

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

        /** The angle at which the value arc starts, and the normalised value that sits there. */
        float getOriginAngle (float rotaryStartAngle, float rotaryEndAngle) const;
        float getOriginProportion() const;

        juce::Image knobBaseImage;
        FillType fillType;
    };

    RotarySlider (ondrix::ParameterManager& manager, const juce::String& id, const juce::String& labelName, FillType fillType);
    ~RotarySlider() override;

    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> onPowerClick;

private:
    RotarySliderLnf lnf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotarySlider)
};
