#pragma once

#include "../ControlAttachedLabelEmitter.h"
#include "../ParameterManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ondrix
{
/** A horizontal bar slider that publishes its value text to a value label while hovered, like
    the plug-in's knobs and faders. With an empty id it is a plain slider without value text. */
class HorizontalSlider : public juce::Slider, public ControlAttachedLabelEmitter
{
public:
    class HorizontalSliderLnf : public juce::LookAndFeel_V4
    {
    public:
        static constexpr int thumbRadius = 8;

        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
        int getSliderThumbRadius (juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    };

    /** How the slider reaches its parameter: through the registry, or straight to the host
        parameter with link-aware snapping. */
    enum class Link
    {
        registry,
        hostParameter
    };

    static constexpr float revertDelayMs = 500.0f;

    HorizontalSlider (ParameterManager& manager, const juce::String& id, const juce::String& labelName,
                      Link link = Link::registry);
    ~HorizontalSlider() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void valueChanged() override;

private:
    ParameterManager& manager;
    juce::String paramId;
    std::unique_ptr<juce::Slider::Listener> attachment;
    HorizontalSliderLnf lnf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalSlider)
};
} // namespace ondrix
