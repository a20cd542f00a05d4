/*
 * Turns a buffer into a driven amp sound in place. The constructor and setUpFixedFilters fix the
 * tone filters' types and frequencies, initialize prepares the parts for a sample rate and loads
 * the cabinet, and processBuffer then runs the chain. setDrive only sets targets: the smoothers
 * carry the new drive into the next blocks, where processBuffer reads them once per chunk for both
 * stages. The filters, followers and smoothers hold state from block to block, so initialize has
 * to come before the first block. The output gain is applied apart from the rest, in
 * postProcessBuffer.
 */
#include "AmpDistortion.h"

#include "BinaryData.h"
#include "DriveKernels.h"
#include "FloatCompare.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>

AmpDistortion::AmpDistortion()
{
    eqLow.setType (BiquadFilter::matchedPeaking);
    eqLow.setFrequency (80.0f);
    eqLow.setQ (0.5);
    eqMid.setType (BiquadFilter::matchedPeaking);
    eqMid.setFrequency (480.0f);
    eqMid.setQ (0.5);
    eqHighMid.setType (BiquadFilter::matchedPeaking);
    eqHighMid.setFrequency (2200.0f);
    eqHighMid.setQ (0.5);
    eqHighShelf.setType (BiquadFilter::highShelf);
    eqHighShelf.setFrequency (5000.0f);
    eqHighShelf.setQ (0.707);

    // A narrow dip: with a Q of 5 it takes 8.7 dB out around 5.4 kHz and leaves the far ends of
    // the spectrum near unity.
    fixedCut.setType (BiquadFilter::matchedPeaking);
    fixedCut.setFrequency (5400.0f);
    fixedCut.setQ (5.0);
    fixedCut.setGainDb (-8.7f);

    // Unity drive until the first setting, like the gains.
    for (auto& smoother : driveSmoothers)
        smoother.setCurrentAndTargetValue (1.0f);

    setUpFixedFilters();
}

// Only assigns constants, so it can run again at any time: the constructor calls it once and
// initialize repeats it after the filters are prepared. The input peak gets no frequency here;
// processBuffer sets that.
void AmpDistortion::setUpFixedFilters()
{
    inputHighPass.setFrequency (72.0f);
    inputHighPass.setType (BiquadFilter::firstOrderHighPass);
    inputPeak.setType (BiquadFilter::peaking);
    // The cast widens the single-precision 0.7, about 0.69999999, which differs slightly from the
    // double 0.7.
    inputPeak.setQ ((double) 0.7f);
    inputPeak.setGainDb (6.0f);

    for (auto& filter : stageHighPass)
    {
        filter.setFrequency (20.0f);
        filter.setType (BiquadFilter::firstOrderHighPass);
    }
    for (auto& filter : stageShelf)
    {
        filter.setFrequency (5000.0f);
        filter.setType (BiquadFilter::highShelf);
        filter.setGainDb (-6.0f);
        filter.setQ ((double) 0.3f);
    }
}

void AmpDistortion::setIsPowered (bool on)
{
    MixableEffectBase::setIsPowered (on);
    // The output gain is switched along with the effect because it has a power state of its own.
    outputGain.setIsPowered (on);
}

float AmpDistortion::levelGainDb (float percent)
{
    // Takes back one fifteenth of the drive in dB: 100 percent is 72 dB of drive and gives -4.8
    // dB, 50 percent gives -2.4 dB.
    return -(72.0f * percent / 100.0f) / 15.0f;
}

void AmpDistortion::setDrive (float percent)
{
    const float driveDb = 72.0f * percent / 100.0f;
    // Half the decibels per stage, so the two stages multiply to the full drive. At 50 percent the
    // drive is 36 dB, each stage gets 18 dB, a factor of about 7.94.
    const float perStage = std::pow (10.0f, 0.5f * driveDb / 20.0f);
    // Both channels get the same target, which is what lets processBuffer reuse the first
    // channel's ramp for the second.
    for (auto& smoother : driveSmoothers)
        smoother.setTargetValue (perStage);
    levelGain.setGainDb (levelGainDb (percent));
    // Only an exact zero fades to dry. A setting of 0.1 percent is already fully wet, with a drive
    // of just 0.072 dB.
    setMix (percent == 0.0f ? 0.0 : 100.0);
}

float AmpDistortion::clip (float y) noexcept
{
    // An odd curve in five pieces: slope 2 up to a third, a parabola up to two thirds, then flat
    // at 1. The pieces meet in value and slope: at 1/3 both give 2/3 with slope 2, at 2/3 the
    // parabola reaches 1 with slope 0. An input of 0.5 gives about 0.917.
    constexpr float third = 1.0f / 3.0f;
    constexpr float twoThirds = 2.0f / 3.0f;
    if (y > twoThirds)
        return 1.0f;
    if (y > third)
        return -3.0f * y * y + 4.0f * y - third;
    if (y > -third)
        return 2.0f * y;
    if (y > -twoThirds)
        return 3.0f * y * y + 4.0f * y + third;
    return -1.0f;
}

float AmpDistortion::invert (float clipped) noexcept
{
    // Flips the sign and shrinks values closer to zero than 0.01 to a tenth: 0.005 becomes
    // -0.0005, while 0.5 becomes -0.5.
    return std::abs (clipped) < 0.01f ? -0.1f * clipped : -clipped;
}

float AmpDistortion::saturate (float x) noexcept
{
    // Uses the same kernel as the block loop in processBuffer, so a single sample follows the same
    // curve.
    return drive_kernels::applyOne<drive_kernels::ampSaturate> (x);
}

namespace
{
// Windowed-sinc resampling whose first output lands on the first input sample: feeding the
// interpolator's latency worth of input at unit speed first fills its history. Zeros after the
// input let it render the tail in full.
void resampleWithoutDelay (const float* input, int length, double speed, float* output, int outLength)
{
    const int latency = (int) juce::WindowedSincInterpolator::getBaseLatency();
    // Two latencies of zeros follow the input. The priming call uses up one latency from the
    // front, which leaves length + latency + 2 samples for the real pass.
    std::vector<float> padded ((size_t) (length + 2 * latency + 2), 0.0f);
    std::copy_n (input, length, padded.begin());
    std::vector<float> scratch ((size_t) latency);

    juce::WindowedSincInterpolator interpolator;
    interpolator.process (1.0, padded.data(), scratch.data(), latency);
    // Continues where the priming call stopped reading; its output in scratch is thrown away. The
    // last argument of 0 means no looping back when the input runs out.
    interpolator.process (speed, padded.data() + latency, output, outLength, (int) padded.size() - latency, 0);
}
} // namespace

juce::AudioBuffer<float> AmpDistortion::loadCabinetResponse (double sampleRate)
{
    juce::WavAudioFormat wav;
    // The stream reads the embedded bytes without copying them. The reader owns the stream, and
    // the final true deletes it if no reader can be made; the caller then gets an empty buffer.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (BinaryData::EMW_Cab_IR_wav, (size_t) BinaryData::EMW_Cab_IR_wavSize, false), true));
    if (reader == nullptr)
        return {};

    const int length = (int) reader->lengthInSamples;
    const int numChannels = (int) reader->numChannels;
    juce::AudioBuffer<float> response (numChannels, length);
    reader->read (&response, 0, length, 0, true, true);

    const double fileRate = reader->sampleRate;
    float gain = cabinetGain;

    if (! ondrix::approximatelyEqual (fileRate, sampleRate))
    {
        // Input samples per output sample. A 48 kHz file played at 96 kHz gives 0.5, and outLength
        // becomes twice the file's length.
        const double speed = fileRate / sampleRate;
        const int outLength = (int) std::floor (length * sampleRate / fileRate);
        juce::AudioBuffer<float> resampled (numChannels, outLength);
        for (int c = 0; c < numChannels; ++c)
            resampleWithoutDelay (response.getReadPointer (c), length, speed, resampled.getWritePointer (c), outLength);
        response = std::move (resampled);

        // A response with more samples per second sums to more, and the interpolator's passband
        // sits slightly below unity: correct both so the level does not depend on the rate.
        std::vector<float> ones ((size_t) (4 * length), 1.0f);
        // Resampling a constant 1 measures the interpolator's gain at DC. The value is read in the
        // middle of the output, and the input is four times as long as needed, so neither end of
        // it disturbs the reading.
        std::vector<float> onesResampled ((size_t) outLength);
        resampleWithoutDelay (ones.data(), (int) ones.size(), speed, onesResampled.data(), outLength);
        gain *= (float) speed / onesResampled[(size_t) outLength / 2];
    }

    response.applyGain (gain);
    return response;
}

void AmpDistortion::initialize (const juce::dsp::ProcessSpec& spec)
{
    eqLow.prepare (spec);
    eqMid.prepare (spec);
    eqHighMid.prepare (spec);
    eqHighShelf.prepare (spec);
    outputGain.prepare (spec);
    inputHighPass.prepare (spec);
    inputPeak.prepare (spec);
    fixedCut.prepare (spec);
    levelGain.prepare (spec);

    // A ramp of 20 ms, 960 steps at 48 kHz. The reset also jumps to the current target, so
    // playback starts without a ramp.
    for (auto& smoother : driveSmoothers)
        smoother.reset ((int) std::floor (0.02 * spec.sampleRate));

    for (auto& filter : stageHighPass)
        filter.prepare (spec);
    for (auto& filter : stageShelf)
        filter.prepare (spec);
    setUpFixedFilters();

    for (auto& channel : levelFollowers)
        for (auto& follower : channel)
        {
            follower.setMode (VolumeFollower::meanMagnitude);
            follower.prepare (spec.sampleRate);
            follower.setRollingTime (1.0f);
        }

    // In place before the first block, which already goes through the cabinet.
    cabinet.prepare (spec);
    // Decodes and, if needed, resamples the file on each preparation, because the result depends
    // on the rate. It allocates memory, so it has no place in processBuffer.
    cabinet.processor.setResponse (loadCabinetResponse (spec.sampleRate));
    cabinet.processor.reset();
}

void AmpDistortion::processBuffer (juce::AudioBuffer<float>& buffer)
{
    inputHighPass.process (buffer);
    // setUpFixedFilters leaves this frequency out, so the boost sits at 80 Hz because of this
    // line.
    inputPeak.setFrequency (80.0f);
    inputPeak.setGainDb (6.0f);
    inputPeak.process (buffer);

    // The triode stages one after the other over a chunk (each stage's state only sees its own
    // input, so the order of the work does not change a sample), with the drive ramp read once.
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    constexpr int chunk = 256;
    std::array<std::array<float, chunk>, 2> drive;
    float level[chunk];
    for (int start = 0; start < buffer.getNumSamples(); start += chunk)
    {
        const int n = std::min (chunk, buffer.getNumSamples() - start);
        float* data[2] {};
        // Copied before the loop because channel 0 advances its smoother there, and the comparison
        // needs the earlier state.
        const auto firstBefore = driveSmoothers[0];
        for (int c = 0; c < numChannels; ++c)
        {
            data[c] = buffer.getWritePointer (c, start);
            auto& smoother = driveSmoothers[(size_t) c];
            float* v = drive[(size_t) c].data();

            // The channels' smoothers are set alike; a second one in the state the first had
            // before this chunk takes the first's steps and ends where it ends.
            if (c > 0 && std::memcmp (&smoother, &firstBefore, sizeof smoother) == 0)
            {
                std::copy_n (drive[0].data(), n, v);
                smoother = driveSmoothers[0];
                continue;
            }
            int i = 0;
            // Steps through the ramp while it lasts and fills the rest of the chunk with the
            // target.
            for (; i < n && smoother.isSmoothing(); ++i)
                v[i] = smoother.getNextValue();
            std::fill (v + i, v + n, smoother.getTargetValue());
        }

        for (size_t k = 0; k < (size_t) numStages; ++k)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                const float* v = drive[(size_t) c].data();
                float* x = data[c];
                // Both channels share the level array, so it must be used up before the next
                // channel overwrites it.
                levelFollowers[(size_t) c][k].process (x, level, n);

                // The level bias, the drive and the clipper in one pass.
                int i = 0;
                for (; i + 4 <= n; i += 4)
                {
                    const __m128 biased = _mm_sub_ps (_mm_loadu_ps (x + i), _mm_mul_ps (_mm_set1_ps (0.0625f), _mm_loadu_ps (level + i)));
                    _mm_storeu_ps (x + i, drive_kernels::ampClipInvert (_mm_mul_ps (biased, _mm_loadu_ps (v + i))));
                }
                // The last up to three samples get bias and drive here and the clipper from the
                // call below, which relies on i still marking where the groups of four ended.
                for (int j = i; j < n; ++j)
                    x[j] = (x[j] - 0.0625f * level[j]) * v[j];
                drive_kernels::apply<drive_kernels::ampClipInvert> (x + i, n - i);
            }
            // Runs after the channel loop, since the filter takes both channels in one call.
            stageHighPass[k].processInline (data, numChannels, n);
            stageShelf[k].processInline (data, numChannels, n);
        }
    }

    BiquadFilter::processSeries ({ &eqLow, &eqMid, &eqHighMid, &eqHighShelf, &fixedCut }, buffer);

    // The saturator is not linear, so its place matters: the equaliser gains before it change how
    // hard it is driven, the level gain after it does not.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        drive_kernels::apply<drive_kernels::ampSaturate> (buffer.getWritePointer (c), buffer.getNumSamples());

    levelGain.process (buffer);
    cabinet.process (buffer);
}

void AmpDistortion::postProcessBuffer (juce::AudioBuffer<float>& buffer)
{
    outputGain.process (buffer);
}
