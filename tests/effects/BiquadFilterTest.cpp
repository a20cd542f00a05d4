/*
 * Checks a biquad filter in two ways: its magnitude response against known values for each design,
 * and its processing paths against each other. One table of cases feeds nearly all of this, and
 * the series test picks entries from it by position. Response tests measure the gain of a sine
 * through a prepared filter within a tolerance. The path tests compare floats with exact equality,
 * so a reordered or differently rounded operation in one path makes them fail.
 */
#include "BiquadFilter.h"
#include "EffectTestUtil.h"

#include <gtest/gtest.h>

using namespace effect_test;

namespace
{
struct FilterCase
{
    const char* name;
    // Passed to setType as it is. The table uses 0 to 13, and a test below relies on 14 being out
    // of range.
    int type;
    float frequency;
    // Its meaning depends on the type. For type 10 it is a bandwidth in hertz: 200 around 1000 Hz
    // acts as a Q of 1000 / 200 = 5, which gives the -3.25 dB expected at 900 Hz.
    double q;
    float gainDb;
    double rate;
    std::vector<std::pair<double, double>> expected; // frequency, magnitude in dB
};

// Expected magnitudes follow from each design's defining properties: -3.01 dB at the corner of
// the plain designs, the peak gain at the centre, the analog prototype matched at fs/6 and fs/3,
// the all-pass flat, the shelves' overshoot from their bandwidth-in-octaves slope.
const FilterCase filterCases[] = {
    { "FirstOrderLowPass", 0, 1000.0f, 0.707, 0.0f, 48000.0, { { 100.0, -0.043 }, { 1000.0, -3.010 }, { 10000.0, -21.401 } } },
    { "BilinearLowPass20k", 1, 20000.0f, 0.7071, 0.0f, 48000.0, { { 1000.0, 0.0 }, { 22000.0, -12.591 } } },
    { "FirstOrderHighPass", 2, 15.0f, 0.707, 0.0f, 48000.0, { { 15.0, -3.010 }, { 100.0, -0.097 } } },
    { "SecondOrderHighPass", 3, 1000.0f, 0.7071, 0.0f, 48000.0, { { 100.0, -40.025 }, { 1000.0, -3.010 }, { 5000.0, -0.006 } } },
    { "PeakingBoost", 4, 1000.0f, 1.0, 6.0f, 48000.0, { { 100.0, 0.128 }, { 1000.0, 6.0 } } },
    { "PeakingCut96k", 4, 1000.0f, 1.0, -6.0f, 96000.0, { { 1000.0, -6.0 }, { 3000.0, -1.352 } } },
    { "BandAdded", 5, 958.0f, 2.6, 6.0f, 48000.0, { { 100.0, 0.038 }, { 958.0, 6.0 } } },
    { "MatchedPeaking", 6, 5400.0f, 5.0, -8.7f, 48000.0, { { 1000.0, -0.041 }, { 5400.0, -8.7 } } },
    { "MatchedPeaking44k", 6, 5400.0f, 5.0, -8.7f, 44100.0, { { 5400.0, -8.7 } } },
    { "MatchedFirstOrderLowPass", 7, 16000.0f, 0.707, 0.0f, 48000.0, { { 1000.0, -0.012 }, { 16000.0, -3.143 }, { 23000.0, -5.076 } } },
    // Matched to the analog prototype (-0.110 dB at 8 kHz, -1.491 dB at 16 kHz); a bilinear
    // design would be near -12.6 dB at 22 kHz.
    { "MatchedLowPass20k", 8, 20000.0f, 0.7071, 0.0f, 48000.0, { { 8000.0, -0.110 }, { 16000.0, -1.491 }, { 22000.0, -3.119 } } },
    { "MatchedLowPass20k44k", 8, 20000.0f, 0.7071, 0.0f, 44100.0, { { 7350.0, -0.079 }, { 14700.0, -1.112 } } },
    { "BandPassUnityPeak", 9, 1000.0f, 2.0, 0.0f, 48000.0, { { 500.0, -10.014 }, { 1000.0, 0.0 } } },
    { "BandPassBandwidth", 10, 1000.0f, 200.0, 0.0f, 48000.0, { { 900.0, -3.25 }, { 1000.0, 0.0 } } },
    { "AllPass", 11, 1000.0f, 0.7, 0.0f, 48000.0, { { 300.0, 0.0 }, { 1000.0, 0.0 }, { 5000.0, 0.0 } } },
    { "LowShelfOvershoot", 12, 317.5f, 0.707, 12.0f, 48000.0, { { 20.0, 12.025 }, { 142.0, 12.708 }, { 711.0, -0.708 }, { 10000.0, -0.005 } } },
    { "HighShelf", 13, 1270.0f, 0.707, 6.0f, 48000.0, { { 100.0, -0.018 }, { 20000.0, 6.001 } } },
};

class BiquadResponse : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P (BiquadResponse, MagnitudeAtChosenFrequencies)
{
    const auto& fc = GetParam();
    for (const auto& [frequency, expectedDb] : fc.expected)
    {
        // A new filter for each frequency, so that no state left by one sine disturbs the next
        // measurement.
        BiquadFilter filter;
        filter.setType (fc.type);
        filter.setFrequency (fc.frequency);
        filter.setQ (fc.q);
        filter.setGainDb (fc.gainDb);
        filter.prepare (makeSpec (fc.rate));
        EXPECT_NEAR (sineGainDb (filter, fc.rate, frequency), expectedDb, 0.05) << "at " << frequency << " Hz";
    }
}

// The names become test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P (Types, BiquadResponse, ::testing::ValuesIn (filterCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (BiquadFilter, FrequencyIsClampedBelowNyquist)
{
    BiquadFilter filter;
    filter.setType (BiquadFilter::secondOrderLowPass);
    filter.prepare (makeSpec (48000.0));
    filter.setFrequency (30000.0f);
    // 30000 Hz lies above the Nyquist frequency of 24000 Hz, so the filter holds about 23952 Hz
    // instead.
    EXPECT_DOUBLE_EQ (filter.getFrequency(), 48000.0 * 0.49900001287460327);

    const auto before = filter.getCoefficients();
    filter.setFrequency (30000.0f); // approximately equal to nothing new: no recompute, same result
    EXPECT_EQ (filter.getCoefficients(), before);
}

TEST (BiquadFilter, TypeOutsideRangeKeepsCoefficients)
{
    BiquadFilter filter;
    filter.prepare (makeSpec (48000.0));
    filter.setType (BiquadFilter::peaking);
    filter.setGainDb (6.0f);
    // Taken after prepare and both setters, so it holds the coefficients of the 6 dB peak, which
    // the rejected type must leave as they are.
    const auto before = filter.getCoefficients();
    filter.setType (14);
    EXPECT_EQ (filter.getCoefficients(), before);
}

TEST (BiquadFilter, SettersIgnoreValuesWithinRounding)
{
    BiquadFilter filter;
    filter.setType (BiquadFilter::peaking);
    filter.prepare (makeSpec (48000.0));
    filter.setQ (2.0);
    filter.setGainDb (6.0f);
    const auto before = filter.getCoefficients();

    // The next double above 2.0 is about 4.4e-16 away and counts as equal, so the stored value
    // does not move. The 1e-12 used below is over two thousand such steps and must be accepted.
    filter.setQ (std::nextafter (2.0, 3.0));
    EXPECT_EQ (filter.getQ(), 2.0);
    filter.setQ (2.0 + 1e-12);
    EXPECT_NE (filter.getQ(), 2.0);
    // Going back to 2.0 computes the coefficients again, and the same inputs must give exactly the
    // same numbers.
    filter.setQ (2.0);
    EXPECT_EQ (filter.getCoefficients(), before);
}

// The block path runs both channels in one loop, the inline per-sample path skips the mix and
// the inline block path does either; every design gives, sample for sample and bit for bit, what
// the per-sample path gives, with a different signal on each channel.
TEST (BiquadFilter, PerSampleAndBlockPathsAgree)
{
    for (const auto& fc : filterCases)
    {
        // One filter for each path, since each keeps its own state: a takes buffers, b single
        // samples with the mix, c single samples inline and d inline blocks.
        BiquadFilter a, b, c, d;
        for (auto* f : { &a, &b, &c, &d })
        {
            f->setType (fc.type);
            f->setFrequency (fc.frequency);
            f->setQ (fc.q);
            f->setGainDb (fc.gainDb);
            f->prepare (makeSpec (fc.rate, 512, 2));
        }
        const auto left = testing_support::sine (fc.rate, 700.0, -6.0, 2000);
        const auto right = testing_support::sine (fc.rate, 3100.0, -3.0, 2000);
        juce::AudioBuffer<float> block (2, 2000);
        block.copyFrom (0, 0, left.data(), 2000);
        block.copyFrom (1, 0, right.data(), 2000);
        // A deep copy, which must be made before the loop because a overwrites block in place.
        juce::AudioBuffer<float> inlineBlock (block);
        // Four blocks of 500, so the filter state has to carry over from one block to the next.
        for (int start = 0; start < 2000; start += 500)
        {
            // The view refers to block's own memory, so processing it writes the result straight
            // into block.
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, start, 500);
            a.process (view);
            float* inlineView[] = { inlineBlock.getWritePointer (0, start), inlineBlock.getWritePointer (1, start) };
            d.processInline (inlineView, 2, 500);
        }
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_EQ (inlineBlock.getSample (0, (int) i), block.getSample (0, (int) i)) << fc.name << " left " << i;
            ASSERT_EQ (inlineBlock.getSample (1, (int) i), block.getSample (1, (int) i)) << fc.name << " right " << i;
            // The last argument is the channel, which selects the state to use. Left and right
            // samples alternate here, so mixed-up states would show at once.
            ASSERT_EQ (b.process (left[i], 0), block.getSample (0, (int) i)) << fc.name << " left " << i;
            ASSERT_EQ (b.process (right[i], 1), block.getSample (1, (int) i)) << fc.name << " right " << i;
            ASSERT_EQ (c.processSampleInline (left[i], 0), block.getSample (0, (int) i)) << fc.name << " left " << i;
            ASSERT_EQ (c.processSampleInline (right[i], 1), block.getSample (1, (int) i)) << fc.name << " right " << i;
        }
    }
}

// The textbook recursion in double precision, one sample at a time: what every block path must
// give bit for bit.
std::vector<float> referenceFilter (const BiquadFilter& f, const std::vector<float>& in)
{
    // The coefficients are already divided by a0, so the recursion needs no a0 term.
    const auto [b0, b1, b2, a1, a2] = f.getCoefficients();
    // Decibels to a linear factor: 6 dB gives about 1.995. It is used for the band-added design
    // alone.
    const double wet = std::pow (10.0, f.getGainDb() / 20.0);
    const bool bandAdded = f.getType() == BiquadFilter::bandAdded;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    std::vector<float> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        const double x = in[i];
        // The order of the additions matters: floating-point sums depend on it, and the results
        // are compared bit for bit.
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The rounding comes before y is stored in y1, so the band-added design feeds the rounded
        // value back into the recursion. Rounding just the output would give other bits.
        if (bandAdded)
            y = (float) y;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        // The band is added on top of the input: at the centre, where the band equals the input, 6
        // dB gives x + 0.995 * x = 1.995 * x.
        out[i] = bandAdded ? (float) (x + (double) ((float) wet - 1.0f) * y) : (float) y;
    }
    return out;
}

// The block size of 4096 is the longest block that the tests using this helper send.
void setUp (BiquadFilter& f, const FilterCase& fc, int channels)
{
    f.setType (fc.type);
    f.setFrequency (fc.frequency);
    f.setQ (fc.q);
    f.setGainDb (fc.gainDb);
    f.prepare (makeSpec (fc.rate, 4096, channels));
}

// Stereo blocks of every length (the packed path takes four samples at a time, then single
// ones) and mono blocks against the plain recursion, channel by channel, for every design.
TEST (BiquadFilter, BlockPathsMatchThePlainRecursion)
{
    const int lengths[] = { 1, 2, 3, 4, 5, 7, 64, 511, 1000 };
    for (const auto& fc : filterCases)
    {
        BiquadFilter stereo, mono;
        setUp (stereo, fc, 2);
        setUp (mono, fc, 1);
        const auto left = testing_support::sine (fc.rate, 700.0, -6.0, 2000);
        const auto right = testing_support::sine (fc.rate, 3100.0, -3.0, 2000);
        // Reads just the settings and coefficients of the filter, not its state, so it can run
        // before the filter has processed anything.
        const auto expectedLeft = referenceFilter (stereo, left);
        const auto expectedRight = referenceFilter (stereo, right);
        auto l = left, r = right, m = left;
        size_t start = 0;
        for (size_t k = 0; start < l.size(); ++k)
        {
            // The nine lengths add up to 1597, then the list starts again: 1 to 64 bring the total
            // to 1683, and the 511 that follows is cut to the remaining 317. Blocks thus also
            // start at odd offsets and with state left by blocks of other lengths.
            const int n = std::min (lengths[k % std::size (lengths)], (int) (l.size() - start));
            float* data[] = { l.data() + start, r.data() + start };
            stereo.process (data, 2, n);
            // The mono filter gets the left signal, so it is held to the same expected output as
            // the left channel of the stereo one.
            float* monoData[] = { m.data() + start };
            mono.process (monoData, 1, n);
            start += (size_t) n;
        }
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_EQ (l[i], expectedLeft[i]) << fc.name << " left " << i;
            ASSERT_EQ (r[i], expectedRight[i]) << fc.name << " right " << i;
            ASSERT_EQ (m[i], expectedLeft[i]) << fc.name << " mono " << i;
        }
    }
}

// A series gives bit for bit what the filters' own block drivers give one after the other,
// whatever state each filter is in: fully wet (plain or band-added, paired or alone), fully
// dry, fading out, or at a partial mix.
TEST (BiquadFilter, SeriesMatchesTheFiltersOneAfterAnother)
{
    enum State { wet, dry, fading, halfMix };
    struct SeriesCase
    {
        const char* name;
        std::vector<std::pair<int, State>> filters; // index into filterCases, state
        int channels;
    };
    // The first number of each pair is a position in filterCases, not a type: 6 is BandAdded,
    // whose type is 5. Adding or moving an entry in that table changes what these cases test.
    const SeriesCase cases[] = {
        { "TwoWet", { { 3, wet }, { 10, wet } }, 2 },
        { "WetDryWet", { { 3, wet }, { 15, dry }, { 16, wet } }, 2 },
        { "BandAddedFirst", { { 6, wet }, { 4, wet }, { 7, wet } }, 2 },
        { "BandAddedSecond", { { 4, wet }, { 6, wet } }, 2 },
        { "ThreeWet", { { 15, wet }, { 16, wet }, { 8, wet } }, 2 },
        { "FadingBetween", { { 15, wet }, { 16, fading }, { 12, wet } }, 2 },
        { "HalfMix", { { 15, halfMix }, { 16, wet } }, 2 },
        { "Mono", { { 15, wet }, { 16, wet } }, 1 },
        { "BandsAmongPlain", { { 2, wet }, { 0, wet }, { 6, wet }, { 7, wet }, { 6, wet } }, 2 },
        { "MoreThanOnePass", { { 3, wet }, { 15, wet }, { 16, dry }, { 10, wet }, { 12, wet }, { 13, wet }, { 14, wet } }, 2 },
        { "MonoMixed", { { 6, wet }, { 16, fading }, { 3, wet } }, 1 },
    };
    // A full round is 4681 samples. Two rounds and the first four lengths reach 9947 of 12000, so
    // the last block is cut from 4096 to 2053.
    const int lengths[] = { 64, 3, 517, 1, 4096 };
    for (const auto& sc : cases)
    {
        // Each filter exists twice with the same settings, once for the series and once to be run
        // alone. The vectors get their full size here and must not grow later, since pointers to
        // their elements are taken below.
        std::vector<BiquadFilter> series (sc.filters.size()), alone (sc.filters.size());
        for (size_t k = 0; k < sc.filters.size(); ++k)
            for (auto* f : { &series[k], &alone[k] })
            {
                // A copy, so the table keeps its own rates. Filters in one series share the audio
                // and so need the same rate, although entry 8, for one, is listed at 44100 Hz.
                auto fc = filterCases[sc.filters[k].first];
                fc.rate = 48000.0;
                setUp (*f, fc, sc.channels);
                const State state = sc.filters[k].second;
                if (state == dry)
                {
                    // Switched off and prepared again: the ramp is over at once.
                    f->setIsPowered (false);
                    f->prepare (makeSpec (48000.0, 4096, sc.channels));
                }
                // Switched off without a second prepare, so the fade is still to come and runs
                // during the first blocks.
                if (state == fading)
                    f->setIsPowered (false);
                // Set after prepare as well, so the mix first ramps and then stays at 50 %.
                if (state == halfMix)
                    f->setMix (50.0);
            }
        std::vector<BiquadFilter*> pointers;
        for (auto& f : series)
            pointers.push_back (&f);

        const int total = 12000;
        auto a = testing_support::sine (48000.0, 440.0, -3.0, total);
        auto b = testing_support::sine (48000.0, 5100.0, -9.0, total);
        // Copied before anything is processed, so both routes start from the same input.
        auto c = a, d = b;
        int start = 0;
        for (size_t k = 0; start < total; ++k)
        {
            const int n = std::min (lengths[k % std::size (lengths)], total - start);
            float* viaSeries[] = { a.data() + start, b.data() + start };
            // Both routes get the same block boundaries, so the mix ramps advance by the same
            // lengths and the outputs can be compared bit for bit.
            BiquadFilter::processSeries (pointers.data(), (int) pointers.size(), viaSeries, sc.channels, n);
            float* oneByOne[] = { c.data() + start, d.data() + start };
            for (auto& f : alone)
                f.process (oneByOne, sc.channels, n);
            start += n;
        }
        for (int i = 0; i < total; ++i)
        {
            ASSERT_EQ (a[(size_t) i], c[(size_t) i]) << sc.name << " left " << i;
            // In the mono cases neither route is given the second channel to process, so this
            // still catches a write to it.
            ASSERT_EQ (b[(size_t) i], d[(size_t) i]) << sc.name << " right " << i;
        }
        // Equal output so far is not enough: the ramps must also stand at the same level, because
        // the next block would carry on from there.
        for (size_t k = 0; k < series.size(); ++k)
            EXPECT_EQ (series[k].getWetLevelDb (0), alone[k].getWetLevelDb (0)) << sc.name;
    }
}
} // namespace
