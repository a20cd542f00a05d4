/*
 * Checks the name tables and lookup functions of two embedded resource modules. A record wraps
 * each module's lists and functions together with the identifiers expected of it, and the
 * parameterised tests run over both records: order and naming of the lists, lookup of each listed
 * resource, and names that must find nothing. Two further tests pin single results, among them a
 * name whose hash collides with another's.
 */
#include "BinaryData.h"
#include "OndrixData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The two generated resource modules have the same shape; the tests run over both.
struct Module
{
    const char* name;
    // Runs parallel to fileNames: entry i of both belongs to the same resource, and count is the
    // length of both.
    const char* const* identifiers;
    const char* const* fileNames;
    int count;
    // Writes the size through the reference, or 0 when it finds nothing and returns null.
    const char* (*getNamedResource) (const char*, int&);
    const char* (*getOriginalFilename) (const char*);
    // Compared by position, so the order matters as well as the content.
    std::vector<std::string> expectedIdentifiers;
};

void PrintTo (const Module& m, std::ostream* os) { *os << m.name; }

// The identifiers follow the byte order of the file names, in which capitals come before lower
// case. A new resource therefore goes in at its sorted place, not at the end.
const Module binaryData {
    "BinaryData", BinaryData::namedResourceList, BinaryData::originalFilenames, BinaryData::namedResourceListSize,
    BinaryData::getNamedResource, BinaryData::getNamedResourceOriginalFilename,
    { "ABeeZeeRegular_ttf", "EMW_Cab_IR_wav", "MontserratLight_ttf", "Norse_ttf", "Norsebold_ttf", "RunicFont_ttf",
      "arrow_down_icon_svg", "arrow_left_icon_svg", "arrow_right_icon_svg", "bg_png", "button_off_png", "button_on_png",
      "company_logo_png", "dummy_icon_svg", "editbox_bg_png", "knob_base_png", "knob_indicator_png", "knob_overlay_png",
      "menu_logo_svg", "plugin_logo_png", "presetmanager_png", "reset_icon_svg", "reverb_pos_1_icon_svg",
      "reverb_pos_2_icon_svg", "reverb_pos_3_icon_svg", "reverb_pos_4_icon_svg", "windowsave_png" }
};

const Module ondrixData {
    "OndrixData", OndrixData::namedResourceList, OndrixData::originalFilenames, OndrixData::namedResourceListSize,
    OndrixData::getNamedResource, OndrixData::getNamedResourceOriginalFilename,
    { "QuicksandBold_ttf", "QuicksandLight_ttf", "QuicksandMedium_ttf", "QuicksandRegular_ttf", "QuicksandSemiBold_ttf",
      "enter_icon_svg", "resize_icon_svg", "save_icon_svg" }
};

// The identifier a file name gives: "-" dropped, "." and blanks turned into "_".
std::string identifierFor (const std::string& fileName)
{
    // "preset-manager.png" becomes "presetmanager_png" and "EMW Cab IR.wav" becomes
    // "EMW_Cab_IR_wav".
    std::string id;
    for (char c : fileName)
        if (c != '-')
            id += (c == '.' || c == ' ') ? '_' : c;
    return id;
}

class ResourceModule : public ::testing::TestWithParam<Module>
{
};

TEST_P (ResourceModule, ListsIdentifiersInByteOrderOfFileNames)
{
    const auto& m = GetParam();
    // Has to stop the test on a mismatch: the loop indexes the expected list up to count and would
    // run past its end if the module listed more.
    ASSERT_EQ (m.count, (int) m.expectedIdentifiers.size());
    for (int i = 0; i < m.count; ++i)
    {
        // One side is a std::string, so this compares the text and not the pointers.
        EXPECT_EQ (m.identifiers[i], m.expectedIdentifiers[(size_t) i]);
        EXPECT_EQ (identifierFor (m.fileNames[i]), m.identifiers[i]);
        if (i > 0)
        {
            // Strictly less, which also rules out a file name listed twice.
            EXPECT_LT (std::strcmp (m.fileNames[i - 1], m.fileNames[i]), 0) << m.fileNames[i];
        }
    }
}

TEST_P (ResourceModule, FindsEveryResourceByIdentifierWithATrailingZeroByte)
{
    const auto& m = GetParam();
    for (int i = 0; i < m.count; ++i)
    {
        // Starts below zero so that a lookup that leaves size untouched fails the check that
        // follows.
        int size = -1;
        const char* data = m.getNamedResource (m.identifiers[i], size);
        ASSERT_NE (data, nullptr) << m.identifiers[i];
        EXPECT_GT (size, 0);
        // The zero byte sits just past the reported size and is not counted in it.
        EXPECT_EQ (data[size], '\0') << m.identifiers[i];
        EXPECT_STREQ (m.getOriginalFilename (m.identifiers[i]), m.fileNames[i]);

        // The SVG texts read as C strings of exactly their size.
        if (std::string (m.fileNames[i]).find (".svg") != std::string::npos)
        {
            // Equal lengths also mean that no zero byte occurs inside the text.
            EXPECT_EQ ((int) std::strlen (data), size) << m.identifiers[i];
        }
    }
}

TEST_P (ResourceModule, UnknownEmptyAndNullNamesFindNothing)
{
    const auto& m = GetParam();
    // The last two are spelt like file names, which must not be accepted in place of identifiers.
    for (const char* name : { "nothing", "", static_cast<const char*> (nullptr), "bg.png", "EMW Cab IR.wav" })
    {
        // Any value but 0 will do: it shows that a failed lookup resets size itself.
        int size = 123;
        EXPECT_EQ (m.getNamedResource (name, size), nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ (size, 0);
    }
    EXPECT_EQ (m.getOriginalFilename ("nothing"), nullptr);
    EXPECT_EQ (m.getOriginalFilename (""), nullptr);
}

// The lambda names each instance after its module; GoogleTest would otherwise number them.
INSTANTIATE_TEST_SUITE_P (Both, ResourceModule, ::testing::Values (binaryData, ondrixData),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (BinaryDataLookup, NamedResourceEdgeCases)
{
    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource ("EMW_Cab_IR_wav", size), BinaryData::EMW_Cab_IR_wav);
    EXPECT_EQ (size, 1452);
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("presetmanager_png"), "preset-manager.png");
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("EMW_Cab_IR_wav"), "EMW Cab IR.wav");

    // The lookup compares hashes only (hash x 31 + byte): raising one byte by 1 and lowering
    // the next by 31 keeps the hash, and so finds the same resource.
    EXPECT_EQ (BinaryData::getNamedResource ("cH_png", size), BinaryData::bg_png);
    // 'c' is 'b' plus 1 and 'H' (72) is 'g' (103) less 31, so the change is 1 x 31 - 31 = 0 and
    // the size is that of bg_png.
    EXPECT_EQ (size, BinaryData::bg_pngSize);
    // The file name lookup does not settle for an equal hash, so the colliding name finds nothing
    // here.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("cH_png"), nullptr);
}

TEST (OndrixDataLookup, NamedResourceEdgeCases)
{
    int size = 0;
    const char* icon = OndrixData::getNamedResource ("resize_icon_svg", size);
    // Has to hold before icon is read at its end below.
    ASSERT_EQ (icon, OndrixData::resize_icon_svg);
    EXPECT_EQ (size, OndrixData::resize_icon_svgSize);
    EXPECT_EQ (icon[size], '\0');
    EXPECT_STREQ (OndrixData::getNamedResourceOriginalFilename ("QuicksandSemiBold_ttf"), "Quicksand-SemiBold.ttf");
}
} // namespace
