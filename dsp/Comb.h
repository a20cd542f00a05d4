#pragma once

#include "FlushDenormal.h"
#include "FractionalDelay.h"

namespace RuduzAvo::ReverbAlgo
{
// Feedback comb: y = x delayed by delayMs, and the memory holds x + feedback * hook(y).
// N is the default longest delay in milliseconds; owners may lower capacityMs before init.
template <int N>
class Comb : public FractionalDelay
{
public:
    double feedback = 0.0;
    double decayMs = 1000.0;

    Comb() : FractionalDelay ((double) N) {}
    virtual ~Comb() = default;

    virtual void init (double rate) { allocate (rate); }

    void process (double& x) noexcept
    {
        const double y = read (readIndex, x);
        double f = y;
        processFeedback (f);
        f = flushDenormal (f);
        write (f * feedback + x);
        advance();
        x = y;
    }

    virtual void processFeedback (double&) noexcept {}
};
} // namespace RuduzAvo::ReverbAlgo
