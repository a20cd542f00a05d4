/*
 * Paints dialog buttons as pills, either outlined or filled, with a centred caption. Both free
 * functions work on any juce::Button, and PillButton merely picks one of them by its style. Each
 * derives the hover state from the button itself, so the highlight and down flags passed to
 * paintButton have no effect.
 */
#include "PillButton.h"

#include "../OndrixLookAndFeel.h"

#include <OndrixFonts.h>

namespace ondrix
{
namespace
{
using Lnf = OndrixLookAndFeel;

// The colour may come from the button or one of its parents; a caption too wide for the area is
// shortened with an ellipsis.
void drawCaption (juce::Button& button, juce::Graphics& g, juce::Rectangle<float> area, int colourId)
{
    g.setColour (button.findColour (colourId, true));
    g.setFont (QuicksandBold.withPointHeight (11.0f));
    g.drawText (button.getButtonText(), area, juce::Justification::centred, true);
}
} // namespace

void drawPillOutlineButton (juce::Button& button, juce::Graphics& g)
{
    const bool hovered = button.isMouseOverOrDragging (false);
    // The inset keeps the outline's stroke within the bounds; very small buttons get size 0 rather
    // than a negative one.
    const juce::Rectangle<float> r (1.0f, 1.0f, (float) juce::jmax (button.getWidth() - 2, 0), (float) juce::jmax (button.getHeight() - 2, 0));

    g.setColour (button.findColour (hovered ? Lnf::cancelButtonBorderHoverColourId : Lnf::cancelButtonBorderColourId, true));
    // A radius of half the height makes the ends semicircles: an 80 by 26 button gives a 78 by 24
    // outline with radius 12.
    g.drawRoundedRectangle (r, r.getHeight() / 2.0f, 1.0f);
    drawCaption (button, g, r, hovered ? Lnf::cancelButtonTextHoverColourId : Lnf::cancelButtonTextColourId);
}

void drawPillFilledButton (juce::Button& button, juce::Graphics& g)
{
    const bool hovered = button.isMouseOverOrDragging (false);
    const auto r = button.getLocalBounds().toFloat();

    g.setColour (button.findColour (hovered ? Lnf::saveButtonBorderHoverColourId : Lnf::saveButtonBorderColourId, true));
    g.fillRoundedRectangle (r, r.getHeight() / 2.0f);
    drawCaption (button, g, r, hovered ? Lnf::saveButtonTextHoverColourId : Lnf::saveButtonTextColourId);
}

PillButton::PillButton (const juce::String& buttonName, const juce::String& caption, Style s) : juce::Button (buttonName), style (s)
{
    // A juce::Button first shows its name as its text; this puts the caption in its place.
    setButtonText (caption);
}

void PillButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (style == Style::filled)
        drawPillFilledButton (*this, g);
    else
        drawPillOutlineButton (*this, g);
}
} // namespace ondrix
