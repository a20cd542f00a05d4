#pragma once

#include "AllPass.h"
#include "ModulationLfo.h"
#include "OnePoleFilter.h"
#include "PhasorSine.h"

#include <cmath>

namespace RuduzAvo::ReverbAlgo
{
// All-pass whose fed-back sample is low-passed and then delayed by a swinging 0..depthMs.
template <int N>
class AllPassDampDetuned : public AllPass<N>
{
public:
    OnePoleFilter lowPass { OnePoleFilter::Kind::lowPass, 5000.0 };
    double depthMs = 0.0;
    FractionalDelay innerDelay { 100.0 };
    ModulationLfo lfo;
    PhasorSine sine;

    void init (double rate) override
    {
        lowPass.prepare (rate);
        innerDelay.allocate (rate);
        lfo.prepare (rate);
        AllPass<N>::init (rate);
    }

    void processFeedback (double& f) noexcept override
    {
        f = lowPass.process (f);
        const double phase = lfo.phase;
        lfo.phase += lfo.phaseIncrement;
        if (lfo.phase >= lfo.period)
            lfo.phase -= lfo.period;
        const double s = sine.sine (phase, phase, lfo.phase, lfo.phaseIncrement);
        innerDelay.delayMs = (s + 1.0) * 0.5 * depthMs;
        f = innerDelay.processMoving (f);
    }

    void clear() noexcept
    {
        this->clearMemory();
        lowPass.reset();
        innerDelay.clearMemory();
    }
};
} // namespace RuduzAvo::ReverbAlgo
