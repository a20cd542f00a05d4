#pragma once

#include "MixableEffectBase.h"
#include "TestSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace effect_test
{
inline juce::dsp::ProcessSpec makeSpec (double rate, int block = 512, int channels = 1)
{
    return { rate, (juce::uint32) block, (juce::uint32) channels };
}

// Runs channel data through the effect's block driver in place, in blocks of the given size.
inline void runBlocks (ondrix::MixableEffectBase& effect, std::vector<std::vector<float>>& channels, int block)
{
    const int total = (int) channels[0].size();
    float* pointers[8] {}; // no allocation here, so tests can count the effect's own
    jassert (channels.size() <= 8);
    for (int start = 0; start < total; start += block)
    {
        const int n = std::min (block, total - start);
        for (size_t c = 0; c < channels.size(); ++c)
            pointers[c] = channels[c].data() + start;
        effect.process (pointers, (int) channels.size(), n);
    }
}

inline std::vector<float> runMono (ondrix::MixableEffectBase& effect, std::vector<float> signal, int block = 512)
{
    std::vector<std::vector<float>> channels { std::move (signal) };
    runBlocks (effect, channels, block);
    return channels[0];
}

// Gain in dB that the effect gives a steady sine at the frequency, measured after it settles.
inline double sineGainDb (ondrix::MixableEffectBase& effect, double rate, double frequency,
                          double levelDb = -20.0, double settleSeconds = 0.5, double measureSeconds = 1.0)
{
    const int settle = (int) (settleSeconds * rate);
    const int measure = (int) (measureSeconds * rate);
    auto out = runMono (effect, testing_support::sine (rate, frequency, levelDb, settle + measure));
    return testing_support::magnitudeDb (out.data() + settle, measure, rate, frequency) - levelDb;
}

inline std::vector<float> constant (float value, int n) { return std::vector<float> ((size_t) n, value); }
} // namespace effect_test
