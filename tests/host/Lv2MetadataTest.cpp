// The LV2 bundle's description as checkers (lv2lint, sord_validate) and hosts read it.
#include "PluginHost.h"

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

// The plug-in has no e-mail address: the maintainer has none, rather than an empty IRI that
// resolves to dsp.ttl itself, as lilv's lv2info showed ("Author Email: file:///.../dsp.ttl").
TEST (Lv2Metadata, TheMaintainerHasNoEmailWithoutAnAddress)
{
    const auto ttl = juce::File (EMBERWICK_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_TRUE (ttl.contains ("foaf:name")) << ttl.substring (0, 2000);
    EXPECT_FALSE (ttl.contains ("foaf:mbox"));

    const auto bundleDir = juce::File (EMBERWICK_LV2_BUNDLE).getParentDirectory().getFullPathName();
    ::setenv ("LV2_PATH", bundleDir.toRawUTF8(), 1);
    int exitCode = 0;
    const auto info = plugin_host::runCommand ({ EMBERWICK_LV2INFO, EMBERWICK_LV2_URI }, exitCode);
    ASSERT_EQ (exitCode, 0) << info;
    const auto emailLine = info.fromFirstOccurrenceOf ("Author Email:", false, false).upToFirstOccurrenceOf ("\n", false, false);
    EXPECT_FALSE (emailLine.contains ("file:")) << emailLine;
    EXPECT_FALSE (emailLine.contains ("dsp.ttl")) << emailLine;
}
#endif
