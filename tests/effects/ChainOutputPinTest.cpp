// The chain's output for every scene, rate and block pattern, and for the pins' variants,
// against references rendered by tools/chain-pins: within -100 dB of the reference's peak. The
// long run is also compared whole, through the hash of every sample.

#include "ChainPins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

namespace
{
using chain_pins::Scene;
using chain_pins::Variant;

// Each reference case becomes one or more parameters, and each parameter one test that renders the
// chain afresh in its own block pattern. The stored file is found by turning the parameter back
// into its case, so expansion and lookup must both follow dependsOnBlocks.
struct PinParam
{
    Scene scene;
    int rate;
    int pattern;
    Variant variant;
};

std::vector<PinParam> pinParams()
{
    std::vector<PinParam> params;
    for (const auto& c : chain_pins::referenceCases())
    {
        // A case with pattern -1 has one file for all block patterns, so it becomes five tests: 1,
        // 64, 512, 4096 and alternating.
        if (c.pattern >= 0)
            params.push_back ({ c.scene, c.rate, c.pattern, c.variant });
        else
            for (const int p : chain_pins::patterns)
                params.push_back ({ c.scene, c.rate, p, c.variant });
    }
    return params;
}

std::string dataPath (const std::string& file)
{
    return std::string (EMBERWICK_SOURCE_DIR) + "/tests/data/chain-pins/" + file;
}

class ChainOutputPin : public testing::TestWithParam<PinParam>
{
};

TEST_P (ChainOutputPin, MatchesTheReference)
{
    const auto& p = GetParam();
    // Undoes the expansion: mono-in at 48000 with pattern 64 looks up a name ending in
    // "-48000-mono-in.f32", without the 64.
    const chain_pins::Case stored { p.scene, p.rate, chain_pins::dependsOnBlocks (p.scene, p.variant) ? p.pattern : -1, p.variant };
    const auto reference = chain_pins::read (dataPath (chain_pins::fileName (stored)));
    // An unopened file reads as empty, so a missing reference fails here.
    ASSERT_FALSE (reference.empty()) << chain_pins::fileName (stored);

    chain_pins::Renderer renderer (p.scene, p.rate, p.pattern, p.variant);
    const auto out = renderer.render();
    ASSERT_FALSE (out.empty()) << "the diffusion response was not taken up";
    const auto got = chain_pins::stored (out, p.variant);
    // The loop below indexes both vectors by the same i.
    ASSERT_EQ (got.size(), reference.size());

    float peak = 0.0f;
    float worst = 0.0f;
    size_t worstAt = 0;
    for (size_t i = 0; i < got.size(); ++i)
    {
        peak = std::max (peak, std::abs (reference[i]));
        const float d = std::abs (got[i] - reference[i]);
        if (d > worst)
        {
            worst = d;
            worstAt = i;
        }
    }
    ASSERT_GT (peak, 0.0f);
    // The floor keeps the logarithm finite: identical output gives -600 dB.
    const double worstDb = 20.0 * std::log10 (std::max (1.0e-30, (double) worst / (double) peak));
    // Kept in the XML report (--gtest_output=xml) so the margin left can be followed.
    RecordProperty ("worst_db", juce::String (worstDb, 1).toStdString());
    // worstAt counts through the stored layout, not the render. With first and last windows of
    // 2048 frames, index 5000 is frame 904 of the second channel.
    EXPECT_LE (worstDb, -100.0) << "at stored sample " << worstAt << ": " << got[worstAt] << " against " << reference[worstAt];

    if (p.variant == Variant::longRun)
    {
        // The hash covers the whole render and tolerates no changed bit, unlike the -100 dB limit.
        std::ifstream f (dataPath (chain_pins::hashFileName (stored)));
        std::string expected;
        f >> expected;
        EXPECT_EQ (chain_pins::hash (out), expected) << "the ten seconds differ somewhere beyond the stored excerpts";
    }
}

std::string pinName (const testing::TestParamInfo<PinParam>& info)
{
    std::string name = chain_scenes::name (info.param.scene) + "_" + std::to_string (info.param.rate) + "_"
                       + chain_pins::patternName (info.param.pattern);
    if (info.param.variant != Variant::none)
        name += "_" + chain_pins::variantName (info.param.variant);
    // GoogleTest parameter names may not contain dashes, which variant names such as "mono-in" do.
    std::replace (name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P (EveryScene, ChainOutputPin, testing::ValuesIn (pinParams()), pinName);
} // namespace
