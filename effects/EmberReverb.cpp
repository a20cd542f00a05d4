#include "EmberReverb.h"

#include "Noise.h"
#include "ReverbHall.h"
#include "ReverbPlate.h"
#include "ReverbSpring.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
// The rate at which the diffusion response's scale was set by ear; other rates keep its energy.
constexpr float diffusionReferenceRate = 44100.0f;
// A new diffusion response fades in linearly over this time while the previous one fades out.
constexpr double diffusionCrossfadeSeconds = 0.05;
} // namespace

// `mutex` is held by every rebuild, by every preparation and by the section's destructor, so a
// rebuild never overlaps a preparation (it would be made for the old rate) nor outlives the
// section.
class EmberReverb::Rebuilder : public juce::Timer
{
public:
    explicit Rebuilder (EmberReverb& r) : owner (&r) {}

    void timerCallback() override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Offline, the audio thread serves the requests itself at a block boundary.
        if (owner != nullptr && ! owner->nonRealtime.load (std::memory_order_relaxed) && owner->rebuildRequested.exchange (false))
            owner->buildDiffusionResponse();
    }

    std::mutex mutex;
    EmberReverb* owner;
};

EmberReverb::EmberReverb()
{
    loCut.setKind (HighOrderFilter::highPass);
    loCut.setOrder (2);
    loCut.updateFilters();
    hiCut.setKind (HighOrderFilter::lowPass);
    hiCut.setOrder (2);
    hiCut.updateFilters();

    algorithms[0] = std::make_unique<ReverbPlate>();
    algorithms[1] = std::make_unique<ReverbHall>();
    algorithms[2] = std::make_unique<ReverbSpring>();

    rebuilder = std::make_unique<Rebuilder> (*this);
    rebuilder->startTimer (rebuildPollMs);
}

EmberReverb::~EmberReverb()
{
    {
        const std::lock_guard<std::mutex> lock (rebuilder->mutex);
        rebuilder->owner = nullptr;
    }
    // JUCE's stopTimer does not wait for a callback running on the message thread, so the
    // timer is stopped and deleted there.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && ! mm->isThisTheMessageThread())
    {
        std::shared_ptr<Rebuilder> orphan (rebuilder.release());
        juce::MessageManager::callAsync ([orphan] { orphan->stopTimer(); });
    }
}

void EmberReverb::initialize (const juce::dsp::ProcessSpec& spec)
{
    const std::lock_guard<std::mutex> lock (rebuilder->mutex);
    irSampleRate.store ((float) spec.sampleRate);
    irNumChannels.store ((int) spec.numChannels);
    preparedChannels = std::min ((int) spec.numChannels, 2);
    diffusion.prepare (std::max (1, preparedChannels), diffusionIrLength ((float) spec.sampleRate, 1.0f));
    diffusion.setCrossfadeLength ((int) std::floor (diffusionCrossfadeSeconds * spec.sampleRate));

    for (auto& a : algorithms)
        a->init ((float) spec.sampleRate);
    wetLeft.assign (std::max<size_t> (1, spec.maximumBlockSize), 0.0);
    wetRight.assign (wetLeft.size(), 0.0);

    widthSmoother.setTime (20.0);
    widthSmoother.restartFrom (0.0);

    for (auto& s : preDelaySmoothers)
    {
        s.reset ((int) std::floor (0.02 * spec.sampleRate));
        s.setCurrentAndTargetValue (s.getTargetValue());
    }

    preDelayLine.prepare ((int) (spec.sampleRate * 0.15f));
    setPreDelayMs (preDelayMs);

    // The response for this rate is running from the first block on.
    rebuildRequested.store (false);
    requestedDiffuseAmount = diffuseAmount.load (std::memory_order_relaxed);
    buildDiffusionResponse();
    {
        const juce::ScopedLock irGuard (irLock);
        swapPendingResponse();
    }

    hiCut.prepare (spec);
    loCut.prepare (spec);
}

void EmberReverb::setPreDelayMs (float ms)
{
    ms = std::clamp (ms, 0.0f, maxPreDelayMs);
    preDelayMs = ms;
    preDelaySamples = (float) std::floor ((double) ms * sampleRate * 0.0010000000474974513);
    // Each sample passes its glided delay to the line, which uses it in whole samples.
    for (auto& s : preDelaySmoothers)
        s.setTargetValue (preDelaySamples);
}

void EmberReverb::setDiffuse (float percent)
{
    // The same amount makes the same response: a rebuild would only crossfade the response into
    // itself, at a moment that depends on the message thread.
    const float amount = std::clamp (percent / 100.0f, 0.0f, 1.0f);
    if (amount == requestedDiffuseAmount)
        return;
    requestedDiffuseAmount = amount;
    diffuseAmount.store (amount, std::memory_order_relaxed);
    rebuildRequested.store (true);
}

int EmberReverb::diffusionIrLength (float sampleRate, float amount)
{
    const float b = amount * 0.9f + 0.1f;
    return std::max (2, (int) std::ceil (sampleRate * b));
}

juce::AudioBuffer<float> EmberReverb::makeDiffusionIr (float sampleRate, int numChannels, float amount)
{
    const float b = amount * 0.9f + 0.1f;
    const int n = diffusionIrLength (sampleRate, amount);
    const int channels = std::clamp (numChannels, 1, 2);
    juce::AudioBuffer<float> ir (channels, n);

    // The decay, from 0 dB to -100 dB (silence) at the last sample, is the same for every
    // channel: it is computed once, into the last channel, which then takes its noise in place.
    float* envelope = ir.getWritePointer (channels - 1);
    for (int j = 0; j < n; ++j)
    {
        const float e = (1.0f - (float) j / (float) (n - 1)) * 100.0f - 100.0f;
        envelope[j] = e > -100.0f ? std::pow (10.0f, e * 0.05f) : 0.0f;
    }

    RuduzAvo::Noise::White noise;
    noise.seed (0);
    for (int c = 0; c < channels; ++c)
    {
        float* data = ir.getWritePointer (c);
        for (int j = 0; j < n; ++j)
            data[j] = (float) noise.generate() * envelope[j];
    }

    // The length-independent scale, and the same energy at every rate: more samples per
    // second would otherwise make the wet signal 3 dB louder per doubling of the rate.
    const float scale = 0.25f * std::sqrt (0.1f / b) * std::sqrt (diffusionReferenceRate / sampleRate);
    ir.applyGain (scale);
    return ir;
}

void EmberReverb::calcDiffusionIr()
{
    const std::lock_guard<std::mutex> lock (rebuilder->mutex);
    if (rebuilder->owner != nullptr)
        buildDiffusionResponse();
}

void EmberReverb::buildDiffusionResponse()
{
    const float rate = irSampleRate.load();
    auto ir = makeDiffusionIr (rate, irNumChannels.load(), diffuseAmount.load (std::memory_order_relaxed));
    auto response = diffusion.makeResponse (ir.getArrayOfReadPointers(), ir.getNumChannels(), ir.getNumSamples());
    if (response != nullptr)
    {
        const juce::ScopedLock lock (irLock);
        std::swap (irResponse, response);
        irResponseSampleRate = rate;
        irPending = true;
    }
    ++rebuildCount;
    // The replaced response is freed here, on this thread.
}

void EmberReverb::swapPendingResponse() noexcept
{
    // A pending response is always made for the convolution's present preparation: rebuilds
    // and preparations hold the rebuilder's mutex, and a preparation replaces the pending
    // response with one of its own and swaps it in before it returns. Refused while the
    // previous swap is still in transition: retried at the next block.
    if (irPending && diffusion.swapResponse (irResponse))
    {
        irPending = false;
        runningIrSampleRate.store (irResponseSampleRate, std::memory_order_relaxed);
    }
}

void EmberReverb::takeUpResponse()
{
    if (nonRealtime.load (std::memory_order_relaxed))
    {
        // Offline: a requested rebuild is made here, so it holds from this block on whatever
        // the other threads are doing. While the previous swap is in transition a response
        // would only wait and be replaced by the next request: the request waits instead, and
        // is built from the same amount once the swap can happen.
        if (diffusion.canSwapNow() && rebuildRequested.exchange (false))
            calcDiffusionIr();
        const juce::ScopedLock lock (irLock);
        swapPendingResponse();
        return;
    }
    const juce::ScopedTryLock tryLock (irLock);
    if (tryLock.isLocked())
        swapPendingResponse();
}

void EmberReverb::selectAlgorithm (int index) noexcept
{
    algorithms[(size_t) reverbType]->clear();
    reverbType = std::clamp (index, 0, numAlgorithms - 1);
}

void EmberReverb::processBuffer (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int channels = std::min (buffer.getNumChannels(), preparedChannels);
    // Channels the section was not prepared for carry no reverb.
    for (int c = channels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, numSamples);
    if (channels == 0 || numSamples == 0)
        return;

    takeUpResponse();

    float* const* data = buffer.getArrayOfWritePointers();
    hiCut.process (data, channels, numSamples);
    loCut.process (data, channels, numSamples);

    for (int c = 0; c < channels; ++c)
        preDelayLine.process (c, data[c], numSamples, preDelaySmoothers[(size_t) c]);

    diffusion.process (data, channels, numSamples);

    auto& algorithm = *algorithms[(size_t) reverbType];
    const bool stereo = channels == 2;
    const int scratchSize = (int) wetLeft.size();
    for (int start = 0; start < numSamples; start += scratchSize)
    {
        const int n = std::min (scratchSize, numSamples - start);
        float* left = data[0] + start;
        float* right = stereo ? data[1] + start : nullptr;
        for (int i = 0; i < n; ++i)
        {
            wetLeft[(size_t) i] = left[i];
            wetRight[(size_t) i] = stereo ? (double) right[i] : wetLeft[(size_t) i];
        }

        algorithm.processBlock (wetLeft.data(), wetRight.data(), n);

        // Width, then the section's fixed gain of one half, applied to the float.
        const auto widen = [&] (int i, double w) {
            const double l = wetLeft[(size_t) i];
            const double r = wetRight[(size_t) i];
            const double m = w * (l + r) * 0.5;
            left[i] = (float) (m + l * (1.0 - w)) * 0.5f;
            if (stereo)
                right[i] = (float) (m + r * (1.0 - w)) * 0.5f;
        };
        if (widthSmoother.isSettledAt (widthCoefficient))
        {
            for (int i = 0; i < n; ++i)
                widen (i, widthCoefficient);
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                widthSmoother.step (widthCoefficient);
                widen (i, widthSmoother.getCurrent());
            }
        }
    }
}

bool EmberReverb::isFullyDry() const noexcept
{
    return (! isPowered || mixPercent == 0.0) && ! mixSmoothers.empty() && (int) getWetLevelDb (0) == (int) silenceDb;
}

void EmberReverb::postProcessBuffer (juce::AudioBuffer<float>&)
{
    if (! isFullyDry())
    {
        needsClear = true;
        return;
    }
    if (! needsClear)
        return;

    needsClear = false;
    for (auto& a : algorithms)
        a->clear();
    preDelayLine.reset();
    diffusion.reset();
}
