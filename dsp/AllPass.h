#pragma once

#include "FractionalDelay.h"

namespace RuduzAvo::ReverbAlgo
{
// Schroeder all-pass (z^-D - g) / (1 - g z^-D); the fed-back sample passes a hook that
// damped variants override.
template <int N>
class AllPass : public FractionalDelay
{
public:
    double gain = 0.0;

    AllPass() : FractionalDelay ((double) N) {}
    virtual ~AllPass() = default;

    virtual void init (double rate) { allocate (rate); }

    void process (double& x) noexcept
    {
        const double d = read (readIndex, x);
        const double v = d - gain * x;
        double f = v;
        processFeedback (f);
        write (x + gain * f);
        advance();
        x = v;
    }

    virtual void processFeedback (double&) noexcept {}
};
} // namespace RuduzAvo::ReverbAlgo
