/*
 * Silences a combo box's popup menu and text label by overriding their drawing and placing hooks
 * with empty bodies, and supplies the box's font.
 */
#include "SilentComboLookAndFeel.h"

#include "Stylesheet.h"

SilentComboLookAndFeel::~SilentComboLookAndFeel() = default;

void SilentComboLookAndFeel::drawPopupMenuBackground (juce::Graphics&, int, int) {}

void SilentComboLookAndFeel::drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>&, bool, bool, bool, bool, bool,
                                                const juce::String&, const juce::String&, const juce::Drawable*,
                                                const juce::Colour*)
{
}

// Leaves both size references untouched, so the caller keeps whatever values it passed in.
void SilentComboLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool, int, int&, int&) {}

juce::Font SilentComboLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return Stylesheet::RunicRegular.withHeight (fontHeight);
}

void SilentComboLookAndFeel::positionComboBoxText (juce::ComboBox&, juce::Label&) {}
