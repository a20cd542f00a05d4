#include "WholeSampleDelayLine.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <random>
#include <vector>

namespace
{
using Glide = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

// What the line stands for: JUCE's delay line without interpolation, pushed and popped one
// sample at a time with the glided delay.
struct Reference
{
    explicit Reference (int maxDelay)
    {
        line.prepare ({ 48000.0, 512, 2 });
        line.setMaximumDelayInSamples (maxDelay);
    }

    void process (int channel, float* x, int n, Glide& glide)
    {
        for (int i = 0; i < n; ++i)
        {
            line.pushSample (channel, x[i]);
            x[i] = line.popSample (channel, glide.getNextValue());
        }
    }

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> line;
};
} // namespace

// Sample for sample what JUCE's line gives, while the delay jumps and glides (also beyond the
// maximum; JUCE ignores a negative delay, which the reverb never sends), at changing block sizes, with a mono block in between (channel 1
// then stands still) and a reset.
TEST (WholeSampleDelayLine, IsJuceDelayLineWithoutInterpolation)
{
    for (int maxDelay : { 0, 2, 5, 7200 })
    {
        WholeSampleDelayLine line;
        line.prepare (maxDelay);
        Reference reference (maxDelay);
        std::array<Glide, 2> glides, referenceGlides;
        for (auto* g : { &glides, &referenceGlides })
            for (auto& s : *g)
                s.reset (960);

        std::mt19937 gen (11u + (unsigned) maxDelay);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        std::uniform_int_distribution<int> blockSize (1, 700);
        std::uniform_real_distribution<float> delay (0.0f, (float) maxDelay + 50.0f);
        int mismatches = 0;
        for (int block = 0; block < 120; ++block)
        {
            if (block % 9 == 0)
            {
                const float target = block % 27 == 0 ? std::floor (delay (gen)) : delay (gen);
                for (int c = 0; c < 2; ++c)
                {
                    glides[(size_t) c].setTargetValue (target);
                    referenceGlides[(size_t) c].setTargetValue (target);
                }
            }
            if (block == 70)
            {
                line.reset();
                reference.line.reset();
            }
            const int n = blockSize (gen);
            const int channels = block % 13 == 5 ? 1 : 2;
            for (int c = 0; c < channels; ++c)
            {
                std::vector<float> x ((size_t) n);
                for (auto& v : x)
                    v = sample (gen);
                auto expected = x;
                line.process (c, x.data(), n, glides[(size_t) c]);
                reference.process (c, expected.data(), n, referenceGlides[(size_t) c]);
                for (int i = 0; i < n; ++i)
                    mismatches += x[(size_t) i] != expected[(size_t) i];
            }
        }
        EXPECT_EQ (mismatches, 0) << "maximum delay " << maxDelay;
        EXPECT_EQ (line.getMaximumDelay(), reference.line.getMaximumDelayInSamples());
    }
}
