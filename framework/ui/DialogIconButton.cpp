/*
 * Draws a rounded outline with a centred icon inside, both coloured by whether the pointer is over
 * the button or dragging from it; without an icon only the outline is drawn.
 */
#include "DialogIconButton.h"

#include "../OndrixLookAndFeel.h"

#include <OndrixData.h>

namespace ondrix
{
DialogIconButton::DialogIconButton (const juce::String& buttonName, std::unique_ptr<juce::Drawable> i)
    : juce::Button (buttonName), icon (std::move (i))
{
}

std::unique_ptr<juce::Drawable> DialogIconButton::createSaveIcon()
{
    return juce::Drawable::createFromImageData (OndrixData::save_icon_svg, (size_t) OndrixData::save_icon_svgSize);
}

void DialogIconButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool hovered = isMouseOverOrDragging (false);
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (findColour (hovered ? OndrixLookAndFeel::dialogButtonBorderHoverColourId : OndrixLookAndFeel::dialogButtonBorderColourId, true));
    g.drawRoundedRectangle ({ 1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) }, 8.0f, 1.0f);

    if (icon == nullptr)
        return;

    const auto colour = findColour (hovered ? OndrixLookAndFeel::dialogButtonTextHoverColourId : OndrixLookAndFeel::dialogButtonTextColourId, true);
    // Tinting replaces white, so it works on a copy: the stored icon stays white and can take the
    // other colour at the next paint.
    const auto tinted = icon->createCopy();
    tinted->replaceColour (juce::Colours::white, colour);
    // A button of 100 by 40 gives the icon a box of 60 by 32 at (20, 4).
    tinted->drawWithin (g, { 0.2f * w, 0.1f * h, 0.6f * w, 0.8f * h }, juce::RectanglePlacement::centred, 1.0f);
}
} // namespace ondrix
