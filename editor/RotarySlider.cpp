/*
 * Draws a knob in layers and sets up the slider that uses it. drawRotarySlider turns the
 * normalised position into a value angle and gets an origin angle from the fill type; the value
 * arc runs between the two, the pointer sits at the first and the tick at the second. The
 * look-and-feel is a member of the slider, installed in the constructor and detached in the
 * destructor.
 */
#include "RotarySlider.h"

#include "BinaryData.h"
#include "NearlyEqual.h"

namespace
{
juce::Image loadKnobBaseImage()
{
    return juce::ImageCache::getFromMemory (BinaryData::knob_base_png, BinaryData::knob_base_pngSize);
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
                const juce::PathStrokeType& stroke)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, stroke);
}
} // namespace

RotarySlider::RotarySliderLnf::RotarySliderLnf (FillType type) : knobBaseImage (loadKnobBaseImage()), fillType (type) {}

RotarySlider::RotarySliderLnf::~RotarySliderLnf() = default;

float RotarySlider::RotarySliderLnf::getOriginAngle (float rotaryStartAngle, float rotaryEndAngle) const
{
    switch (fillType)
    {
        // Two pi points straight up and is the middle of the slider's own range, (1.25 pi + 2.75
        // pi) / 2. It ignores the arguments, so it is the centre only for ranges symmetric about
        // the top.
        case FillFromCentre: return juce::MathConstants<float>::twoPi;
        case FillFromEnd:    return rotaryEndAngle;
        case FillFromStart:
        default:             return rotaryStartAngle;
    }
}

float RotarySlider::RotarySliderLnf::getOriginProportion() const
{
    // Must stay paired with getOriginAngle(): here 0.5 gives 1.25 pi + 0.5 * 1.5 pi = 2 pi, the
    // angle used there.
    switch (fillType)
    {
        case FillFromCentre: return 0.5f;
        case FillFromEnd:    return 1.0f;
        case FillFromStart:
        default:             return 0.0f;
    }
}

juce::Slider::SliderLayout RotarySlider::RotarySliderLnf::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // A slider 60 pixels wide gets bounds of 40; below 20 the size is held at 0 instead of going
    // negative.
    layout.sliderBounds = { 10, 10, juce::jmax (slider.getWidth() - 20, 0), juce::jmax (slider.getHeight() - 20, 0) };
    return layout;
}

void RotarySlider::RotarySliderLnf::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                                       float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    // Grows the bounds back by 7 on each side: 40 becomes 54, which leaves 3 pixels to the edge of
    // a 60 pixel component. The clamp at -14 keeps the size from going below 0.
    const juce::Rectangle<float> area ((float) (x - 7), (float) (y - 7),
                                       (float) (juce::jmax (width, -14) + 14), (float) (juce::jmax (height, -14) + 14));
    const auto centre = area.getCentre();
    // Taken from the width alone, so the bounds are expected to be square. The pixel taken off
    // keeps the stroke inside the area.
    const auto radius = area.getWidth() / 2.0f - 1.0f;

    // Both forms give the same angle: at pos 0.25 each comes to 1.625 pi with the slider's own
    // range.
    const auto valueAngle = fillType == FillFromEnd
                                ? rotaryEndAngle - (rotaryEndAngle - rotaryStartAngle) * (1.0f - pos)
                                : rotaryStartAngle + pos * (rotaryEndAngle - rotaryStartAngle);
    const auto originAngle = getOriginAngle (rotaryStartAngle, rotaryEndAngle);

    g.setColour (findColour (knobTrackColourId));
    strokeArc (g, centre, radius, rotaryStartAngle, rotaryEndAngle,
               juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (findColour (knobValueColourId));
    // The value angle can lie before the origin angle, as with FillFromEnd; the arc is then drawn
    // backwards.
    strokeArc (g, centre, radius, originAngle, valueAngle,
               juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::square));

    const juce::Rectangle<float> knob (area.getX() + 3.0f, area.getY() + 3.0f,
                                       juce::jmax (area.getWidth() - 6.0f, 0.0f), juce::jmax (area.getHeight() - 6.0f, 0.0f));
    if (knobBaseImage.isValid())
        g.drawImage (knobBaseImage, knob.expanded (4.0f).translated (2.0f, 2.0f), juce::RectanglePlacement::fillDestination);

    const auto halfKnob = knob.getWidth() / 2.0f;
    // Rotates about (0, 0) before moving to the knob's centre, so shapes must be built around the
    // origin, with negative y pointing to the top.
    const auto toKnobCentre = [&knob] (float angle)
    { return juce::AffineTransform::rotation (angle).translated (knob.getCentreX(), knob.getCentreY()); };

    juce::Path pointer;
    // With a half knob of 24 the pointer runs from 17 down to about 9 pixels from the centre.
    pointer.addRectangle (-1.0f, 7.0f - halfKnob, 2.0f, 0.33f * halfKnob);
    pointer.applyTransform (toKnobCentre (valueAngle));
    g.setColour (juce::Colour (0xFF9F9F9F));
    g.fillPath (pointer);
    g.setColour (juce::Colour (0xFF696969));
    g.strokePath (pointer, juce::PathStrokeType (1.0f));

    // The tick is white while the value sits at the arc's origin. It reads the slider's own
    // position, which a knob without a host parameter (no id, or an internal value) has too.
    juce::Path tick;
    tick.addRectangle (-0.5f, -area.getWidth() / 2.0f, 1.0f, 0.33f * halfKnob);
    tick.applyTransform (toKnobCentre (originAngle));
    g.setColour (nearlyEqual (pos, getOriginProportion()) ? juce::Colours::white : findColour (knobValueColourId));
    g.fillPath (tick);
}

RotarySlider::RotarySlider (ondrix::ParameterManager& m, const juce::String& id, const juce::String& labelName, FillType fillType)
    : LabelledParameterSlider (m, id, labelName, normalDragExtent, fineDragExtent),
      lnf (fillType)
{
    attachToParameter();

    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setSliderSnapsToMousePosition (false);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setLookAndFeel (&lnf);
    // The knob travels 270 degrees, from lower left over the top to lower right; true makes a drag
    // stop at the ends instead of wrapping round.
    setRotaryParameters ((float) startAngle, (float) endAngle, true);
    // Painting reuses a cached image until repaint() is called, so any new state that affects the
    // drawing must call it.
    setBufferedToImage (true);
}

RotarySlider::~RotarySlider()
{
    // lnf is destroyed before the base class, which must not be left pointing to it.
    setLookAndFeel (nullptr);
}

void RotarySlider::mouseDown (const juce::MouseEvent& e)
{
    // JUCE's platform-independent command test: Cmd on macOS, Ctrl elsewhere.
    if (onPowerClick != nullptr && e.mods.isCommandDown())
        onPowerClick();

    // Runs after the callback too, so onPowerClick must not delete this knob.
    LabelledParameterSlider::mouseDown (e);
}
