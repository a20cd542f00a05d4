/*
 * Checks the embedded pictures by decoding them. PNG files must have the expected pixel size and
 * an alpha channel, and SVG files the expected document size with their artwork inside it; both
 * checks run over tables that macros build from the resource names. A last test renders the four
 * reverb position drawings and samples pixel colours at fixed points to see which connector the
 * red path reaches.
 */
#include "BinaryData.h"
#include "OndrixData.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

namespace
{
struct PictureCase
{
    const char* identifier;
    const char* data;
    int size;
    int width, height;
};

void PrintTo (const PictureCase& c, std::ostream* os) { *os << c.identifier; }

class Picture : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P (Picture, LoadsAtItsPixelSizeWithAlpha)
{
    const auto& c = GetParam();
    const auto image = juce::ImageFileFormat::loadFrom (c.data, (size_t) c.size);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), c.width);
    EXPECT_EQ (image.getHeight(), c.height);
    EXPECT_TRUE (image.hasAlphaChannel());
    // PNG colour type 6: 8-bit RGBA.
    EXPECT_EQ ((unsigned char) c.data[24], 8);
    // The offsets follow from the fixed start of a PNG: 8 signature bytes, 8 for the length and
    // type of the IHDR chunk and 4 each for width and height put the bit depth at 24 and the
    // colour type at 25.
    EXPECT_EQ ((unsigned char) c.data[25], 6);
}

// The label, the data and the size variable all come from the one name, so a case cannot pair one
// picture's bytes with another's length.
#define PICTURE(id, w, h) PictureCase { #id, BinaryData::id, BinaryData::id##Size, w, h }

// BinaryData is only the prefix of the test names here; the macro names the namespace itself.
INSTANTIATE_TEST_SUITE_P (
    BinaryData, Picture,
    ::testing::Values (PICTURE (bg_png, 1660, 842), PICTURE (button_off_png, 31, 31), PICTURE (button_on_png, 31, 31),
                       PICTURE (company_logo_png, 114, 115), PICTURE (editbox_bg_png, 80, 30),
                       PICTURE (knob_base_png, 88, 88), PICTURE (knob_indicator_png, 80, 80),
                       PICTURE (knob_overlay_png, 60, 60), PICTURE (plugin_logo_png, 156, 115),
                       PICTURE (presetmanager_png, 800, 600), PICTURE (windowsave_png, 660, 360)));

struct IconCase
{
    const char* identifier;
    const char* data;
    int size;
    float width, height;
};

void PrintTo (const IconCase& c, std::ostream* os) { *os << c.identifier; }

class Icon : public ::testing::TestWithParam<IconCase>
{
};

TEST_P (Icon, ParsesWithItsViewBox)
{
    const auto& c = GetParam();
    // The byte count bounds the text, so parsing does not rely on a terminating zero.
    auto xml = juce::parseXML (juce::String::fromUTF8 (c.data, c.size));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("svg"));
    EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("width"), c.width);
    EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("height"), c.height);

    auto drawable = juce::Drawable::createFromImageData (c.data, (size_t) c.size);
    ASSERT_NE (drawable, nullptr);
    // A parsed SVG arrives as a composite, whose content area holds the document's size; the cast
    // gives null for another kind of drawable, such as a bitmap.
    auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get());
    ASSERT_NE (composite, nullptr);
    EXPECT_EQ (composite->getContentArea(), juce::Rectangle<float> (0.0f, 0.0f, c.width, c.height));
    EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());
    // Shrinking the bounds by 0.01 on each side leaves room for rounding where the artwork touches
    // the edge.
    EXPECT_TRUE (composite->getContentArea().contains (drawable->getDrawableBounds().reduced (0.01f)));
}

// Takes the namespace as well, because the icons come from both modules. The whole-number sizes
// may become floats inside the braces since they are constants that a float holds exactly.
#define ICON(ns, id, w, h) IconCase { #id, ns::id, ns::id##Size, w, h }

INSTANTIATE_TEST_SUITE_P (
    BinaryData, Icon,
    ::testing::Values (ICON (BinaryData, arrow_down_icon_svg, 13, 11), ICON (BinaryData, arrow_left_icon_svg, 10, 14),
                       ICON (BinaryData, arrow_right_icon_svg, 10, 14), ICON (BinaryData, dummy_icon_svg, 32, 32),
                       ICON (BinaryData, menu_logo_svg, 100, 125), ICON (BinaryData, reset_icon_svg, 9, 12),
                       ICON (BinaryData, reverb_pos_1_icon_svg, 201, 136), ICON (BinaryData, reverb_pos_2_icon_svg, 201, 136),
                       ICON (BinaryData, reverb_pos_3_icon_svg, 201, 136), ICON (BinaryData, reverb_pos_4_icon_svg, 201, 136)));

INSTANTIATE_TEST_SUITE_P (
    OndrixData, Icon,
    ::testing::Values (ICON (OndrixData, enter_icon_svg, 21, 21), ICON (OndrixData, resize_icon_svg, 24, 24),
                       ICON (OndrixData, save_icon_svg, 18, 18)));

// Picture N draws the signal path in red from the top to connector N; the other drops stay grey.
TEST (ReverbPositionPicture, ShowsTheSignalRunningToItsConnector)
{
    const std::pair<const char*, int> pictures[] = { { BinaryData::reverb_pos_1_icon_svg, BinaryData::reverb_pos_1_icon_svgSize },
                                                     { BinaryData::reverb_pos_2_icon_svg, BinaryData::reverb_pos_2_icon_svgSize },
                                                     { BinaryData::reverb_pos_3_icon_svg, BinaryData::reverb_pos_3_icon_svgSize },
                                                     { BinaryData::reverb_pos_4_icon_svg, BinaryData::reverb_pos_4_icon_svgSize } };
    // The x positions at which the four drops are sampled, in the drawing's own units of 201 by
    // 136.
    const float drops[] = { 5.5f, 66.5f, 128.5f, 192.5f };
    // At this scale the half-unit sample points fall on whole pixels: 5.5 x 4 = 22.
    constexpr int scale = 4;

    for (int n = 0; n < 4; ++n)
    {
        auto drawable = juce::Drawable::createFromImageData (pictures[n].first, (size_t) pictures[n].second);
        ASSERT_NE (drawable, nullptr);
        juce::Image image (juce::Image::ARGB, 201 * scale, 136 * scale, true);
        {
            // The inner block ends the graphics context, so the drawing is complete before any
            // pixel is read.
            juce::Graphics g (image);
            drawable->draw (g, 1.0f, juce::AffineTransform::scale ((float) scale));
        }
        // The alpha test rejects the transparent background. A grey has equal channels, so it
        // cannot have red above 200 and green below 100 at once.
        const auto isRed = [&] (float x, float y)
        {
            const auto c = image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale));
            return c.getAlpha() > 128 && c.getRed() > 200 && c.getGreen() < 100;
        };
        // This point lies on the part of the path that all four pictures share.
        EXPECT_TRUE (isRed (98.5f, 40.0f)) << "picture " << n + 1;
        // The comparison also demands that the other drops are not red: picture 2 must be red at
        // 66.5 and nowhere else in the list.
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ (isRed (drops[d], 100.0f), d == n) << "picture " << n + 1 << ", drop " << d + 1;
    }
}
} // namespace
