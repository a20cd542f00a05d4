#pragma once

#include "MixableProcessorWrapper.h"

#include <algorithm>

// The drive stages' gain stages: a JUCE gain that glides over 0.02 s and stands at unity (0 dB)
// until it is first set, so nothing fades in from silence after construction.
class DriveGain : public ondrix::MixableProcessorWrapper<juce::dsp::Gain<float>>
{
public:
    static constexpr double rampSeconds = 0.02;

    DriveGain()
    {
        processor.setRampDurationSeconds (rampSeconds);
        processor.setGainLinear (1.0f);
    }

    void setGainDb (float db) { processor.setGainDecibels (db); }

protected:
    // The gains JUCE's processor would apply, without its per-sample steps once the ramp has
    // ended and without any work at unity.
    void processBuffer (juce::AudioBuffer<float>& buffer) override
    {
        const int numChannels = buffer.getNumChannels();
        const int numSamples = buffer.getNumSamples();
        if (! processor.isSmoothing())
        {
            const float gain = processor.getGainLinear();
            if (gain != 1.0f)
                for (int c = 0; c < numChannels; ++c)
                    juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), gain, numSamples);
            return;
        }

        // The ramp steps on a copy of the processor that lives in this frame only, so that its
        // state stays in registers instead of going through memory at every step; the copy
        // then replaces the processor.
        auto ramp = processor;
        constexpr int chunk = 256;
        float gains[chunk];
        for (int start = 0; start < numSamples; start += chunk)
        {
            const int n = std::min (chunk, numSamples - start);
            int i = 0;
            for (; i < n && ramp.isSmoothing(); ++i)
                gains[i] = ramp.processSample (1.0f); // the ramp's next step, exactly
            std::fill (gains + i, gains + n, ramp.getGainLinear());
            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::multiply (buffer.getWritePointer (c, start), gains, n);
        }
        processor = ramp;
    }
};
