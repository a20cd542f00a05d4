#include "AmpDistortion.h"
#include "BinaryData.h"
#include "EffectTestUtil.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <complex>

using namespace effect_test;

namespace
{
constexpr double pi = 3.141592653589793;

std::vector<float> embeddedResponse()
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (BinaryData::EMW_Cab_IR_wav, (size_t) BinaryData::EMW_Cab_IR_wavSize, false), true));
    juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

std::complex<double> responseAt (const float* h, int n, double rate, double frequency)
{
    std::complex<double> sum;
    for (int i = 0; i < n; ++i)
        sum += (double) h[i] * std::polar (1.0, -2.0 * pi * frequency * i / rate);
    return sum;
}

// Complex amplitude of one frequency in a signal (whole periods assumed long enough for the
// rectangular window to be accurate).
std::complex<double> phasor (const float* x, int n, double rate, double frequency)
{
    return responseAt (x, n, rate, frequency) * (2.0 / n);
}

struct RateCase
{
    double rate;
    int length;
};

class CabinetRate : public ::testing::TestWithParam<RateCase>
{
};

TEST_P (CabinetRate, ResampledResponseKeepsStartLengthAndLevel)
{
    const auto rc = GetParam();
    const auto original = embeddedResponse();
    ASSERT_EQ (original.size(), 250u);
    const auto response = AmpDistortion::loadCabinetResponse (rc.rate);
    ASSERT_EQ (response.getNumSamples(), rc.length);

    // Same gain (-18 dB) and phase at every rate: a delay would turn the phase by 2 pi f t.
    for (const double f : { 200.0, 1000.0, 3000.0 })
    {
        const auto expected = responseAt (original.data(), 250, 48000.0, f) * (double) AmpDistortion::cabinetGain;
        const auto actual = responseAt (response.getReadPointer (0), response.getNumSamples(), rc.rate, f);
        EXPECT_NEAR (testing_support::gainToDb (std::abs (actual) / std::abs (expected)), 0.0, 0.05) << f;
        const double delayMs = std::arg (actual / expected) / (2.0 * pi * f) * 1000.0;
        EXPECT_NEAR (delayMs, 0.0, 0.005) << f;
    }

    // The largest sample lands where the original's does (sample 7 at 48 kHz).
    const float* r = response.getReadPointer (0);
    const auto peak = std::min_element (r, r + response.getNumSamples()) - r;
    EXPECT_NEAR ((double) peak, 7.0 * rc.rate / 48000.0, 1.0);
}

// Cabinet on divided by cabinet off is the response's own, scaled by -18 dB, at every rate and
// without added delay.
TEST_P (CabinetRate, CabinetOnOverOffIsTheScaledResponse)
{
    const auto rc = GetParam();
    const auto original = embeddedResponse();
    const int n = (int) rc.rate;

    const auto run = [&] (bool cabinetOn, double frequency) {
        AmpDistortion amp;
        amp.setDrive (20.0f);
        amp.cabinet.setIsPowered (cabinetOn);
        amp.prepare (makeSpec (rc.rate, 512));
        auto out = runMono (amp, testing_support::sine (rc.rate, frequency, -30.0, n));
        return phasor (out.data() + n / 2, n / 2, rc.rate, frequency);
    };

    for (const double f : { 100.0, 400.0, 1000.0, 2500.0, 5000.0 })
    {
        const auto ratio = run (true, f) / run (false, f);
        const auto expected = responseAt (original.data(), 250, 48000.0, f) * (double) AmpDistortion::cabinetGain;
        EXPECT_NEAR (testing_support::gainToDb (std::abs (ratio)), testing_support::gainToDb (std::abs (expected)), 0.3)
            << f << " Hz at " << rc.rate;
        EXPECT_NEAR (std::arg (ratio / expected) / (2.0 * pi * f) * 1000.0, 0.0, 0.02) << f << " Hz at " << rc.rate;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, CabinetRate,
                          ::testing::Values (RateCase { 44100.0, 229 }, RateCase { 48000.0, 250 }, RateCase { 96000.0, 500 },
                                             RateCase { 192000.0, 1000 }));

// The first block after the first prepare already goes through the cabinet: the convolution
// holds the whole response as soon as preparation returns, and the first block equals that of
// an amp whose convolution was found holding it before its first block.
TEST (AmpDistortion, FirstPrepareAlreadyConvolvesWithTheCabinet)
{
    const auto input = testing_support::sine (48000.0, 1000.0, -20.0, 512);
    const int cabinetLength = AmpDistortion::loadCabinetResponse (48000.0).getNumSamples();

    AmpDistortion settled;
    settled.setDrive (25.0f);
    settled.prepare (makeSpec (48000.0, 512));

    AmpDistortion immediate;
    immediate.setDrive (25.0f);
    immediate.prepare (makeSpec (48000.0, 512));
    EXPECT_EQ (immediate.cabinet.processor.getResponseLength(), cabinetLength);
    const auto first = runMono (immediate, input);

    EXPECT_TRUE (testing_support::pumpUntil ([&] { return settled.cabinet.processor.getResponseLength() == cabinetLength; }, 5000));
    const auto reference = runMono (settled, input);

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (first[i], reference[i], 1e-6) << i;
}

// Level and output gains and the drive start at unity, so the first block after preparation
// is not a fade-in from silence.
TEST (AmpDistortion, GainsStartAtUnity)
{
    // The drive arrives after preparation, as the processor's first block delivers it.
    AmpDistortion amp;
    amp.prepare (makeSpec (48000.0, 240));
    amp.setDrive (25.0f);
    const auto out = runMono (amp, testing_support::sine (48000.0, 1000.0, -20.0, 9600), 240);
    const double early = testing_support::rmsDb (out.data() + 48, 240);
    const double late = testing_support::rmsDb (out.data() + 4800, 4800);
    // The drive itself still rises from 0 dB over its 20 ms, which accounts for a few dB.
    EXPECT_GT (late, -20.0);
    EXPECT_NEAR (early, late, 4.5);
}

TEST (AmpDistortion, DriveGlidesOverTwentyMilliseconds)
{
    AmpDistortion amp;
    amp.prepare (makeSpec (48000.0));
    amp.setDrive (50.0f);
    const float target = std::pow (10.0f, 18.0f / 20.0f);
    EXPECT_TRUE (amp.driveSmoothers[0].isSmoothing());
    amp.driveSmoothers[0].skip (959);
    EXPECT_TRUE (amp.driveSmoothers[0].isSmoothing());
    EXPECT_NEAR (amp.driveSmoothers[0].getNextValue(), target, 1e-4);
    EXPECT_FALSE (amp.driveSmoothers[0].isSmoothing());
}
} // namespace
