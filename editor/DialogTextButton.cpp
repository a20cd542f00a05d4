/*
 * Paints a rounded outline and a caption, looking up both colours by id at each paint, so changed
 * colours show at the next repaint.
 */
#include "DialogTextButton.h"

#include "Stylesheet.h"

DialogTextButton::DialogTextButton (const juce::String& buttonName, const juce::String& caption, ColourIds ids)
    : juce::Button (buttonName), text (caption), colourIds (ids)
{
}

DialogTextButton::~DialogTextButton() = default;

void DialogTextButton::paintButton (juce::Graphics& g, bool, bool)
{
    // The inset leaves room for the stroke; jmax keeps the size from going negative on a tiny
    // button.
    const juce::Rectangle<float> r (1.0f, 1.0f, (float) juce::jmax (getWidth() - 2, 0), (float) juce::jmax (getHeight() - 2, 0));
    const auto hover = isMouseOverOrDragging (false);

    g.setColour (findColour (hover ? colourIds.borderHover : colourIds.border));
    g.drawRoundedRectangle (r, 5.0f, 1.0f);

    g.setColour (findColour (hover ? colourIds.textHover : colourIds.text));
    g.setFont (Stylesheet::ABeeZeeRegular.withPointHeight (10.0f));
    g.drawText (text, r, juce::Justification::centred, true);
}
