#pragma once

#include <juce_graphics/juce_graphics.h>

/** The pressed and hovered look shared by the icon and power buttons: brighter while the mouse
    button is down, half transparent while only hovered. */
inline juce::Colour buttonStateColour (juce::Colour normal, bool isDown, bool isOver)
{
    if (isDown)
        return normal.brighter (0.5f);
    if (isOver)
        return normal.withAlpha ((juce::uint8) 0x80);
    return normal;
}
