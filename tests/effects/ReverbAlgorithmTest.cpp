#include "ReverbHall.h"
#include "ReverbMeasure.h"
#include "ReverbPlate.h"
#include "ReverbSpring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
struct Algorithm
{
    const char* name;
    std::function<std::unique_ptr<ReverbApi>()> make;
    // Decay time (60 dB) that the formulas give for a time setting: the plate's lines and the
    // spring's combs lose 60 dB in the set time of their own travel; a hall loop of 448.4 ms
    // (scaled) passes four stage gains that each take the share of 60 dB of 200 ms (scaled).
    double decayPerSecond;
    // Time settings to measure, and the accepted range of measured / formula. The hall's
    // -0.71 all-passes ring for about 0.75 s by themselves and keep energy longest in their
    // slow modes, so its decay is measured where the loop dominates and runs somewhat long.
    float times[2];
    double lowRatio, highRatio;
};

const Algorithm algorithms[] = {
    { "plate", [] { return std::make_unique<ReverbPlate>(); }, 1.0, { 0.6f, 2.0f }, 0.9, 1.1 },
    { "hall", [] { return std::make_unique<ReverbHall>(); }, 448.5 / 800.0, { 3.0f, 8.0f }, 0.95, 1.3 },
    { "spring", [] { return std::make_unique<ReverbSpring>(); }, 1.0, { 0.6f, 2.0f }, 0.9, 1.1 },
};

void configure (ReverbApi& r, double rate, float time, float size, float damp, float detune)
{
    r.init ((float) rate);
    r.setTime (time);
    r.setSize (size);
    r.setDamp (damp);
    r.setDetune (detune);
}

// Lets the glides settle on silence, then returns the left and right impulse response.
std::pair<std::vector<double>, std::vector<double>> impulseResponse (ReverbApi& r, double rate, double seconds,
                                                                     double impulseLeft = 1.0, double impulseRight = 1.0)
{
    for (int i = 0; i < (int) (0.5 * rate); ++i)
    {
        double l = 0.0, rr = 0.0;
        r.process (l, rr);
    }
    const int n = (int) (seconds * rate);
    std::vector<double> left ((size_t) n), right ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        double l = i == 0 ? impulseLeft : 0.0, rr = i == 0 ? impulseRight : 0.0;
        r.process (l, rr);
        left[(size_t) i] = l;
        right[(size_t) i] = rr;
    }
    return { left, right };
}

int firstArrival (const std::vector<double>& x, double threshold = 1e-4)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > threshold)
            return (int) i;
    return -1;
}
} // namespace

TEST (ReverbAlgorithms, DecayTimeFollowsTheTimeSettingAtTwoRates)
{
    for (const auto& a : algorithms)
        for (double rate : { 44100.0, 96000.0 })
            for (float time : a.times)
            {
                auto r = a.make();
                configure (*r, rate, time, 50.0f, 20000.0f, 0.0f);
                const double expected = a.decayPerSecond * time;
                auto ir = impulseResponse (*r, rate, expected * a.highRatio * 0.7 + 0.3);
                const double ratio = reverb_measure::t30InBand (ir.first, rate, 1000.0) / expected;
                EXPECT_GE (ratio, a.lowRatio) << a.name << " at " << rate << " Hz, " << time << " s";
                EXPECT_LE (ratio, a.highRatio) << a.name << " at " << rate << " Hz, " << time << " s";
            }
}

TEST (ReverbAlgorithms, DampingShortensTheHighBand)
{
    const double rate = 48000.0;
    for (const auto& a : algorithms)
    {
        auto open = a.make();
        configure (*open, rate, 5.0f, 50.0f, 20000.0f, 0.0f);
        auto irOpen = impulseResponse (*open, rate, 3.3).first;
        auto damped = a.make();
        configure (*damped, rate, 5.0f, 50.0f, 1500.0f, 0.0f);
        auto irDamped = impulseResponse (*damped, rate, 3.3).first;

        const double lowOpen = reverb_measure::t30InBand (irOpen, rate, 500.0);
        const double highOpen = reverb_measure::t30InBand (irOpen, rate, 4000.0);
        const double lowDamped = reverb_measure::t30InBand (irDamped, rate, 500.0);
        const double highDamped = reverb_measure::t30InBand (irDamped, rate, 4000.0);
        EXPECT_GT (highOpen, 0.6 * lowOpen) << a.name;
        EXPECT_LT (highDamped, 0.5 * lowDamped) << a.name;
        EXPECT_LT (highDamped, 0.5 * highOpen) << a.name;
    }
}

TEST (ReverbAlgorithms, SizeScalesTheDelays)
{
    // First arrival on the left: plate line 0 (29.7 ms), hall left stage 0's delay (49.7 ms),
    // each times the size scale 0.2 * 25^(percent / 100). (The spring's band-limited,
    // dispersed input has no sharp arrival; its comb delays are checked directly below.)
    const double rate = 48000.0;
    const double firstMs[] = { 29.7, 49.7 };
    for (size_t k = 0; k < 2; ++k)
        for (float size : { 25.0f, 50.0f })
        {
            auto r = algorithms[k].make();
            configure (*r, rate, 1.0f, size, 20000.0f, 0.0f);
            const double scale = 0.2 * std::pow (25.0, size / 100.0);
            auto ir = impulseResponse (*r, rate, 0.2, 1.0, 0.0);
            // The hall passes its all-passes' direct share at once; look past it.
            std::vector<double> late (ir.first.begin() + 8, ir.first.end());
            const double threshold = k == 0 ? 1e-6 : 0.05;
            const int expected = (int) (firstMs[k] * 0.001 * rate * scale);
            EXPECT_NEAR (firstArrival (late, threshold) + 8, expected, 3) << algorithms[k].name << " size " << size;
        }
}

TEST (ReverbAlgorithms, FiniteWithDampingAboveHalfTheRate)
{
    for (const auto& a : algorithms)
        for (double rate : { 22050.0, 32000.0 })
        {
            auto r = a.make();
            configure (*r, rate, 25.0f, 50.0f, 20000.0f, 100.0f);
            double peak = 0.0;
            uint32_t seed = 1;
            for (int i = 0; i < (int) (2.0 * rate); ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                double l = ((double) (seed >> 8) / 16777216.0 - 0.5) * (i < rate ? 1.0 : 0.0);
                double rr = l;
                r->process (l, rr);
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (rr)) << a.name << " at " << rate;
                peak = std::max (peak, std::abs (l));
            }
            EXPECT_LT (peak, 20.0) << a.name << " at " << rate;
        }
}

TEST (ReverbAlgorithms, DetuneZeroRemovesModulationAndFullDetuneReachesItsDepth)
{
    ReverbPlate plate;
    plate.setDetune (100.0f);
    EXPECT_DOUBLE_EQ (plate.engine.getDetuneDepthMs(), 3.0);
    ReverbHall hall;
    hall.setDetune (100.0f);
    EXPECT_DOUBLE_EQ (hall.engine.rightStages[2].allPassB.depthMs, 3.0);
    ReverbSpring spring;
    spring.setDetune (100.0f);
    EXPECT_DOUBLE_EQ (spring.detunes[5].depthMs, 1.5);
    EXPECT_DOUBLE_EQ (spring.detunes[5].lfo.lfoFrequency, 10.0);

    // Without modulation two runs from different LFO phases give the same response. (The
    // spring's damped all-passes keep their own fixed 5 ms swing, whatever the detune.)
    for (const auto& a : { algorithms[0], algorithms[1] })
    {
        auto first = a.make();
        configure (*first, 48000.0, 1.0f, 50.0f, 8000.0f, 0.0f);
        auto second = a.make();
        configure (*second, 48000.0, 1.0f, 50.0f, 8000.0f, 0.0f);
        for (int i = 0; i < 48000 + 777; ++i)
        {
            double l = 0, r = 0;
            second->process (l, r); // advances the LFOs
            if (i >= 777)
                first->process (l, r);
        }
        auto x = impulseResponse (*first, 48000.0, 0.3).first;
        auto y = impulseResponse (*second, 48000.0, 0.3).first;
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR (x[i], y[i], 1e-9) << a.name << " sample " << i;
    }
}

TEST (ReverbAlgorithms, ClearSilencesTheTail)
{
    for (const auto& a : algorithms)
    {
        auto r = a.make();
        configure (*r, 48000.0, 5.0f, 50.0f, 10000.0f, 5.0f);
        impulseResponse (*r, 48000.0, 0.5);
        r->clear();
        double peak = 0.0;
        for (int i = 0; i < 48000; ++i)
        {
            double l = 0, rr = 0;
            r->process (l, rr);
            peak = std::max ({ peak, std::abs (l), std::abs (rr) });
        }
        EXPECT_EQ (peak, 0.0) << a.name;
    }
}

// Clearing leaves the memories as they are and lets what was written before read as silence:
// a cleared algorithm that had a loud tail sounds, bit for bit, like one that only ever had
// silence, with the same LFO phases and glides.
TEST (ReverbAlgorithms, ClearedTailSoundsLikeASilentOne)
{
    for (const auto& a : algorithms)
    {
        auto loud = a.make();
        auto quiet = a.make();
        for (auto* r : { loud.get(), quiet.get() })
            configure (*r, 48000.0, 5.0f, 50.0f, 10000.0f, 100.0f);
        std::uint32_t seed = 3;
        auto noise = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (double) (seed >> 8) / 16777216.0 - 0.5;
        };
        for (int i = 0; i < 24000; ++i)
        {
            double l = noise(), r = noise();
            loud->process (l, r);
            double ql = 0.0, qr = 0.0;
            quiet->process (ql, qr);
        }
        loud->clear();
        quiet->clear();
        for (int i = 0; i < 48000; ++i)
        {
            double l = noise(), r = noise();
            double ql = l, qr = r;
            loud->process (l, r);
            quiet->process (ql, qr);
            ASSERT_EQ (l, ql) << a.name << " sample " << i;
            ASSERT_EQ (r, qr) << a.name << " sample " << i;
        }
    }
}

// The section sends at most half its size parameter: sizes above that are held to it, and the
// memories are sized for it (the plate's lines hold their base delays at scale 1).
TEST (ReverbAlgorithms, SizesAreHeldToWhatTheSectionSends)
{
    for (const auto& a : algorithms)
    {
        auto largest = a.make();
        configure (*largest, 48000.0, 2.0f, ReverbApi::maxSizePercent, 10000.0f, 0.0f);
        auto beyond = a.make();
        configure (*beyond, 48000.0, 2.0f, 100.0f, 10000.0f, 0.0f);
        const auto x = impulseResponse (*largest, 48000.0, 0.5).first;
        const auto y = impulseResponse (*beyond, 48000.0, 0.5).first;
        ASSERT_EQ (x, y) << a.name;
    }

    ReverbPlate plate;
    plate.init (48000.0f);
    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ (plate.engine.getLineSize (0, (int) k), (int) (48000.0 * plate.engine.leftBaseMs[k] * 0.001) + 2);
        EXPECT_EQ (plate.engine.getLineSize (1, (int) k), (int) (48000.0 * plate.engine.rightBaseMs[k] * 0.001) + 2);
    }
}

// Blocks of any size, including ones longer than the spring's dispersion chunk, give bit for
// bit what one sample at a time gives, while the size glides.
TEST (ReverbAlgorithms, BlocksMatchSampleBySample)
{
    for (const auto& a : algorithms)
    {
        auto single = a.make();
        configure (*single, 48000.0, 2.0f, 40.0f, 9000.0f, 50.0f);
        std::vector<double> l1 (9000), r1 (9000);
        std::uint32_t seed = 7;
        for (size_t i = 0; i < l1.size(); ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            l1[i] = (double) (seed >> 8) / 16777216.0 - 0.5;
            r1[i] = 0.5 - l1[i] * l1[i];
        }
        auto l2 = l1, r2 = r1;
        for (size_t i = 0; i < l1.size(); ++i)
            single->process (l1[i], r1[i]);

        auto blocks = a.make();
        configure (*blocks, 48000.0, 2.0f, 40.0f, 9000.0f, 50.0f);
        const int sizes[] = { 1, 3, 256, 300, 1000, 64 };
        for (size_t start = 0, k = 0; start < l2.size(); ++k)
        {
            const int n = std::min (sizes[k % std::size (sizes)], (int) (l2.size() - start));
            blocks->processBlock (l2.data() + start, r2.data() + start, n);
            start += (size_t) n;
        }
        ASSERT_EQ (l1, l2) << a.name;
        ASSERT_EQ (r1, r2) << a.name;
    }
}

TEST (ReverbAlgorithms, SpringCombFeedbackFollowsTimeAndSize)
{
    ReverbSpring spring;
    spring.init (48000.0f);
    spring.setTime (1.0f);
    spring.setSize (50.0f);
    double l = 0, r = 0;
    spring.process (l, r);
    EXPECT_NEAR (spring.combs[0].feedback, 0.78145, 1e-5);
    EXPECT_NEAR (spring.combs[5].feedback, std::pow (0.001, 51.1 / 1000.0), 1e-9);
    // The size glide settles, then the refresh stops.
    spring.setSize (25.0f);
    int steps = 0;
    while (spring.dirty && steps < 48000)
    {
        spring.process (l, r);
        ++steps;
    }
    EXPECT_FALSE (spring.dirty);
    // 99 % within 100 ms; the glide settles once a step no longer moves it in double precision.
    EXPECT_GT (steps, 4800);
    EXPECT_LT (steps, 48000);
    EXPECT_NEAR (spring.combs[0].delayMs, 35.7 * 0.2 * std::pow (25.0, 0.25), 1e-9);
}
