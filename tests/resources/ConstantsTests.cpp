#include "Config.h"
#include "Utility.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST (UtilityConstants, AreTheGainsOfTheirAttenuation)
{
    const double constants[] = { RuduzAvo::Utility::AMP_6_DB,  RuduzAvo::Utility::AMP_12_DB, RuduzAvo::Utility::AMP_18_DB,
                                 RuduzAvo::Utility::AMP_24_DB, RuduzAvo::Utility::AMP_30_DB, RuduzAvo::Utility::AMP_36_DB,
                                 RuduzAvo::Utility::AMP_42_DB, RuduzAvo::Utility::AMP_48_DB, RuduzAvo::Utility::AMP_54_DB,
                                 RuduzAvo::Utility::AMP_60_DB, RuduzAvo::Utility::AMP_66_DB, RuduzAvo::Utility::AMP_72_DB,
                                 RuduzAvo::Utility::AMP_78_DB, RuduzAvo::Utility::AMP_84_DB, RuduzAvo::Utility::AMP_90_DB,
                                 RuduzAvo::Utility::AMP_96_DB };
    for (int i = 0; i < 16; ++i)
    {
        const int db = 6 * (i + 1);
        const long double exact = std::pow (10.0L, -db / 20.0L);
        const double ulp = std::nextafter (constants[i], 1.0) - constants[i];
        // The values are 10^(-n/20) as pow computes it in double, which is within a few ulp
        // of the exact gain (the exponent n/20 is itself rounded), and exact at 60 dB.
        EXPECT_LE (std::fabs ((long double) constants[i] - exact), 3.0L * ulp) << db << " dB";
    }
    EXPECT_EQ (RuduzAvo::Utility::AMP_60_DB, 0.001);
}

TEST (ConfigConstants, NameThePresetsAndTheProduct)
{
    EXPECT_EQ (Config::DISPLAY_NAME, "Emberwick");
    EXPECT_EQ (Config::PRESET_EXTENSION, ".ond");
    EXPECT_EQ (Config::DEF_PRESET_NAME, "Default Preset");
}
} // namespace
