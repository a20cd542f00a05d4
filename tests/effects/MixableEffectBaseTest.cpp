#include "DecibelGain.h"
#include "TenToTheBlock.h"
#include "EffectTestUtil.h"
#include "MixableProcessorWrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace effect_test;

namespace
{
// Wet path replaces the signal with a constant, so a DC input of 1 with wetValue 0 reads the dry
// gain and an input of 0 with wetValue 1 reads the wet gain.
class ProbeEffect : public ondrix::MixableEffectBase
{
public:
    float wetValue = 0.0f;
    int wetBlocks = 0;
    int dryBlocks = 0;
    int preBlocks = 0;
    int postBlocks = 0;

    using MixableEffectBase::dryBuffer;

protected:
    void initialize (const juce::dsp::ProcessSpec&) override {}
    void processBuffer (juce::AudioBuffer<float>& buffer) override
    {
        ++wetBlocks;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), wetValue, buffer.getNumSamples());
    }
    void processBufferDry (juce::AudioBuffer<float>&) override { ++dryBlocks; }
    void preProcessBuffer (juce::AudioBuffer<float>&) override { ++preBlocks; }
    void postProcessBuffer (juce::AudioBuffer<float>&) override { ++postBlocks; }
    float processSample (float, int) override { return wetValue; }
};

struct RateCase
{
    double rate;
    int rampSamples;
    int block;
};

class MixRamp : public ::testing::TestWithParam<RateCase>
{
};

// Switching off ramps the wet level from 0 dB to -100 dB in equal dB steps, reaching it at
// exactly floor(0.035 x rate) samples; the next block that starts there runs only the dry path.
TEST_P (MixRamp, PowerOffRampsLinearlyInDbOverTheMixRamp)
{
    const auto rc = GetParam();
    ProbeEffect effect;
    effect.prepare (makeSpec (rc.rate, rc.block));
    effect.setIsPowered (false);

    const int total = rc.rampSamples + 4 * rc.block;
    const auto out = runMono (effect, constant (1.0f, total), rc.block);

    int firstDry = -1;
    for (int i = 0; i < total && firstDry < 0; ++i)
        if (out[(size_t) i] == 1.0f)
            firstDry = i;
    EXPECT_EQ (firstDry + 1, rc.rampSamples);

    // Wet level = 20 log10 (1 - out); linear in dB while it is well above float resolution.
    const double step = -100.0 / rc.rampSamples;
    for (int i = 0; i < rc.rampSamples / 4; i += 37)
        EXPECT_NEAR (testing_support::gainToDb (1.0 - out[(size_t) i]), step * (i + 1), 0.01) << i;

    const int wetBlocksAfterRamp = effect.wetBlocks;
    runMono (effect, constant (1.0f, 4 * rc.block), rc.block);
    EXPECT_EQ (effect.wetBlocks, wetBlocksAfterRamp);
}

INSTANTIATE_TEST_SUITE_P (Rates, MixRamp,
                          ::testing::Values (RateCase { 48000.0, 1680, 512 }, RateCase { 44100.0, 1543, 64 },
                                             RateCase { 96000.0, 3360, 1000 }));

TEST (MixableEffectBase, PerSampleDriverRampsOverTheSameLength)
{
    ProbeEffect effect;
    effect.prepare (makeSpec (48000.0));
    effect.setIsPowered (false);
    int firstDry = -1;
    for (int i = 0; i < 2000 && firstDry < 0; ++i)
        if (effect.process (1.0f, 0) == 1.0f)
            firstDry = i;
    EXPECT_EQ (firstDry + 1, 1680);
}

TEST (MixableEffectBase, SwitchedOffEffectPassesDryPathBitExactly)
{
    ProbeEffect effect;
    effect.wetValue = 0.25f;
    effect.prepare (makeSpec (48000.0, 256, 2));
    effect.setIsPowered (false);

    std::vector<std::vector<float>> fade { constant (0.5f, 1792), constant (0.5f, 1792) };
    runBlocks (effect, fade, 256);

    juce::Random random (3);
    std::vector<std::vector<float>> noise (2, std::vector<float> (2048));
    for (auto& ch : noise)
        for (auto& x : ch)
            x = random.nextFloat() * 2.0f - 1.0f;
    auto out = noise;
    const int wetBefore = effect.wetBlocks;
    runBlocks (effect, out, 256);
    EXPECT_EQ (effect.wetBlocks, wetBefore);
    for (size_t c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (out[c].data(), noise[c].data(), noise[c].size() * sizeof (float)), 0);

    // Back on: the wet path restarts at the first block of the ramp.
    effect.setIsPowered (true);
    runBlocks (effect, out, 256);
    EXPECT_EQ (effect.wetBlocks, wetBefore + 8);
}

TEST (MixableEffectBase, DryEffectStartsDryAfterFirstPrepare)
{
    // A new smoother starts at the effect's own target, so an effect that is off (or at mix 0)
    // before its first preparation is never heard wet.
    for (int variant = 0; variant < 2; ++variant)
    {
        ProbeEffect effect;
        effect.wetValue = 0.75f;
        if (variant == 0)
            effect.setIsPowered (false);
        else
            effect.setMix (0.0);
        effect.prepare (makeSpec (48000.0));

        const auto out = runMono (effect, constant (0.5f, 1024));
        EXPECT_EQ (effect.wetBlocks, 0) << variant;
        EXPECT_EQ (effect.dryBlocks, 2) << variant;
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return x == 0.5f; })) << variant;
    }
}

TEST (MixableEffectBase, FullyWetEffectMakesNoDryCopy)
{
    ProbeEffect effect;
    effect.wetValue = 0.75f;
    effect.prepare (makeSpec (48000.0));
    const auto out = runMono (effect, constant (0.5f, 2048));
    EXPECT_EQ (effect.wetBlocks, 4);
    EXPECT_EQ (effect.dryBlocks, 0);
    EXPECT_EQ (effect.preBlocks, 4);
    EXPECT_EQ (effect.postBlocks, 4);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return x == 0.75f; }));
}

struct LawCase
{
    int law;
    double wet;
    double dry;
};

class MixLaw : public ::testing::TestWithParam<LawCase>
{
};

TEST_P (MixLaw, HalfMixSettlesAtTheLawsGains)
{
    const auto lc = GetParam();
    for (const bool measureWet : { true, false })
    {
        ProbeEffect effect;
        effect.setMixLaw (lc.law);
        effect.wetValue = measureWet ? 1.0f : 0.0f;
        effect.prepare (makeSpec (48000.0));
        effect.setMix (50.0);
        EXPECT_NEAR (effect.getWetLevelDb (0), 0.0f, 1e-6);
        runMono (effect, constant (0.0f, 2048));
        EXPECT_NEAR (effect.getWetLevelDb (0), -6.0206, 1e-4);
        const auto out = runMono (effect, constant (measureWet ? 0.0f : 1.0f, 512));
        EXPECT_NEAR (out.back(), measureWet ? lc.wet : lc.dry, 1e-6) << (measureWet ? "wet" : "dry");
    }
}

INSTANTIATE_TEST_SUITE_P (Laws, MixLaw, ::testing::Values (LawCase { 0, 0.5, 0.5 }, LawCase { 1, 0.7071068, 0.7071068 }));

TEST (MixableEffectBase, TargetWithinRoundingStartsNoNewRamp)
{
    // Find a mix amount whose dB target is one float step from -6.0206 dB: it must not restart
    // the ramp that is running, which ends 1680 samples after it began.
    const auto targetFor = [] (double p) { return (float) (20.0 * std::log10 (p / 100.0)); };
    double nearby = 50.0;
    while (targetFor (nearby) == targetFor (50.0))
        nearby += 1e-7;
    ASSERT_EQ (targetFor (nearby), std::nextafter (targetFor (50.0), 0.0f));

    ProbeEffect effect;
    effect.prepare (makeSpec (48000.0, 840));
    effect.setMix (50.0);
    runMono (effect, constant (1.0f, 840), 840);
    effect.setMix (nearby);
    runMono (effect, constant (1.0f, 839), 839);
    EXPECT_TRUE (effect.isMixRamping (0));
    runMono (effect, constant (1.0f, 1), 1);
    EXPECT_FALSE (effect.isMixRamping (0));

    effect.setMix (nearby); // the present amount again
    EXPECT_FALSE (effect.isMixRamping (0));
}

TEST (MixableEffectBase, EmptyBlocksRunTheHooksAndChangeNothing)
{
    ProbeEffect effect;
    effect.prepare (makeSpec (48000.0, 512, 2));
    float sample = 0.5f;
    float* channels[] = { &sample, &sample };
    effect.process (channels, 2, 0);
    effect.process (channels, 0, 1);
    EXPECT_EQ (effect.preBlocks, 2);
    EXPECT_EQ (effect.wetBlocks, 2);
    EXPECT_EQ (sample, 0.5f);
}

TEST (MixableEffectBase, PrepareSizesTheDryCopyForTheBlock)
{
    ProbeEffect effect;
    effect.prepare (makeSpec (48000.0, 1024, 2));
    EXPECT_EQ (effect.dryBuffer.getNumChannels(), 2);
    EXPECT_EQ (effect.dryBuffer.getNumSamples(), 1024);
}

TEST (MixableProcessorWrapper, GainWrapperAppliesItsProcessor)
{
    ondrix::MixableProcessorWrapper<juce::dsp::Gain<float>> gain;
    gain.processor.setGainDecibels (-6.0f);
    gain.prepare (makeSpec (48000.0));
    const auto out = runMono (gain, constant (1.0f, 64));
    EXPECT_NEAR (out.back(), std::pow (10.0f, -6.0f / 20.0f), 1e-6);
}

// Steady, unity and gliding gains, mono and stereo: the wrapper gives bit for bit what JUCE's
// gain gives over the same blocks.
TEST (MixableProcessorWrapper, GainWrapperMatchesJuceGain)
{
    struct GainCase
    {
        const char* name;
        float firstDb, secondDb;
        double rampSeconds;
        int channels;
    };
    const GainCase cases[] = { { "Unity", 0.0f, 0.0f, 0.0, 2 },       { "Steady", -6.3f, -6.3f, 0.0, 2 },
                               { "Jump", 4.0f, -11.0f, 0.0, 2 },      { "Glide", 0.0f, -9.0f, 0.01, 2 },
                               { "GlideMono", 3.0f, 0.0f, 0.01, 1 } };
    const int lengths[] = { 64, 1, 333, 512, 7 };
    for (const auto& gc : cases)
    {
        ondrix::MixableProcessorWrapper<juce::dsp::Gain<float>> wrapper;
        juce::dsp::Gain<float> plain;
        for (auto* g : { &wrapper.processor, &plain })
        {
            g->setRampDurationSeconds (gc.rampSeconds);
            g->setGainDecibels (gc.firstDb);
        }
        wrapper.prepare (makeSpec (48000.0, 512, gc.channels));
        plain.prepare (makeSpec (48000.0, 512, gc.channels));
        const int total = 6000;
        juce::AudioBuffer<float> a (gc.channels, total), b (gc.channels, total);
        for (int c = 0; c < gc.channels; ++c)
        {
            const auto tone = testing_support::sine (48000.0, 300.0 + 500.0 * c, -3.0, total);
            a.copyFrom (c, 0, tone.data(), total);
            b.copyFrom (c, 0, tone.data(), total);
        }
        int start = 0;
        for (size_t k = 0; start < total; ++k)
        {
            if (k == 3)
                for (auto* g : { &wrapper.processor, &plain })
                    g->setGainDecibels (gc.secondDb);
            const int n = std::min (lengths[k % std::size (lengths)], total - start);
            juce::AudioBuffer<float> view (a.getArrayOfWritePointers(), gc.channels, start, n);
            wrapper.process (view);
            juce::dsp::AudioBlock<float> block (b.getArrayOfWritePointers(), (size_t) gc.channels, (size_t) start, (size_t) n);
            plain.process (juce::dsp::ProcessContextReplacing<float> (block));
            start += n;
        }
        for (int c = 0; c < gc.channels; ++c)
            for (int i = 0; i < total; ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << gc.name << " channel " << c << " sample " << i;
    }
}

TEST (MixableProcessorWrapper, DelayLineDelaysEachChannel)
{
    ondrix::MixableProcessorWrapper<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>> delay;
    delay.processor.setMaximumDelayInSamples (64);
    delay.prepare (makeSpec (48000.0, 64, 2));
    delay.processor.setDelay (3.0f);
    std::vector<std::vector<float>> io { constant (0.0f, 16), constant (0.0f, 16) };
    io[0][0] = 1.0f;
    io[1][1] = 1.0f;
    runBlocks (delay, io, 16);
    EXPECT_EQ (io[0][3], 1.0f);
    EXPECT_EQ (io[1][4], 1.0f);

    // A zero-length delay passes the signal unchanged.
    delay.processor.setDelay (0.0f);
    delay.processor.reset();
    std::vector<std::vector<float>> pass { testing_support::sine (48000.0, 440.0, -3.0, 64), constant (0.25f, 64) };
    auto copy = pass;
    runBlocks (delay, pass, 64);
    EXPECT_EQ (pass, copy);
}
// The mix ramps and the compressor turn dB into gain with tenToThe instead of std::pow: over
// every level they use, in steps of a thousandth of a dB, the two differ by rounding only, at most
// one unit in the last place, and then rarely.
TEST (DecibelGain, MatchesLibraryPowerWithinOneUlp)
{
    int differing = 0, total = 0;
    double largest = 0.0;
    for (int milli = -120000; milli <= 40000; ++milli)
    {
        const float y = ((float) milli * 0.001f) * 0.05f;
        const float fast = ondrix::tenToThe (y);
        const float library = std::pow (10.0f, y);
        ++total;
        if (fast != library)
        {
            ++differing;
            ASSERT_TRUE (fast == std::nextafter (library, 0.0f) || fast == std::nextafter (library, 1e30f))
                << "at " << milli * 0.001 << " dB: " << fast << " against " << library;
            largest = std::max (largest, std::abs ((double) fast / (double) library - 1.0));
        }
    }
    EXPECT_LT (differing, total / 100);
    EXPECT_LT (largest, 1.2e-7);
    RecordProperty ("differing", differing);
    std::printf ("tenToThe against std::pow: %d of %d levels differ, by at most %.3g relative\n", differing, total, largest);
}
// The block form of the dB-to-gain conversion gives, bit for bit, what the per-value one gives:
// a dense sweep over the levels the mix ramps and the ducker use, the clamped extremes, signed
// zeros, tiny values, odd lengths, in place and not.
TEST (TenToTheBlock, MatchesThePerValueConversion)
{
    std::vector<float> y;
    for (int k = 0; k <= 700000; ++k)
        y.push_back (-6.0f + 1.0e-5f * (float) k);
    for (const float v : { 0.0f, -0.0f, 1.0e-30f, -1.0e-30f, 1.0e-42f, -0.5f, 0.5f, 0.15051499f, -4.9999995f, 297.0f,
                           -297.0f, 299.9f, -299.9f, 1.0e6f, -1.0e6f, 38.0f, -45.0f })
        y.push_back (v);
    for (const int offset : { 0, 1 })
    {
        std::vector<float> out (y.size());
        ondrix::tenToTheBlock (y.data() + offset, out.data(), (int) y.size() - offset);
        auto inPlace = y;
        ondrix::tenToTheBlock (inPlace.data() + offset, inPlace.data() + offset, (int) y.size() - offset);
        for (size_t i = 0; i + (size_t) offset < y.size(); ++i)
        {
            const float expected = ondrix::tenToThe (y[i + (size_t) offset]);
            ASSERT_EQ (out[i], expected) << "at " << y[i + (size_t) offset];
            ASSERT_EQ (inPlace[i + (size_t) offset], expected) << "at " << y[i + (size_t) offset];
        }
    }
}

// The per-sample gains of a mixing block, for both laws, while ramps run, end mid-block, or a
// partial mix holds: the wet level moves in a straight line in dB to 20 log10 (mix / 100) over
// 0.035 s (1680 samples at 48 kHz), carried on across blocks; a repeated mix starts no new ramp;
// the dry gain completes the wet one (w + d = 1, or w^2 + d^2 = 1 for equal power). Half a mix
// settles at 0.5 and 0.5, or 0.7071 and 0.7071.
TEST (MixableEffectBase, MixGainsFollowTheRampInDbAndTheLaw)
{
    struct GainProbe : ProbeEffect
    {
        using MixableEffectBase::dryGains;
        using MixableEffectBase::wetGains;
    };
    constexpr int rampLength = 1680;
    for (const int law : { 0, 1 })
    {
        SCOPED_TRACE (law == 0 ? "linear" : "equal power");
        GainProbe effect;
        effect.setMixLaw (law);
        effect.prepare (makeSpec (48000.0, 512, 2));
        const int lengths[] = { 512, 37, 200, 1, 512, 512, 333, 512, 64 };
        const double mixes[] = { 30.0, 30.0, 75.0, 75.0, 0.5, 0.5, 100.0, 60.0, 60.0 };
        double level = 0.0, target = 0.0, step = 0.0; // a new effect starts fully wet
        int left = 0;
        for (size_t k = 0; k < std::size (lengths); ++k)
        {
            const double newTarget = 20.0 * std::log10 (mixes[k] / 100.0);
            if (std::abs (newTarget - target) > 1.0e-6)
            {
                target = newTarget;
                step = (target - level) / rampLength;
                left = rampLength;
            }
            effect.setMix (mixes[k]);
            ASSERT_FALSE (effect.isFullyWet() || effect.isFullyDry()) << "block " << k << " must mix";
            std::vector<float> io ((size_t) lengths[k], 0.5f), io2 = io;
            float* data[] = { io.data(), io2.data() };
            effect.process (data, 2, lengths[k]);
            for (int i = 0; i < lengths[k]; ++i)
            {
                if (left > 0)
                    level = --left == 0 ? target : level + step;
                const double w = effect.wetGains[(size_t) i], d = effect.dryGains[(size_t) i];
                ASSERT_NEAR ((law == 0 ? 20.0 : 40.0) * std::log10 (w), level, 0.01) << "block " << k << " sample " << i;
                ASSERT_NEAR (law == 0 ? w + d : w * w + d * d, 1.0, 1.0e-6) << "block " << k << " sample " << i;
            }
        }

        effect.setMix (50.0);
        for (int b = 0; b < 5; ++b)
        {
            std::vector<float> io (512, 0.5f), io2 = io;
            float* data[] = { io.data(), io2.data() };
            effect.process (data, 2, 512);
        }
        const double settled = law == 0 ? 0.5 : 0.7071;
        EXPECT_NEAR (effect.wetGains.back(), settled, 1.0e-4);
        EXPECT_NEAR (effect.dryGains.back(), settled, 1.0e-4);
    }
}
} // namespace
