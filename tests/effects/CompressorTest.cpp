/*
 * Checks the compressor as a ducker, mostly by feeding it a constant 1 so that the output is the
 * gain itself. A small harness cuts the signal into blocks, fills a key for each from a function
 * of the sample index, and hands over the key before processing. The first tests compare the gain
 * with values computed by hand from threshold, ratio and release; further ones put non-finite and
 * huge samples into the key. The last test runs a per-sample model beside the compressor and
 * demands equal bits in both channels and in the final reduction.
 */
#include "Compressor.h"
#include "DecibelGain.h"
#include "EffectTestUtil.h"

#include <functional>
#include <random>

#include <gtest/gtest.h>

using namespace effect_test;

namespace
{
// The chain's ducker settings: instant attack, 360 ms release, ratio 4.
struct Ducker
{
    Compressor compressor;
    // Doubles as the block size: run() takes its block length from this buffer's sample count, so
    // resizing it changes how the signal is cut up.
    juce::AudioBuffer<float> key;

    // block is both the prepared maximum and the initial key length. With keyChannels 0 the key
    // has a length but no channels.
    Ducker (double rate, float thresholdDb, int keyChannels = 1, int block = 480)
    {
        compressor.setAttack (0.0f);
        compressor.setRelease (360.0f);
        compressor.setRatio (4.0f);
        compressor.setThreshold (thresholdDb);
        compressor.prepare (makeSpec (rate, block, 2));
        key.setSize (keyChannels, block);
    }

    // Runs a stereo DC 1 signal keyed by keyFn(sample index); returns channel 0 (the gain).
    template <typename KeyFn>
    std::vector<float> run (int numSamples, KeyFn keyFn, int& clock, std::vector<float>* right = nullptr)
    {
        // Read before the loop because the loop resizes the key. A short last block leaves its
        // length behind for the next call: 44100 samples in blocks of 480 end with 420, so a
        // second run on the same object uses blocks of 420.
        const int block = key.getNumSamples();
        std::vector<std::vector<float>> io { constant (1.0f, numSamples), constant (1.0f, numSamples) };
        std::vector<float*> pointers (2);
        for (int start = 0; start < numSamples; start += block)
        {
            const int n = std::min (block, numSamples - start);
            // Neither keeps nor clears the old contents, so the loops below have to write every
            // sample. The last argument lets the buffer reuse its memory when it shrinks.
            key.setSize (key.getNumChannels(), n, false, false, true);
            for (int c = 0; c < key.getNumChannels(); ++c)
                for (int i = 0; i < n; ++i)
                    key.setSample (c, i, keyFn (clock + start + i, c));
            compressor.setKeyBuffer (&key);
            pointers[0] = io[0].data() + start;
            pointers[1] = io[1].data() + start;
            compressor.process (pointers.data(), 2, n);
        }
        // Lets a following run continue the key where this one stopped, instead of restarting its
        // phase at index 0.
        clock += numSamples;
        if (right != nullptr)
            *right = io[1];
        return io[0];
    }
};

float sineKey (double rate, int i, double peak = 0.5)
{
    return (float) (peak * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate));
}

class DuckerRate : public ::testing::TestWithParam<double>
{
};

// Ratio 4 above -36 dB: a key peaking at -6.02 dBFS gives 0.75 x 29.98 = 22.485 dB at once;
// once the key stops, the reduction falls 20 dB per 360 ms whatever the sample rate.
TEST_P (DuckerRate, InstantAttackAndLinearRelease)
{
    const double rate = GetParam();
    Ducker d (rate, -36.0f);
    int clock = 0;
    const int second = (int) rate;

    const auto held = d.run (second, [&] (int i, int) { return sineKey (rate, i); }, clock);
    const double expectedReduction = 0.75 * (20.0 * std::log10 (0.5) + 36.0);
    // The last full period of the 1 kHz key, 48 samples at 48 kHz. The minimum is taken over it
    // because the gain recovers slightly between the key's peaks.
    const auto lastPeriod = held.end() - (std::ptrdiff_t) (rate / 1000.0);
    EXPECT_NEAR (testing_support::gainToDb (*std::min_element (lastPeriod, held.end())), -expectedReduction, 0.01);
    // A quarter period in, sample 12 at 48 kHz, the sine reaches its first peak; full reduction
    // there shows that the attack takes no time.
    EXPECT_NEAR (testing_support::gainToDb (held[(size_t) std::lround (rate / 4000.0)]), -expectedReduction, 0.01);

    // The release below is measured from the actual state, not from the expected reduction. Peaks
    // of either sign come every 0.5 ms, in which the release gives back up to about 0.03 dB, hence
    // the wider tolerance here.
    const double start = d.compressor.getReductionDb();
    EXPECT_NEAR (start, expectedReduction, 0.1);
    const auto released = d.run (second, [] (int, int) { return 0.0f; }, clock);
    for (const double ms : { 90.0, 180.0, 270.0 })
    {
        // Sample k has already had k + 1 release steps, so the index is one less than the count.
        // At 48 kHz, 90 ms is 4320 steps, read at index 4319, where the reduction has fallen by 5
        // dB.
        const auto index = (size_t) std::lround (ms * 0.001 * rate) - 1;
        EXPECT_NEAR (testing_support::gainToDb (released[index]), -(start - 20.0 * ms / 360.0), 0.01) << ms;
    }
    // One second releases up to 55.6 dB, more than the 22.5 dB held, so the gain must be exactly 1
    // and not merely close to it.
    EXPECT_EQ (released.back(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P (Rates, DuckerRate, ::testing::Values (44100.0, 48000.0, 96000.0));

TEST (Compressor, KeyWithoutChannelsOrClearedDucksNothing)
{
    // The first pass uses a key with no channels, the second a one-channel key flagged as cleared.
    // Both must leave the signal bit for bit as it was, which also shows that such a key does not
    // fall back to self-keying.
    for (const bool cleared : { false, true })
    {
        Ducker d (48000.0, -36.0f, cleared ? 1 : 0);
        std::vector<std::vector<float>> io { constant (0.9f, 480), constant (0.9f, 480) };
        if (cleared)
            d.key.clear();
        d.compressor.setKeyBuffer (&d.key);
        float* pointers[] = { io[0].data(), io[1].data() };
        d.compressor.process (pointers, 2, 480);
        EXPECT_EQ (io[0], constant (0.9f, 480)) << cleared;
        EXPECT_EQ (d.compressor.getReductionDb(), 0.0f);
    }
}

TEST (Compressor, SelfKeyedWhenNoKeyIsSet)
{
    Ducker d (48000.0, -36.0f);
    std::vector<float> io = constant (0.5f, 480);
    float* pointers[] = { io.data() };
    d.compressor.setKeyBuffer (nullptr);
    d.compressor.process (pointers, 1, 480);
    // The signal is its own key here, so the output is divided by the input level 0.5 to get the
    // gain. The level of -6.02 dB gives the same 22.485 dB as an external key of that peak.
    EXPECT_NEAR (testing_support::gainToDb (io.back() / 0.5), -0.75 * (20.0 * std::log10 (0.5) + 36.0), 0.01);
}

TEST (Compressor, ThresholdAtZeroNeverDucksFullScale)
{
    Ducker d (48000.0, 0.0f);
    int clock = 0;
    // The key's magnitude is 1 at each sample, exactly 0 dB: it reaches the threshold without
    // exceeding it, so the reduction must be exactly zero.
    const auto out = d.run (4800, [] (int i, int) { return i % 2 == 0 ? 1.0f : -1.0f; }, clock);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float g) { return g == 1.0f; }));
}

TEST (Compressor, LouderKeyChannelDucksEveryChannel)
{
    Ducker d (48000.0, -36.0f, 2);
    int clock = 0;
    std::vector<float> right;
    // Channel 0 of the key sits at -60 dB, below the threshold, so the reduction can come only
    // from channel 1.
    const auto left = d.run (4800, [] (int, int c) { return c == 1 ? 0.5f : 0.001f; }, clock, &right);
    EXPECT_NEAR (testing_support::gainToDb (left.back()), -0.75 * (20.0 * std::log10 (0.5) + 36.0), 0.01);
    EXPECT_EQ (left, right);
}

// A keyed block longer than the prepared size runs in prepared-size pieces, each ducked by its
// own stretch of the key: the gain is what prepared-size blocks give.
TEST (Compressor, OverSizeKeyedBlockDucksEachPieceByItsOwnKey)
{
    auto render = [] (int block) {
        Ducker d (48000.0, -36.0f, 1, 64);
        // The compressor stays prepared for 64 while run() picks up this length. A block of 1000
        // makes 15 pieces of 64 and one of 40, and the key switches on or off every 700 samples,
        // inside such blocks, so a piece keyed from the wrong offset would show.
        d.key.setSize (1, block);
        int clock = 0;
        return d.run (4000, [] (int i, int) { return (i / 700) % 2 == 0 ? sineKey (48000.0, i) : 0.0f; }, clock);
    };
    EXPECT_EQ (render (1000), render (64));
}

struct PoisonCase
{
    const char* name;
    float value;
};

class NonFiniteKey : public ::testing::TestWithParam<PoisonCase>
{
};

// A single garbage key sample must not leave the ducker muted: afterwards a silent key lets
// the gain come back to unity, within the 100 dB bound's 1.8 s of release at most.
TEST_P (NonFiniteKey, ReductionRecoversAfterBadKeySample)
{
    const auto pc = GetParam();
    Ducker d (48000.0, -36.0f);
    int clock = 0;
    const auto hit = d.run (4800, [&] (int i, int) { return i == 100 ? pc.value : sineKey (48000.0, i); }, clock);
    EXPECT_TRUE (std::all_of (hit.begin(), hit.end(), [] (float g) { return std::isfinite (g) && g >= 0.0f && g <= 1.0f; }));
    // The value 1e30 is +600 dB, which would ask for 0.75 x 636 = 477 dB of reduction; the bound
    // keeps the recovery time finite.
    EXPECT_LE (d.compressor.getReductionDb(), Compressor::maxReductionDb);

    // Two seconds are 96000 samples, against the 86400 that releasing from the bound can take.
    const auto after = d.run (2 * 48000, [] (int, int) { return 0.0f; }, clock);
    EXPECT_EQ (after.back(), 1.0f);
}

// A bad sample carries no level: in a two-channel key whose other channel holds a tone, the
// ducker's gain is exactly what it is when the bad sample is silent instead.
class NonFiniteKeyLevel : public ::testing::TestWithParam<PoisonCase>
{
};

TEST_P (NonFiniteKeyLevel, BadKeySampleCarriesNoLevel)
{
    const auto pc = GetParam();
    auto render = [] (float atBadSample) {
        Ducker d (48000.0, -36.0f, 2);
        int clock = 0;
        return d.run (4800, [&] (int i, int c) {
            // The tone stays in channel 0 throughout, so a bad sample that wiped out the whole
            // frame's level, rather than just its own, would change the gain too.
            if (c == 0)
                return sineKey (48000.0, i);
            return i >= 100 && i < 110 ? atBadSample : 0.0f;
        }, clock);
    };

    const auto clean = render (0.0f);
    const auto hit = render (pc.value);
    for (size_t i = 0; i < clean.size(); ++i)
        ASSERT_EQ (hit[i], clean[i]) << "sample " << i;
}

// The non-finite values first: a huge finite sample is a level, just a bounded one.
const PoisonCase poisonCases[] = { { "PositiveInfinity", std::numeric_limits<float>::infinity() },
                                   { "NegativeInfinity", -std::numeric_limits<float>::infinity() },
                                   { "NaN", std::numeric_limits<float>::quiet_NaN() },
                                   { "Huge", 1.0e30f } };
// Counts the leading entries of poisonCases that are not finite, so new non-finite values belong
// before the huge one and raise this number. The huge value is a genuine level and would fail a
// comparison with silence.
constexpr int numNonFinite = 3;

std::string poisonName (const ::testing::TestParamInfo<PoisonCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P (Values, NonFiniteKey, ::testing::ValuesIn (poisonCases), poisonName);
INSTANTIATE_TEST_SUITE_P (Values, NonFiniteKeyLevel,
                          ::testing::ValuesIn (std::begin (poisonCases), std::begin (poisonCases) + numNonFinite), poisonName);

// The ducker one sample at a time, straight from its definition: the reference that the
// block-wise processing must match bit for bit.
struct ReferenceDucker
{
    // Filled by position, so the order matters: threshold in dB, slope as 1 - 1/ratio (0.75 for
    // ratio 4), then the steps in dB per sample. s is the current reduction in dB and carries over
    // from one call to the next.
    float threshold, slope, attackStep, releaseStep, s = 0.0f;

    // Scales io in place. keyStart is where this piece begins within the key, while io already
    // points at the piece itself.
    void process (const juce::AudioBuffer<float>* key, int keyStart, float* const* io, int numChannels, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            // The floor level stands for no key at all, a cleared one, or samples past the key's
            // end; the reduction then releases instead of holding its last value.
            float level = -100.0f;
            if (key != nullptr && ! key->hasBeenCleared() && key->getNumChannels() > 0 && keyStart + i < key->getNumSamples())
            {
                float peak = 0.0f;
                for (int c = 0; c < key->getNumChannels(); ++c)
                {
                    const float m = std::abs (key->getSample (c, keyStart + i));
                    // A non-finite sample is left out on its own, so the other channels still set
                    // the peak; if none is left, the peak stays 0 and the level falls to the
                    // floor.
                    if (std::isfinite (m))
                        peak = std::max (m, peak);
                }
                level = peak > 0.0f ? std::max (20.0f * std::log10 (peak), -100.0f) : -100.0f;
            }
            const float g = std::min (std::max (0.0f, (level - threshold) * slope), Compressor::maxReductionDb);
            // Moves at most one step per sample and stops at the target, so s never overshoots g
            // and stays between 0 and the maximum.
            if (g > s)
                s = std::min (s + attackStep, g);
            else
                s = std::max (s - releaseStep, g);
            // At the bound the gain is a true zero rather than the small value the power would
            // give.
            const float gain = s < Compressor::maxReductionDb ? ondrix::tenToThe (-s * 0.05f) : 0.0f;
            for (int c = 0; c < numChannels; ++c)
                io[c][i] *= gain;
        }
    }
};

// Keys that ramp up and down, stop, burst, change level in steps, carry bad samples or end
// before the block does, through blocks of changing length (some longer than prepared).
TEST (Compressor, BlockwiseMatchesThePerSampleDefinition)
{
    struct KeyCase
    {
        const char* name;
        float thresholdDb;
        int keyChannels;
        // The 40-sample case makes the key run out in the middle of most blocks.
        int keyLength; // samples of the key per block; -1: the block's length
        std::function<float (int, int)> key;
    };
    std::minstd_rand rng (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    // Shorter than the 48000 samples rendered, so the key functions and the signal wrap around
    // with a modulo.
    std::vector<float> noise (30000);
    for (auto& v : noise)
        v = dist (rng);
    const KeyCase cases[] = {
        { "NoiseAtTheChainsDucking", -18.0f, 2, -1, [&] (int i, int c) { return 0.25f * noise[(size_t) (i + 7 * c) % noise.size()]; } },
        { "BurstsAndSilence", -36.0f, 1, -1, [&] (int i, int) { return (i / 3000) % 2 == 0 ? noise[(size_t) i % noise.size()] : 0.0f; } },
        { "RisingAndFalling", -24.0f, 2, -1, [&] (int i, int c) { return std::sin ((float) i * 0.0004f) * noise[(size_t) (i + c) % noise.size()]; } },
        { "LevelSteps", -30.0f, 1, -1, [] (int i, int) { return std::pow (0.5f, (float) ((i / 1111) % 9)) * (i % 2 == 0 ? 1.0f : -1.0f); } },
        { "BadSamples", -36.0f, 2, -1, [&] (int i, int c) {
              // Both channels are bad at the same index, so no channel supplies a level there and
              // the reduction has to release for that sample.
              if (i % 997 == 0)
                  return c == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
              return 0.3f * noise[(size_t) i % noise.size()];
          } },
        { "ShortKey", -36.0f, 1, 40, [&] (int i, int) { return noise[(size_t) i % noise.size()]; } },
        { "ThresholdAtZero", 0.0f, 1, -1, [&] (int i, int) { return 4.0f * noise[(size_t) i % noise.size()]; } },
    };
    // These add up to 2400, so 48000 samples go through the list exactly 20 times. Only 1000
    // exceeds the prepared 512, and it splits into 512 and 488.
    const int lengths[] = { 512, 1, 7, 300, 64, 1000, 3, 256, 257 };
    for (const auto& kc : cases)
    {
        Ducker d (48000.0, kc.thresholdDb, kc.keyChannels, 512);
        // The steps are read after the constructor has prepared the compressor, and they are taken
        // from it: this test covers how they are applied, not how they are derived from the times.
        ReferenceDucker ref { kc.thresholdDb, 0.75f, d.compressor.getAttackStepDb(), d.compressor.getReleaseStepDb() };
        const int total = 48000;
        std::vector<float> a (total), b (total);
        for (int i = 0; i < total; ++i)
            a[(size_t) i] = b[(size_t) i] = noise[(size_t) i % noise.size()];
        // a and b go through the compressor as left and right, c and e through the reference, all
        // starting from the same noise.
        auto c = a, e = b;
        juce::AudioBuffer<float> key (kc.keyChannels, 1000);
        int start = 0;
        for (size_t k = 0; start < total; ++k)
        {
            const int n = std::min (lengths[k % std::size (lengths)], total - start);
            // With keyLength 40 and a block of 512, the key ends after 40 samples and the
            // remaining 472 count as silence.
            key.setSize (kc.keyChannels, kc.keyLength < 0 ? n : std::min (n, kc.keyLength), false, false, true);
            for (int ch = 0; ch < kc.keyChannels; ++ch)
                for (int i = 0; i < key.getNumSamples(); ++i)
                    key.setSample (ch, i, kc.key (start + i, ch));
            d.compressor.setKeyBuffer (&key);
            float* io[] = { a.data() + start, b.data() + start };
            d.compressor.process (io, 2, n);
            float* refIo[] = { c.data() + start, e.data() + start };
            // The prepared size is 512: longer blocks run in pieces, each keyed from its offset.
            for (int piece = 0; piece < n; piece += 512)
            {
                float* pieceIo[] = { refIo[0] + piece, refIo[1] + piece };
                ref.process (&key, piece, pieceIo, 2, std::min (512, n - piece));
            }
            start += n;
        }
        for (int i = 0; i < total; ++i)
        {
            ASSERT_EQ (a[(size_t) i], c[(size_t) i]) << kc.name << " left " << i;
            ASSERT_EQ (b[(size_t) i], e[(size_t) i]) << kc.name << " right " << i;
        }
        // Also compares the state left behind, where a difference might not yet have reached the
        // output.
        EXPECT_EQ (d.compressor.getReductionDb(), ref.s) << kc.name;
    }
}
} // namespace
