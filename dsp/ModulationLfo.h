#pragma once

namespace RuduzAvo::ReverbAlgo
{
// Phase accumulator of the modulated delays. The owner sets the frequency and offset.
struct ModulationLfo
{
    double lfoSampleRate = 44100.0;
    double lfoFrequency = 1.0;
    double phaseOffset = 0.0;
    double phase = 0.0;
    double phaseIncrement = 0.0;
    double period = 6.28318530718;

    void prepare (double rate) noexcept
    {
        lfoSampleRate = rate;
        phaseIncrement = lfoFrequency / lfoSampleRate * period;
    }

    void setFrequency (double hz) noexcept
    {
        lfoFrequency = hz;
        phaseIncrement = lfoFrequency / lfoSampleRate * period;
    }

    // Advances by one sample, wrapping into [0, period); returns the phase before the step.
    double advanceWrapped() noexcept
    {
        const double p = phase;
        phase = p + phaseIncrement;
        if (phase >= period)
            phase -= period;
        return p;
    }
};
} // namespace RuduzAvo::ReverbAlgo
