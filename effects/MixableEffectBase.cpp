#include "MixableEffectBase.h"

#include "TenToTheBlock.h"
#include "FloatCompare.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace ondrix
{
MixableEffectBase::MixableEffectBase()
{
    setMix (100.0);
}

void MixableEffectBase::setIsPowered (bool on)
{
    isPowered = on;
    setMix (mixPercent);
}

void MixableEffectBase::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto numChannels = (size_t) spec.numChannels;
    const auto existing = mixSmoothers.size();
    mixSmoothers.resize (numChannels);

    // A new smoother starts where the effect is heading, so an effect that is already off (or
    // dry) is not heard wet for the first ramp after preparation.
    const float target = mixTargetDb();
    for (auto i = existing; i < numChannels; ++i)
        mixSmoothers[i].setCurrentAndTargetValue (target);

    const int rampSteps = (int) std::floor (mixRampSeconds * spec.sampleRate);
    for (auto& smoother : mixSmoothers)
        smoother.reset (rampSteps);

    sampleRate = spec.sampleRate;

    maxPieceSize = std::max (1, (int) spec.maximumBlockSize);
    dryBuffer.setSize ((int) spec.numChannels, maxPieceSize, false, false, true);
    dryGains.resize ((size_t) maxPieceSize);
    wetGains.resize ((size_t) maxPieceSize);

    initialize (spec);
}

float MixableEffectBase::mixTargetDb() const noexcept
{
    const double m = (isPowered ? 1.0 : 0.0) * mixPercent / 100.0;
    if (m > 0.0)
        return (float) std::max (20.0 * std::log10 (m), (double) silenceDb);
    return silenceDb;
}

void MixableEffectBase::retarget (MixSmoother& smoother, float targetDb) const noexcept
{
    // JUCE's smoother restarts on any exactly different target; a target within rounding of
    // the present one must leave a running ramp alone.
    if (approximatelyEqual (targetDb, smoother.getTargetValue()))
        return;
    smoother.setTargetValue (targetDb);
}

void MixableEffectBase::setMix (double percent)
{
    mixPercent = percent;
    const float target = mixTargetDb();
    for (auto& smoother : mixSmoothers)
        retarget (smoother, target);
}

float MixableEffectBase::getWetLevelDb (int channel) const noexcept
{
    if (channel < 0 || (size_t) channel >= mixSmoothers.size())
        return mixTargetDb();
    return mixSmoothers[(size_t) channel].getCurrentValue();
}

bool MixableEffectBase::isMixRamping (int channel) const noexcept
{
    if (channel < 0 || (size_t) channel >= mixSmoothers.size())
        return false;
    return mixSmoothers[(size_t) channel].isSmoothing();
}

void MixableEffectBase::process (float* const* channels, int numChannels, int numSamples)
{
    if (numSamples <= maxPieceSize)
    {
        pieceStart = 0;
        processPiece (channels, numChannels, numSamples);
        return;
    }

    for (int start = 0; start < numSamples; start += maxPieceSize)
    {
        // A view with a start offset keeps its channel pointers in place (no allocation).
        juce::AudioBuffer<float> piece (channels, numChannels, start, std::min (maxPieceSize, numSamples - start));
        pieceStart = start;
        processPiece (piece.getArrayOfWritePointers(), numChannels, piece.getNumSamples());
    }
    pieceStart = 0;
}

void MixableEffectBase::processPiece (float* const* channels, int numChannels, int numSamples)
{
    juce::AudioBuffer<float> view (channels, numChannels, numSamples);

    preProcessBuffer (view);

    if (isFullyDry())
    {
        processBufferDry (view);
        postProcessBuffer (view);
        return;
    }

    if (isFullyWet())
    {
        processBuffer (view);
        postProcessBuffer (view);
        return;
    }

    dryBuffer.setSize (numChannels, numSamples, false, false, true);
    updateMixGains();

    for (int c = 0; c < numChannels; ++c)
        dryBuffer.copyFrom (c, 0, view, c, 0, numSamples);

    processBuffer (view);
    processBufferDry (dryBuffer);

    for (int c = 0; c < numChannels; ++c)
    {
        float* out = view.getWritePointer (c);
        juce::FloatVectorOperations::multiply (out, wetGains.data(), numSamples);
        juce::FloatVectorOperations::addWithMultiply (out, dryBuffer.getReadPointer (c), dryGains.data(), numSamples);
    }

    postProcessBuffer (view);
}

void MixableEffectBase::updateMixGains()
{
    const auto n = (size_t) dryBuffer.getNumSamples();
    dryGains.resize (n);
    wetGains.resize (n);

    if (mixSmoothers.empty())
        return;

    // The smoother's steps first, up to the one that ends its ramp; then their gains, a block
    // at a time; after the ramp the last pair holds for the rest of the block. The steps run on
    // a copy in this frame, whose state stays in registers (the gains' stores could otherwise
    // alias it).
    MixSmoother s = mixSmoothers[0];
    size_t stepped = 0;
    bool arrived = false;
    while (stepped < n && ! arrived)
    {
        wetGains[stepped] = s.getNextValue();
        arrived = ! s.isSmoothing();
        ++stepped;
    }
    float* const wet = wetGains.data();
    float* const dry = dryGains.data();
    const int count = (int) stepped;
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (dry + i, _mm_mul_ps (_mm_loadu_ps (wet + i), _mm_set1_ps (0.05f)));
#endif
    for (; i < count; ++i)
        dry[i] = wet[i] * 0.05f;
    tenToTheBlock (dry, dry, count);

    // The wet gain (none at silence) and the dry one from it in double, four at a time.
    i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 silence = _mm_set1_ps (silenceDb);
    const __m128d one = _mm_set1_pd (1.0);
    for (; i + 4 <= count; i += 4)
    {
        const __m128 w = _mm_and_ps (_mm_cmpgt_ps (_mm_loadu_ps (wet + i), silence), _mm_loadu_ps (dry + i));
        const __m128d wLow = _mm_cvtps_pd (w), wHigh = _mm_cvtps_pd (_mm_movehl_ps (w, w));
        __m128d dLow = _mm_sub_pd (one, wLow), dHigh = _mm_sub_pd (one, wHigh);
        __m128 wOut = w;
        if (mixLaw == 1)
        {
            wOut = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sqrt_pd (wLow)), _mm_cvtpd_ps (_mm_sqrt_pd (wHigh)));
            dLow = _mm_sqrt_pd (dLow);
            dHigh = _mm_sqrt_pd (dHigh);
        }
        _mm_storeu_ps (wet + i, wOut);
        _mm_storeu_ps (dry + i, _mm_movelh_ps (_mm_cvtpd_ps (dLow), _mm_cvtpd_ps (dHigh)));
    }
#endif
    for (; i < count; ++i)
    {
        float w = wet[i] > silenceDb ? dry[i] : 0.0f;
        double d = 1.0 - (double) w;
        if (mixLaw == 1)
        {
            w = (float) std::sqrt ((double) w);
            d = std::sqrt (d);
        }
        wet[i] = w;
        dry[i] = (float) d;
    }
    if (arrived)
    {
        std::fill (wetGains.begin() + (std::ptrdiff_t) stepped, wetGains.end(), wetGains[stepped - 1]);
        std::fill (dryGains.begin() + (std::ptrdiff_t) stepped, dryGains.end(), dryGains[stepped - 1]);
    }
    for (auto& smoother : mixSmoothers)
        smoother = s;
}

float MixableEffectBase::process (float sample, int channel)
{
    const float x = preProcessSample (sample, channel);
    auto& s = mixSmoothers[(size_t) channel];

    if (! s.isSmoothing())
    {
        if (s.getCurrentValue() == silenceDb)
            return processSampleDry (x, channel);
        if (s.getCurrentValue() == 0.0f)
            return processSample (x, channel);
    }

    const float wet = processSample (x, channel);
    const float dry = processSampleDry (x, channel);
    const float v = s.getNextValue();
    float gw = v > silenceDb ? tenToThe (v * 0.05f) : 0.0f;
    float gd = 1.0f - gw;
    if (mixLaw == 1)
    {
        gw = std::sqrt (gw);
        gd = std::sqrt (gd);
    }
    return postProcessSample (wet * gw + dry * gd, channel);
}
} // namespace ondrix
