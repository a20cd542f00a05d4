#pragma once

#include "BiquadFilter.h"
#include "DriveGain.h"
#include "VolumeFollower.h"

#include <array>

// Third drive stage, console-style: drive gain, a bias shift by a sixteenth of the short-term
// RMS level, an asymmetric clipper linear up to just below full scale, three tone bands and a
// level-compensation gain; an output gain follows the stage's mix.
class DeskDistortion : public ondrix::MixableEffectBase
{
public:
    DeskDistortion();
    ~DeskDistortion() override = default;

    void setIsPowered (bool on) override;

    // Drive amount in percent: sets the drive and compensation gains and, at 0, fades the stage dry.
    void setDrive (float percent);
    static float driveGainDb (float percent);
    static float levelGainDb (float percent);

    static float clip (float g) noexcept;

    BiquadFilter lowShelf;
    BiquadFilter midPeak;
    BiquadFilter highShelf;
    DriveGain outputGain;
    DriveGain driveGain;
    DriveGain levelGain;
    std::array<VolumeFollower, 2> levelFollowers;

protected:
    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;
    void postProcessBuffer (juce::AudioBuffer<float>& buffer) override;
};
