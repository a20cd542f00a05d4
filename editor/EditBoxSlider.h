#pragma once

#include "ParameterSlider.h"
#include "PluginLookAndFeel.h"

/** A small drag-and-type number box: drag vertically to change the value (up increases, shift
    for fine steps), double-click to type one. The value text is drawn by a label over the
    box's background image. */
class EditBoxSlider : public ParameterSlider,
                      public juce::Label::Listener
{
public:
    class EditBoxSliderLnf : public PluginLookAndFeel
    {
    public:
        EditBoxSliderLnf();
        ~EditBoxSliderLnf() override;

        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                               float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
        int getSliderThumbRadius (juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

        juce::Image backgroundImage;
    };

    // Added to the box's height for the normal drag extent; the fine extent is three times it.
    static constexpr int extraDragExtent = 500;

    EditBoxSlider (ondrix::ParameterManager& manager, const juce::String& id, const juce::String& name);
    ~EditBoxSlider() override;

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void resized() override;
    void colourChanged() override;
    void valueChanged() override;

    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void labelTextChanged (juce::Label*) override;

    juce::Label& getValueLabel() noexcept { return valueLabel; }

private:
    EditBoxSliderLnf lnf;
    juce::Label valueLabel;
    juce::Font valueFont;
    float valueFontHeight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditBoxSlider)
};
