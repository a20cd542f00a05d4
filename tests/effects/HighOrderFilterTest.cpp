#include "EffectTestUtil.h"
#include "HighOrderFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace effect_test;

namespace
{
struct CascadeCase
{
    int kind;
    int order;
    int poweredStages;
    std::vector<int> types;  // of the powered stages
    double cornerDb;         // at the corner frequency
    double octaveDb;         // one octave into the stop band (analog Butterworth: -10 log10(1 + 2^(2N)))
};

// 1 kHz corner at 48 kHz; the stop-band figures are the Butterworth values within the
// designs' warping at one octave from the corner.
const CascadeCase cascadeCases[] = {
    { HighOrderFilter::highPass, 1, 1, { 2 }, -3.01, -6.99 },
    { HighOrderFilter::highPass, 2, 1, { 3 }, -3.01, -12.30 },
    { HighOrderFilter::highPass, 4, 2, { 3, 3 }, -3.01, -24.10 },
    { HighOrderFilter::lowPass, 3, 2, { 8, 7 }, -3.01, -18.13 },
    { HighOrderFilter::lowPass, 12, 6, { 8, 8, 8, 8, 8, 8 }, -3.01, -72.25 },
};

class HighOrderCascade : public ::testing::TestWithParam<CascadeCase>
{
};

TEST_P (HighOrderCascade, PowersStagesAndShapesResponse)
{
    const auto& cc = GetParam();
    auto makeFilter = [&] {
        auto f = std::make_unique<HighOrderFilter>();
        f->setKind (cc.kind);
        f->setOrder (cc.order);
        f->setFrequency (1000.0);
        f->prepare (makeSpec (48000.0));
        return f;
    };

    auto filter = makeFilter();
    for (int k = 0; k < HighOrderFilter::maxStages; ++k)
    {
        EXPECT_EQ (filter->getStage (k).getIsPowered(), k < cc.poweredStages) << "stage " << k;
        if (k < cc.poweredStages)
        {
            EXPECT_EQ (filter->getStage (k).getType(), cc.types[(size_t) k]) << "stage " << k;
        }
    }

    EXPECT_NEAR (sineGainDb (*filter, 48000.0, 1000.0), cc.cornerDb, 0.05);
    const double stopBand = cc.kind == HighOrderFilter::lowPass ? 2000.0 : 500.0;
    filter = makeFilter();
    EXPECT_NEAR (sineGainDb (*filter, 48000.0, stopBand), cc.octaveDb, 0.35);
}

INSTANTIATE_TEST_SUITE_P (Orders, HighOrderCascade, ::testing::ValuesIn (cascadeCases));

TEST (HighOrderFilter, FirstSectionCarriesTheResonance)
{
    HighOrderFilter filter;
    filter.setKind (HighOrderFilter::lowPass);
    filter.setOrder (3);
    filter.setQ (1.0);
    EXPECT_NEAR (filter.getStage (0).getQ(), 1.0 / 0.7071067811865475 * 1.0, 1e-9); // 1 / (2 sin(pi/6)) = 1
    EXPECT_NEAR (filter.getStage (1).getQ(), 0.5, 1e-9);                            // 1 / (2 sin(pi/2))

    filter.setQ (0.7071);
    filter.setOrder (2);
    EXPECT_NEAR (filter.getStage (0).getQ(), 0.70711, 1e-5);
}

TEST (HighOrderFilter, OrderZeroFadesEveryStageToDryThenPassesExactly)
{
    constexpr double rate = 48000.0;
    const int ramp = (int) std::floor (0.035 * rate);

    HighOrderFilter filter;
    filter.setKind (HighOrderFilter::lowPass);
    filter.setOrder (2);
    filter.setFrequency (200.0);
    filter.prepare (makeSpec (rate));

    filter.setOrder (0);
    juce::Random random (7);
    std::vector<float> noise (4096);
    for (auto& x : noise)
        x = random.nextFloat() * 2.0f - 1.0f;

    // During the fade the low-pass still acts; after it the output is the input, bit for bit.
    auto fading = runMono (filter, noise, 256);
    EXPECT_NE (std::memcmp (fading.data(), noise.data(), (size_t) ramp * sizeof (float)), 0);
    auto settled = runMono (filter, noise, 256);
    EXPECT_EQ (std::memcmp (settled.data(), noise.data(), noise.size() * sizeof (float)), 0);
}

TEST (HighOrderFilter, UnusedStagesStartDryAfterPreparation)
{
    // Stages beyond the order are already dry when the cascade is prepared, so the first block
    // is the second-order response alone rather than a fade from the stages' default low-pass.
    HighOrderFilter filter;
    filter.setKind (HighOrderFilter::highPass);
    filter.setOrder (2);
    filter.setFrequency (20.0);
    filter.prepare (makeSpec (48000.0));
    for (int k = 1; k < HighOrderFilter::maxStages; ++k)
        EXPECT_EQ (filter.getStage (k).getWetLevelDb (0), -100.0f) << "stage " << k;

    const auto out = runMono (filter, testing_support::sine (48000.0, 1000.0, -20.0, 960));
    EXPECT_NEAR (testing_support::magnitudeDb (out.data() + 480, 480, 48000.0, 1000.0), -20.0, 0.05);
}

TEST (HighOrderFilter, PerSampleAndBlockPathsAgree)
{
    HighOrderFilter a, b;
    for (auto* f : { &a, &b })
    {
        f->setKind (HighOrderFilter::lowPass);
        f->setOrder (5);
        f->setFrequency (3000.0);
        f->prepare (makeSpec (44100.0));
    }
    const auto input = testing_support::sine (44100.0, 2500.0, -6.0, 3000);
    const auto blockOut = runMono (a, input, 300);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (b.process (input[i], 0), blockOut[i]) << i;
}
// Two cascades run as one series give bit for bit what each gives through its own driver:
// while the unused stages fade out after preparation, after an order change brings stages in,
// and while one cascade fades to dry.
TEST (HighOrderFilter, PairedCascadesMatchEachOnItsOwn)
{
    auto setUp = [] (HighOrderFilter& lo, HighOrderFilter& hi) {
        lo.setKind (HighOrderFilter::highPass);
        lo.setOrder (2);
        lo.setFrequency (80.0);
        hi.setKind (HighOrderFilter::lowPass);
        hi.setOrder (2);
        hi.setFrequency (9000.0);
        lo.prepare (makeSpec (48000.0, 512, 2));
        hi.prepare (makeSpec (48000.0, 512, 2));
    };
    HighOrderFilter lo1, hi1, lo2, hi2;
    setUp (lo1, hi1);
    setUp (lo2, hi2);
    const int total = 48000;
    auto a = testing_support::sine (48000.0, 60.0, -3.0, total);
    auto b = testing_support::sine (48000.0, 11000.0, -6.0, total);
    auto c = a, d = b;
    const int lengths[] = { 512, 64, 1, 300, 17 };
    int start = 0;
    for (size_t k = 0; start < total; ++k)
    {
        if (start >= 12000 && lo1.getOrder() == 2)
            for (auto* f : { &lo1, &lo2 })
                f->setOrder (5);
        if (start >= 24000 && hi1.getIsPowered())
            for (auto* f : { &hi1, &hi2 })
                f->setIsPowered (false);
        const int n = std::min (lengths[k % std::size (lengths)], total - start);
        juce::AudioBuffer<float> paired (std::array<float*, 2> { a.data() + start, b.data() + start }.data(), 2, n);
        HighOrderFilter::processSeries (lo1, hi1, paired);
        juce::AudioBuffer<float> alone (std::array<float*, 2> { c.data() + start, d.data() + start }.data(), 2, n);
        lo2.process (alone);
        hi2.process (alone);
        start += n;
    }
    for (int i = 0; i < total; ++i)
    {
        ASSERT_EQ (a[(size_t) i], c[(size_t) i]) << "left " << i;
        ASSERT_EQ (b[(size_t) i], d[(size_t) i]) << "right " << i;
    }
}
} // namespace
