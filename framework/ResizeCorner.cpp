/*
 * Loads the embedded SVG once at construction and, at each paint, draws a recoloured copy, so a
 * changed colour shows at the next repaint.
 */
#include "ResizeCorner.h"

#include "OndrixData.h"
#include "OndrixLookAndFeel.h"

namespace ondrix
{
ResizeCorner::ResizeCorner (juce::Component* componentToResize, juce::ComponentBoundsConstrainer* constrainer)
    : juce::ResizableCornerComponent (componentToResize, constrainer),
      icon (juce::Drawable::createFromImageData (OndrixData::resize_icon_svg, (size_t) OndrixData::resize_icon_svgSize))
{
}

ResizeCorner::~ResizeCorner() = default;

void ResizeCorner::paint (juce::Graphics& g)
{
    // Null when the SVG data cannot be parsed; the corner then draws nothing but still resizes.
    if (icon == nullptr)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The stored icon stays white; each paint recolours a copy.
    const auto copy = icon->createCopy();
    copy->replaceColour (juce::Colours::white, findColour (OndrixLookAndFeel::resizeCornerColourId));
    // A 16 by 16 corner gets the icon at 6, 6 with size 8 by 8.
    copy->drawWithin (g, { 0.375f * w, 0.375f * h, 0.5f * w, 0.5f * h }, juce::RectanglePlacement::fillDestination, 1.0f);
}
} // namespace ondrix
