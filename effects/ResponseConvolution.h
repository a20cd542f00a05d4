#pragma once

#include "PartitionedConvolution.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// A fixed impulse response as a JUCE dsp processor, for MixableProcessorWrapper: zero latency,
// in place, mono or stereo. The response set in preparation is used from the first block on;
// until one is set the signal passes unchanged.
class ResponseConvolution
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Not on the audio thread: sizes the engine for this response and puts it in place. A mono
    // response serves both channels; a stereo one gives each channel its own.
    void setResponse (const juce::AudioBuffer<float>& response);

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    void reset() noexcept { engine.reset(); }

    int getResponseLength() const noexcept { return engine.getResponseLength(); }

private:
    RuduzAvo::PartitionedConvolution engine;
    int numChannels = 2;
};
