/*
 * Draws a vertical fader and ties its drag distance to its height. The look-and-feel sets the
 * slider bounds in by the thumb radius at top and bottom, then draws the track, a value line and
 * the thumb inside them. It is a member of the slider, so the destructor detaches it before it is
 * destroyed.
 */
#include "VerticalSlider.h"

VerticalSlider::VerticalSliderLnf::VerticalSliderLnf() = default;
VerticalSlider::VerticalSliderLnf::~VerticalSliderLnf() = default;

int VerticalSlider::VerticalSliderLnf::getSliderThumbRadius (juce::Slider&)
{
    return thumbRadius;
}

juce::Slider::SliderLayout VerticalSlider::VerticalSliderLnf::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, thumbRadius, juce::jmax (slider.getWidth(), 0), juce::jmax (slider.getHeight() - 2 * thumbRadius, 0) };
    return layout;
}

void VerticalSlider::VerticalSliderLnf::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                          float, float, juce::Slider::SliderStyle, juce::Slider&)
{
    const juce::Point<float> top ((float) x + (float) width / 2.0f, (float) y);
    const auto length = (float) juce::jmax (height, 0);
    const juce::PathStrokeType stroke (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.startNewSubPath (top);
    track.lineTo (top.x, top.y + length);
    g.setColour (juce::Colour (0xFF111111));
    g.strokePath (track, stroke);

    juce::Path value;
    // The line starts at the middle of the track whatever the parameter's range, so it has no
    // length at the halfway position and grows up or down from there.
    value.startNewSubPath (top.x, top.y + length / 2.0f);
    value.lineTo (top.x, sliderPos);
    g.setColour (juce::Colour (0xFFEB3737));
    g.strokePath (value, stroke);

    const auto r = (float) thumbRadius;
    g.setColour (juce::Colour (0xFFFFFFFF));
    // Centred on sliderPos: the 3 pixel offset and the 6 pixels off the height cancel out. An r of
    // 20, for instance, spans 7 pixels to each side; the clamps stop small sizes from going
    // negative.
    g.fillEllipse (top.x - (float) width / 2.0f + 3.0f, sliderPos - r / 2.0f + 3.0f,
                   juce::jmax ((float) width - 6.0f, 0.0f), juce::jmax (r - 6.0f, 0.0f));
}

VerticalSlider::VerticalSlider (ondrix::ParameterManager& m, const juce::String& id, const juce::String& labelName)
    : LabelledParameterSlider (m, id, labelName, 200.0f, 750.0f)
{
    // The extents of 200 and 750 given to the base class hold until resized() replaces them.
    attachToParameter();

    setSliderStyle (juce::Slider::LinearVertical);
    setSliderSnapsToMousePosition (false);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setLookAndFeel (&lnf);
}

VerticalSlider::~VerticalSlider()
{
    setLookAndFeel (nullptr);
}

void VerticalSlider::resized()
{
    LabelledParameterSlider::resized();

    const auto r = lnf.getSliderThumbRadius (*this);
    // Takes half the radius, rounded down, off each end: a height of 100 with r = 9 gives 100 - 8
    // = 92, and a second extent of 276. The clamp gives 0 for a slider that is too short.
    const auto track = (float) juce::jmax (getHeight() - 2 * (int) (r * 0.5), 0);
    setDragExtents (track, 3.0f * track);
}
