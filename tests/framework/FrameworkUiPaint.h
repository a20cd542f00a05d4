#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Paints a component (and its children) into a transparent image of its own size.
inline juce::Image paintToImage (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

// True when the pixel is close to the colour (alpha included), within a tolerance per channel.
inline bool pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 8)
{
    const auto c = image.getPixelAt (x, y);
    return std::abs ((int) c.getRed() - (int) expected.getRed()) <= tolerance
        && std::abs ((int) c.getGreen() - (int) expected.getGreen()) <= tolerance
        && std::abs ((int) c.getBlue() - (int) expected.getBlue()) <= tolerance
        && std::abs ((int) c.getAlpha() - (int) expected.getAlpha()) <= tolerance;
}

// True when no pixel of the image has any opacity.
inline bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

// The number of pixels close to the colour, ignoring alpha below the given minimum.
inline int countPixels (const juce::Image& image, juce::Colour colour, int tolerance = 40)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() > 128 && std::abs ((int) c.getRed() - (int) colour.getRed()) <= tolerance
                && std::abs ((int) c.getGreen() - (int) colour.getGreen()) <= tolerance
                && std::abs ((int) c.getBlue() - (int) colour.getBlue()) <= tolerance)
                ++n;
        }
    return n;
}
