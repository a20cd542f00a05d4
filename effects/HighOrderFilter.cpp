/*
 * Builds a filter of selectable order from a cascade of biquad stages. updateFilters derives each
 * active stage's type, frequency, gain and Q from the shared settings, and initialize runs it once
 * the stages are prepared. Blocks pass through the cascade in one series call, while processSample
 * walks it stage by stage.
 */
#include "HighOrderFilter.h"

#include <cmath>

void HighOrderFilter::updateFilters()
{
    constexpr double pi = 3.141592653589793;
    const int n = order;
    // An odd order ends in a first-order stage: order 3 gives 1 + 1 = 2 stages.
    const int count = n / 2 + n % 2;
    const bool odd = n % 2 != 0;
    const int last = count - 1;

    for (int k = 0; k < maxStages; ++k)
    {
        auto& stage = stages[(size_t) k];
        stage.setIsPowered (k < count);
        if (k >= count)
            continue;

        const bool firstOrder = odd && k == last;
        if (kind == lowPass)
            stage.setType (firstOrder ? BiquadFilter::matchedFirstOrderLowPass : BiquadFilter::matchedSecondOrderLowPass);
        else if (kind == highPass)
            stage.setType (firstOrder ? BiquadFilter::firstOrderHighPass : BiquadFilter::secondOrderHighPass);
        else
            stage.setType (BiquadFilter::peaking);
    }

    for (int k = 0; k < count && k < maxStages; ++k)
    {
        stages[(size_t) k].setFrequency ((float) frequency);
        stages[(size_t) k].setGainDb ((float) gainDb);
    }

    // Order 0 powers every stage off and must not reach the divisions by n.
    if (count > 0)
    {
        // Butterworth Qs, the first scaled by q: order 4 with q at 0.7071 gives about 1.307 and
        // 0.541, while at order 2 the single Q equals q.
        stages[0].setQ ((q / 0.7071067811865475) * 1.0 / (2.0 * std::sin (pi / (2.0 * n))));
        for (int k = 1; k < count && k < maxStages; ++k)
            stages[(size_t) k].setQ (1.0 / (2.0 * std::sin ((2.0 * k + 1.0) * pi / (2.0 * n))));
    }
}

void HighOrderFilter::initialize (const juce::dsp::ProcessSpec& spec)
{
    for (auto& stage : stages)
        stage.prepare (spec);
    updateFilters();
}

void HighOrderFilter::processBuffer (juce::AudioBuffer<float>& buffer)
{
    BiquadFilter* series[maxStages];
    for (size_t k = 0; k < stages.size(); ++k)
        series[k] = &stages[k];
    BiquadFilter::processSeries (series, maxStages, buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void HighOrderFilter::processSeries (HighOrderFilter& first, HighOrderFilter& second, juce::AudioBuffer<float>& buffer)
{
    // The joined pass drives the biquads directly, bypassing each filter's own process, so both
    // must be fully wet.
    if (! first.isFullyWet() || ! second.isFullyWet())
    {
        first.process (buffer);
        second.process (buffer);
        return;
    }
    BiquadFilter* series[2 * maxStages];
    for (size_t k = 0; k < (size_t) maxStages; ++k)
    {
        series[k] = &first.stages[k];
        series[k + maxStages] = &second.stages[k];
    }
    BiquadFilter::processSeries (series, 2 * maxStages, buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

float HighOrderFilter::processSample (float sample, int channel)
{
    for (auto& stage : stages)
        sample = stage.process (sample, channel);
    return sample;
}
