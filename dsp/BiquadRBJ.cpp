/*
 * Turns a filter type, frequency, q and gain into biquad coefficients, using the
 * bilinear-transform cookbook formulas. Shared terms come first, the type then picks its numerator
 * and denominator, and a final step scales them. Each call rebuilds the set from its arguments
 * alone, so nothing carries over from earlier calls.
 */
#include "BiquadRBJ.h"

#include <cmath>

namespace RuduzAvo::FilterIIR
{
// Needs a nonzero sampleRate and q above 0, as both are divisors; frequency belongs between 0 and
// sampleRate / 2, where sin (w) is positive.
void BiquadRBJ::calcCoeffs (int type, double frequency, double q, double gainDb, double sampleRate)
{
    constexpr double lnTwoOverTwo = (double) 0.3465735912322998f;

    a0 = a1 = a2 = b0 = b1 = b2 = 0.0;

    const double w = 6.28318530718 * frequency / sampleRate;
    // q acts as an inverse bandwidth in octaves: q = 1 gives qr = 1.414.
    const double qr = 1.0 / (2.0 * std::sinh (lnTwoOverTwo / q));
    const double alpha = std::sin (w) / (2.0 * qr);
    // Square root of the linear gain: the peak reaches A * A, so 12 dB gives A = 1.995 and a gain
    // of 3.98.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double c = std::cos (w);

    double r = 0.0;
    if (type == lowShelf || type == highShelf)
    {
        // The shelves map q onto a slope range first.
        const double qs = lnTwoOverTwo / (((q - 0.2) / 11.8) * 1.2 + 0.3);
        const double x = 2.0 * std::sinh (qs);
        const double S = 1.0 / (1.0 + (x * x - 2.0) / (A + 1.0 / A));
        // S cancels out here, leaving sin (w) * sinh (qs).
        const double shelfAlpha = std::sin (w) / 2.0 * std::sqrt ((A + 1.0 / A) * (1.0 / S - 1.0) + 2.0);
        r = 2.0 * std::sqrt (A) * shelfAlpha;
    }

    switch (type)
    {
        case peaking:
            b0 = 1.0 + alpha * A;
            b1 = -2.0 * c;
            b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha / A;
            break;
        case lowShelf:
            b0 = A * ((A + 1.0) - (A - 1.0) * c + r);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
            b2 = A * ((A + 1.0) - (A - 1.0) * c - r);
            a0 = (A + 1.0) + (A - 1.0) * c + r;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
            a2 = (A + 1.0) + (A - 1.0) * c - r;
            break;
        case highShelf:
            b0 = A * ((A + 1.0) + (A - 1.0) * c + r);
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
            b2 = A * ((A + 1.0) + (A - 1.0) * c - r);
            a0 = (A + 1.0) - (A - 1.0) * c + r;
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
            a2 = (A + 1.0) - (A - 1.0) * c - r;
            break;
        case lowPass:
            b0 = (1.0 - c) / 2.0;
            b1 = 1.0 - c;
            b2 = (1.0 - c) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
        case highPass:
            b0 = (1.0 + c) / 2.0;
            b1 = -(1.0 + c);
            b2 = (1.0 + c) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
        // Peaks at gain 1 whatever q is.
        case bandPass:
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
        // Any unlisted type also lands here; the peak gain is qr.
        default:
            b0 = qr * alpha;
            b1 = 0.0;
            b2 = -qr * alpha;
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
    }

    // a0 must stay undivided, since all five divisions use it.
    a1 /= a0;
    a2 /= a0;
    b0 /= a0;
    b1 /= a0;
    b2 /= a0;
}
} // namespace RuduzAvo::FilterIIR
