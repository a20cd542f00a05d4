#pragma once

#include "MixableProcessorWrapper.h"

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
};
