#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The one place where the editor's controls reach the embedded fonts, pictures and icons. */
namespace EmbeddedArt
{
/** ABeeZee at a point height, the lettering of the preset bar, browser and save dialog. */
juce::Font abeeZee (float pointHeight);

/** The Runic face at a height, the lettering of the stepping combo. */
juce::Font runic (float height);

/** A new drawable from an embedded SVG, e.g. "arrow_left_icon_svg"; null when it is missing. */
std::unique_ptr<juce::Drawable> drawable (const char* resourceName);

/** An embedded picture through the image cache; invalid when it is missing. */
juce::Image image (const char* resourceName);
} // namespace EmbeddedArt
