#include "FastExp.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

using RuduzAvo::fastExp;

namespace
{
const double logMax = std::log (DBL_MAX);  // 709.78...
const double inf = std::numeric_limits<double>::infinity();

// Where the result stays normal it is std::exp's to within two units in the last place; past
// log(DBL_MAX) it is +inf and below -708 it is 0, as the function states.
void expectLikeTheLibrary (double x)
{
    const double value = fastExp (x);
    const double expected = std::exp (x);
    if (std::isnan (x))
        EXPECT_TRUE (std::isnan (value)) << x;
    else if (x < -708.0)
        EXPECT_EQ (value, 0.0) << x;
    else if (std::isinf (expected))
        EXPECT_EQ (value, inf) << x;
    else
        EXPECT_NEAR (value / expected, 1.0, 2.0 * DBL_EPSILON) << x << ": " << value << " against " << expected;
}
} // namespace

TEST (FastExp, EdgesFollowTheLibrary)
{
    const double cases[] = {
        // the top: 2^n with n = 1024 appears from 709.436 on, just below where exp overflows
        700.0, 709.0, 709.43, 709.44, 709.5, 709.7, std::nextafter (logMax, 0.0), logMax,
        std::nextafter (logMax, inf), 709.79, 710.0, 711.0, 1e4, 1e300, inf,
        // the bottom
        -700.0, -707.99, -708.0, std::nextafter (-708.0, -inf), -709.5, -745.2, -1e4, -1e300, -inf,
        // and around zero
        -1e-300, 0.0, 1e-300, 0.5 * std::log (2.0), -0.5 * std::log (2.0),
        std::numeric_limits<double>::quiet_NaN(),
    };
    for (const double x : cases)
        expectLikeTheLibrary (x);

    EXPECT_EQ (fastExp (0.0), 1.0);
}

#if RUDUZAVO_FAST_EXP_SSE2
// An edge value in one lane leaves the other lane's value as it is alone.
TEST (FastExp, EdgeLanesStayApart)
{
    const double edges[] = { 709.5, 711.0, 1e4, inf, -709.5, -inf, std::numeric_limits<double>::quiet_NaN() };
    for (const double edge : edges)
        for (const double other : { -3.25, 0.0, 1.0, 709.0 })
        {
            double lanes[2];
            _mm_storeu_pd (lanes, RuduzAvo::expPair (_mm_setr_pd (edge, other)));
            EXPECT_EQ (lanes[1], fastExp (other)) << edge << " beside " << other;
            if (std::isnan (edge))
                EXPECT_TRUE (std::isnan (lanes[0]));
            else
                EXPECT_EQ (lanes[0], fastExp (edge)) << edge << " beside " << other;
        }
}
#endif
