#pragma once

#include "HighOrderFilter.h"
#include "MixableEffectBase.h"
#include "PartitionedConvolution.h"
#include "ReverbApi.h"
#include "ReverbGlide.h"
#include "WholeSampleDelayLine.h"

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
    static constexpr float maxDiffusionSeconds = 1.0f;

    EmberReverb();
    ~EmberReverb() override;

    // Milliseconds, held to 0 .. 150; glides over 20 ms in whole samples.
    void setPreDelayMs (float ms);

    // Percent. Asks for a new diffusion response: no allocation or lock here, and requests
    // made before the rebuild runs are served by one rebuild. In realtime mode the message
    // thread builds it; in non-realtime mode the next wet block builds it itself, so an offline
    // render does not depend on timing. The first wet block that finds it ready takes it up,
    // unless the previous one is still in its transition; the convolution then crossfades from
    // the old response's output to the new one's over 50 ms (linearly), once it has the new
    // one's for the whole input history.
    void setDiffuse (float percent);

    // Set by the owner before every block: the host renders offline (allowed to wait).
    void setNonRealtime (bool isNonRealtime) noexcept { nonRealtime.store (isNonRealtime, std::memory_order_relaxed); }

    // Builds the diffusion response for the present amount and rate and hands it over. Waits
    // for a rebuild or a preparation running on another thread; does nothing once the section
    // is being destroyed.
    void calcDiffusionIr();

    // Decaying noise, 0.1 s long at amount 0 to 1 s at amount 1, from the seeded generator,
    // one channel after the other. Its energy is the same at every sample rate.
    static juce::AudioBuffer<float> makeDiffusionIr (float sampleRate, int numChannels, float amount);
    static int diffusionIrLength (float sampleRate, float amount);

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
    int getDiffusionIrSize() const noexcept { return diffusion.getResponseLength(); }
    // Sample rate the response running now was built for (0 before the first one).
    float getDiffusionIrSampleRate() const noexcept { return runningIrSampleRate.load (std::memory_order_relaxed); }

protected:
    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;
    void postProcessBuffer (juce::AudioBuffer<float>& buffer) override;

private:
    // Polls the rebuild request on the message thread. It outlives the section when the section
    // is destroyed on another thread: it is then deleted on the message thread.
    class Rebuilder;
    using Response = RuduzAvo::PartitionedConvolution::Response;

    bool isFullyDry() const noexcept;
    void buildDiffusionResponse();
    void takeUpResponse();
    void swapPendingResponse() noexcept;

    // The newest response not yet taken up (irPending), or one the convolution gave back.
    std::unique_ptr<Response> irResponse;
    float irResponseSampleRate = 0.0f;
    bool irPending = false;
    float preDelayMs = 0.0f;
    float preDelaySamples = 0.0f;
    std::atomic<float> irSampleRate { 44100.0f };
    std::atomic<int> irNumChannels { 2 };
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 2> preDelaySmoothers;
    HighOrderFilter loCut;
    HighOrderFilter hiCut;
    juce::CriticalSection irLock;
    RuduzAvo::PartitionedConvolution diffusion;
    WholeSampleDelayLine preDelayLine;
    int reverbType = 0;
    std::atomic<float> diffuseAmount { 0.0f };
    float requestedDiffuseAmount = -1.0f; // the amount last asked of a rebuild; audio thread and preparation
    std::array<std::unique_ptr<ReverbApi>, numAlgorithms> algorithms;
    bool needsClear = false;
    double widthCoefficient = 0.0;
    RuduzAvo::Smoothing::ReverbGlide widthSmoother { 500.0, 0.0, -1.0 };
    int preparedChannels = 0;
    std::vector<double> wetLeft, wetRight; // the algorithm's block, in double

    std::atomic<bool> rebuildRequested { false };
    std::atomic<int> rebuildCount { 0 };
    std::atomic<bool> nonRealtime { false };
    std::atomic<float> runningIrSampleRate { 0.0f };
    std::unique_ptr<Rebuilder> rebuilder;
};
