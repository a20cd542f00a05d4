// The LV2 bundle's description as checkers (lv2lint, sord_validate) and hosts read it.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#if EMBERWICK_HAS_LV2
// Parameters are floats: every bound, default and scale point value is written as a decimal, which
// Turtle reads as a float, not as an integer.
TEST (Lv2Metadata, NumbersOfFloatParametersAreWrittenAsDecimals)
{
    const auto ttl = juce::File (EMBERWICK_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString().toStdString();
    ASSERT_FALSE (ttl.empty());
    const std::regex number (R"((lv2:default|lv2:minimum|lv2:maximum|rdf:value)\s+([^\s;.][^\s;]*?)\s*[;.\]]?\s*(\n|$))");
    int seen = 0;
    for (auto it = std::sregex_iterator (ttl.begin(), ttl.end(), number); it != std::sregex_iterator(); ++it, ++seen)
    {
        const auto value = (*it)[2].str();
        EXPECT_NE (value.find_first_of (".eE"), std::string::npos) << (*it)[0].str();
    }
    EXPECT_GT (seen, 46 * 3);
}

TEST (Lv2Metadata, ThePluginNamesItsLicence)
{
    const auto ttl = juce::File (EMBERWICK_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_TRUE (ttl.contains ("doap:license <http://spdx.org/licenses/GPL-3.0-only>"));
}
#endif
