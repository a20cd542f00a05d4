#include "Compressor.h"

#include "DecibelGain.h"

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

float Compressor::levelDb (const juce::AudioBuffer<float>& source, int index) noexcept
{
    if (source.hasBeenCleared() || source.getNumChannels() == 0 || index >= source.getNumSamples())
        return silenceDb;

    // Non-finite key samples carry no level: one NaN or inf must neither pin the reduction nor
    // hide another channel's level.
    float peak = 0.0f;
    for (int c = 0; c < source.getNumChannels(); ++c)
    {
        const float m = std::abs (source.getReadPointer (c)[index]);
        if (std::isfinite (m))
            peak = std::max (m, peak);
    }
    return peak > 0.0f ? std::max (20.0f * std::log10 (peak), silenceDb) : silenceDb;
}

void Compressor::processBuffer (juce::AudioBuffer<float>& buffer)
{
    if (reduction.empty())
        return;

    // A key beside the block spans the whole block handed to process, of which this may be a piece.
    const auto& source = keyBuffer != nullptr ? *keyBuffer : buffer;
    const int keyStart = keyBuffer != nullptr ? pieceStart : 0;
    const int numChannels = buffer.getNumChannels();
    float s = reduction[0];

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float level = levelDb (source, keyStart + i);

        // With no knee width the knee case is only the threshold itself, where the reduction is 0.
        float g;
        if (kneeWidth > 0.0f && kneeLower <= level && level <= kneeUpper)
            g = slope * ((level - kneeLower) / kneeWidth * 0.5f) * (level - kneeLower);
        else
            g = std::max (0.0f, (level - threshold) * slope);
        g = std::min (g, maxReductionDb);

        if (g > s)
            s = std::min (s + attackStepDb, g);
        else
            s = std::max (s - releaseStepDb, g);

        const float gain = s < maxReductionDb ? ondrix::tenToThe (-s * 0.05f) : 0.0f;
        for (int c = 0; c < numChannels; ++c)
            buffer.getWritePointer (c)[i] *= gain;
    }

    reduction[0] = s;
}
