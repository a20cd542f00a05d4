#pragma once

#include <algorithm>
#include <cmath>

namespace RuduzAvo::ReverbAlgo
{
// Bilinear first-order low-pass or high-pass used for the reverbs' damping.
class OnePoleFilter
{
public:
    enum class Kind
    {
        lowPass,
        highPass
    };

    // Highest cutoff as a fraction of the sample rate: at or above half the rate the
    // coefficient leaves the unit circle and the reverb loops blow up.
    static constexpr double maxCutoffRatio = 0.49;

    Kind kind;
    double sampleRate = 44100.0;
    double frequency;
    double b0 = 1.0, b1 = 0.0, a1 = 0.0;
    double x1 = 0.0, y1 = 0.0;

    OnePoleFilter (Kind k, double hz) : kind (k), frequency (hz) { updateCoefficients(); }

    void prepare (double rate) noexcept
    {
        sampleRate = rate;
        reset();
        updateCoefficients();
    }

    void setFrequency (double hz) noexcept
    {
        frequency = hz;
        updateCoefficients();
    }

    void reset() noexcept { x1 = y1 = 0.0; }

    void updateCoefficients() noexcept
    {
        const double f = std::clamp (frequency, 0.0, maxCutoffRatio * sampleRate);
        const double w = 6.28318530718 * f / sampleRate;
        const double k = std::cos (w) / (1.0 + std::sin (w));
        if (kind == Kind::lowPass)
        {
            b0 = b1 = (1.0 - k) / 2.0;
        }
        else
        {
            b0 = (1.0 + k) / 2.0;
            b1 = -b0;
        }
        a1 = -k;
    }

    double process (double x) noexcept
    {
        const double y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    // process() on n samples in turn, in place.
    void processBlock (double* x, int n) noexcept
    {
        const double c0 = b0, c1 = b1, c2 = a1;
        double xPrev = x1, yPrev = y1;
        for (int k = 0; k < n; ++k)
        {
            const double in = x[k];
            const double y = c0 * in + c1 * xPrev - c2 * yPrev;
            xPrev = in;
            yPrev = y;
            x[k] = y;
        }
        x1 = xPrev;
        y1 = yPrev;
    }
};
} // namespace RuduzAvo::ReverbAlgo
