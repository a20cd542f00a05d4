/*
 * Pins down the embedded cabinet impulse response, both as a WAV file and as a filter. The fixture
 * decodes the bytes afresh for each test into a one-channel float buffer, and the tests read the
 * format, single samples, their sum and the level at chosen frequencies from it. The chunk test
 * works on the raw bytes instead and walks through the RIFF structure.
 */
#include "BinaryData.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <complex>
#include <cstring>

namespace
{
class CabinetResponse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::WavAudioFormat wav;
        // The stream refers to the embedded bytes without copying them. The reader takes the
        // stream over, and the last argument has it deleted if opening fails.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (
            new juce::MemoryInputStream (BinaryData::EMW_Cab_IR_wav, (size_t) BinaryData::EMW_Cab_IR_wavSize, false), true));
        ASSERT_NE (reader, nullptr);
        numChannels = (int) reader->numChannels;
        sampleRate = reader->sampleRate;
        bitsPerSample = (int) reader->bitsPerSample;
        samples.setSize (1, (int) reader->lengthInSamples);
        reader->read (&samples, 0, (int) reader->lengthInSamples, 0, true, false);
    }

    // Evaluates the Fourier sum directly at one frequency, so hz need not fall on an FFT bin. At 0
    // Hz each factor is 1 and the result is the level of the plain sample sum: 20 log10 (0.972) is
    // about -0.25 dB.
    double magnitudeDb (double hz) const
    {
        std::complex<double> h;
        for (int n = 0; n < samples.getNumSamples(); ++n)
            h += (double) samples.getSample (0, n) * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz * n / sampleRate);
        return 20.0 * std::log10 (std::abs (h));
    }

    int numChannels = 0, bitsPerSample = 0;
    double sampleRate = 0.0;
    juce::AudioBuffer<float> samples;
};

TEST_F (CabinetResponse, IsA24BitMono48kFileOf250Samples)
{
    EXPECT_EQ (numChannels, 1);
    EXPECT_EQ (sampleRate, 48000.0);
    EXPECT_EQ (bitsPerSample, 24);
    EXPECT_EQ (samples.getNumSamples(), 250);
}

TEST_F (CabinetResponse, HasItsChunksInOrder)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (BinaryData::EMW_Cab_IR_wav);
    ASSERT_EQ (BinaryData::EMW_Cab_IR_wavSize, 1452);
    // RIFF numbers are little-endian; putting them together byte by byte works at any alignment.
    const auto u32 = [bytes] (int at) { return (int) (bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
    ASSERT_EQ (std::memcmp (bytes, "RIFF", 4), 0);
    // The RIFF size leaves out its own identifier and size field, 8 bytes.
    EXPECT_EQ (u32 (4), 1452 - 8);
    ASSERT_EQ (std::memcmp (bytes + 8, "WAVE", 4), 0);

    // The data size is 250 samples of 3 bytes.
    const std::pair<const char*, int> chunks[] = { { "JUNK", 28 }, { "fmt ", 16 }, { "fact", 4 }, { "bext", 602 }, { "data", 750 } };
    int at = 12;
    for (const auto& [id, size] : chunks)
    {
        EXPECT_EQ (std::memcmp (bytes + at, id, 4), 0) << id;
        EXPECT_EQ (u32 (at + 4), size) << id;
        if (std::strcmp (id, "fact") == 0)
        {
            EXPECT_EQ (u32 (at + 8), 250);
        }
        if (std::strcmp (id, "fmt ") == 0)
        {
            // The body starts at at + 8, with the sample rate 4 bytes in and the byte rate 8 bytes
            // in: 48000 frames of 3 bytes make 144000.
            EXPECT_EQ (u32 (at + 12), 48000);
            EXPECT_EQ (u32 (at + 16), 144000);
        }
        // Each chunk has an 8-byte header, and as the sizes are even no padding byte follows: 12 +
        // 5 x 8 + 1400 = 1452.
        at += 8 + size;
    }
    EXPECT_EQ (at, 1452);
}

TEST_F (CabinetResponse, OpensNegativeAndPeaksAtSampleSeven)
{
    const float opening[] = { 0.0f,      -0.00822f, -0.04489f, -0.14845f, -0.34435f, -0.6108f,
                              -0.85526f, -0.99403f, -0.92166f, -0.60903f, -0.18259f, 0.19124f };
    for (int n = 0; n < 12; ++n)
        EXPECT_NEAR (samples.getSample (0, n), opening[n], 1.0e-6f) << "sample " << n;

    const auto* data = samples.getReadPointer (0);
    // Compared by magnitude because the peak is negative, about -0.994; a plain maximum would pick
    // a positive sample.
    const auto peak = std::max_element (data, data + 250, [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_EQ (peak - data, 7);
}

TEST_F (CabinetResponse, SumsTo0972AndDecaysToSilence)
{
    double sum = 0.0;
    for (int n = 0; n < 250; ++n)
        sum += samples.getSample (0, n);
    EXPECT_NEAR (sum, 0.972, 0.0005);
    EXPECT_NEAR (magnitudeDb (0.0), -0.25, 0.01);
    for (int n = 245; n < 250; ++n)
        EXPECT_LT (std::abs (samples.getSample (0, n)), 0.0015f) << "sample " << n;
}

TEST_F (CabinetResponse, HasTheCabinetsMagnitudeResponse)
{
    EXPECT_NEAR (magnitudeDb (20.0), 2.0, 1.0);
    EXPECT_NEAR (magnitudeDb (200.0), 13.0, 1.0);

    // The body, 200 Hz to 6 kHz, on a grid finer than the response's own resolution.
    for (double hz = 200.0; hz <= 6000.0; hz += 20.0)
    {
        const double db = magnitudeDb (hz);
        EXPECT_GE (db, 9.0) << hz << " Hz";
        EXPECT_LE (db, 16.0) << hz << " Hz";
    }

    // The fall above 6.5 kHz.
    for (double hz = 7000.0; hz <= 9000.0; hz += 100.0)
        EXPECT_NEAR (magnitudeDb (hz), -15.0, 2.5) << hz << " Hz";
    EXPECT_NEAR (magnitudeDb (10000.0), -18.0, 1.5);
    // The sweep ends at 24 kHz, half the sample rate.
    for (double hz = 11000.0; hz <= 24000.0; hz += 50.0)
    {
        const double db = magnitudeDb (hz);
        EXPECT_LE (db, -27.0) << hz << " Hz";
        EXPECT_GE (db, -38.0) << hz << " Hz";
    }
}
} // namespace
