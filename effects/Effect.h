#pragma once

#include "AmpDistortion.h"
#include "BiquadFilter.h"
#include "Compressor.h"
#include "DeskDistortion.h"
#include "EmberReverb.h"
#include "HighOrderFilter.h"
#include "MeterSource.h"
#include "MixableProcessorWrapper.h"
#include "PedalDistortion.h"

#include <juce_dsp/juce_dsp.h>

// The whole signal path: input gain, the two cut filters, the three drive stages with the
// reverb at one of four positions among them, the ducker keyed by the side-chain or by the
// filtered input, the two colour shelves, the chain's own dry/wet mix and the output gain.
// Records the input and output level of every block for the meters.
//
// The processor sets the members below directly from its parameter callbacks at the start of
// a block, and points sidechainBuffer at the block's side-chain view before every call.
class Effect : public ondrix::MixableEffectBase, public MeterSource
{
public:
    using GainStage = ondrix::MixableProcessorWrapper<juce::dsp::Gain<float>>;

    // Where the reverb runs: before the pedal, after it, after the amp, after the desk.
    enum ReverbPosition
    {
        beforePedal = 0,
        afterPedal = 1,
        afterAmp = 2,
        afterDesk = 3
    };

    Effect();
    ~Effect() override = default;

    void setIsPowered (bool on) override;

    GainStage inputGain;
    GainStage outputGain;
    HighOrderFilter loCut;
    HighOrderFilter hiCut;
    int reverbPosition = 0;
    EmberReverb reverb;
    PedalDistortion pedal;
    AmpDistortion amp;
    DeskDistortion desk;

private:
    juce::AudioBuffer<float> keyCopy;

public:
    Compressor compressor;
    BiquadFilter colorLoShelf;
    BiquadFilter colorHiShelf;
    juce::AudioBuffer<float>* sidechainBuffer = nullptr;
    bool useSidechainKey = false;

protected:
    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;
    void processBufferDry (juce::AudioBuffer<float>&) override {}
    void preProcessBuffer (juce::AudioBuffer<float>& buffer) override;
    void postProcessBuffer (juce::AudioBuffer<float>& buffer) override;

private:
    // Runs fn over consecutive views of at most the prepared block size, the size the stages'
    // buffers are prepared for.
    template <typename Fn>
    void forEachChunk (juce::AudioBuffer<float>& buffer, Fn&& fn);

    void processChunk (juce::AudioBuffer<float>& chunk, int startInBlock);
    void copyKey (const juce::AudioBuffer<float>& chunk, int startInBlock);
    static void recordLevels (const juce::AudioBuffer<float>& buffer,
                              std::array<std::atomic<float>, numMeteredChannels>& levels) noexcept;

    int maxChunkSize = 1;
    int keyChannelCapacity = 0;
};
