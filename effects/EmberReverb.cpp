#include "EmberReverb.h"

#include "Noise.h"
#include "ReverbHall.h"
#include "ReverbPlate.h"
#include "ReverbSpring.h"

#include <algorithm>
#include <cmath>

namespace
{
// The rate at which the diffusion response's scale was set by ear; other rates keep its energy.
constexpr float diffusionReferenceRate = 44100.0f;
} // namespace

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

    rebuildTimer.startTimer (rebuildPollMs);
}

EmberReverb::~EmberReverb()
{
    rebuildTimer.stopTimer();
}

void EmberReverb::RebuildTimer::timerCallback()
{
    if (owner.rebuildRequested.exchange (false))
        owner.calcDiffusionIr();
}

void EmberReverb::initialize (const juce::dsp::ProcessSpec& spec)
{
    diffusion.prepare (spec);
    irSampleRate.store ((float) spec.sampleRate);
    irNumChannels.store ((int) spec.numChannels);
    preparedChannels = std::min ((int) spec.numChannels, 2);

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

    preDelayLine.prepare (spec);
    preDelayLine.setMaximumDelayInSamples ((int) (spec.sampleRate * 0.15f));
    setPreDelayMs (preDelayMs);

    calcDiffusionIr();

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
    diffuseAmount.store (std::clamp (percent / 100.0f, 0.0f, 1.0f), std::memory_order_relaxed);
    rebuildRequested.store (true);
}

juce::AudioBuffer<float> EmberReverb::makeDiffusionIr (float sampleRate, int numChannels, float amount)
{
    const float b = amount * 0.9f + 0.1f;
    const int n = std::max (2, (int) std::ceil (sampleRate * b));
    const int channels = std::clamp (numChannels, 1, 2);
    juce::AudioBuffer<float> ir (channels, n);

    RuduzAvo::Noise::White noise;
    noise.seed (0);
    for (int c = 0; c < channels; ++c)
    {
        float* data = ir.getWritePointer (c);
        for (int j = 0; j < n; ++j)
        {
            const float e = (1.0f - (float) j / (float) (n - 1)) * 100.0f - 100.0f;
            const float v = (float) noise.generate();
            const float g = e > -100.0f ? std::pow (10.0f, e * 0.05f) : 0.0f;
            data[j] = v * g;
        }
    }

    // The length-independent scale, and the same energy at every rate: more samples per
    // second would otherwise make the wet signal 3 dB louder per doubling of the rate.
    const float scale = 0.25f * std::sqrt (0.1f / b) * std::sqrt (diffusionReferenceRate / sampleRate);
    ir.applyGain (scale);
    return ir;
}

void EmberReverb::calcDiffusionIr()
{
    auto ir = makeDiffusionIr (irSampleRate.load(), irNumChannels.load(), diffuseAmount.load (std::memory_order_relaxed));
    {
        const juce::ScopedLock lock (irLock);
        std::swap (irBuffer, ir);
        irPending = true;
    }
    ++rebuildCount;
    // The replaced response is freed here, on this thread.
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

    const juce::ScopedTryLock tryLock (irLock);
    if (tryLock.isLocked() && irPending)
    {
        diffusion.loadImpulseResponse (std::move (irBuffer), (double) irSampleRate.load(), juce::dsp::Convolution::Stereo::yes,
                                       juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        irPending = false;
    }

    float* const* data = buffer.getArrayOfWritePointers();
    hiCut.process (data, channels, numSamples);
    loCut.process (data, channels, numSamples);

    for (int c = 0; c < channels; ++c)
    {
        auto& smoother = preDelaySmoothers[(size_t) c];
        float* x = data[c];
        for (int i = 0; i < numSamples; ++i)
        {
            preDelayLine.pushSample (c, x[i]);
            x[i] = preDelayLine.popSample (c, smoother.getNextValue());
        }
    }

    juce::dsp::AudioBlock<float> block (data, (size_t) channels, (size_t) numSamples);
    diffusion.process (juce::dsp::ProcessContextReplacing<float> (block));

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

        for (int i = 0; i < n; ++i)
        {
            const double l = wetLeft[(size_t) i];
            const double r = wetRight[(size_t) i];
            widthSmoother.step (widthCoefficient);
            const double w = widthSmoother.getCurrent();
            const double m = w * (l + r) * 0.5;
            left[i] = (float) (m + l * (1.0 - w));
            if (stereo)
                right[i] = (float) (m + r * (1.0 - w));
        }
    }

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::multiply (data[c], 0.5f, numSamples);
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
