/*
 * Pins the ARGB value of each listed colour id in two look-and-feel classes, the framework's and
 * the plugin's. One table holds a row per id with both expected values, and the parameterised
 * suite runs three checks on every row: the framework's value, the plugin's value, and the value a
 * component gets through a parent that uses the plugin's look-and-feel. A last test walks the same
 * table to keep the ids distinct and clear of JUCE's range. An id left out of the table goes
 * unchecked here.
 */
#include "PluginLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using Ids = PluginLookAndFeel;

// Works as a marker because no row expects colour 0 (transparent black) from the framework; such a
// colour could not be told from a missing one.
constexpr juce::uint32 unset = 0;

struct PaletteEntry
{
    // Becomes part of the gtest name of the row's tests, so it must be unique and made of letters,
    // digits and underscores.
    const char* name;
    int id;
    juce::uint32 framework; // unset: the framework palette does not hold the id
    // Has no marker for a missing colour: every id in the table must have a value in the plugin's
    // class.
    juce::uint32 plugin;
};

// The alpha is the top byte: dimGrey is the same C1C1C1 as grey at 0x80, 128 of 255, so about half
// opaque.
constexpr juce::uint32 white = 0xFFFFFFFF, black = 0xFF000000, grey = 0xFFC1C1C1,
                       lightGrey = 0xFFE4E4E4, dimGrey = 0x80C1C1C1;

// Where the columns differ, as for presetComboText with black and grey, a plugin class that still
// gave the framework's colour would fail. Where they agree, as for labelText, both classes must
// give the same one.
const PaletteEntry palette[] = {
    { "resizeCorner",                Ids::resizeCornerColourId,                white,      white },
    { "presetComboLine",             Ids::presetComboLineColourId,             white,      grey },
    { "presetComboText",             Ids::presetComboTextColourId,             black,      grey },
    { "presetWindowBackground",      Ids::presetWindowBackgroundColourId,      white,      grey },
    { "presetDivider",               Ids::presetDividerColourId,               black,      grey },
    { "presetScrollbar",             Ids::presetScrollbarColourId,             black,      grey },
    { "presetWindowTitle",           Ids::presetWindowTitleColourId,           black,      grey },
    { "categoryItemSelectedOutline", Ids::categoryItemSelectedOutlineColourId, black,      grey },
    { "categoryItemOutline",         Ids::categoryItemOutlineColourId,         black,      lightGrey },
    { "categoryItemSelectedText",    Ids::categoryItemSelectedTextColourId,    white,      grey },
    { "categoryItemHighlightText",   Ids::categoryItemHighlightTextColourId,   white,      lightGrey },
    { "categoryItemText",            Ids::categoryItemTextColourId,            black,      dimGrey },
    { "presetItemOutline",           Ids::presetItemOutlineColourId,           black,      grey },
    { "presetItemSelectedText",      Ids::presetItemSelectedTextColourId,      white,      grey },
    { "presetItemText",              Ids::presetItemTextColourId,              black,      dimGrey },
    { "saveWindowPanel",             Ids::saveWindowPanelColourId,             white,      grey },
    { "saveWindowTitle",             Ids::saveWindowTitleColourId,             black,      grey },
    { "saveButtonBorder",            Ids::saveButtonBorderColourId,            black,      grey },
    { "saveButtonBorderHover",       Ids::saveButtonBorderHoverColourId,       0xBF000000, lightGrey },
    { "saveButtonText",              Ids::saveButtonTextColourId,              white,      grey },
    { "saveButtonTextHover",         Ids::saveButtonTextHoverColourId,         0xBFFFFFFF, lightGrey },
    { "cancelButtonBorder",          Ids::cancelButtonBorderColourId,          black,      grey },
    { "cancelButtonBorderHover",     Ids::cancelButtonBorderHoverColourId,     0xBF000000, lightGrey },
    { "cancelButtonText",            Ids::cancelButtonTextColourId,            black,      grey },
    { "cancelButtonTextHover",       Ids::cancelButtonTextHoverColourId,       0xBF000000, lightGrey },
    { "presetFieldBackground",       Ids::presetFieldBackgroundColourId,       black,      grey },
    { "presetFieldOutline",          Ids::presetFieldOutlineColourId,          black,      grey },
    { "presetFieldHighlight",        Ids::presetFieldHighlightColourId,        0x80FFFFFF, 0x4CC1C1C1 },
    { "presetFieldPlaceholder",      Ids::presetFieldPlaceholderColourId,      0xBFFFFFFF, dimGrey },
    { "presetFieldText",             Ids::presetFieldTextColourId,             white,      grey },
    { "presetFieldHighlightedText",  Ids::presetFieldHighlightedTextColourId,  white,      lightGrey },
    { "presetFieldCaret",            Ids::presetFieldCaretColourId,            white,      grey },
    { "dialogButtonBorder",          Ids::dialogButtonBorderColourId,          white,      white },
    { "dialogButtonBorderHover",     Ids::dialogButtonBorderHoverColourId,     0xBFFFFFFF, 0xBFFFFFFF },
    { "dialogButtonText",            Ids::dialogButtonTextColourId,            white,      white },
    { "dialogButtonTextHover",       Ids::dialogButtonTextHoverColourId,       0xBFFFFFFF, 0xBFFFFFFF },
    { "labelDimText",                Ids::labelDimTextColourId,                0x80FFFFFF, 0x80FFFFFF },
    { "labelText",                   Ids::labelTextColourId,                   white,      white },
    { "textToggleOnFill",            Ids::textToggleOnFillColourId,            0x40FFFFFF, 0x40FFFFFF },
    { "textToggleOutline",           Ids::textToggleOutlineColourId,           white,      white },
    { "textToggleText",              Ids::textToggleTextColourId,              white,      white },
    { "attachedLabel",               Ids::attachedLabelColourId,               white,      grey },
    { "knobTrack",                   Ids::knobTrackColourId,                   unset,      white },
    { "knobValue",                   Ids::knobValueColourId,                   unset,      0xFFEB3737 },
    { "powerOn",                     Ids::powerOnColourId,                     unset,      0xFF872D2E },
    { "powerOff",                    Ids::powerOffColourId,                    unset,      0xFF696969 },
    { "iconButton",                  Ids::iconButtonColourId,                  unset,      grey },
    { "comboText",                   Ids::comboTextColourId,                   unset,      white },
};

class Palette : public ::testing::TestWithParam<PaletteEntry> {};

TEST_P (Palette, FrameworkLookAndFeelHoldsItsDefault)
{
    const auto& entry = GetParam();
    ondrix::OndrixLookAndFeel lnf;

    // The colour alone would prove nothing for these rows: black is also a genuine framework
    // value, as for presetComboText, so isColourSpecified has to tell an id that was never set
    // from one set to black.
    if (entry.framework == unset)
    {
        EXPECT_FALSE (lnf.isColourSpecified (entry.id));
        EXPECT_EQ (lnf.findColour (entry.id).getARGB(), black); // JUCE's fallback
    }
    else
    {
        EXPECT_EQ (lnf.findColour (entry.id).getARGB(), entry.framework);
    }
}

// Covers the rows marked unset too: knobValue must come out as 0xFFEB3737 here, where the
// framework class gives just the fallback.
TEST_P (Palette, PluginLookAndFeelHoldsItsValue)
{
    PluginLookAndFeel lnf;
    EXPECT_EQ (lnf.findColour (GetParam().id).getARGB(), GetParam().plugin);
}

// The look-and-feel is set on the parent alone. The child has neither a colour nor a look-and-feel
// of its own, so its findColour climbs to the parent's, as it would for a control nested in the
// editor.
TEST_P (Palette, ComponentUnderThePluginLookAndFeelResolvesThePluginValue)
{
    PluginLookAndFeel lnf;
    juce::Component parent, child;
    parent.addAndMakeVisible (child);
    parent.setLookAndFeel (&lnf);

    EXPECT_EQ (child.findColour (GetParam().id).getARGB(), GetParam().plugin);
    // The EXPECT above does not end the test on a mismatch, so the parent is detached from lnf in
    // either case before both are destroyed.
    parent.setLookAndFeel (nullptr);
}

// Makes one test per row for each TEST_P above, with the row's name as suffix, so a failure names
// the colour instead of a row index.
INSTANTIATE_TEST_SUITE_P (EveryColourId, Palette, ::testing::ValuesIn (palette),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (PaletteIds, AreDistinctAndOutsideJuceRanges)
{
    std::set<int> seen;
    for (const auto& entry : palette)
    {
        // The second member is false if the id was already in the set, so a reused number is
        // reported at the later of its rows. Two ids sharing a number would share one colour.
        EXPECT_TRUE (seen.insert (entry.id).second) << entry.name;
        // JUCE's own ids live in 0x1000000..0x2000000.
        EXPECT_FALSE (entry.id >= 0x1000000 && entry.id < 0x2000000) << entry.name;
    }
}
} // namespace
