#include "PedalDistortion.h"

#include <cmath>

PedalDistortion::PedalDistortion()
{
    lowBand.setType (BiquadFilter::bandAdded);
    lowBand.setFrequency (86.7f);
    lowBand.setQ (3.0);
    lowBand.setGainDb (0.0f);

    highPass.setType (BiquadFilter::firstOrderHighPass);
    highPass.setFrequency (15.0f);

    midBandLow.setType (BiquadFilter::bandAdded);
    midBandLow.setFrequency (958.0f);
    midBandLow.setQ (2.6f);
    midBandLow.setGainDb (0.0f);

    midBandHigh.setType (BiquadFilter::bandAdded);
    midBandHigh.setFrequency (1278.0f);
    midBandHigh.setQ (3.8f);
    midBandHigh.setGainDb (0.0f);

    inputShelf.setType (BiquadFilter::lowShelf);
    inputShelf.setFrequency (300.0f);
    inputShelf.setQ (0.707);
    inputShelf.setGainDb (-6.0f);

    lowPass.setType (BiquadFilter::matchedFirstOrderLowPass);
    lowPass.setFrequency (16000.0f);

    envelope.setAttackTime (50.0f);
    envelope.setReleaseTime (10.0f);
}

void PedalDistortion::setIsPowered (bool on)
{
    MixableEffectBase::setIsPowered (on);
    outputGain.setIsPowered (on);
}

float PedalDistortion::driveGainDb (float percent)
{
    return 72.0f * (percent / 100.0f);
}

float PedalDistortion::levelGainDb (float percent)
{
    float c = juce::jlimit (0.0f, 1.0f, 1.0f - percent / 100.0f);
    if (c > 0.0f)
        c = std::exp (std::log (c) / 0.5846266f);
    return 14.4f * c - 14.4f;
}

void PedalDistortion::setDrive (float percent)
{
    driveGain.setGainDb (driveGainDb (percent));
    levelGain.setGainDb (levelGainDb (percent));
    setMix (percent == 0.0f ? 0.0 : 100.0);
}

float PedalDistortion::clip (float x) noexcept
{
    constexpr float slope = 22.0f / 21.0f;
    float y;
    if (x >= 2.0f)
        y = 2.0f;
    else if (x <= -1.0f)
        y = -1.0f;
    else if (x > 0.0f)
    {
        const float u = x / 2.0f;
        y = 2.0f * slope * (u - std::pow (u, 22.0f) / 22.0f);
    }
    else
    {
        y = slope * (std::pow (x, 22.0f) / 22.0f + x);
    }

    // Tiny outputs are silenced: the clipper has a small dead zone around zero.
    if (std::abs (y) < 0.0039810717f)
        return 0.0f;
    return juce::jlimit (-1.0f, 1.0f, y);
}

void PedalDistortion::initialize (const juce::dsp::ProcessSpec& spec)
{
    lowBand.prepare (spec);
    midBandLow.prepare (spec);
    midBandHigh.prepare (spec);
    lowPass.prepare (spec);
    highPass.prepare (spec);
    inputShelf.prepare (spec);
    outputGain.prepare (spec);
    driveGain.prepare (spec);
    envelope.init (spec);
    levelGain.prepare (spec);
}

void PedalDistortion::processBuffer (juce::AudioBuffer<float>& buffer)
{
    inputShelf.process (buffer);

    const int numChannels = std::min (buffer.getNumChannels(), envelope.getNumChannels());
    for (int c = 0; c < numChannels; ++c)
    {
        float* data = buffer.getWritePointer (c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float e = envelope.process (std::abs (data[i]), c);
            data[i] -= 0.63095737f * e;
        }
    }

    driveGain.process (buffer);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* data = buffer.getWritePointer (c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            data[i] = clip (data[i]);
    }

    highPass.process (buffer);
    lowPass.process (buffer);
    lowBand.process (buffer);
    midBandLow.process (buffer);
    midBandHigh.process (buffer);
    levelGain.process (buffer);
}

void PedalDistortion::postProcessBuffer (juce::AudioBuffer<float>& buffer)
{
    outputGain.process (buffer);
}
