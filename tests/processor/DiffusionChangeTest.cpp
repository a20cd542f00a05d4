#include "PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int stepAt = 48000;  // 1.0 s
constexpr int window = 9600;   // 200 ms on either side of the step

double largestSecondDifference (const juce::AudioBuffer<float>& out, int from, int to)
{
    double worst = 0.0;
    for (int c = 0; c < 2; ++c)
    {
        const float* x = out.getReadPointer (c);
        for (int n = std::max (2, from); n < to; ++n)
            worst = std::max (worst, std::abs ((double) x[n] - 2.0 * x[n - 1] + x[n - 2]));
    }
    return worst;
}

struct Render
{
    juce::AudioBuffer<float> out;
    int responseLengthAtEnd = 0;
};

// The hall, fully wet, on a -12 dBFS 200 Hz sine, rendered offline; "reverb_diffuse" moves from
// one value to another through its parameter at 1.0 s, between two blocks.
Render renderStep (float from, float to)
{
    auto processor = std::make_unique<OndrixAudioProcessor>();
    auto& params = processor->parameterManager;
    params.setValue ("reverb_type", 1.0f);
    params.setValue ("reverb_blend", 100.0f);
    params.setValue ("reverb_diffuse", from);
    processor->setNonRealtime (true);
    processor->prepareToPlay (rate, block);

    const int total = stepAt + window;
    const auto tone = testing_support::sine (rate, 200.0, -12.0, total);
    const int channels = std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    juce::AudioBuffer<float> out (channels, total);
    out.clear();
    juce::MidiBuffer midi;
    for (int start = 0; start < total;)
    {
        if (start == stepAt)
            params.setValue ("reverb_diffuse", to);
        const int n = std::min (block, (start < stepAt ? stepAt : total) - start);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, tone.data() + start, n);
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), channels, start, n);
        processor->processBlock (view, midi);
        start += n;
    }
    return { out, processor->effectChain.reverb.getDiffusionIrSize() };
}
} // namespace

// A change of the diffusion amount crossfades from the old response to the new one: the largest
// second difference of the output in the 200 ms after the change is at most 1.5 times that of
// the 200 ms before it.
TEST (DiffusionChange, StepOfTheDiffuseParameterDoesNotClick)
{
    struct Step
    {
        float from, to;
    };
    for (const auto& s : { Step { 100, 0 }, Step { 50, 0 }, Step { 30, 10 }, Step { 100, 90 }, Step { 50, 55 } })
    {
        const auto [out, responseLength] = renderStep (s.from, s.to);
        ASSERT_EQ (responseLength, EmberReverb::diffusionIrLength ((float) rate, s.to / 100.0f));
        const double before = largestSecondDifference (out, stepAt - window, stepAt);
        const double after = largestSecondDifference (out, stepAt, stepAt + window);
        ASSERT_GT (before, 0.0);
        EXPECT_LE (after / before, 1.5) << s.from << " -> " << s.to;
    }
}
