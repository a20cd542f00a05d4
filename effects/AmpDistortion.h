#pragma once

#include "BiquadFilter.h"
#include "DriveGain.h"
#include "MixableProcessorWrapper.h"
#include "ResponseConvolution.h"
#include "VolumeFollower.h"

#include <array>

// Second drive stage: a high-pass and a low boost, two triode-like stages per sample (level
// bias, smoothed drive, soft clipper, inversion, DC removal, top shelf), a four-band equaliser
// with a fixed cut, a soft saturator, a level gain and the cabinet impulse response.
class AmpDistortion : public ondrix::MixableEffectBase
{
public:
    static constexpr int numStages = 2;
    static constexpr float cabinetGain = 0.12589255f; // -18 dB

    AmpDistortion();
    ~AmpDistortion() override = default;

    void setIsPowered (bool on) override;

    // Drive amount in percent: half the drive in dB to each triode stage, the compensation gain,
    // and at 0 a fade of the whole stage to dry.
    void setDrive (float percent);
    static float levelGainDb (float percent);

    static float clip (float y) noexcept;
    static float invert (float clipped) noexcept;
    static float saturate (float x) noexcept;

    // The embedded cabinet response at the given rate: resampled without delay or loss of its
    // tail, scaled by -18 dB and corrected so its level does not depend on the rate.
    static juce::AudioBuffer<float> loadCabinetResponse (double sampleRate);

    BiquadFilter eqLow;
    BiquadFilter eqMid;
    BiquadFilter eqHighMid;
    BiquadFilter eqHighShelf;
    BiquadFilter fixedCut;
    DriveGain outputGain;
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 2> driveSmoothers;
    std::array<BiquadFilter, numStages> stageHighPass;
    std::array<BiquadFilter, numStages> stageShelf;
    std::array<std::array<VolumeFollower, numStages>, 2> levelFollowers;
    BiquadFilter inputHighPass;
    BiquadFilter inputPeak;
    ondrix::MixableProcessorWrapper<ResponseConvolution> cabinet;
    DriveGain levelGain;

protected:
    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;
    void postProcessBuffer (juce::AudioBuffer<float>& buffer) override;

private:
    void setUpFixedFilters();
};
