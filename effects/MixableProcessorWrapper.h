#pragma once

#include "MixableEffectBase.h"

namespace ondrix
{
// An effect over one JUCE dsp processor; the owner sets the processor's parameters directly.
template <typename T>
class MixableProcessorWrapper : public MixableEffectBase
{
public:
    T processor;

protected:
    void initialize (const juce::dsp::ProcessSpec& spec) override { processor.prepare (spec); }

    void processBuffer (juce::AudioBuffer<float>& buffer) override
    {
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        processor.process (context);
    }
};
} // namespace ondrix
