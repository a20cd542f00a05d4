// The drive stages' block code against straightforward references: the shapers against their
// formulas evaluated with the C library (and in long double), the followers' and the gains'
// block paths against their per-sample steps, and each whole stage against its processing
// written out one sample at a time.

#include "AmpDistortion.h"
#include "DeskDistortion.h"
#include "DriveKernels.h"
#include "EffectTestUtil.h"
#include "PedalDistortion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>

using namespace effect_test;

namespace
{
// ---- the per-sample formulas, as written before the block code ----

float pedalFormula (float x, const std::function<float (float)>& power22)
{
    // The factor makes both bends land exactly on their limits: at x = 2, u = 1 gives 2 * 22/21 *
    // 21/22 = 2, and at x = -1 the lower branch gives 22/21 * (1/22 - 1) = -1.
    constexpr float slope = 22.0f / 21.0f;
    // A NaN fails each comparison below and so falls into the last branch, where it stays NaN
    // through the dead-zone test and the final limit.
    float y;
    if (x >= 2.0f)
        y = 2.0f;
    else if (x <= -1.0f)
        y = -1.0f;
    else if (x > 0.0f)
    {
        // The positive half is the same bend stretched by two, so u runs over 0 to 1 while x runs
        // over 0 to 2.
        const float u = x / 2.0f;
        y = 2.0f * slope * (u - power22 (u) / 22.0f);
    }
    else
        y = slope * (power22 (x) / 22.0f + x);
    // The dead zone is tested on the shaped value, not the input: x = 0.0035 shapes to about
    // 0.00367 and becomes 0. A negative zero also leaves here as positive zero.
    if (std::abs (y) < 0.0039810717f)
        return 0.0f;
    // The positive branch climbs to 2 but is cut at 1, reached at about x = 21/22 = 0.9545, long
    // before its own bend matters. That makes the curve asymmetric, since the negative side does
    // bend into -1.
    return juce::jlimit (-1.0f, 1.0f, y);
}

// An odd curve that approaches 1 and -1: x = 1 gives 1 - 0.3679 = 0.6321 and x = -1 gives the same
// with the sign turned.
float saturateFormula (float x, const std::function<float (float)>& expOf)
{
    if (x > 0.0f)
        return 1.0f - expOf (-x);
    if (x < 0.0f)
        return expOf (x) - 1.0f;
    // Both zeros and NaN fail the two comparisons and give positive zero, so a NaN input does not
    // pass through this formula.
    return 0.0f;
}

float deskFormula (float g, const std::function<float (float)>& tanhOf, const std::function<float (float)>& power18)
{
    // The rounded constants stand for 18/17, 17/18 and 35/18. With them the pieces join: the line
    // reaches 17/18 * 18/17 = 1 at the knee, and the bend reaches (1 - 1/18) * 18/17 + 1 = 2 at
    // the top, where its slope has fallen to zero.
    constexpr float slope = 1.0588236f;
    constexpr float knee = 0.9444444f;
    constexpr float top = 1.9444444f;
    if (g < 0.0f)
        return tanhOf (g * slope);
    if (g < knee)
        return g * slope;
    if (g <= top)
    {
        // u runs from 0 at the knee to 1 at the top, which keeps the 18th power between 0 and 1.
        const float u = g - knee;
        return (u + power18 (u) * -0.055555556f) * slope + 1.0f;
    }
    // Inputs above the top end here, and so does NaN, because it fails all three comparisons.
    return 2.0f;
}

// Library (float) and exactly rounded (long double) versions of the transcendental parts.
const auto libPow22 = [] (float u) { return std::pow (u, 22.0f); };
const auto libPow18 = [] (float u) { return std::pow (u, 18.0f); };
const auto libExp = [] (float x) { return std::exp (x); };
const auto libTanh = [] (float x) { return std::tanh (x); };
// These take and return float, so the long double precision reaches just the power or exponential;
// the sums and products around it in the formulas still round in float, as they do with the
// library versions.
const auto exactPow22 = [] (float u) { return (float) std::pow ((long double) u, 22.0L); };
const auto exactPow18 = [] (float u) { return (float) std::pow ((long double) u, 18.0L); };
const auto exactExp = [] (float x) { return (float) std::exp ((long double) x); };
const auto exactTanh = [] (float x) { return (float) std::tanh ((long double) x); };

// Counts the representable floats between two values by mapping their bit patterns to integers
// that rise with the value. The two zeros map to the same integer, so this measure does not tell
// them apart, and the smallest positive and negative floats are 2 apart.
std::int64_t ulpDistance (float a, float b)
{
    auto ordered = [] (float f) {
        std::int32_t i;
        std::memcpy (&i, &f, sizeof i);
        // A negative float's bits, read as an integer, are the minimum plus its magnitude bits, so
        // subtracting them from the minimum leaves minus the magnitude. Without this, negative
        // values would be ordered backwards.
        return i < 0 ? (std::int64_t) std::numeric_limits<std::int32_t>::min() - i : (std::int64_t) i;
    };
    // The difference between a large positive and a large negative float does not fit 32 bits,
    // hence the 64-bit integers.
    return std::abs (ordered (a) - ordered (b));
}

// One row for both table-driven shaper tests. The accuracy test uses all of it; the special-input
// test uses the shaper and the library formula and ignores the range and the tolerances.
struct ShaperCase
{
    const char* name;
    std::function<float (float)> shaper;
    std::function<float (float)> exact;   // the formula with exactly rounded powers / exponentials
    std::function<float (float)> library; // the formula with the C library's
    float lo, hi;
    std::int64_t libraryUlps; // how far the library's own rounding may put it, in units of the result
    // A value above zero replaces the ulp limit in the accuracy test; with zero the ulp limit
    // applies.
    double librarySlack;      // or, where the formula cancels, as an absolute difference
};

std::vector<ShaperCase> shaperCases()
{
    using namespace drive_kernels;
    // The amp clip row gives the same scalar composition as both references and allows 0 ulp, so
    // its two checks ask for the same equality. The saturator's range runs past -104, about where
    // a float exponential underflows to zero.
    return {
        { "pedal", PedalDistortion::clip, [] (float x) { return pedalFormula (x, exactPow22); },
          [] (float x) { return pedalFormula (x, libPow22); }, -3.0f, 3.0f, 1, 0.0 },
        { "amp clip", applyOne<ampClipInvert>, [] (float y) { return AmpDistortion::invert (AmpDistortion::clip (y)); },
          [] (float y) { return AmpDistortion::invert (AmpDistortion::clip (y)); }, -2.0f, 2.0f, 0, 0.0 },
        { "amp saturator", AmpDistortion::saturate, [] (float x) { return saturateFormula (x, exactExp); },
          [] (float x) { return saturateFormula (x, libExp); }, -120.0f, 120.0f, 0, 5.9604645e-8 }, // a unit of e^-|x| < 1
        { "desk", DeskDistortion::clip, [] (float g) { return deskFormula (g, exactTanh, exactPow18); },
          [] (float g) { return deskFormula (g, libTanh, libPow18); }, -30.0f, 3.0f, 2, 0.0 },
    };
}

// Inputs over the range: an even grid, a dense run of neighbouring floats around every
// breakpoint and small magnitudes on a logarithmic scale (where 1 - e^-x cancels).
std::vector<float> inputsFor (float lo, float hi)
{
    std::vector<float> xs;
    const int grid = 400000;
    // Both ends are included, which makes 400001 points.
    for (int i = 0; i <= grid; ++i)
        xs.push_back (lo + (hi - lo) * (float) i / (float) grid);
    for (const float b : { 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, -1.0f / 3.0f, -2.0f / 3.0f, 0.9444444f, 1.9444444f, 2.0f, -1.0f,
                           0.0039810717f, -0.0039810717f, 0.955f, 1.0f, -20.0f, -104.0f })
    {
        // Walks 2000 floats down and then takes 4000 going up, so the run holds 2000 neighbours
        // below the breakpoint, the breakpoint itself and 1999 above it. Around 0 these neighbours
        // are all subnormal.
        float x = b;
        for (int i = 0; i < 2000; ++i)
            x = std::nextafter (x, -1.0e9f);
        // The step sits in the loop header so that x moves on even when a value lies outside the
        // range and is dropped.
        for (int i = 0; i < 4000; ++i, x = std::nextafter (x, 1.0e9f))
            if (x >= lo && x <= hi)
                xs.push_back (x);
    }
    // The loop stops at the upper limit, so for the desk the mirrored negatives go down to about
    // -3 and the grid alone covers the rest of the way to -30.
    for (double m = 1.0e-12; m < hi; m *= 1.0001)
    {
        if ((float) m <= hi)
            xs.push_back ((float) m);
        if ((float) -m >= lo)
            xs.push_back ((float) -m);
    }
    return xs;
}

// The shapers give the formula's value with the powers and exponentials exactly rounded, and
// stay within the library's own rounding of the formula as the stages used to evaluate it.
TEST (DriveShapers, MatchTheFormulasWithinTheLibrarysRounding)
{
    for (const auto& sc : shaperCases())
    {
        SCOPED_TRACE (sc.name);
        long differFromLibrary = 0, inexact = 0, total = 0;
        std::int64_t worstUlps = 0;
        double worstAbsolute = 0.0;
        for (const float x : inputsFor (sc.lo, sc.hi))
        {
            const float got = sc.shaper (x);
            ++total;
            // The short circuit lets the counter rise just on a mismatch, and by one for each, so
            // every mismatch is counted while the first five are printed.
            if (ulpDistance (got, sc.exact (x)) != 0 && ++inexact <= 5)
                ADD_FAILURE() << "input " << x << ": " << got << " against exactly rounded " << sc.exact (x);
            const auto d = ulpDistance (got, sc.library (x));
            if (d != 0)
                ++differFromLibrary;
            worstUlps = std::max (worstUlps, d);
            worstAbsolute = std::max (worstAbsolute, (double) std::abs (got - sc.library (x)));
        }
        EXPECT_EQ (inexact, 0);
        // Near zero 1 - e^-x cancels, so an ulp limit would say little: at x = 0.0001 one step of
        // 2^-24 in the exponential is 8192 ulp of the result. The absolute limit is used there
        // instead.
        if (sc.librarySlack > 0.0)
            EXPECT_LE (worstAbsolute, sc.librarySlack);
        else
            EXPECT_LE (worstUlps, sc.libraryUlps);
        std::printf ("%-14s %ld inputs: %ld differ from the library formula, by at most %lld ulp (%.3g)\n", sc.name, total,
                     differFromLibrary, (long long) worstUlps, worstAbsolute);
    }
}

// Zeros keep the formula's sign, NaN and infinities take the formula's branch.
TEST (DriveShapers, SpecialInputsAsTheFormulas)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& sc : shaperCases())
        for (const float x : { 0.0f, -0.0f, 1.0e-30f, -1.0e-30f, 1.0e-40f, -1.0e-40f, inf, -inf, 1.0e30f, -1.0e30f, nan })
        {
            const float got = sc.shaper (x);
            const float want = sc.library (x);
            // A NaN result is compared as NaN whatever its bits. Everything else is compared by
            // bits, which tells 0 from -0 and also covers the formulas that turn NaN into a
            // number, the saturator's 0 and the desk's 2.
            if (std::isnan (want))
                EXPECT_TRUE (std::isnan (got)) << sc.name << " " << x;
            else
                EXPECT_EQ (std::memcmp (&got, &want, sizeof got), 0) << sc.name << " input " << x << ": " << got << " against " << want;
        }
}

// A block gives each sample exactly what the shaper gives it alone, whatever the length.
TEST (DriveShapers, BlocksOfAnyLengthShapeEachSampleAlone)
{
    using namespace drive_kernels;
    using Apply = void (*) (float*, int);
    using One = float (*) (float);
    const std::pair<Apply, One> shapers[] = { { apply<pedalClip>, applyOne<pedalClip> },
                                              { apply<ampClipInvert>, applyOne<ampClipInvert> },
                                              { apply<ampSaturate>, applyOne<ampSaturate> },
                                              { apply<deskClip>, applyOne<deskClip> } };
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> dist (-3.0f, 3.0f);
    // The lengths fall below, on and just past multiples of 4 and 8, so the leftover samples at
    // the end of a block are exercised as well as full groups.
    for (const auto& [block, one] : shapers)
        for (const int n : { 1, 2, 3, 4, 5, 7, 8, 13, 64, 255 })
        {
            // The extra leading element shifts the block off its natural alignment and then serves
            // as a guard that must keep its value.
            std::vector<float> x ((size_t) n + 1);
            for (auto& v : x)
                v = dist (rng);
            auto y = x;
            block (y.data() + 1, n); // unaligned on purpose
            EXPECT_EQ (y[0], x[0]);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (y[(size_t) i + 1], one (x[(size_t) i + 1])) << "length " << n << ", sample " << i;
        }
}

// ---- followers and gains: block paths against per-sample steps, bit for bit ----

std::vector<float> followerInput (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-3.0f, 3.0f);
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        // A random value is drawn even for samples that are replaced below, so the special values
        // do not shift the rest of the sequence. The cycle of 97 shares no factor with the usual
        // block sizes, so the special values drift through different positions in the blocks.
        x[(size_t) i] = dist (rng);
        // Now and then the inputs the fast paths do not take: huge, infinite, NaN, tiny, zero.
        const int pick = i % 97;
        if (pick == 5)
            x[(size_t) i] = 3.0e9f;
        else if (pick == 17)
            x[(size_t) i] = -std::numeric_limits<float>::infinity();
        else if (pick == 29)
            x[(size_t) i] = std::numeric_limits<float>::quiet_NaN();
        else if (pick == 41)
            x[(size_t) i] = 1.0e-40f;
        else if (pick == 53)
            x[(size_t) i] = 0.0f;
        else if (pick == 61)
            x[(size_t) i] = 4.0e6f;
        // Just within the vector route, and above a long window's cap: mean, then square.
        else if (pick == 73)
            x[(size_t) i] = -2.05e6f;
        else if (pick == 83)
            x[(size_t) i] = 1440.0f;
    }
    return x;
}

TEST (VolumeFollower, BlocksMatchTheSampleStepsBitForBit)
{
    for (const int mode : { (int) VolumeFollower::meanMagnitude, (int) VolumeFollower::rootMeanSquare })
        for (const float ms : { 1.0f, 5.0f, 0.03f, 2.7f, 85.34f, 90.0f }) // the last two: 4096 and 4320 entries
        {
            // Two followers with identical settings see the same input, one by blocks and one by
            // samples. Both keep their history from call to call, so a wrong state left by one
            // block also shows in later ones.
            VolumeFollower single, block;
            for (auto* f : { &single, &block })
            {
                f->setMode (mode);
                f->prepare (48000.0);
                f->setRollingTime (ms);
            }
            const auto x = followerInput (6000, (unsigned) (mode * 10 + (int) ms));
            std::vector<float> levels (x.size());
            // The nine sizes repeat every 1634 samples and mix very short blocks with ones longer
            // than several of the windows, which are 48 entries at 1 ms and 240 at 5 ms.
            const int sizes[] = { 1, 2, 3, 128, 129, 7, 300, 1000, 64 };
            size_t start = 0;
            for (int k = 0; start < x.size(); ++k)
            {
                const size_t n = std::min (x.size() - start, (size_t) sizes[k % 9]);
                block.process (x.data() + start, levels.data() + start, (int) n);
                start += n;
            }
            for (size_t i = 0; i < x.size(); ++i)
            {
                const float want = (float) single.process (x[i]);
                // The bytes are compared because a NaN level would not equal itself under
                // ASSERT_EQ.
                ASSERT_EQ (std::memcmp (&levels[i], &want, sizeof want), 0)
                    << "mode " << mode << ", " << ms << " ms, sample " << i << ": " << levels[i] << " against " << want;
            }
        }
}

TEST (ExponentialRateSmoother, BlocksMatchTheSampleSteps)
{
    ExponentialRateSmoother single, block;
    for (auto* s : { &single, &block })
    {
        s->setAttackTime (50.0f);
        s->setReleaseTime (10.0f);
        s->init (makeSpec (44100.0, 512, 2));
    }
    const auto x = followerInput (3000, 9);
    std::vector<float> magnitudes (x.size()), out (x.size());
    // NaN becomes 0 and magnitudes are capped at 4, so an infinity becomes 4. The exact
    // comparisons below need this, as a NaN would fail them even when both paths agree.
    for (size_t i = 0; i < x.size(); ++i)
        magnitudes[i] = std::isnan (x[i]) ? 0.0f : std::min (std::abs (x[i]), 4.0f);
    for (int c = 0; c < 2; ++c)
    {
        // 3000 samples make 38 blocks of 77 and a last one of 74.
        for (size_t start = 0; start < x.size(); start += 77)
            block.process (magnitudes.data() + start, out.data() + start, (int) std::min<size_t> (77, x.size() - start), c);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ (out[i], single.process (magnitudes[i], c)) << "channel " << c << ", sample " << i;
    }

    // Both channels in one pass, the second fed the first's input backwards, in place: the
    // same as the one-channel steps, carrying on from where they left each channel.
    std::vector<float> first (magnitudes), second (magnitudes.rbegin(), magnitudes.rend());
    for (size_t start = 0; start < x.size(); start += 77)
    {
        const int n = (int) std::min<size_t> (77, x.size() - start);
        // Each output is its own input buffer, so this also checks that no input is overwritten
        // before it is read.
        block.processPair (first.data() + start, second.data() + start, first.data() + start, second.data() + start, n);
    }
    for (size_t i = 0; i < x.size(); ++i)
    {
        ASSERT_EQ (first[i], single.process (magnitudes[i], 0)) << "pair, channel 0, sample " << i;
        // The second channel's input is reversed, so its sample i is magnitudes[2999 - i].
        // Stepping the channels alternately here is equivalent as long as each has its own state.
        ASSERT_EQ (second[i], single.process (magnitudes[x.size() - 1 - i], 1)) << "pair, channel 1, sample " << i;
    }
}

// The drive stages' gains apply exactly what JUCE's gain processor does: ramps that start,
// end and restart inside blocks, unity, mono and stereo.
TEST (DriveGain, AppliesWhatJucesGainDoes)
{
    for (const int channels : { 1, 2 })
    {
        DriveGain gain;
        ondrix::MixableProcessorWrapper<juce::dsp::Gain<float>> reference;
        reference.processor.setRampDurationSeconds (DriveGain::rampSeconds);
        // Set before prepare, which snaps the ramp to its target, so the first change starts from
        // unity as in the gain under test.
        reference.processor.setGainLinear (1.0f);
        gain.prepare (makeSpec (44100.0, 512, channels));
        reference.prepare (makeSpec (44100.0, 512, channels));

        const int sizes[] = { 512, 1, 37, 300, 64, 512, 5, 200 };
        // JUCE's decibel conversion turns -100 dB into a gain of exactly 0, so silence is among
        // the targets.
        const float targetsDb[] = { 6.0f, 6.0f, -12.0f, 0.0f, -100.0f, 3.5f, 3.5f, 0.0f };
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        for (int round = 0; round < 6; ++round)
            for (size_t k = 0; k < std::size (sizes); ++k)
            {
                // The target moves on every other block, and the parity flips each round, so the
                // even rounds use the even table entries and the odd rounds the odd ones.
                if ((k + (size_t) round) % 2 == 0)
                {
                    gain.setGainDb (targetsDb[k]);
                    reference.processor.setGainDecibels (targetsDb[k]);
                }
                std::vector<std::vector<float>> a ((size_t) channels, std::vector<float> ((size_t) sizes[k]));
                for (auto& ch : a)
                    for (auto& v : ch)
                        v = dist (rng);
                auto b = a;
                runBlocks (gain, a, sizes[k]);
                runBlocks (reference, b, sizes[k]);
                for (size_t c = 0; c < a.size(); ++c)
                    ASSERT_EQ (a[c], b[c]) << channels << " channels, round " << round << ", block " << k;
            }
    }
}

// ---- the whole stages against their per-sample processing ----

class ReferencePedal : public PedalDistortion
{
protected:
    // Runs on the filters, gains and envelope inherited from the stage, so both sides share their
    // settings and coefficients and differ in how the samples are looped over and shaped.
    void processBuffer (juce::AudioBuffer<float>& buffer) override
    {
        inputShelf.process (buffer);
        const int numChannels = std::min (buffer.getNumChannels(), envelope.getNumChannels());
        for (int c = 0; c < numChannels; ++c)
        {
            // The envelope takes in the current sample before its share is subtracted. With a
            // settled level of 0.4, a steady -0.4 becomes -0.4 - 0.2524 = -0.6524, while +0.4
            // falls to 0.1476.
            float* data = buffer.getWritePointer (c);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                data[i] -= 0.63095737f * envelope.process (std::abs (data[i]), c);
        }
        // The gain follows the bias, so the offset is amplified with the signal and grows with the
        // drive.
        driveGain.process (buffer);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            float* data = buffer.getWritePointer (c);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                data[i] = pedalFormula (data[i], libPow22);
        }
        highPass.process (buffer);
        lowPass.process (buffer);
        lowBand.process (buffer);
        midBandLow.process (buffer);
        midBandHigh.process (buffer);
        levelGain.process (buffer);
    }
};

class ReferenceAmp : public AmpDistortion
{
protected:
    void processBuffer (juce::AudioBuffer<float>& buffer) override
    {
        inputHighPass.process (buffer);
        inputPeak.setFrequency (80.0f);
        inputPeak.setGainDb (6.0f);
        inputPeak.process (buffer);
        for (int c = 0; c < std::min (buffer.getNumChannels(), 2); ++c)
        {
            float* data = buffer.getWritePointer (c);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                // One ramp step per sample and channel, taken outside the stage loop so that all
                // the stages of a sample see the same drive. A step inside it would run the ramp
                // too fast.
                const float v = driveSmoothers[(size_t) c].getNextValue();
                float x = data[i];
                for (size_t k = 0; k < (size_t) numStages; ++k)
                {
                    // The follower measures this stage's own input, which from the second stage on
                    // is the filtered output of the one before.
                    const float level = (float) levelFollowers[(size_t) c][k].process (x);
                    // A sixteenth of the level is subtracted before the drive multiplies: a level
                    // of 0.4 shifts the sample by 0.025 times v. The sign turns in each stage, so
                    // the shift acts on alternate sides of the original wave.
                    const float z = invert (clip ((x - 0.0625f * level) * v));
                    x = stageShelf[k].processSampleInline (stageHighPass[k].processSampleInline (z, c), c);
                }
                data[i] = x;
            }
        }
        eqLow.process (buffer);
        eqMid.process (buffer);
        eqHighMid.process (buffer);
        eqHighShelf.process (buffer);
        fixedCut.process (buffer);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            float* data = buffer.getWritePointer (c);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                data[i] = saturateFormula (data[i], libExp);
        }
        levelGain.process (buffer);
        cabinet.process (buffer);
    }
};

class ReferenceDesk : public DeskDistortion
{
protected:
    void processBuffer (juce::AudioBuffer<float>& buffer) override
    {
        // The drive comes before the follower here, so the level and the bias are those of the
        // amplified signal, unlike in the pedal.
        driveGain.process (buffer);
        for (int c = 0; c < std::min (buffer.getNumChannels(), 2); ++c)
        {
            float* data = buffer.getWritePointer (c);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float level = (float) levelFollowers[(size_t) c].process (data[i]);
                // The bias is subtracted in double and rounded to float once, just before shaping.
                // A sample of 0.5 at a level of 0.5 becomes 0.46875 and leaves as about 0.4963;
                // -0.5 becomes -0.53125 and leaves as about -0.51.
                data[i] = deskFormula ((float) ((double) data[i] - 0.0625 * (double) level), libTanh, libPow18);
            }
        }
        lowShelf.process (buffer);
        midPeak.process (buffer);
        highShelf.process (buffer);
        levelGain.process (buffer);
    }
};

// Settings as the chain's scenes make them: tone bands on, the drive moved at block starts.
template <typename Stage>
void setUp (Stage& s, float drive)
{
    s.setDrive (drive);
    // The base-class test holds for the stage itself and for the reference derived from it, so
    // both get the same settings. Whatever is neither pedal nor amp is set up as a desk.
    if constexpr (std::is_base_of_v<PedalDistortion, Stage>)
    {
        s.lowBand.setGainDb (6.0f);
        s.midBandLow.setGainDb (-6.0f);
        s.midBandHigh.setGainDb (-6.0f);
    }
    else if constexpr (std::is_base_of_v<AmpDistortion, Stage>)
    {
        s.eqLow.setGainDb (6.0f);
        s.eqMid.setGainDb (-6.0f);
        s.eqHighMid.setGainDb (6.0f);
        s.eqHighShelf.setGainDb (-6.0f);
        s.outputGain.setGainDb (-3.0f);
    }
    else
    {
        s.lowShelf.setGainDb (6.0f);
        s.midPeak.setFrequency (480.0f);
        s.midPeak.setGainDb (-6.0f);
        s.highShelf.setGainDb (6.0f);
    }
}

struct StageRun
{
    double rate;
    int block; // 0: sizes that change from block to block
    float peak;
};

// Worst difference against the reference, in dB of the reference's peak.
template <typename Stage, typename Reference>
double worstAgainstReference (const StageRun& run)
{
    Stage stage;
    Reference reference;
    const int maxBlock = run.block == 0 ? 512 : run.block;
    // The list type is spelled out because the two pointers have different types and it could not
    // be deduced from them.
    for (auto* s : std::initializer_list<ondrix::MixableEffectBase*> { &stage, &reference })
        s->prepare (makeSpec (run.rate, maxBlock, 2));
    setUp (stage, 50.0f);
    setUp (reference, 50.0f);

    const int total = (int) (0.5 * run.rate);
    std::mt19937 rng (17);
    std::uniform_real_distribution<float> dist (-run.peak, run.peak);
    std::vector<std::vector<float>> a (2, std::vector<float> ((size_t) total));
    // Half noise and half sine, so the sum stays within the peak. The second channel's sine runs
    // 40 samples ahead, 1.2 radians, and its noise differs, so swapped or shared channel state
    // would show.
    for (size_t c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
            a[c][(size_t) i] = 0.5f * dist (rng) + 0.5f * run.peak * (float) std::sin (0.03 * (i + 40 * (int) c));
    auto b = a;

    const int sizes[] = { 512, 96, 256, 32, 480, 160, 128, 64 };
    float peak = 0.0f, worst = 0.0f;
    long block = 0;
    for (int start = 0; start < total; ++block)
    {
        const int n = std::min (total - start, run.block == 0 ? sizes[block % 8] : run.block);
        // The drive moves every few blocks, half the time while a ramp still runs.
        if (block % 3 == 0)
        {
            // Steps through 10, 20 and so on to 90 and then starts over. It keeps away from 0,
            // where the stages fade to their dry path and there would be little left to compare.
            const float drive = 10.0f + 80.0f * (float) ((block / 3) % 9) / 8.0f;
            stage.setDrive (drive);
            reference.setDrive (drive);
        }
        float* pa[] = { a[0].data() + start, a[1].data() + start };
        float* pb[] = { b[0].data() + start, b[1].data() + start };
        stage.process (pa, 2, n);
        reference.process (pb, 2, n);
        start += n;
    }
    for (size_t c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
        {
            // The peak comes from the reference alone and spans both channels, so a quiet channel
            // is judged against the louder one.
            peak = std::max (peak, std::abs (b[c][(size_t) i]));
            worst = std::max (worst, std::abs (a[c][(size_t) i] - b[c][(size_t) i]));
        }
    // A near-silent reference would make the ratio below meaningless.
    EXPECT_GT (peak, 0.01f);
    // The floor keeps the logarithm finite when both outputs are identical, which then reads as
    // -600 dB.
    return 20.0 * std::log10 (std::max (1.0e-30, (double) worst / (double) peak));
}

// Each stage's block code against its per-sample processing with the library's functions: the
// differences are the library's rounding only, at every rate, block pattern and level.
TEST (DriveStageReference, BlockCodeMatchesThePerSampleProcessing)
{
    // The runs go from single samples to 4096 at once and include the changing sizes at two rates;
    // a peak of 4 pushes the shapers far into their limits.
    const StageRun runs[] = { { 48000.0, 1, 0.25f }, { 48000.0, 64, 0.25f }, { 44100.0, 0, 0.25f },
                              { 96000.0, 512, 0.25f }, { 48000.0, 0, 4.0f }, { 192000.0, 4096, 1.0f } };
    const char* names[] = { "pedal", "amp", "desk" };
    for (const auto& run : runs)
    {
        const double worst[] = { worstAgainstReference<PedalDistortion, ReferencePedal> (run),
                                 worstAgainstReference<AmpDistortion, ReferenceAmp> (run),
                                 worstAgainstReference<DeskDistortion, ReferenceDesk> (run) };
        for (int s = 0; s < 3; ++s)
        {
            std::printf ("%-5s %6.0f Hz, block %4d, peak %.2f: worst %.1f dB\n", names[s], run.rate, run.block, run.peak, worst[s]);
            // -130 dB is about 3.2e-7 of the peak, some five steps of 2^-24, which leaves room for
            // float rounding carried through the filters but not for a different formula.
            EXPECT_LE (worst[s], -130.0) << names[s] << " at " << run.rate << " Hz, block " << run.block << ", peak " << run.peak;
        }
    }
}
} // namespace
