#pragma once

#include "HighOrderFilter.h"
#include "MixableEffectBase.h"
#include "ReverbApi.h"
#include "ReverbGlide.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The reverb stage: its own cut filters, a gliding pre-delay, a convolution with a decaying
// noise "diffusion" response, one of three algorithms, a gliding stereo width and a fixed
// gain of one half. The base blends it with the dry signal (equal power, set by the chain).
class EmberReverb : public ondrix::MixableEffectBase
{
public:
    static constexpr int numAlgorithms = 3; // 0 plate, 1 hall, 2 spring
    static constexpr float maxPreDelayMs = 150.0f;
    static constexpr int rebuildPollMs = 40;

    EmberReverb();
    ~EmberReverb() override;

    // Milliseconds, held to 0 .. 150; glides over 20 ms in whole samples.
    void setPreDelayMs (float ms);

    // Percent. Asks the message thread for a new diffusion response: no allocation or lock
    // here, and requests made before the rebuild runs are served by one rebuild.
    void setDiffuse (float percent);

    // Builds the diffusion response for the present amount and rate and hands it over.
    void calcDiffusionIr();

    // Decaying noise, 0.1 s long at amount 0 to 1 s at amount 1, from the seeded generator,
    // one channel after the other. Its energy is the same at every sample rate.
    static juce::AudioBuffer<float> makeDiffusionIr (float sampleRate, int numChannels, float amount);

    // 0 keeps the stereo image, 1 makes it mono; glides.
    void setWidthCoefficient (double coefficient) noexcept { widthCoefficient = coefficient; }

    // Clears the outgoing algorithm, then switches at once (index held to 0 .. 2).
    void selectAlgorithm (int index) noexcept;
    int getReverbType() const noexcept { return reverbType; }
    ReverbApi& getAlgorithm (int index) noexcept { return *algorithms[(size_t) index]; }

    HighOrderFilter& getLoCut() noexcept { return loCut; }
    HighOrderFilter& getHiCut() noexcept { return hiCut; }

    float getPreDelaySamples() const noexcept { return preDelaySamples; }
    int getDiffusionRebuildCount() const noexcept { return rebuildCount.load(); }
    // Length of the response the convolution runs with now (0 before the first one is loaded).
    int getDiffusionIrSize() const noexcept { return diffusion.getCurrentIRSize(); }

protected:
    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;
    void postProcessBuffer (juce::AudioBuffer<float>& buffer) override;

private:
    // Polls the rebuild request on the message thread; stops with the section.
    class RebuildTimer : public juce::Timer
    {
    public:
        explicit RebuildTimer (EmberReverb& r) : owner (r) {}
        void timerCallback() override;

    private:
        EmberReverb& owner;
    };

    bool isFullyDry() const noexcept;

    juce::AudioBuffer<float> irBuffer;
    bool irPending = false;
    float preDelayMs = 0.0f;
    float preDelaySamples = 0.0f;
    std::atomic<float> irSampleRate { 44100.0f };
    std::atomic<int> irNumChannels { 2 };
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 2> preDelaySmoothers;
    HighOrderFilter loCut;
    HighOrderFilter hiCut;
    juce::CriticalSection irLock;
    juce::dsp::Convolution diffusion;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> preDelayLine;
    int reverbType = 0;
    std::atomic<float> diffuseAmount { 0.0f };
    std::array<std::unique_ptr<ReverbApi>, numAlgorithms> algorithms;
    bool needsClear = false;
    double widthCoefficient = 0.0;
    RuduzAvo::Smoothing::ReverbGlide widthSmoother { 500.0, 0.0, -1.0 };
    int preparedChannels = 0;
    std::vector<double> wetLeft, wetRight; // the algorithm's block, in double

    std::atomic<bool> rebuildRequested { false };
    std::atomic<int> rebuildCount { 0 };
    RebuildTimer rebuildTimer { *this };
};
