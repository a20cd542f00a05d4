/*
 * Adapts a partitioned convolution engine to JUCE's prepare and process calls. prepare only
 * records the channel count, which setResponse then uses to size the engine, so prepare has to
 * come first.
 */
#include "ResponseConvolution.h"

#include <algorithm>

void ResponseConvolution::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = std::clamp ((int) spec.numChannels, 1, RuduzAvo::PartitionedConvolution::maxChannels);
}

void ResponseConvolution::setResponse (const juce::AudioBuffer<float>& response)
{
    // An empty response returns here, leaving the engine with what it had.
    if (response.getNumChannels() == 0 || response.getNumSamples() == 0)
        return;
    engine.prepare (numChannels, response.getNumSamples());
    auto prepared = engine.makeResponse (response.getArrayOfReadPointers(), response.getNumChannels(), response.getNumSamples());
    engine.swapResponse (prepared);
}

void ResponseConvolution::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    // Channels past the engine's maximum are not handed over.
    const int channels = std::min ((int) block.getNumChannels(), RuduzAvo::PartitionedConvolution::maxChannels);
    float* pointers[RuduzAvo::PartitionedConvolution::maxChannels] {};
    for (int c = 0; c < channels; ++c)
        pointers[c] = block.getChannelPointer ((size_t) c);
    engine.process (pointers, channels, (int) block.getNumSamples());
}
