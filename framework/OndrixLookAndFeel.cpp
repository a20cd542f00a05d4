/*
 * Fills the palette with a black and white default for every id in ColourIds, some of them made
 * translucent with withAlpha. It all happens in the constructor, which runs before a derived
 * class's constructor body, so a later setColour there for the same id replaces the default. An id
 * added to the enum needs a line here too, because looking up an unregistered colour asserts in
 * JUCE and falls back to black.
 */
#include "OndrixLookAndFeel.h"

namespace ondrix
{
OndrixLookAndFeel::OndrixLookAndFeel()
{
    const auto white = juce::Colours::white;
    const auto black = juce::Colours::black;

    setColour (resizeCornerColourId, white);

    setColour (presetComboLineColourId, white);
    setColour (presetComboTextColourId, black);
    setColour (presetWindowBackgroundColourId, white);
    setColour (presetDividerColourId, black);
    setColour (presetScrollbarColourId, black);
    setColour (presetWindowTitleColourId, black);

    setColour (categoryItemSelectedOutlineColourId, black);
    setColour (categoryItemOutlineColourId, black);
    setColour (categoryItemSelectedTextColourId, white);
    setColour (categoryItemHighlightTextColourId, white);
    setColour (categoryItemTextColourId, black);
    setColour (presetItemOutlineColourId, black);
    setColour (presetItemSelectedTextColourId, white);
    setColour (presetItemTextColourId, black);

    setColour (saveWindowPanelColourId, white);
    setColour (saveWindowTitleColourId, black);
    setColour (saveButtonBorderColourId, black);
    // Hover shades are the normal colour at three quarters opacity, so what lies behind shows
    // through; they are stored values and do not follow a later change of the normal colour.
    setColour (saveButtonBorderHoverColourId, black.withAlpha (0.75f));
    setColour (saveButtonTextColourId, white);
    setColour (saveButtonTextHoverColourId, white.withAlpha (0.75f));
    setColour (cancelButtonBorderColourId, black);
    setColour (cancelButtonBorderHoverColourId, black.withAlpha (0.75f));
    setColour (cancelButtonTextColourId, black);
    setColour (cancelButtonTextHoverColourId, black.withAlpha (0.75f));

    // Background and outline start out equal, so the outline shows as a separate line only once
    // one of them is re-coloured.
    setColour (presetFieldBackgroundColourId, black);
    setColour (presetFieldOutlineColourId, black);
    setColour (presetFieldHighlightColourId, white.withAlpha (0.5f));
    setColour (presetFieldPlaceholderColourId, white.withAlpha (0.75f));
    setColour (presetFieldTextColourId, white);
    // Same as the normal text colour, so selected text stands out only by the half-transparent
    // highlight behind it.
    setColour (presetFieldHighlightedTextColourId, white);
    setColour (presetFieldCaretColourId, white);

    setColour (dialogButtonBorderColourId, white);
    setColour (dialogButtonBorderHoverColourId, white.withAlpha (0.75f));
    setColour (dialogButtonTextColourId, white);
    setColour (dialogButtonTextHoverColourId, white.withAlpha (0.75f));
    setColour (labelDimTextColourId, white.withAlpha (0.5f));
    setColour (labelTextColourId, white);
    setColour (textToggleOnFillColourId, white.withAlpha (0.25f));
    setColour (textToggleOutlineColourId, white);
    setColour (textToggleTextColourId, white);

    setColour (attachedLabelColourId, white);
}

OndrixLookAndFeel::~OndrixLookAndFeel() = default;
} // namespace ondrix
