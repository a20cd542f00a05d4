#pragma once

#include "FractionalDelay.h"
#include "ModulationLfo.h"
#include "PhasorSine.h"

#include <cmath>

namespace RuduzAvo::ReverbAlgo
{
// All-pass (g + z^-D) / (1 + g z^-D) whose delay swings by +-depthMs/2 around centreMs.
template <int N>
class AllPass3Detuned : public FractionalDelay
{
public:
    double gain = 0.0;
    double centreMs = 0.0;
    double depthMs = 0.0;
    ModulationLfo lfo;
    PhasorSine sine;

    AllPass3Detuned() : FractionalDelay ((double) N) {}
    virtual ~AllPass3Detuned() = default;

    virtual void init (double rate)
    {
        allocate (rate);
        lfo.prepare (rate);
        writeIndex = readIndex = 0;
    }

    void process (double& x) noexcept
    {
        const double p = lfo.advanceWrapped();
        double a = p + lfo.phaseOffset;
        if (a >= lfo.period)
            a -= lfo.period;
        delayMs = depthMs * 0.5 * sine.sine (a, p, lfo.phase, lfo.phaseIncrement) + centreMs;
        const int r = readPosition();
        const double dl = read (r, x);
        const double v = x - gain * dl;
        write (v);
        const double out = gain * v + dl;
        readIndex = r + 1 < size ? r + 1 : 0;
        stepWrite();
        x = out;
    }
};
} // namespace RuduzAvo::ReverbAlgo
