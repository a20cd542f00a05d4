#include "BiquadRBJ.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using RuduzAvo::FilterIIR::BiquadRBJ;

namespace
{
double magnitudeDb (const BiquadRBJ& c, double frequency, double rate)
{
    const auto z1 = std::polar (1.0, -2.0 * M_PI * frequency / rate);
    const auto z2 = z1 * z1;
    const auto h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    return 20.0 * std::log10 (std::abs (h));
}

struct RbjCase
{
    int type;
    double frequency, q, gainDb;
    double at;
    double expectedDb;
};

// q is a bandwidth in octaves turned into a quality: q = 1 gives qr = sqrt 2 (+3.01 dB at the
// corner of the pass filters); the peaking and shelf cases reach their gain at the centre, DC
// or Nyquist; the band-pass peaks at 0 dB, or at qr for the last type.
const RbjCase rbjCases[] = {
    { BiquadRBJ::peaking, 1000.0, 1.0, 9.0, 1000.0, 9.0 },
    { BiquadRBJ::peaking, 1000.0, 1.0, -9.0, 1000.0, -9.0 },
    { BiquadRBJ::lowShelf, 300.0, 1.0, -6.0, 1.0, -6.0 },
    { BiquadRBJ::highShelf, 3000.0, 1.0, 6.0, 24000.0, 6.0 },
    { BiquadRBJ::lowPass, 2000.0, 1.0, 0.0, 2000.0, 3.0103 },
    { BiquadRBJ::lowPass, 2000.0, 1.0, 0.0, 1.0, 0.0 },
    { BiquadRBJ::highPass, 2000.0, 1.0, 0.0, 2000.0, 3.0103 },
    { BiquadRBJ::bandPass, 2000.0, 1.0, 0.0, 2000.0, 0.0 },
    { BiquadRBJ::bandPassPeakGainQ, 2000.0, 1.0, 0.0, 2000.0, 3.0103 },
};

class RbjResponse : public ::testing::TestWithParam<RbjCase>
{
};

TEST_P (RbjResponse, GainAtDefiningFrequency)
{
    const auto rc = GetParam();
    BiquadRBJ c;
    c.calcCoeffs (rc.type, rc.frequency, rc.q, rc.gainDb, 48000.0);
    EXPECT_NEAR (magnitudeDb (c, rc.at, 48000.0), rc.expectedDb, 0.01);
}

INSTANTIATE_TEST_SUITE_P (Types, RbjResponse, ::testing::ValuesIn (rbjCases));

TEST (BiquadRBJ, QuarterRateLowPassKeepsRawA0)
{
    BiquadRBJ c;
    c.calcCoeffs (BiquadRBJ::lowPass, 12000.0, 1.0, 0.0, 48000.0);
    EXPECT_NEAR (c.b0, 0.5 / c.a0, 1e-10);
    EXPECT_NEAR (c.b2, 0.5 / c.a0, 1e-10);
    EXPECT_NEAR (c.b1, 1.0 / c.a0, 1e-10);
    EXPECT_NEAR (c.a1, 0.0, 1e-10);
    EXPECT_GT (c.a0, 1.0);
}
} // namespace
