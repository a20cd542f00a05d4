/*
 * Draws a slider as two rounded bars and ties it to a parameter through one of two attachments,
 * chosen at construction. Value changes, whether from the user or from the attachment, arrive in
 * valueChanged, which formats them with the parameter's record and hands the text to the label
 * emitter. Entering and leaving with the mouse decides when that text is shown. With an empty id
 * there is no attachment and no text is produced.
 */
#include "HorizontalSlider.h"

#include "../OndrixLookAndFeel.h"
#include "../SliderAttachment.h"
#include "LinkedSliderAttachment.h"
#include "ParentColour.h"

namespace ondrix
{
void HorizontalSlider::HorizontalSliderLnf::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                              float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto yc = (float) y + (float) height * 0.5f;
    // The thumb radius doubles as the line thickness: a bar 8 thick whose round ends reach 4
    // beyond each end point.
    const juce::PathStrokeType stroke ((float) getSliderThumbRadius (slider), juce::PathStrokeType::curved,
                                       juce::PathStrokeType::rounded);

    juce::Path track;
    track.startNewSubPath ((float) x, yc);
    track.lineTo ((float) (x + width), yc);
    g.setColour (findParentColour (slider, OndrixLookAndFeel::labelDimTextColourId));
    g.strokePath (track, stroke);

    // Drawn after the track, so the bright part covers the dim one from the left end up to the
    // slider's position.
    juce::Path value;
    value.startNewSubPath ((float) x, yc);
    value.lineTo (sliderPos, yc);
    g.setColour (findParentColour (slider, OndrixLookAndFeel::labelTextColourId));
    g.strokePath (value, stroke);
}

int HorizontalSlider::HorizontalSliderLnf::getSliderThumbRadius (juce::Slider&)
{
    return thumbRadius;
}

juce::Slider::SliderLayout HorizontalSlider::HorizontalSliderLnf::getSliderLayout (juce::Slider& slider)
{
    const auto r = getSliderThumbRadius (slider);
    juce::Slider::SliderLayout layout;
    // The inset leaves room for the round line ends. A slider 200 wide gets a track of 184
    // starting at 8; one narrower than 16 gets width 0 instead of a negative one.
    layout.sliderBounds = { r, r, juce::jmax (slider.getWidth() - 2 * r, 0), juce::jmax (slider.getHeight() - 2 * r, 0) };
    return layout;
}

HorizontalSlider::HorizontalSlider (ParameterManager& m, const juce::String& id, const juce::String& labelName, Link link)
    : ControlAttachedLabelEmitter (labelName, revertDelayMs), manager (m), paramId (id)
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setLookAndFeel (&lnf);

    // The attachment comes last, when the style and look-and-feel are already in place.
    if (paramId.isNotEmpty())
    {
        getProperties().set (ParameterManager::COMPONENT_PARAM_ID, paramId);

        if (link == Link::hostParameter)
            attachment = std::make_unique<LinkedSliderAttachment> (manager, paramId, *this);
        else
            attachment = std::make_unique<SliderAttachment> (manager, paramId, *this);
    }
}

HorizontalSlider::~HorizontalSlider()
{
    // The look-and-feel is a member and is destroyed before the juce::Slider base, so the slider
    // must let go of it first.
    setLookAndFeel (nullptr);

    // Dropped here, while the slider it refers to is still whole.
    attachment.reset();
}

void HorizontalSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);

    if (isEnabled())
        showValue();
}

void HorizontalSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);

    if (isEnabled())
        endHover();
}

void HorizontalSlider::paint (juce::Graphics& g)
{
    setAlpha (isEnabled() ? 1.0f : 128.0f / 255.0f);
    juce::Slider::paint (g);
}

void HorizontalSlider::resized()
{
    juce::Slider::resized();
}

void HorizontalSlider::valueChanged()
{
    if (paramId.isEmpty())
        return;

    // A choice is formatted from its whole-number index, any other type from the float value.
    const auto& record = manager.parameters.at (paramId);
    const auto value = getValue();
    setValueText (record.type == ParamData::choiceType ? record.stringFromInt ((int) value, 100)
                                                       : record.stringFromValue ((float) value, 100));
}
} // namespace ondrix
