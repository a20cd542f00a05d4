/*
 * Checks a per-channel attack and release smoother and a sliding-window level follower against
 * values worked out by hand or recomputed from the input. Both are driven one sample at a time,
 * and their state carries over from call to call, so the loop lengths are part of the expected
 * numbers. The smoother is given its times and then initialised with a rate and channel count. The
 * follower gets its mode, then its rate, then its window length, because preparing it puts the
 * window back to the default.
 */
#include "EffectTestUtil.h"
#include "ExponentialRateSmoother.h"
#include "VolumeFollower.h"

#include <gtest/gtest.h>

using namespace effect_test;

namespace
{
struct SmootherRateCase
{
    double rate;
    float attackMs;
    float releaseMs;
};

class ExponentialRate : public ::testing::TestWithParam<SmootherRateCase>
{
};

// One time constant of rise reaches 1 - 1/e of a step, one of fall leaves 1/e of it.
TEST_P (ExponentialRate, AttackAndReleaseFollowTheirTimeConstants)
{
    const auto rc = GetParam();
    ExponentialRateSmoother smoother;
    smoother.setAttackTime (rc.attackMs);
    smoother.setReleaseTime (rc.releaseMs);
    smoother.init (makeSpec (rc.rate, 512, 2));

    EXPECT_NEAR (smoother.getAttackCoefficient(), 1.0 - std::exp (-1000.0 / (rc.attackMs * rc.rate)), 1e-7);

    // At 48 kHz, 50 ms is 2400 samples. With the coefficient 1 - exp(-1/2400), what remains of the
    // step after them is exp(-1/2400) to the power 2400, or 1/e, so the value stands near 0.632.
    const int attackSamples = (int) std::lround (rc.attackMs * 0.001 * rc.rate);
    for (int i = 0; i < attackSamples; ++i)
        smoother.process (1.0f, 1);
    EXPECT_NEAR (smoother.getValue (1), 1.0 - std::exp (-1.0), 1e-3);
    // Only channel 1 has been fed, so a value here would mean the channels share state.
    EXPECT_EQ (smoother.getValue (0), 0.0f);

    // A hundred time constants bring the value to 1 within the tolerance. Released straight from
    // 0.632, it would read about 0.23 instead of 0.368.
    for (int i = 0; i < 100 * attackSamples; ++i)
        smoother.process (1.0f, 1);
    const int releaseSamples = (int) std::lround (rc.releaseMs * 0.001 * rc.rate);
    for (int i = 0; i < releaseSamples; ++i)
        smoother.process (0.0f, 1);
    EXPECT_NEAR (smoother.getValue (1), std::exp (-1.0), 1e-3);
}

// The last case has the release slower than the attack, the reverse of the first two.
INSTANTIATE_TEST_SUITE_P (Rates, ExponentialRate,
                          ::testing::Values (SmootherRateCase { 48000.0, 50.0f, 10.0f }, SmootherRateCase { 96000.0, 50.0f, 10.0f },
                                             SmootherRateCase { 44100.0, 10.0f, 100.0f }));

TEST (ExponentialRateSmoother, ZeroTimeFollowsExactlyAndInitKeepsChannels)
{
    ExponentialRateSmoother smoother;
    smoother.setAttackTime (0.0f);
    smoother.setReleaseTime (0.0f);
    smoother.init (makeSpec (48000.0, 512, 1));
    EXPECT_EQ (smoother.process (0.75f, 0), 0.75f);
    EXPECT_EQ (smoother.process (0.25f, 0), 0.25f);

    // A second init with a new rate and one more channel must keep the level channel 0 had reached
    // and start the added channel at zero.
    smoother.init (makeSpec (96000.0, 512, 2));
    EXPECT_EQ (smoother.getValue (0), 0.25f);
    EXPECT_EQ (smoother.getValue (1), 0.0f);
}

struct FollowerCase
{
    int mode;
    float value;
};

class FollowerLevel : public ::testing::TestWithParam<FollowerCase>
{
};

// Preparation reserves 100 ms and re-applies the 1 ms default window; a 5 ms window at 48 kHz
// holds 240 entries: a constant reads its own level from the 240th
// sample on and less before, in either mode and for levels far above full scale.
TEST_P (FollowerLevel, ConstantInputFillsTheWindow)
{
    const auto fc = GetParam();
    VolumeFollower follower;
    follower.setMode (fc.mode);
    follower.prepare (48000.0);
    EXPECT_EQ (follower.getWindowLength(), 48);
    follower.setRollingTime (5.0f);
    EXPECT_EQ (follower.getWindowLength(), 240);

    // One sample short of a full window: the mean reads 239/240 = 0.9958 of the level and the root
    // mean square 0.9979, both under the 0.999 bound. The alternating sign would cancel in a
    // signed mean.
    double level = 0.0;
    for (int i = 0; i < 239; ++i)
        level = follower.process (i % 2 == 0 ? fc.value : -fc.value);
    EXPECT_LT (level, std::abs (fc.value) * 0.999);
    // By the end the window has turned over three times, so a sum that failed to drop old entries
    // would read far too high.
    for (int i = 0; i < 500; ++i)
        level = follower.process (i % 2 == 0 ? fc.value : -fc.value);
    EXPECT_NEAR (level, std::abs (fc.value), std::abs (fc.value) * 1e-6);
}

INSTANTIATE_TEST_SUITE_P (Levels, FollowerLevel,
                          ::testing::Values (FollowerCase { VolumeFollower::meanMagnitude, 0.5f },
                                             FollowerCase { VolumeFollower::rootMeanSquare, 0.5f },
                                             FollowerCase { VolumeFollower::meanMagnitude, 2.0f },
                                             FollowerCase { VolumeFollower::rootMeanSquare, 3.0f },
                                             FollowerCase { VolumeFollower::rootMeanSquare, 1000.0f },
                                             FollowerCase { VolumeFollower::meanMagnitude, 63000.0f }));

TEST (VolumeFollower, GrowingTheWindowAppendsSilence)
{
    VolumeFollower follower;
    follower.setMode (VolumeFollower::meanMagnitude);
    follower.prepare (48000.0);
    follower.setRollingTime (1.0f);
    for (int i = 0; i < 100; ++i)
        follower.process (0.5f);
    follower.setRollingTime (4.0f);
    EXPECT_EQ (follower.getWindowLength(), 192);
    // The level drops by the ratio of old to new length until the new entries are overwritten.
    EXPECT_NEAR (follower.process (0.5f), 0.5 * 48.0 / 192.0, 1e-9);
    double level = 0.0;
    // With the sample above, these make 192 and fill the longer window.
    for (int i = 0; i < 191; ++i)
        level = follower.process (0.5f);
    EXPECT_NEAR (level, 0.5, 1e-9);
}

TEST (VolumeFollower, NonFiniteInputStaysBounded)
{
    VolumeFollower follower;
    follower.setMode (VolumeFollower::rootMeanSquare);
    follower.prepare (48000.0);
    follower.setRollingTime (1.0f);
    EXPECT_TRUE (std::isfinite (follower.process (std::numeric_limits<float>::infinity())));
    EXPECT_TRUE (std::isfinite (follower.process (std::numeric_limits<float>::quiet_NaN())));
    double level = 0.0;
    // These 48 samples push both non-finite ones out of the window. An infinity or NaN kept in a
    // running sum would never leave it.
    for (int i = 0; i < 48; ++i)
        level = follower.process (0.25f);
    EXPECT_NEAR (level, 0.25, 1e-9);
}
// The level is the window's fixed-point sum over its length and scale; computed in double it
// stays within rounding of the sum taken in extended precision, in both modes and as the
// window shrinks and grows.
TEST (VolumeFollower, LevelIsTheWindowSumWithinRounding)
{
    for (const int mode : { (int) VolumeFollower::meanMagnitude, (int) VolumeFollower::rootMeanSquare })
    {
        VolumeFollower follower;
        follower.setMode (mode);
        follower.prepare (48000.0);
        std::vector<float> history;
        std::uint32_t seed = 1;
        // Windows of 48, 240, 24 and 96 entries, with the same follower and history throughout.
        for (const float ms : { 1.0f, 5.0f, 0.5f, 2.0f })
        {
            follower.setRollingTime (ms);
            const auto length = (size_t) follower.getWindowLength();
            for (int i = 0; i < 1000; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                // The top 24 bits fit a float exactly, giving values from -1.5 up to 1.5, so some
                // exceed full scale.
                const float x = ((float) (seed >> 8) / 16777216.0f - 0.5f) * 3.0f;
                history.push_back (x);
                const double level = follower.process (x);
                if (i < (int) length)
                    continue; // the window still holds samples from before the change
                long double sum = 0.0L;
                for (size_t k = history.size() - length; k < history.size(); ++k)
                {
                    double v = std::abs ((double) history[k]);
                    if (mode == VolumeFollower::rootMeanSquare)
                        v *= v;
                    // Entries are rounded up to whole steps of 2^-31 before summing: 0.1 becomes
                    // 214748365 from 214748364.8. Without this, the sums would differ by far more
                    // than the tolerance.
                    sum += (long double) std::ceil (v * 2147483648.0);
                }
                long double expected = sum / (long double) length / 2147483648.0L;
                if (mode == VolumeFollower::rootMeanSquare)
                    expected = std::sqrt (expected);
                ASSERT_NEAR (level, (double) expected, 1.0e-14 * std::max (1.0, (double) expected)) << ms << " ms, sample " << i;
            }
        }
    }
}
} // namespace
