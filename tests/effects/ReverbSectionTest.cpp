/*
 * Drives the whole reverb section in blocks and checks its diffusion response, pre-delay, width,
 * mix, power-off, algorithm switch, allocations and threading. The usual path of a signal test is
 * to configure and prepare a section, process silence while pumping the message loop until the
 * expected response runs, and then push a buffer through in place. Pumping and processing belong
 * together, because in real time a diffuse change is rebuilt by a poll on the message thread and
 * shows up only as blocks are processed. Sections that are compared sample by sample go through
 * the warm-up in one call, so that they have consumed equally many samples. The concurrent tests
 * move processing, preparation or destruction to a second thread while the test's own thread keeps
 * pumping.
 */
#include "AllocationCounter.h"
#include "EmberReverb.h"
#include "Noise.h"
#include "ReverbMeasure.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace
{
using AllocationCounter = testing_support::AllocationScope;
} // namespace

namespace
{
using Channels = std::vector<std::vector<float>>;

// Both the maximum given to prepare and the step in which buffers are processed, so no block
// exceeds what the section was prepared for.
constexpr int blockSize = 512;

// The defaults give a fully wet, full-width hall without pre-delay or detune, so a test changes
// only what it measures.
struct Settings
{
    // Index passed to selectAlgorithm; 1 is the hall.
    int type = 1;
    float time = 2.0f;
    float sizePercent = 25.0f; // what the chain sends for "reverb_size" 50
    float damp = 10000.0f;
    float detune = 0.0f;
    float diffuse = 50.0f;
    float preDelayMs = 0.0f;
    // In percent; makeSection turns it into a coefficient that runs the other way, 100 giving 0
    // and 0 giving 1.
    double width = 100.0;
    double blend = 100.0;
};

// A section set up the way the chain and the parameter callbacks set it.
std::unique_ptr<EmberReverb> makeSection (double rate, const Settings& s, int channels = 2)
{
    auto r = std::make_unique<EmberReverb>();
    r->setMixLaw (1);
    r->getHiCut().setFrequency (20000.0);
    r->getLoCut().setFrequency (20.0);
    // Set ahead of prepare, so the response built during preparation already has this amount and
    // its length can be relied on from the first block.
    r->setDiffuse (s.diffuse);
    r->prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) channels });
    r->selectAlgorithm (s.type);
    // Every algorithm gets the same settings, not just the selected one, so a later switch of type
    // meets one that is already configured.
    for (int i = 0; i < EmberReverb::numAlgorithms; ++i)
    {
        auto& a = r->getAlgorithm (i);
        a.setTime (s.time);
        a.setSize (s.sizePercent);
        a.setDamp (s.damp);
        a.setDetune (s.detune);
    }
    r->setPreDelayMs (s.preDelayMs);
    r->setWidthCoefficient ((100.0 - s.width) / 100.0);
    r->setMix (s.blend);
    return r;
}

// Processes the buffers in place, so a caller that still needs its input must keep a copy. The
// length is taken from channel 0: there must be at least one channel, and the others must be no
// shorter.
void run (EmberReverb& r, Channels& ch)
{
    const int total = (int) ch[0].size();
    std::vector<float*> p (ch.size());
    for (int start = 0; start < total; start += blockSize)
    {
        // The last block may be short: 24000 samples make 46 blocks of 512 and one of 448.
        const int n = std::min (blockSize, total - start);
        for (size_t c = 0; c < ch.size(); ++c)
            p[c] = ch[c].data() + start;
        r.process (p.data(), (int) ch.size(), n);
    }
}

Channels silence (int channels, int samples) { return Channels ((size_t) channels, std::vector<float> ((size_t) samples, 0.0f)); }

// Waits for the convolutions to run with a response of the expected length, then lets their
// cross-fades and every glide finish on silence. Sections run in step, so that sections with
// the same settings end in the same state (their LFOs included).
void warmUp (std::initializer_list<EmberReverb*> sections, double rate, float diffuse, int channels = 2)
{
    // Same length rule as the section's, in float and rounded up: diffuse 50 at 48 kHz gives 48000
    // * (0.5 * 0.9 + 0.1) = 26400 samples. A mismatch here would make the wait below time out.
    const int expected = (int) std::ceil ((float) rate * ((diffuse / 100.0f) * 0.9f + 0.1f));
    auto block = silence (channels, blockSize);
    const bool loaded = testing_support::pumpUntil (
        [&] {
            bool all = true;
            for (auto* r : sections)
            {
                // Runs before the length is tested and outside the && chain, so a section that is
                // not ready yet cannot stop the ones after it from processing the same number of
                // blocks.
                run (*r, block);
                all = all && r->getDiffusionIrSize() == expected;
            }
            return all;
        },
        10000);
    // A failed ASSERT leaves only this function; the calling test goes on with sections that are
    // not warmed up, so read this failure before any that follow it.
    ASSERT_TRUE (loaded) << expected;
    for (auto* r : sections)
    {
        // Made anew for each section, because run overwrites the buffer with that section's
        // output.
        auto rest = silence (channels, (int) (1.5 * rate));
        run (*r, rest);
    }
}

void warmUp (EmberReverb& r, double rate, float diffuse, int channels = 2) { warmUp ({ &r }, rate, diffuse, channels); }

// Puts a single 1.0 at the same position in every channel; the position must lie below the sample
// count.
Channels impulse (int channels, int samples, int at = 0)
{
    auto ch = silence (channels, samples);
    for (auto& c : ch)
        c[(size_t) at] = 1.0f;
    return ch;
}

// Sum of squares from the given index on, added up in double so that long float buffers lose
// little precision. It is not divided by the length; callers that compare different lengths do
// that themselves.
double energy (const std::vector<float>& x, size_t from = 0)
{
    double e = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        e += (double) x[i] * x[i];
    return e;
}

// A NaN does not show up here: std::max keeps its first argument when the comparison is false.
// Tests for finite output therefore check the samples themselves.
float peak (const std::vector<float>& x)
{
    float p = 0.0f;
    for (float v : x)
        p = std::max (p, std::abs (v));
    return p;
}

// Lag (0 .. maxLag) at which b best matches a delayed a.
int bestLag (const std::vector<float>& a, const std::vector<float>& b, int maxLag)
{
    // Plain cross-correlation over each candidate lag. The strict comparison below keeps the
    // smallest lag on a tie, so two silent buffers give 0. The cost grows with maxLag times the
    // length, so keep maxLag just above the shift expected.
    int best = 0;
    double bestValue = -1e300;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double s = 0.0;
        for (size_t i = (size_t) lag; i < b.size(); ++i)
            s += (double) a[i - (size_t) lag] * b[i];
        if (s > bestValue)
        {
            bestValue = s;
            best = lag;
        }
    }
    return best;
}
} // namespace

TEST (ReverbSection, DiffusionResponseLengthFollowsAmountAndRate)
{
    struct Case
    {
        // The amount is a fraction from 0 to 1 here, whereas setDiffuse takes percent.
        float rate, amount;
        int length;
    };
    // The length is rate * (amount * 0.9 + 0.1): 44100 * 0.55 = 24255 at half, a tenth of a second
    // at 0 and a full second at 1.
    const Case cases[] = { { 44100, 0.0f, 4410 }, { 44100, 0.5f, 24255 }, { 44100, 1.0f, 44100 },
                           { 48000, 0.0f, 4800 }, { 48000, 0.5f, 26400 }, { 48000, 1.0f, 48000 } };
    for (const auto& c : cases)
    {
        auto ir = EmberReverb::makeDiffusionIr (c.rate, 2, c.amount);
        EXPECT_EQ (ir.getNumSamples(), c.length) << c.rate << " " << c.amount;
        EXPECT_EQ (ir.getNumChannels(), 2);
    }
}

// Pins the response exactly: two builds must match bit for bit, and the first sample of each
// channel must be a known noise value times the start gain. Reordering the noise draws or
// reseeding per channel would break it.
TEST (ReverbSection, DiffusionResponseIsTheSeededNoiseSequence)
{
    const float amount = 0.5f;
    auto a = EmberReverb::makeDiffusionIr (44100.0f, 2, amount);
    auto b = EmberReverb::makeDiffusionIr (44100.0f, 2, amount);
    const int n = a.getNumSamples();
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i));

    // srand(0) on the Windows runtime: 38, 7719, ...; channel 1 continues the sequence.
    RuduzAvo::Noise::White reference;
    reference.seed (0);
    const float bAmount = amount * 0.9f + 0.1f;
    // The start gain falls as the response gets longer, which offsets the energy that the extra
    // samples add. Here bAmount is 0.55, so the gain is 0.25 * sqrt(0.1 / 0.55), about 0.107.
    const float scale = 0.25f * std::sqrt (0.1f / bAmount);
    EXPECT_EQ (a.getSample (0, 0), (float) (38.0 / 32767.0 * 2.0 - 1.0) * scale);
    // Uses up the n values that channel 0 took, so that the next value drawn is the first of
    // channel 1.
    for (int i = 0; i < n; ++i)
        reference.generate();
    EXPECT_EQ (a.getSample (1, 0), (float) reference.generate() * scale);
    // 0 dB at the start, -100 dB (silence) at the end.
    EXPECT_EQ (a.getSample (0, n - 1), 0.0f);
}

// The response is noise under a decay that is a straight line in dB, from its start to -100 dB
// (silence) at the last sample. Each sample is measured as the gain it puts on the noise value
// it carries (channel 1 continues the sequence where channel 0 stopped). At 44.1 kHz the start
// gain is 0.25 at diffuse 0 and 0.0790569 at diffuse 1.
TEST (ReverbSection, DiffusionResponseIsNoiseUnderAStraightDecayInDb)
{
    for (float rate : { 44100.0f, 96000.0f })
        for (float amount : { 0.0f, 0.37f, 1.0f })
            for (int channels : { 1, 2 })
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, amount " + juce::String (amount) + ", channels " + juce::String (channels));
                const auto ir = EmberReverb::makeDiffusionIr (rate, channels, amount);
                const int n = ir.getNumSamples();
                ASSERT_EQ (ir.getNumChannels(), channels);
                RuduzAvo::Noise::White noise;
                // Seeded once per response, not per channel, because channel 1 is expected to
                // carry on where channel 0 ended.
                noise.seed (0);
                for (int c = 0; c < channels; ++c)
                {
                    std::vector<double> at, levelDb;
                    int notCarried = 0;
                    for (int j = 0; j < n; ++j)
                    {
                        const double v = noise.generate(), x = ir.getSample (c, j);
                        // The last sample has to be exactly zero. It stays out of the fit, since
                        // its level in dB would be minus infinity.
                        if (j == n - 1)
                            EXPECT_EQ (x, 0.0);
                        else if (v != 0.0 && x / v > 0.0)
                        {
                            at.push_back (j);
                            levelDb.push_back (20.0 * std::log10 (x / v));
                        }
                        else
                            notCarried += v != 0.0;
                    }
                    // Counts samples that are zero or have the opposite sign although the noise
                    // value was not zero. Noise values of exactly zero carry no gain and are
                    // skipped, neither fitted nor counted.
                    EXPECT_EQ (notCarried, 0) << "channel " << c << ": samples that are not the noise times a gain";
                    // Guards the divisions below and makes sure that the line rests on more than
                    // half of the response.
                    ASSERT_GT (at.size(), (size_t) n / 2);

                    // Least-squares line through the levels, and the largest distance from it.
                    double meanJ = 0.0, meanL = 0.0;
                    for (size_t k = 0; k < at.size(); ++k)
                    {
                        meanJ += at[k] / (double) at.size();
                        meanL += levelDb[k] / (double) at.size();
                    }
                    double sjl = 0.0, sjj = 0.0;
                    for (size_t k = 0; k < at.size(); ++k)
                    {
                        sjl += (at[k] - meanJ) * (levelDb[k] - meanL);
                        sjj += (at[k] - meanJ) * (at[k] - meanJ);
                    }
                    // The slope is in dB per sample and startDb is the level of the line at sample
                    // 0.
                    const double slope = sjl / sjj, startDb = meanL - slope * meanJ;
                    double worst = 0.0;
                    for (size_t k = 0; k < at.size(); ++k)
                        worst = std::max (worst, std::abs (levelDb[k] - (startDb + slope * at[k])));

                    // From sample 0 to sample n - 1 there are n - 1 steps, so the slope times that
                    // count is the whole fall of the line.
                    EXPECT_NEAR (slope * (n - 1), -100.0, 0.01) << "channel " << c;
                    EXPECT_LT (worst, 0.001) << "channel " << c << ": the decay is not straight in dB";
                    if (rate == 44100.0f && (amount == 0.0f || amount == 1.0f))
                    {
                        // In dB these are about -12.04 and -22.04. The 10 dB between them match
                        // the tenfold length: sqrt(0.1) in gain.
                        EXPECT_NEAR (startDb, 20.0 * std::log10 (amount == 0.0f ? 0.25 : 0.0790569), 0.001) << "channel " << c;
                    }
                }
            }
}

TEST (ReverbSection, DiffusionEnergyIsTheSameAtEveryRate)
{
    for (float amount : { 0.0f, 0.5f, 1.0f })
    {
        // The same seed at each rate makes the result repeatable. Equal energy from more samples
        // needs smaller ones: 192 kHz has about 4.35 times as many as 44.1 kHz, so each must be
        // about 0.48 times as large.
        const auto energyDb = [amount] (float rate) {
            auto ir = EmberReverb::makeDiffusionIr (rate, 1, amount);
            double e = 0.0;
            for (int i = 0; i < ir.getNumSamples(); ++i)
                e += (double) ir.getSample (0, i) * ir.getSample (0, i);
            return 10.0 * std::log10 (e);
        };
        const double reference = energyDb (44100.0f);
        for (float rate : { 48000.0f, 96000.0f, 192000.0f })
            EXPECT_NEAR (energyDb (rate), reference, 0.25) << rate << " at amount " << amount;
    }
}

TEST (ReverbSection, EquallyLoudAtEveryRate)
{
    // Noise band-limited to 4 kHz with the same power per hertz at every rate, through the
    // fully wet hall; level once the tail has built up.
    std::vector<double> levels;
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        Settings s;
        auto r = makeSection (rate, s);
        warmUp (*r, rate, s.diffuse);
        const int n = (int) (2.5 * rate);
        std::vector<double> x ((size_t) n);
        RuduzAvo::Noise::White noise;
        noise.seed (7);
        // White noise spreads its power up to half the rate, so the power has to grow with the
        // rate to keep the same amount per hertz. At 192 kHz the factor is sqrt(4.35), about 2.09.
        // Without it the band below 4 kHz would be quieter at high rates and the comparison would
        // measure the input.
        for (auto& v : x)
            v = 0.1 * std::sqrt (rate / 44100.0) * noise.generate();
        x = reverb_measure::lowPass4 (x, rate, 4000.0);
        auto ch = silence (2, n);
        for (size_t i = 0; i < x.size(); ++i)
            ch[0][i] = ch[1][i] = (float) x[i];
        run (*r, ch);
        const size_t from = (size_t) (1.0 * rate);
        // Mean square in dB over the last 1.5 s; dividing by the sample count makes rates with
        // different buffer lengths comparable.
        levels.push_back (10.0 * std::log10 (energy (ch[0], from) / (double) (ch[0].size() - from)));
    }
    for (size_t i = 1; i < levels.size(); ++i)
        EXPECT_NEAR (levels[i], levels[0], 1.0) << "rate index " << i; // the noise response ripples by a few tenths
    std::printf ("wet level at 44.1/48/96/192 kHz: %.2f %.2f %.2f %.2f dB\n", levels[0], levels[1], levels[2], levels[3]);
}

TEST (ReverbSection, PreDelayShiftsTheWetSignalByWholeSamples)
{
    struct Case
    {
        double rate;
        float ms;
        int shift;
    };
    // The last case checks the upper limit: 200 ms at 48 kHz would be 9600 samples, but the delay
    // is held to 7200, which is 150 ms.
    const Case cases[] = { { 48000.0, 10.0f, 480 }, { 44100.0, 10.0f, 441 }, { 48000.0, 200.0f, 7200 } };
    for (const auto& c : cases)
    {
        Settings s;
        s.diffuse = 0.0f;
        auto plain = makeSection (c.rate, s);
        s.preDelayMs = c.ms;
        auto delayed = makeSection (c.rate, s);
        EXPECT_EQ (delayed->getPreDelaySamples(), (float) c.shift);
        // Warmed up in one call so that both have the same LFO phases; the sample-by-sample
        // comparison below depends on it.
        warmUp ({ plain.get(), delayed.get() }, c.rate, 0.0f);
        auto a = impulse (2, 16384);
        auto b = impulse (2, 16384);
        run (*plain, a);
        run (*delayed, b);
        // Searches up to 8000 samples, enough to include the largest shift of 7200.
        EXPECT_EQ (bestLag (a[0], b[0], 8000), c.shift) << c.rate << " " << c.ms;
        float worst = 0.0f;
        for (size_t i = (size_t) c.shift; i < b[0].size(); ++i)
            worst = std::max (worst, std::abs (b[0][i] - a[0][i - (size_t) c.shift]));
        // The limit is relative to the wet peak, so it does not depend on how loud the hall is.
        EXPECT_LT (worst, 1e-4f * peak (a[0])) << c.rate << " " << c.ms << " worst " << worst << " peak " << peak (a[0]);
    }
}

TEST (ReverbSection, PreDelayGlidesOverTwentyMilliseconds)
{
    const double rate = 48000.0;
    Settings s;
    s.diffuse = 0.0f;
    // Builds a new pair for each call, so that each measurement starts its own glide from zero.
    // The impulse enters the given time after the change, and its lag against the section without
    // pre-delay shows how far the glide had got.
    const auto shiftAfterChange = [&] (double secondsAfterChange) {
        auto plain = makeSection (rate, s);
        auto gliding = makeSection (rate, s);
        warmUp ({ plain.get(), gliding.get() }, rate, 0.0f);
        gliding->setPreDelayMs (10.0f);
        const int at = (int) (secondsAfterChange * rate);
        auto a = impulse (2, 16384, at);
        auto b = impulse (2, 16384, at);
        run (*plain, a);
        run (*gliding, b);
        return bestLag (a[0], b[0], 1000);
    };
    // An impulse 5 ms (240 samples) into the glide must arrive with part of the 480-sample delay,
    // neither none nor all of it; at 25 ms the glide is over and the shift is exact.
    const int early = shiftAfterChange (0.005);
    EXPECT_GT (early, 0);
    EXPECT_LT (early, 480);
    EXPECT_EQ (shiftAfterChange (0.025), 480);
}

TEST (ReverbSection, WidthZeroMakesBothChannelsEqual)
{
    const double rate = 48000.0;
    for (double width : { 0.0, 100.0 })
    {
        Settings s;
        s.width = width;
        auto r = makeSection (rate, s);
        warmUp (*r, rate, s.diffuse);
        auto ch = silence (2, 24000);
        ch[0][0] = 1.0f; // left only
        run (*r, ch);
        double diff = 0.0;
        // Absolute differences cannot cancel, so a sum of exactly zero means that each pair of
        // samples is equal. The run at full width shows that the input does produce a difference
        // to remove.
        for (size_t i = 0; i < ch[0].size(); ++i)
            diff += std::abs (ch[0][i] - ch[1][i]);
        if (width == 0.0)
            EXPECT_EQ (diff, 0.0);
        else
            EXPECT_GT (diff, 0.0);
    }
}

TEST (ReverbSection, TwoInstancesGiveTheSameOutputAndBlendWithEqualPower)
{
    const double rate = 48000.0;
    Settings wet;
    wet.detune = 30.0f;
    // Copied after detune is set, so the only difference is the blend and the fully wet output can
    // serve as the wet part of the mix.
    Settings half = wet;
    half.blend = 50.0;
    auto a = makeSection (rate, wet);
    auto b = makeSection (rate, wet);
    auto mixed = makeSection (rate, half);
    warmUp ({ a.get(), b.get(), mixed.get() }, rate, wet.diffuse);

    auto input = testing_support::sine (rate, 440.0, -6.0, 24000);
    Channels x { input, input }, y { input, input }, z { input, input };
    run (*a, x);
    run (*b, y);
    run (*mixed, z);
    // Exact equality with detune on means that separate instances share LFO phases as well as the
    // response.
    EXPECT_EQ (x, y);
    // Equal power at 50 %: wet and dry both at sqrt(0.5).
    float worst = 0.0f;
    // x holds the fully wet output and input the dry signal, so the half blend must be sqrt(0.5)
    // times their sum.
    for (size_t i = 0; i < input.size(); ++i)
        worst = std::max (worst, std::abs (z[0][i] - (float) std::sqrt (0.5) * (x[0][i] + input[i])));
    EXPECT_LT (worst, 1e-5f);
}

TEST (ReverbSection, FirstFullyDryBlockSilencesEveryTail)
{
    const double rate = 48000.0;
    Settings s;
    s.time = 10.0f;
    s.preDelayMs = 50.0f;
    auto r = makeSection (rate, s);
    warmUp (*r, rate, s.diffuse);
    auto ch = impulse (2, 24000);
    run (*r, ch);
    // Proves that a tail exists; otherwise the silence checked at the end would show nothing.
    ASSERT_GT (peak (ch[0]), 1e-3f);

    r->setIsPowered (false);
    // At 48 kHz the ramp ends at sample 1680, inside the fourth block (1536 to 2047). The 2400
    // samples here add a fifth block of 352 samples, the first that is dry throughout and so the
    // one that must clear. A shorter buffer would turn the power back on before that.
    auto fade = silence (2, (int) (0.05 * rate)); // past the 0.035 s ramp, then one dry block
    run (*r, fade);
    r->setIsPowered (true);
    auto after = silence (2, 24000);
    run (*r, after);
    EXPECT_LT (peak (after[0]), 1e-12f);
    EXPECT_LT (peak (after[1]), 1e-12f);
}

TEST (ReverbSection, SwitchingTheTypeClearsTheOutgoingAlgorithm)
{
    const double rate = 48000.0;
    Settings s;
    s.time = 10.0f;
    auto r = makeSection (rate, s);
    warmUp (*r, rate, s.diffuse);
    auto ch = impulse (2, 12000);
    run (*r, ch);
    r->selectAlgorithm (0);
    EXPECT_EQ (r->getReverbType(), 0);
    // Processes the outgoing hall directly with silence. Its ten-second tail would still be
    // sounding here, so exact zeros mean that the switch itself cleared it.
    auto& hall = r->getAlgorithm (1);
    double out = 0.0;
    for (int i = 0; i < 4800; ++i)
    {
        double l = 0.0, rr = 0.0;
        hall.process (l, rr);
        out = std::max ({ out, std::abs (l), std::abs (rr) });
    }
    EXPECT_EQ (out, 0.0);
}

TEST (ReverbSection, FiniteAtLowRatesWithDampingAtTwentyKilohertz)
{
    // Half of these rates is 11025 and 16000 Hz, so a damping frequency of 20 kHz lies above what
    // either can represent.
    for (double rate : { 22050.0, 32000.0 })
        for (int type = 0; type < 3; ++type)
        {
            Settings s;
            s.type = type;
            s.damp = 20000.0f;
            s.time = 25.0f;
            auto r = makeSection (rate, s);
            auto ch = silence (2, (int) (2.0 * rate));
            RuduzAvo::Noise::White noise;
            // Noise for the first second and silence for the second, so both the build-up and the
            // free decay with the longest time are checked.
            for (size_t i = 0; i < (size_t) rate; ++i)
                ch[0][i] = ch[1][i] = (float) (0.5 * noise.generate());
            run (*r, ch);
            for (const auto& c : ch)
                for (float v : c)
                    ASSERT_TRUE (std::isfinite (v)) << rate << " type " << type;
            EXPECT_LT (peak (ch[0]), 10.0f);
        }
}

TEST (ReverbSection, BlocksWithNoChannelsOrMoreChannelsThanPreparedAreSafe)
{
    const double rate = 44100.0;
    Settings s;
    auto mono = makeSection (rate, s, 1);
    float* none[1] = { nullptr };
    // Zero channels with a null channel pointer: the call has to return without reading any
    // sample.
    mono->process (none, 0, blockSize);
    auto ch = impulse (3, 4096);
    run (*mono, ch);
    for (float v : ch[0])
        ASSERT_TRUE (std::isfinite (v));
    // Channels beyond the prepared one come out silent even though each held an impulse; they are
    // not passed through.
    EXPECT_EQ (peak (ch[1]) + peak (ch[2]), 0.0f);
}

TEST (ReverbSection, DiffuseChangesAreCoalescedIntoOneRebuildWithoutAllocating)
{
    const double rate = 44100.0;
    Settings s;
    auto r = makeSection (rate, s);
    // Lets rebuilds left over from the set-up finish first, so that the count read next is stable.
    testing_support::pumpMessages (200);
    const int before = r->getDiffusionRebuildCount();
    {
        // The scope covers only the 101 setDiffuse calls, as the rebuild itself is free to
        // allocate.
        AllocationCounter counter;
        for (int i = 0; i <= 100; ++i)
            r->setDiffuse ((float) i);
        EXPECT_EQ (counter.count(), 0);
    }
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return r->getDiffusionRebuildCount() > before; }, 5000));
    // Keeps pumping after the first rebuild, so that a second one caused by the same burst of
    // requests would be counted too.
    testing_support::pumpMessages (200);
    EXPECT_EQ (r->getDiffusionRebuildCount(), before + 1);

    // The rebuilt response for the last amount reaches the convolution.
    auto block = silence (2, blockSize);
    // Processing is part of the wait, since the new response becomes the running one only as
    // blocks go through. At diffuse 100 it lasts a full second, 44100 samples.
    EXPECT_TRUE (testing_support::pumpUntil ([&] {
        run (*r, block);
        return r->getDiffusionIrSize() == 44100;
    }, 10000));
}

TEST (ReverbSection, ProcessingAllocatesNothing)
{
    const double rate = 48000.0;
    Settings s;
    s.blend = 50.0;
    auto r = makeSection (rate, s);
    warmUp (*r, rate, s.diffuse);
    auto ch = impulse (2, 8 * blockSize);
    float* p[2];
    // Created after the buffers and the pointer array. The loop below does not use run, because
    // that allocates a vector of pointers on each call and would be counted.
    AllocationCounter counter;
    for (int start = 0; start < 8 * blockSize; start += blockSize)
    {
        p[0] = ch[0].data() + start;
        p[1] = ch[1].data() + start;
        r->process (p, 2, blockSize);
    }
    EXPECT_EQ (counter.count(), 0);
}

// A section destroyed with a rebuild pending is never rebuilt (under the address sanitizer a late
// rebuild is a use after free); another section's rebuild, asked for at the same moment, shows
// that the poll did run after the destruction.
TEST (ReverbSection, PendingRebuildNeverTouchesADestroyedSection)
{
    Settings s;
    auto survivor = makeSection (44100.0, s);
    for (int i = 0; i < 5; ++i)
    {
        auto r = makeSection (44100.0, s);
        const int before = survivor->getDiffusionRebuildCount();
        r->setDiffuse (80.0f + (float) i);
        survivor->setDiffuse (80.0f + (float) i);
        // Destroyed before any pumping, so its request is still pending when the poll next runs.
        r.reset();
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return survivor->getDiffusionRebuildCount() > before; }, 5000));
    }
}

TEST (ReverbSectionConcurrent, AudioThreadProcessesWhileTheMessageThreadRebuilds)
{
    const double rate = 22050.0;
    Settings s;
    auto r = makeSection (rate, s);
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        auto block = impulse (2, blockSize);
        float* p[2] = { block[0].data(), block[1].data() };
        for (int i = 0; i < 200; ++i)
        {
            // Asks for a new amount from the audio thread before each block, while the rebuilds
            // run on the thread that pumps below.
            r->setDiffuse ((float) (i % 101));
            r->process (p, 2, blockSize);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
        // The last request decides the final length: diffuse 100 at 22050 Hz gives 22050 samples,
        // which the check after the join waits for.
        r->setDiffuse (100.0f);
        done = true;
    });
    // The wait has to pump rather than just join, or no rebuild would run alongside the audio
    // thread.
    testing_support::pumpUntil ([&] { return done.load(); }, 30000);
    audio.join();
    auto block = silence (2, blockSize);
    EXPECT_TRUE (testing_support::pumpUntil ([&] {
        run (*r, block);
        return r->getDiffusionIrSize() == 22050;
    }, 60000));
}

namespace
{
// One generator fills the channels one after another, so they carry different noise and the same
// seed always gives the same buffers.
Channels noiseInput (int channels, int samples, unsigned seed)
{
    RuduzAvo::Noise::White noise;
    noise.seed (seed);
    auto ch = silence (channels, samples);
    for (auto& c : ch)
        for (auto& v : c)
            v = 0.25f * (float) noise.generate();
    return ch;
}
} // namespace

// The response made in preparation runs from the first block on: a section used at once gives
// the same samples as one whose message thread had time to serve every request.
TEST (ReverbSection, ResponseBuiltInPreparationRunsFromTheFirstBlock)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        Settings s;
        s.diffuse = 100.0f;
        auto at = makeSection (rate, s);
        EXPECT_EQ (at->getDiffusionIrSize(), EmberReverb::diffusionIrLength ((float) rate, 1.0f)) << rate;
        EXPECT_EQ (at->getDiffusionIrSampleRate(), (float) rate);
        auto first = impulse (2, 8 * blockSize);
        run (*at, first);

        auto later = makeSection (rate, s);
        // Three poll periods give pending requests time to be served before the first block.
        testing_support::pumpMessages (3 * EmberReverb::rebuildPollMs);
        auto second = impulse (2, 8 * blockSize);
        run (*later, second);
        // Without this, two silent outputs would also count as equal.
        EXPECT_GT (peak (first[0]), 1e-3f);
        EXPECT_TRUE (first == second) << rate;
    }
}

// Offline, a diffuse change is taken up in the block that follows it (or, during the previous
// change's transition, in the first block after it), and the render is the same whether or not
// the message thread runs meanwhile.
TEST (ReverbSection, OfflineRebuildIsTakenUpAtTheNextBlockWhateverTheMessageThreadDoes)
{
    const double rate = 48000.0;
    const int numBlocks = 60;
    struct Change
    {
        int block;
        float diffuse;
        bool takenAtOnce;
    };
    // Block 31 comes while the swap from block 30 is still in transition, so the length for 90
    // must still be running there and the 40 has to wait.
    const Change changes[] { { 10, 20.0f, true }, { 30, 90.0f, true }, { 31, 40.0f, false } };
    const auto length = [rate] (float diffuse) { return EmberReverb::diffusionIrLength ((float) rate, diffuse / 100.0f); };
    const auto render = [&] (bool pumpBetweenBlocks) {
        Settings s;
        auto r = makeSection (rate, s);
        r->setNonRealtime (true);
        auto ch = noiseInput (2, numBlocks * blockSize, 3);
        float* p[2];
        int expected = length (s.diffuse);
        for (int b = 0; b < numBlocks; ++b)
        {
            for (const auto& c : changes)
                if (c.block == b)
                {
                    r->setDiffuse (c.diffuse);
                    if (c.takenAtOnce)
                        expected = length (c.diffuse);
                }
            p[0] = ch[0].data() + b * blockSize;
            p[1] = ch[1].data() + b * blockSize;
            r->process (p, 2, blockSize);
            // After block 31 the moment of the swap depends on how long the transition lasts, so
            // the length is not checked again until the end of the render, when the last change
            // must be in.
            if (b <= changes[2].block)
            {
                EXPECT_EQ (r->getDiffusionIrSize(), expected) << "block " << b;
            }
            // Covers the blocks around all three changes. A quarter of a poll period per block
            // lets the poll fall between different blocks, which would change the output if the
            // message thread had a say in the swap.
            if (pumpBetweenBlocks && b >= 8 && b <= 34)
                testing_support::pumpMessages (EmberReverb::rebuildPollMs / 4);
        }
        EXPECT_EQ (r->getDiffusionIrSize(), length (changes[2].diffuse));
        return ch;
    };
    const auto quiet = render (false);
    const auto busy = render (true);
    EXPECT_TRUE (quiet == busy);
}

// Offline, a diffuse amount moving at every block is built once per swap, not once per block:
// requests made while the previous swap is in transition wait for its end. The render is the
// same as when every block's request is built at once.
TEST (ReverbSection, OfflineMovingDiffuseIsBuiltOncePerSwap)
{
    const double rate = 48000.0;
    const int numBlocks = 80;
    const auto render = [&] (bool buildEveryBlock, int& rebuilds) {
        Settings s;
        auto r = makeSection (rate, s);
        r->setNonRealtime (true);
        auto ch = noiseInput (2, numBlocks * blockSize, 5);
        const int before = r->getDiffusionRebuildCount();
        for (int b = 0; b < numBlocks; ++b)
        {
            // Falls by one per block from 100 to 21, so each block brings a new request.
            r->setDiffuse (100.0f - (float) b);
            if (buildEveryBlock)
                r->calcDiffusionIr();
            float* p[] = { ch[0].data() + b * blockSize, ch[1].data() + b * blockSize };
            r->process (p, 2, blockSize);
        }
        rebuilds = r->getDiffusionRebuildCount() - before;
        return ch;
    };
    int eager = 0, deferred = 0;
    const auto reference = render (true, eager);
    const auto out = render (false, deferred);
    EXPECT_TRUE (out == reference);
    EXPECT_GE (eager, numBlocks);
    // One swap per transition (at least 8192 samples at 48 kHz, 16 blocks of 512, and the
    // crossfade after them) and the first block.
    EXPECT_LE (deferred, numBlocks * blockSize / 8192 + 2);
}

// A section destroyed on another thread waits for a rebuild the message thread is running, and
// nothing of it runs afterwards (a use after free under AddressSanitizer otherwise).
TEST (ReverbSectionConcurrent, DestroyedOnAnotherThreadWhileTheMessageThreadRebuilds)
{
    // Each pass destroys the section one millisecond later than the one before, from 0 up to one
    // poll period less one.
    for (int i = 0; i < EmberReverb::rebuildPollMs; ++i)
    {
        Settings s;
        s.diffuse = 100.0f;
        auto r = makeSection (96000.0, s);
        const int before = r->getDiffusionRebuildCount();
        r->setDiffuse (100.0f);
        std::atomic<bool> gone { false };
        std::thread host ([&] {
            // Rebuilds start up to one poll period after the request and take milliseconds at
            // this rate: destroy at moments spread over that window.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (i);
            while (std::chrono::steady_clock::now() < until && r->getDiffusionRebuildCount() == before)
                std::this_thread::yield();
            // From the start of this thread until here, only this thread uses the pointer; the
            // pumping thread watches just the flag.
            r.reset();
            gone = true;
        });
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return gone.load(); }, 10000));
        host.join();
        // Two more poll periods give any callback left behind by the destroyed section the chance
        // to run and be noticed.
        testing_support::pumpMessages (2 * EmberReverb::rebuildPollMs);
    }
}

// Preparations at a new rate on the audio thread while the message thread keeps rebuilding:
// the running response is always the one made for the prepared rate.
TEST (ReverbSectionConcurrent, RebuildStraddlingAPreparationNeverRunsAtTheNewRate)
{
    Settings s;
    s.diffuse = 100.0f;
    auto r = makeSection (44100.0, s);
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        auto block = impulse (2, blockSize);
        float* p[2] = { block[0].data(), block[1].data() };
        for (int i = 0; i < 16; ++i)
        {
            const double rate = i % 2 == 0 ? 96000.0 : 44100.0;
            // Requested at the old rate just before the new preparation, so that a rebuild may be
            // under way as the rate changes.
            r->setDiffuse (100.0f);
            // Waits 0, 3, 6 and so on up to 45 ms, so that the preparation meets the rebuild at
            // different stages.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (i * 3);
            while (std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            r->prepare ({ rate, (juce::uint32) blockSize, 2 });
            for (int b = 0; b < 20; ++b)
            {
                r->process (p, 2, blockSize);
                // Checked after each block, so that a response for the old rate arriving late
                // would also be caught: at diffuse 100 the length must be 96000 or 44100,
                // whichever rate was just prepared.
                EXPECT_EQ (r->getDiffusionIrSize(), EmberReverb::diffusionIrLength ((float) rate, 1.0f)) << rate;
                EXPECT_EQ (r->getDiffusionIrSampleRate(), (float) rate);
                std::this_thread::yield();
            }
        }
        done = true;
    });
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return done.load(); }, 60000));
    audio.join();
}
