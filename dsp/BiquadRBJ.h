#pragma once

namespace RuduzAvo::FilterIIR
{
// Cookbook biquad coefficients. After calcCoeffs a1, a2, b0, b1 and b2 are normalised by a0,
// while a0 keeps its raw value. Holds no filter state.
struct BiquadRBJ
{
    enum Type
    {
        peaking = 0,
        lowShelf = 1,
        highShelf = 2,
        lowPass = 3,
        highPass = 4,
        bandPass = 5,
        bandPassPeakGainQ = 6
    };

    double a0 = 0.0, a1 = 0.0, a2 = 0.0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;

    void calcCoeffs (int type, double frequency, double q, double gainDb, double sampleRate);
};
} // namespace RuduzAvo::FilterIIR
