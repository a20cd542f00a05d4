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
