#pragma once

#include "BiquadFilter.h"
#include "DriveGain.h"
#include "ExponentialRateSmoother.h"

// First drive stage: a fixed low shelf, an envelope that pushes the waveform down by a share of
// its recent magnitude, a drive gain into an asymmetric polynomial clipper, clean-up filters,
// three bands and a level-compensation gain; an output gain follows the stage's mix.
class PedalDistortion : public ondrix::MixableEffectBase
{
public:
    PedalDistortion();
    ~PedalDistortion() override = default;

    void setIsPowered (bool on) override;

    // Drive amount in percent: sets the drive and compensation gains and, at 0, fades the stage dry.
    void setDrive (float percent);
    static float driveGainDb (float percent);
    static float levelGainDb (float percent);

    static float clip (float x) noexcept;

    BiquadFilter lowBand;
    BiquadFilter highPass;
    BiquadFilter midBandLow;
    BiquadFilter midBandHigh;
    BiquadFilter inputShelf;
    BiquadFilter lowPass;
    DriveGain outputGain;
    DriveGain driveGain;
    DriveGain levelGain;
    ExponentialRateSmoother envelope;

protected:
    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;
    void postProcessBuffer (juce::AudioBuffer<float>& buffer) override;
};
