#pragma once

#include "MixableEffectBase.h"

#include <type_traits>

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
        if constexpr (std::is_same_v<T, juce::dsp::Gain<float>>)
        {
            // A gain that is not gliding multiplies every sample by its target, which JUCE's gain
            // would do through a per-sample array; at exactly 1 that changes nothing.
            if (! processor.isSmoothing())
            {
                const float gain = processor.getGainLinear();
                if (gain != 1.0f)
                    for (int c = 0; c < buffer.getNumChannels(); ++c)
                        juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), gain, buffer.getNumSamples());
                return;
            }
        }
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        processor.process (context);
    }
};
} // namespace ondrix
