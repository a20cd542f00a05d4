/*
 * Runs one parameterised check over the embedded fonts of two resource modules. A case ties the
 * raw bytes to the font constant that goes with them and to the family and style that both must
 * report. The test builds a typeface from the bytes, compares the names on both sides and then
 * lays out a line of text with the constant.
 */
#include "OndrixData.h"
#include "OndrixFonts.h"
#include "Stylesheet.h"

#include <gtest/gtest.h>

namespace
{
struct FontCase
{
    const char* identifier;
    const char* data;
    int size;
    // A pointer and not a copy: its address can be taken while the suites are being set up, and
    // the font itself is read only when the test runs.
    const juce::Font* font;
    const char* family;
    const char* style;
};

// GoogleTest finds this by argument-dependent lookup and prints the identifier instead of the
// bytes of the struct.
void PrintTo (const FontCase& c, std::ostream* os) { *os << c.identifier; }

class EmbeddedFont : public ::testing::TestWithParam<FontCase>
{
};

// The family and style a face reports are what a reader of the font sees: the header constant
// and a typeface made afresh from the embedded bytes must both carry them.
TEST_P (EmbeddedFont, LoadsAndReportsFamilyAndStyle)
{
    const auto& c = GetParam();
    ASSERT_NE (c.data, nullptr);
    auto typeface = juce::Typeface::createSystemTypefaceFor (c.data, (size_t) c.size);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), juce::String (c.family));
    EXPECT_EQ (typeface->getStyle(), juce::String (c.style));

    EXPECT_EQ (c.font->getTypefaceName(), juce::String (c.family));
    EXPECT_EQ (c.font->getTypefaceStyle(), juce::String (c.style));

    // The face draws Latin letters and digits.
    juce::Path glyphs;
    // withHeight returns a changed copy, so the shared constant keeps its size.
    auto font = c.font->withHeight (20.0f);
    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText (font, "Drive 0123", 0.0f, 0.0f);
    arrangement.createPath (glyphs);
    // Ten characters at height 20 must span more than 40 units; missing outlines would leave the
    // path empty or too narrow.
    EXPECT_GT (glyphs.getBounds().getWidth(), 40.0f);
}

// The names are what the font file reports, not what the constant suggests: RunicRegular has the
// style "Bold".
INSTANTIATE_TEST_SUITE_P (
    PluginFonts, EmbeddedFont,
    ::testing::Values (
        FontCase { "Norse_ttf", BinaryData::Norse_ttf, BinaryData::Norse_ttfSize, &Stylesheet::NorseRegular, "Norse", "Regular" },
        FontCase { "Norsebold_ttf", BinaryData::Norsebold_ttf, BinaryData::Norsebold_ttfSize, &Stylesheet::NorseBold, "Norse", "Bold" },
        FontCase { "ABeeZeeRegular_ttf", BinaryData::ABeeZeeRegular_ttf, BinaryData::ABeeZeeRegular_ttfSize, &Stylesheet::ABeeZeeRegular, "ABeeZee", "Regular" },
        FontCase { "RunicFont_ttf", BinaryData::RunicFont_ttf, BinaryData::RunicFont_ttfSize, &Stylesheet::RunicRegular, "Runic Font", "Bold" },
        FontCase { "MontserratLight_ttf", BinaryData::MontserratLight_ttf, BinaryData::MontserratLight_ttfSize, &Stylesheet::MontserratLight, "Montserrat", "Light" }));

// Light and Medium count as families of their own with the style "Regular", while SemiBold and
// Bold are styles of the family "Quicksand".
INSTANTIATE_TEST_SUITE_P (
    FrameworkFonts, EmbeddedFont,
    ::testing::Values (
        FontCase { "QuicksandLight_ttf", OndrixData::QuicksandLight_ttf, OndrixData::QuicksandLight_ttfSize, &ondrix::QuicksandLight, "Quicksand Light", "Regular" },
        FontCase { "QuicksandRegular_ttf", OndrixData::QuicksandRegular_ttf, OndrixData::QuicksandRegular_ttfSize, &ondrix::QuicksandRegular, "Quicksand", "Regular" },
        FontCase { "QuicksandMedium_ttf", OndrixData::QuicksandMedium_ttf, OndrixData::QuicksandMedium_ttfSize, &ondrix::QuicksandMedium, "Quicksand Medium", "Regular" },
        FontCase { "QuicksandSemiBold_ttf", OndrixData::QuicksandSemiBold_ttf, OndrixData::QuicksandSemiBold_ttfSize, &ondrix::QuicksandSemiBold, "Quicksand", "SemiBold" },
        FontCase { "QuicksandBold_ttf", OndrixData::QuicksandBold_ttf, OndrixData::QuicksandBold_ttfSize, &ondrix::QuicksandBold, "Quicksand", "Bold" }));
} // namespace
