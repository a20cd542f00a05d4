#include "Compressor.h"

#include "TenToTheBlock.h"

#include <algorithm>
#include <cmath>

Compressor::Compressor()
{
    updateSteps();
}

void Compressor::initialize (const juce::dsp::ProcessSpec& spec)
{
    reduction.resize (spec.numChannels, 0.0f);
    sampleRate = (float) spec.sampleRate;
    updateSteps();
}

float Compressor::stepFor (float ms) const noexcept
{
    const float msPerSample = 1000.0f * (1.0f / sampleRate);
    return ms == 0.0f ? 1e13f : slewRangeDb / (ms / msPerSample);
}

void Compressor::updateSteps() noexcept
{
    attackStepDb = stepFor (attackMs);
    releaseStepDb = stepFor (releaseMs);
}

float Compressor::targetReduction (float level) const noexcept
{
    // With no knee width the knee case is only the threshold itself, where the reduction is 0.
    float g;
    if (kneeWidth > 0.0f && kneeLower <= level && level <= kneeUpper)
        g = slope * ((level - kneeLower) / kneeWidth * 0.5f) * (level - kneeLower);
    else
        g = std::max (0.0f, (level - threshold) * slope);
    return std::min (g, maxReductionDb);
}

float Compressor::step (float s, float g) const noexcept
{
    return g > s ? std::min (s + attackStepDb, g) : std::max (s - releaseStepDb, g);
}

namespace
{
// A key peak below this can be taken as a level below limitDb without a logarithm: the margin
// (0.01 dB) is far beyond the rounding of 20 log10, and no bound is given where the -100 dB
// floor could lift a level above the limit. Zero means no peak qualifies.
float peakBelow (float limitDb) noexcept
{
    if (! std::isfinite (limitDb) || limitDb <= -99.0f)
        return 0.0f;
    return (float) std::pow (10.0, ((double) limitDb - 0.01) / 20.0);
}
} // namespace

void Compressor::processBuffer (juce::AudioBuffer<float>& buffer)
{
    if (reduction.empty())
        return;
    // A key beside the block spans the whole block handed to process, of which this may be a piece.
    const auto& source = keyBuffer != nullptr ? *keyBuffer : buffer;
    const int keyStart = keyBuffer != nullptr ? pieceStart : 0;
    const bool keyed = ! source.hasBeenCleared() && source.getNumChannels() > 0;
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    // Peaks below the threshold (and the lower knee) give no reduction at all.
    const float noReductionBelow = slope >= 0.0f ? peakBelow (std::min (threshold, kneeLower)) : 0.0f;

    float s = reduction[0];
    std::array<float, chunkSize> peaks, gains;
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int n = std::min (chunkSize, numSamples - start);

        // The key's peak of every sample: the largest finite magnitude among its channels.
        std::fill (peaks.begin(), peaks.begin() + n, 0.0f);
        const int available = keyed ? juce::jlimit (0, n, source.getNumSamples() - (keyStart + start)) : 0;
        for (int c = 0; c < source.getNumChannels() && available > 0; ++c)
        {
            const float* key = source.getReadPointer (c, keyStart + start);
            for (int i = 0; i < available; ++i)
                peaks[(size_t) i] = std::max (finiteMagnitude (key[i]), peaks[(size_t) i]);
        }

        // While the reduction releases it can fall by at most one step per sample, so over this
        // chunk it stays above sMin; a peak whose reduction lies below sMin only lets it release.
        // (With a hard knee and a positive slope; the margins cover the rounding of the steps.)
        float releaseOnlyBelow = 0.0f;
        const float sMin = s - (float) (n + 1) * releaseStepDb - 1.0e-3f - 1.0e-5f * std::abs (s);
        if (kneeWidth == 0.0f && slope > 0.0f && sMin > 0.0f && releaseStepDb >= 0.0f)
            releaseOnlyBelow = peakBelow (threshold + sMin / slope);

        bool unity = true;
        for (int i = 0; i < n; ++i)
        {
            const float p = peaks[(size_t) i];
            if (p < releaseOnlyBelow)
                s = s - releaseStepDb;
            else if (p < noReductionBelow)
                s = step (s, 0.0f);
            else
                s = step (s, targetReduction (levelDb (p)));
            // A reduction of 0 gives a gain of exactly 1.
            unity = unity && s == 0.0f;
            peaks[(size_t) i] = s; // the peak is used up: the slot holds the reduction now
            gains[(size_t) i] = -s * 0.05f;
        }
        if (unity)
            continue;

        ondrix::tenToTheBlock (gains.data(), gains.data(), n);
        for (int i = 0; i < n; ++i)
            if (! (peaks[(size_t) i] < maxReductionDb))
                gains[(size_t) i] = 0.0f;
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (c, start), gains.data(), n);
    }
    reduction[0] = s;
}
