/*
 * Fills the look-and-feel's colour table once, at construction, so that components can look
 * colours up by id when they draw. Nearly all entries come from one base grey, a lighter shade and
 * translucent versions of it; the knobs, power switches and combo text use fixed colours. The
 * framework's constructor has already run, so an entry set here replaces one it made for the same
 * id.
 */
#include "PluginLookAndFeel.h"

PluginLookAndFeel::PluginLookAndFeel()
{
    const auto grey = juce::Colour::fromString ("FFC1C1C1");
    // brighter moves each channel towards 255, leaving 1 / (1 + 1.3) of the gap: 193 has a gap of
    // 62, of which about 27 remains, giving 228.
    const auto lightGrey = grey.brighter (1.3f);
    const auto dimGrey = grey.withAlpha (0.5f);
    const auto accent = juce::Colour::fromString ("FFEB3737");

    setColour (presetComboLineColourId, grey);
    setColour (presetComboTextColourId, grey);
    setColour (presetWindowBackgroundColourId, grey);
    setColour (presetDividerColourId, grey);
    setColour (presetScrollbarColourId, grey);
    setColour (presetWindowTitleColourId, grey);

    setColour (categoryItemSelectedOutlineColourId, grey);
    setColour (categoryItemOutlineColourId, lightGrey);
    setColour (categoryItemSelectedTextColourId, grey);
    setColour (categoryItemHighlightTextColourId, lightGrey);
    setColour (categoryItemTextColourId, dimGrey);
    setColour (presetItemOutlineColourId, grey);
    setColour (presetItemSelectedTextColourId, grey);
    setColour (presetItemTextColourId, dimGrey);

    setColour (saveWindowPanelColourId, grey);
    setColour (saveWindowTitleColourId, grey);
    setColour (saveButtonBorderColourId, grey);
    setColour (saveButtonBorderHoverColourId, lightGrey);
    setColour (saveButtonTextColourId, grey);
    setColour (saveButtonTextHoverColourId, lightGrey);
    setColour (cancelButtonBorderColourId, grey);
    setColour (cancelButtonBorderHoverColourId, lightGrey);
    setColour (cancelButtonTextColourId, grey);
    setColour (cancelButtonTextHoverColourId, lightGrey);

    setColour (presetFieldBackgroundColourId, grey);
    setColour (presetFieldOutlineColourId, grey);
    // The selection fill is translucent, so what lies behind it still shows through, while
    // selected text gets the lighter grey set below.
    setColour (presetFieldHighlightColourId, grey.withAlpha (0.3f));
    setColour (presetFieldPlaceholderColourId, dimGrey);
    setColour (presetFieldTextColourId, grey);
    setColour (presetFieldHighlightedTextColourId, lightGrey);
    setColour (presetFieldCaretColourId, grey);

    setColour (attachedLabelColourId, grey);

    setColour (knobTrackColourId, juce::Colour::fromString ("FFFFFFFF"));
    setColour (knobValueColourId, accent);
    setColour (powerOnColourId, juce::Colour::fromString ("FF872D2E"));
    setColour (powerOffColourId, juce::Colour::fromString ("FF696969"));
    setColour (iconButtonColourId, grey);
    setColour (comboTextColourId, juce::Colour::fromString ("FFFFFFFF"));
}

PluginLookAndFeel::~PluginLookAndFeel() = default;
