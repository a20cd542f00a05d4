#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// A delay line of up to two channels that gives back the sample pushed a whole number of samples
// ago (the present one at 0), the number read per sample from a smoother and floored, held to
// 0 .. the maximum (at least 3): JUCE's delay line without interpolation, given delays >= 0. Each channel keeps its own position. The memory is a power of
// two, so a sample costs a store, a load and a mask.
class WholeSampleDelayLine
{
public:
    static constexpr int maxChannels = 2;

    // Allocates: not for the audio thread. Clears the memory.
    void prepare (int maxDelaySamples)
    {
        maxDelay = std::max (3, maxDelaySamples);
        int size = 4;
        while (size < maxDelay + 1)
            size <<= 1;
        mask = size - 1;
        memory.assign ((size_t) (maxChannels * size), 0.0f);
        reset();
    }

    void reset() noexcept
    {
        std::fill (memory.begin(), memory.end(), 0.0f);
        writePos.fill (0);
    }

    int getMaximumDelay() const noexcept { return maxDelay; }

    // In place: each sample goes in and the one `delay` samples old comes out, the delay taken
    // from `smoother` once per sample (getNextValue), or once for the block when it is not
    // moving.
    template <typename Smoother>
    void process (int channel, float* samples, int numSamples, Smoother& smoother) noexcept
    {
        if (channel < 0 || channel >= maxChannels || memory.empty())
            return;
        float* ring = memory.data() + (size_t) channel * (size_t) (mask + 1);
        int w = writePos[(size_t) channel];
        if (! smoother.isSmoothing())
        {
            const int d = wholeDelay (smoother.getTargetValue());
            for (int i = 0; i < numSamples; ++i)
            {
                ring[w] = samples[i];
                samples[i] = ring[(w - d) & mask];
                w = (w + 1) & mask;
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const int d = wholeDelay (smoother.getNextValue());
                ring[w] = samples[i];
                samples[i] = ring[(w - d) & mask];
                w = (w + 1) & mask;
            }
        }
        writePos[(size_t) channel] = w;
    }

private:
    int wholeDelay (float delay) const noexcept
    {
        const float limit = (float) maxDelay;
        return (int) std::floor (delay < 0.0f ? 0.0f : (limit < delay ? limit : delay));
    }

    std::vector<float> memory; // channel x (mask + 1)
    int mask = 0;
    int maxDelay = 3;
    std::array<int, maxChannels> writePos {};
};
