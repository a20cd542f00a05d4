/*
 * Runs a block in place through drive gain, level-dependent bias and clipping, the tone bands and
 * the compensation gain. One drive percentage sets both gains and the mix, while the tone bands
 * and outputGain are public members that callers set directly. Both preparation and the power
 * switch are passed on by hand to the nested effects that need them.
 */
#include "DeskDistortion.h"

#include "DriveKernels.h"

#include <cmath>

DeskDistortion::DeskDistortion()
{
    lowShelf.setType (BiquadFilter::lowShelf);
    lowShelf.setFrequency (45.0f);
    lowShelf.setQ (0.4f);
    lowShelf.setGainDb (0.0f);

    // No frequency is set here, so this band stays at the filter's 20 Hz default until a caller
    // chooses one.
    midPeak.setType (BiquadFilter::matchedPeaking);
    midPeak.setQ (0.5);
    midPeak.setGainDb (0.0f);

    highShelf.setType (BiquadFilter::highShelf);
    highShelf.setFrequency (11000.0f);
    highShelf.setQ (0.4f);
    highShelf.setGainDb (0.0f);

    for (auto& follower : levelFollowers)
        follower.setMode (VolumeFollower::rootMeanSquare);
}

void DeskDistortion::setIsPowered (bool on)
{
    MixableEffectBase::setIsPowered (on);
    outputGain.setIsPowered (on);
}

float DeskDistortion::driveGainDb (float percent)
{
    return 60.0f * (percent / 100.0f);
}

// Falls along a power curve from 0 dB at 0 percent to -20 dB at 100: 50 percent gives c = 0.5,
// bent to about 0.2, hence -16 dB. Unlike driveGainDb, it clamps percentages outside 0 to 100.
float DeskDistortion::levelGainDb (float percent)
{
    float c = juce::jlimit (0.0f, 1.0f, 1.0f - percent / 100.0f);
    if (c > 0.0f)
        c = std::exp (std::log (c) / 0.43067655f);
    return 20.0f * c - 20.0f;
}

void DeskDistortion::setDrive (float percent)
{
    driveGain.setGainDb (driveGainDb (percent));
    levelGain.setGainDb (levelGainDb (percent));
    setMix (percent == 0.0f ? 0.0 : 100.0);
}

float DeskDistortion::clip (float g) noexcept
{
    return drive_kernels::applyOne<drive_kernels::deskClip> (g);
}

void DeskDistortion::initialize (const juce::dsp::ProcessSpec& spec)
{
    lowShelf.prepare (spec);
    midPeak.prepare (spec);
    highShelf.prepare (spec);
    outputGain.prepare (spec);
    driveGain.prepare (spec);
    levelGain.prepare (spec);
    for (auto& follower : levelFollowers)
    {
        follower.prepare (spec.sampleRate);
        follower.setRollingTime (5.0f);
    }
}

void DeskDistortion::processBuffer (juce::AudioBuffer<float>& buffer)
{
    driveGain.process (buffer);

    // The followers a chunk at a time, then the bias and the clipper over the chunk.
    const int numChannels = std::min (buffer.getNumChannels(), (int) levelFollowers.size());
    constexpr int chunk = 256;
    float level[chunk];
    for (int c = 0; c < numChannels; ++c)
    {
        auto& follower = levelFollowers[(size_t) c];
        for (int start = 0; start < buffer.getNumSamples(); start += chunk)
        {
            const int n = std::min (chunk, buffer.getNumSamples() - start);
            float* data = buffer.getWritePointer (c, start);
            // Must run before the loops below overwrite data, so the level is that of the driven
            // signal before bias and clipping.
            follower.process (data, level, n);

            // The bias (in double, rounded once) and the clipper in one pass.
            int i = 0;
            for (; i + 4 <= n; i += 4)
            {
                const __m128 x = _mm_loadu_ps (data + i), l = _mm_loadu_ps (level + i);
                const __m128d sixteenth = _mm_set1_pd (0.0625);
                // A sample of 0.8 at level 0.4 becomes 0.775, which the clipper scales to about
                // 0.82.
                const __m128d low = _mm_sub_pd (_mm_cvtps_pd (x), _mm_mul_pd (sixteenth, _mm_cvtps_pd (l)));
                const __m128d high = _mm_sub_pd (_mm_cvtps_pd (_mm_movehl_ps (x, x)), _mm_mul_pd (sixteenth, _mm_cvtps_pd (_mm_movehl_ps (l, l))));
                _mm_storeu_ps (data + i, drive_kernels::deskClip (_mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high))));
            }
            for (int j = i; j < n; ++j)
                data[j] = (float) ((double) data[j] - 0.0625 * (double) level[j]);
            // Starts at i because the samples before it are already clipped and must not be shaped
            // twice.
            drive_kernels::apply<drive_kernels::deskClip> (data + i, n - i);
        }
    }

    BiquadFilter::processSeries ({ &lowShelf, &midPeak, &highShelf }, buffer);
    // Comes after the clipper, so compensation does not alter how hard it is driven.
    levelGain.process (buffer);
}

void DeskDistortion::postProcessBuffer (juce::AudioBuffer<float>& buffer)
{
    outputGain.process (buffer);
}
