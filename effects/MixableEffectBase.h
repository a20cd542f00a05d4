#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <limits>
#include <vector>

namespace ondrix
{
// Base of every effect: a dry/wet mix ramped linearly in dB per sample, a power switch that
// fades to the dry path, and a block driver that skips the wet work when fully dry and the
// dry copy when fully wet.
class MixableEffectBase
{
public:
    static constexpr float silenceDb = -100.0f;

    MixableEffectBase();
    virtual ~MixableEffectBase() = default;

    virtual void setIsPowered (bool on);

    // Sizes the mix smoothers and per-block buffers, records the sample rate and calls initialize.
    void prepare (const juce::dsp::ProcessSpec& spec);

    void setMix (double percent);

    // A block longer than the prepared maximum runs in consecutive pieces of at most that size,
    // exactly as if the host had sent them one by one, so nothing is allocated for it.
    void process (float* const* channels, int numChannels, int numSamples);
    void process (juce::AudioBuffer<float>& buffer)
    {
        process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
    }
    float process (float sample, int channel);

    void updateMixGains();

    void setMixLaw (int law) noexcept { mixLaw = law; }
    int getMixLaw() const noexcept { return mixLaw; }
    double getMixPercent() const noexcept { return mixPercent; }
    bool getIsPowered() const noexcept { return isPowered; }
    double getSampleRate() const noexcept { return sampleRate; }

    // Wet level of a channel's mix smoother in dB, and whether it is still ramping.
    float getWetLevelDb (int channel) const noexcept;
    bool isMixRamping (int channel) const noexcept;

    // The block driver's two short cuts: a block now runs only the dry path (fully dry), or only
    // the wet path with no dry copy and no mix (fully wet).
    bool isFullyDry() const noexcept
    {
        return (! isPowered || mixPercent == 0.0) && (int) getWetLevelDb (0) == (int) silenceDb;
    }
    bool isFullyWet() const noexcept
    {
        return isPowered && mixPercent == 100.0 && getWetLevelDb (0) == 0.0f && ! isMixRamping (0);
    }

protected:
    virtual void initialize (const juce::dsp::ProcessSpec& spec) = 0;
    virtual void processBuffer (juce::AudioBuffer<float>& buffer) = 0;
    virtual void processBufferDry (juce::AudioBuffer<float>&) {}
    virtual void preProcessBuffer (juce::AudioBuffer<float>&) {}
    virtual void postProcessBuffer (juce::AudioBuffer<float>&) {}
    virtual float processSample (float sample, int) { return sample; }
    virtual float processSampleDry (float sample, int) { return sample; }
    virtual float preProcessSample (float sample, int) { return sample; }
    virtual float postProcessSample (float sample, int) { return sample; }

    using MixSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    double mixRampSeconds = 0.035;
    juce::AudioBuffer<float> dryBuffer;
    bool isPowered = true;
    double mixPercent = 100.0;
    double sampleRate = 48000.0;
    std::vector<MixSmoother> mixSmoothers;
    std::vector<float> dryGains;
    std::vector<float> wetGains;
    int mixLaw = 0;

    // Where the piece now being processed starts in the block handed to process: 0 unless
    // that block was longer than the prepared maximum. Effects that read a buffer of their
    // own beside the block (a key) read it from here.
    int pieceStart = 0;

private:
    void processPiece (float* const* channels, int numChannels, int numSamples);
    float mixTargetDb() const noexcept;
    void retarget (MixSmoother& smoother, float targetDb) const noexcept;

    // Longest piece the block driver runs at once; unprepared, blocks are not split.
    int maxPieceSize = std::numeric_limits<int>::max();
};
} // namespace ondrix
