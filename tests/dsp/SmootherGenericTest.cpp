/*
 * Drives two glides sample by sample and checks exact end values as well as the curve between. The
 * first three tests cover the coefficient, the landing on the target and the zero-time case of one
 * smoother. The last compares the settled report of the other with what a step really does,
 * working on copies so that asking never disturbs the glide under test.
 */
#include "ReverbGlide.h"
#include "SmootherGeneric.h"

#include <gtest/gtest.h>

#include <cmath>

using RuduzAvo::Smoothing::SmootherGeneric;

TEST (SmootherGeneric, CoversNinetyNinePercentWithinItsTime)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        SmootherGeneric<double> s;
        s.init (rate);
        // -4.605 is close to ln 0.01, so after 0.5 s of steps about 1% of the way is left: at
        // 44100 Hz, 22050 steps leave exp (-4.605) = 0.01, hence 0.99 below.
        EXPECT_NEAR (s.getCoefficient(), 1.0 - std::exp (-4.605 / (0.5 * rate)), 1e-12);

        const int steps = (int) (0.5 * rate);
        for (int i = 0; i < steps; ++i)
            s.process (1.0);
        EXPECT_NEAR (s.getCurrent(), 0.99, 1e-4) << rate;
    }
}

TEST (SmootherGeneric, GlideSettlesExactlyOnTarget)
{
    SmootherGeneric<double> s;
    s.setTime (5.0);
    s.init (48000.0);
    double value = 0.0;
    int steps = 0;
    // The exact comparison is intended: a glide that only creeps closer would run into the step
    // limit instead of hanging the test.
    while (value != 0.8 && steps < 1000000)
    {
        value = s.process (0.8);
        ++steps;
    }
    EXPECT_EQ (value, 0.8);
    EXPECT_LT (steps, 1000000);
    EXPECT_EQ (s.process (0.8), 0.8);
}

TEST (SmootherGeneric, ZeroTimeJumps)
{
    SmootherGeneric<double> s;
    s.setTime (0.0);
    s.init (48000.0);
    EXPECT_EQ (s.process (0.3), 0.3);
}

// A glide reports itself settled exactly when steps would change nothing and report no move:
// checked before every step through a glide, a target change, a restart and a new time.
TEST (ReverbGlide, SettledExactlyWhenAStepChangesNothing)
{
    using RuduzAvo::Smoothing::ReverbGlide;
    ReverbGlide glide (100.0, 1.0, -1.0);
    glide.init (48000.0);
    int settledSteps = 0, movingSteps = 0;
    double target = 0.25;
    for (int i = 0; i < 400000; ++i)
    {
        if (i == 150000)
            target = 0.75;
        if (i == 250000)
            glide.restartFrom (0.0);
        if (i == 300000)
            glide.setTime (1.0);
        ReverbGlide stepped = glide;
        const bool moved = stepped.step (target);
        // The second step catches a state that stands still once and then moves again.
        ReverbGlide again = stepped;
        const bool unchanged = ! moved && stepped.getCurrent() == glide.getCurrent() && ! again.step (target)
                               && again.getCurrent() == glide.getCurrent();
        ASSERT_EQ (glide.isSettledAt (target), unchanged) << "step " << i;
        (glide.isSettledAt (target) ? settledSteps : movingSteps)++;
        glide = stepped;
    }
    // Both counts must be large, or the loop could pass having seen just one of the two states.
    EXPECT_GT (settledSteps, 1000);
    EXPECT_GT (movingSteps, 1000);
}
