#pragma once

#include "../FractionalDelay.h"
#include "../ModulationLfo.h"

#include <cmath>

namespace RuduzAvo::ReverbAlgo2
{
// Pure delay swinging between 0 and depthMs, driven by a parabolic sine (no library sine).
class Detune
{
public:
    double depthMs = 0.0;
    ReverbAlgo::FractionalDelay line { 100.0 };
    ReverbAlgo::ModulationLfo lfo;

    void prepare (double rate)
    {
        line.allocate (rate);
        lfo.prepare (rate);
    }

    void clear() noexcept { line.clearMemory(); }

    // The parabolic sine of a phase in (-pi, pi], in single precision.
    static float approximateSine (double c) noexcept
    {
        const float a = (float) std::abs (c);
        float s = (1.312236f * a - 0.417698f * a * a) * 0.96525097f;
        return c < 0.0 ? -s : s;
    }

    double process (double x) noexcept
    {
        const double half = 0.5 * lfo.period;
        double c = lfo.phase + lfo.phaseOffset;
        while (c > half)
            c -= lfo.period;
        lfo.phase += lfo.phaseIncrement;
        while (lfo.phase > half)
            lfo.phase -= lfo.period;

        const double s = (double) approximateSine (c);
        line.delayMs = (s + 1.0) * 0.5 * depthMs;
        return line.processMoving (x);
    }
};
} // namespace RuduzAvo::ReverbAlgo2
