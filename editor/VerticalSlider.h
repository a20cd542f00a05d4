#pragma once

#include "LabelledParameterSlider.h"

/** The thin gain fader: a dark track with a red value line growing from the track's middle and
    a small white dot, feeding a value label. A drag of the track's length covers the range,
    three times that with shift. */
class VerticalSlider : public LabelledParameterSlider
{
public:
    static constexpr int thumbRadius = 10;

    // Draws with its own literal colours, not the plug-in palette.
    class VerticalSliderLnf : public juce::LookAndFeel_V4
    {
    public:
        VerticalSliderLnf();
        ~VerticalSliderLnf() override;

        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                               float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
        int getSliderThumbRadius (juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    };

    VerticalSlider (ondrix::ParameterManager& manager, const juce::String& id, const juce::String& labelName);
    ~VerticalSlider() override;

    void resized() override;

private:
    VerticalSliderLnf lnf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalSlider)
};
