#pragma once

#include "BiquadRBJ.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace reverb_measure
{
// The signal through two cookbook sections of one type.
inline std::vector<double> twoSections (const std::vector<double>& x, int type, double rate, double frequency, double q)
{
    RuduzAvo::FilterIIR::BiquadRBJ c;
    c.calcCoeffs (type, frequency, q, 0.0, rate);
    std::vector<double> y = x;
    for (int pass = 0; pass < 2; ++pass)
    {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (auto& v : y)
        {
            const double in = v;
            const double out = c.b0 * in + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
            x2 = x1;
            x1 = in;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    return y;
}

// Two band-passes (0 dB peak) at the centre of an octave band.
inline std::vector<double> octaveBand (const std::vector<double>& x, double rate, double centre)
{
    return twoSections (x, 5, rate, centre, 1.414);
}

// Fourth-order low-pass.
inline std::vector<double> lowPass4 (const std::vector<double>& x, double rate, double frequency)
{
    return twoSections (x, 3, rate, frequency, 0.7071);
}

// Decay time in seconds: the Schroeder energy decay curve's fall from -5 dB to -35 dB,
// extrapolated to 60 dB (T30). Returns 0 when the curve never reaches -35 dB.
inline double t30 (const std::vector<double>& ir, double rate)
{
    std::vector<double> edc (ir.size());
    double sum = 0.0;
    for (size_t i = ir.size(); i-- > 0;)
    {
        sum += ir[i] * ir[i];
        edc[i] = sum;
    }
    if (sum <= 0.0)
        return 0.0;
    const double total = edc[0];
    size_t i5 = 0, i35 = 0;
    for (size_t i = 0; i < edc.size(); ++i)
    {
        const double db = 10.0 * std::log10 (edc[i] / total + 1e-300);
        if (i5 == 0 && db <= -5.0)
            i5 = i;
        if (db <= -35.0)
        {
            i35 = i;
            break;
        }
    }
    if (i35 == 0)
        return 0.0;
    return 2.0 * (double) (i35 - i5) / rate;
}

inline double t30InBand (const std::vector<double>& ir, double rate, double centre)
{
    return t30 (octaveBand (ir, rate, centre), rate);
}
} // namespace reverb_measure
