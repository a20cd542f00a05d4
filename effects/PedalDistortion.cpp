/*
 * Biases, amplifies and clips each block, then filters and levels the result. The constructor
 * fixes the filter and envelope settings, setDrive turns one percentage into two gains and the
 * stage's mix, and the base class calls initialize from prepare and processBuffer for blocks that
 * are not fully dry. The output gain sits outside the mix, in postProcessBuffer, so dry blocks
 * pass through it too.
 */
#include "PedalDistortion.h"

#include "DriveKernels.h"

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

// The base call only fades this stage's own mix. The output gain runs after that mix, even on dry
// blocks, so it has to be told of the switch separately.
void PedalDistortion::setIsPowered (bool on)
{
    MixableEffectBase::setIsPowered (on);
    outputGain.setIsPowered (on);
}

float PedalDistortion::driveGainDb (float percent)
{
    return 72.0f * (percent / 100.0f);
}

// Falls from 0 dB at 0 percent to -14.4 dB at 100 along a power curve. At 50, c is 0.5; raised to
// 1 / 0.5846 it is about 0.306, which gives about -10 dB. At c = 0 the logarithm is skipped, as it
// would be minus infinity.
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
    // Only exactly 0 selects dry; other amounts are fully wet, and the base class ramps between
    // the two.
    setMix (percent == 0.0f ? 0.0 : 100.0);
}

float PedalDistortion::clip (float x) noexcept
{
    return drive_kernels::applyOne<drive_kernels::pedalClip> (x);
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

    // The envelope a chunk at a time (its recurrence is the only serial part, both channels of
    // a stereo block in one pass), then the bias.
    const int numChannels = std::min (buffer.getNumChannels(), envelope.getNumChannels());
    constexpr int chunk = 256;
    float level[2][chunk];
    for (int start = 0; start < buffer.getNumSamples(); start += chunk)
    {
        const int n = std::min (chunk, buffer.getNumSamples() - start);
        for (int c = 0; c < numChannels; c += 2)
        {
            const int pair = std::min (2, numChannels - c);
            float* data[2] {};
            for (int k = 0; k < pair; ++k)
            {
                data[k] = buffer.getWritePointer (c + k, start);
                for (int i = 0; i < n; ++i)
                    level[k][i] = std::abs (data[k][i]);
            }
            // The paired call takes no channel index, so it is kept for channels 0 and 1; other
            // channels pass their own.
            if (pair == 2 && c == 0)
                envelope.processPair (level[0], level[1], level[0], level[1], n);
            else
                for (int k = 0; k < pair; ++k)
                    envelope.process (level[k], level[k], n, c + k);
            // With a level of 0.5, a sample of 0.5 becomes about 0.185 and one of -0.5 about
            // -0.815, so the clipper gets a lopsided wave.
            for (int k = 0; k < pair; ++k)
                for (int i = 0; i < n; ++i)
                    data[k][i] -= 0.63095737f * level[k][i];
        }
    }

    driveGain.process (buffer);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        drive_kernels::apply<drive_kernels::pedalClip> (buffer.getWritePointer (c), buffer.getNumSamples());

    BiquadFilter::processSeries ({ &highPass, &lowPass, &lowBand, &midBandLow, &midBandHigh }, buffer);
    levelGain.process (buffer);
}

void PedalDistortion::postProcessBuffer (juce::AudioBuffer<float>& buffer)
{
    outputGain.process (buffer);
}
