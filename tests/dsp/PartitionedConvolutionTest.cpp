/*
 * Checks a partitioned convolution engine against references computed here: a direct
 * double-precision sum for its output, steady runs of the engine itself for the crossfades, and a
 * single-precision sum for its direct head. In the larger tests the caller prepares an engine,
 * then runEngine makes a response with it, swaps it in and processes a copy of the input in place,
 * block by block, with further swaps between blocks. That order matters, since a response is
 * refused by another engine and after a new preparation. The other tests drive the engine by hand
 * to check refusals, reset and allocations.
 */
#include "PartitionedConvolution.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

using RuduzAvo::PartitionedConvolution;

namespace
{
using Signal = std::vector<std::vector<float>>; // channel x samples

// The channels are drawn one after the other from one generator, so they differ, and the same
// arguments give the same signal again. With decaying set, sample i is scaled by 10^(-3 i /
// length): 1 at the start, about 0.032 halfway and close to 0.001 at the end, a fall of 60 dB.
Signal noise (int channels, int length, unsigned seed, bool decaying)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    Signal s ((std::size_t) channels, std::vector<float> ((std::size_t) length));
    for (auto& ch : s)
        for (int i = 0; i < length; ++i)
            ch[(std::size_t) i] = dist (gen) * (decaying ? std::pow (10.0f, -3.0f * (float) i / (float) length) : 1.0f);
    return s;
}

// The pointers lead into the signal's own vectors and hold only while it lives and is not resized.
// Callers here pass the list as a temporary that ends with the makeResponse statement, so the list
// itself must be read during that call.
std::vector<const float*> pointers (const Signal& s)
{
    std::vector<const float*> p;
    for (const auto& ch : s)
        p.push_back (ch.data());
    return p;
}

// A response that takes over at a given input sample.
struct Swap
{
    int atSample;
    // Not owned: the signal has to outlive the runEngine call that reads it.
    const Signal* response;
};

// Output sample n of the direct convolution, in double precision.
double referenceAt (const Signal& input, const Signal& response, int channel, int n)
{
    // A response with fewer channels than the input lends its last one to the rest, so a mono
    // response filters both sides of a stereo input.
    const auto& h = response[(std::size_t) std::min (channel, (int) response.size() - 1)];
    const auto& x = input[(std::size_t) channel];
    double sum = 0.0;
    // The input counts as zero before its first sample: at n = 2 a response of 15 taps adds only
    // three products, and x is never read at a negative index.
    const int taps = std::min ((int) h.size(), n + 1);
    for (int k = 0; k < taps; ++k)
        sum += (double) h[(std::size_t) k] * (double) x[(std::size_t) (n - k)];
    return sum;
}

// Feeds the input through the engine in blocks of the given sizes (cycled), swapping
// responses in at the block where their position falls (positions lie on block starts).
Signal runEngine (PartitionedConvolution& engine, const Signal& input, const std::vector<int>& blockSizes,
                  const Signal& first, std::vector<Swap> swaps = {}, std::vector<std::int64_t>* fadeStarts = nullptr)
{
    auto r = engine.makeResponse (pointers (first).data(), (int) first.size(), (int) first[0].size());
    EXPECT_TRUE (engine.swapResponse (r));

    // The engine overwrites its buffers, so it works on a copy and the input stays intact for the
    // references.
    Signal out = input;
    const int length = (int) input[0].size();
    std::size_t b = 0;
    std::size_t nextSwap = 0;
    std::vector<float*> ptrs (out.size());
    for (int start = 0; start < length;)
    {
        while (nextSwap < swaps.size() && swaps[nextSwap].atSample <= start)
        {
            const auto& s = *swaps[nextSwap].response;
            auto next = engine.makeResponse (pointers (s).data(), (int) s.size(), (int) s[0].size());
            EXPECT_TRUE (engine.swapResponse (next));
            // Read straight after the swap, as a later swap sets a new start. The value counts
            // samples from the beginning of the stream, the same scale as atSample.
            if (fadeStarts != nullptr)
                fadeStarts->push_back (engine.getCrossfadeStart());
            ++nextSwap;
        }
        int n = std::min (blockSizes[b++ % blockSizes.size()], length - start);
        // Cuts the block so that the next one starts on the swap. With blocks of 37 and a swap at
        // 1000, the block starting at 999 shrinks to one sample; the size pattern then goes on
        // with its next entry.
        if (nextSwap < swaps.size())
            n = std::min (n, swaps[nextSwap].atSample - start);
        for (std::size_t c = 0; c < out.size(); ++c)
            ptrs[c] = out[c].data() + start;
        engine.process (ptrs.data(), (int) ptrs.size(), n);
        start += n;
    }
    return out;
}

// Largest error against the direct convolution, in dB relative to its peak, at every `step`-th
// output sample.
double errorDb (const Signal& input, const Signal& out, const Signal& response, int step)
{
    double peak = 0.0, worst = 0.0;
    for (int c = 0; c < (int) out.size(); ++c)
    {
        for (int n = 0; n < (int) out[0].size(); n += step)
        {
            const double ref = referenceAt (input, response, c, n);
            peak = std::max (peak, std::abs (ref));
            worst = std::max (worst, std::abs (ref - (double) out[(std::size_t) c][(std::size_t) n]));
        }
    }
    // The floor keeps the logarithm finite when no sample differs at all. A limit of -120 dB
    // allows an error of one millionth of the reference's peak.
    return 20.0 * std::log10 (std::max (worst, 1e-30) / peak);
}

// Sizes run from 1 to maxSize inclusive. The fixed seed makes a failing pattern come back on the
// next run with the same standard library.
std::vector<int> randomBlockSizes (int count, int maxSize, unsigned seed)
{
    std::mt19937 gen (seed);
    std::uniform_int_distribution<int> dist (1, maxSize);
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i)
        sizes.push_back (dist (gen));
    return sizes;
}
} // namespace

TEST (PartitionedConvolution, MatchesTheDirectConvolutionForEveryLengthAndBlockPattern)
{
    struct Case
    {
        int head, maxPartition, responseLength, inputLength;
        std::vector<int> blocks;
    };
    // Lengths 15, 16 and 17 lie just under, at and just over a head of 16, where the first tap
    // beyond the head appears. The others include equal head and partition sizes, a head of one
    // sample, and blocks both shorter and longer than the partitions.
    const std::vector<Case> cases {
        { 16, 128, 1, 3000, { 1 } },
        { 16, 128, 15, 3000, { 7 } },
        { 16, 128, 16, 3000, { 16 } },
        { 16, 128, 17, 3000, { 5, 300, 1 } },
        { 16, 128, 64, 4000, { 33 } },
        { 16, 128, 1000, 6000, { 1 } },
        { 16, 128, 1000, 6000, { 4096 } },
        { 16, 128, 3001, 12000, randomBlockSizes (50, 700, 1) },
        { 16, 16, 777, 5000, { 3, 64, 1 } },
        { 64, 4096, 5000, 16000, { 64 } },
        { 64, 4096, 5000, 16000, randomBlockSizes (80, 4096, 2) },
        { 1, 64, 500, 3000, { 2, 1 } },
        { 16, 256, 6000, 20000, randomBlockSizes (60, 1500, 3) }, // a top level of many partitions
    };
    for (const auto& c : cases)
    {
        for (int channels : { 1, 2 })
        {
            const auto response = noise (channels, c.responseLength, 10u + (unsigned) c.responseLength, true);
            const auto input = noise (2, c.inputLength, 20u, false);
            // Takes the leading channels of the stereo noise, so the mono run hears the same left
            // input as the stereo one.
            const Signal in (input.begin(), input.begin() + channels);
            PartitionedConvolution engine;
            engine.prepare (channels, c.responseLength, c.head, c.maxPartition);
            const auto out = runEngine (engine, in, c.blocks, response);
            EXPECT_LT (errorDb (in, out, response, 1), -120.0)
                << "head " << c.head << ", response " << c.responseLength << ", channels " << channels << ", first block "
                << c.blocks[0];
        }
    }
}

// Every block pattern gives the same samples, bit for bit: the work per head period does not
// depend on how the host cuts the stream.
TEST (PartitionedConvolution, OneSecondResponseAtFortyEightKilohertzWithChangingBlocks)
{
    const int length = 48000;
    const auto response = noise (2, length, 3u, true);
    // One and a half times the response: from sample 47999 on, every tap takes part in the output.
    const auto input = noise (2, 3 * length / 2, 4u, false);
    Signal first;
    for (const auto& blocks : { std::vector<int> { 64 }, std::vector<int> { 512, 64 }, randomBlockSizes (40, 4096, 5), std::vector<int> { 1 } })
    {
        PartitionedConvolution engine;
        engine.prepare (2, length);
        const auto out = runEngine (engine, input, blocks, response);
        // Each reference sample costs up to 48000 products, so only every 97th is computed. As 97
        // is odd, the checked positions drift through all offsets within power-of-two partitions
        // rather than hitting the same one.
        EXPECT_LT (errorDb (input, out, response, 97), -120.0) << "first block " << blocks[0];
        // The first pattern's output becomes the yardstick, so the exact comparison below says
        // something only from the second pattern on.
        if (first.empty())
            first = out;
        EXPECT_TRUE (out == first) << "first block " << blocks[0];
    }
}

// A swap crossfades the outputs of the two responses: up to the fade's start the output is the
// previous response's, over the crossfade length N the k-th sample is old (1 - k / N) + new k / N,
// then the new response's alone. Each response's output is that of the engine running with it
// from the start; the fade starts once every level has the new one's, at most two of the
// largest partitions after the swap.
TEST (PartitionedConvolution, SwapCrossfadesTheOutputsOfBothResponses)
{
    struct Case
    {
        int head, maxPartition, maxLength, crossfade;
        std::vector<int> blocks;
    };
    // A crossfade of 1 gives the new response full weight at its first sample, a plain switch. The
    // others are shorter and longer than the largest partition.
    const std::vector<Case> cases {
        { 16, 256, 2600, 300, { 1 } },
        { 16, 256, 2600, 300, { 37 } },
        { 16, 256, 2600, 1, randomBlockSizes (30, 900, 11) },
        { 16, 256, 2600, 811, randomBlockSizes (30, 900, 12) },
        { 64, 4096, 48000, 2400, { 512 } },
        { 64, 4096, 48000, 2400, randomBlockSizes (40, 2000, 13) },
    };
    for (const auto& c : cases)
    {
        const double scale = (double) c.maxLength / 2600.0;
        const auto a = noise (2, c.maxLength - 100, 6u, true);
        const auto b = noise (2, (int) (900 * scale), 7u, true);
        const auto monoC = noise (1, c.maxLength, 8u, true);
        const auto input = noise (2, (int) (12000 * scale), 9u, false);
        // The gaps must outlast a transition, or the next swap is refused and runEngine reports a
        // failure. The tightest case is a crossfade of 811 with partitions up to 256: at most 2 *
        // 256 + 811 - 1 = 1322 samples, against a gap of 1333.
        const std::vector<Swap> swaps { { (int) (1000 * scale), &b }, { (int) (2333 * scale), &monoC },
                                        { (int) (4100 * scale), &a }, { (int) (7001 * scale), &b } };
        const auto label = "partitions up to " + std::to_string (c.maxPartition) + ", first block " + std::to_string (c.blocks[0]);

        // The reference for a swap is the engine itself with one response throughout, so ordinary
        // convolution rounding largely cancels and the limit below can be tighter than against the
        // direct sum.
        const auto steady = [&] (const Signal& response) {
            PartitionedConvolution engine;
            engine.prepare (2, c.maxLength, c.head, c.maxPartition);
            return runEngine (engine, input, { 64 }, response);
        };
        std::vector<Signal> alone;
        // Entry i is the response heard before swap i and entry i + 1 the one after it, so there
        // is one entry more than there are swaps.
        alone.push_back (steady (a));
        for (const auto& s : swaps)
            alone.push_back (steady (*s.response));

        PartitionedConvolution engine;
        engine.prepare (2, c.maxLength, c.head, c.maxPartition);
        engine.setCrossfadeLength (c.crossfade);
        std::vector<std::int64_t> fadeStarts;
        const auto out = runEngine (engine, input, c.blocks, a, swaps, &fadeStarts);
        ASSERT_EQ (fadeStarts.size(), swaps.size()) << label;

        double peak = 0.0, worst = 0.0;
        for (std::size_t i = 0; i < swaps.size(); ++i)
        {
            const std::int64_t fade = fadeStarts[i];
            EXPECT_GT (fade, swaps[i].atSample) << label;
            EXPECT_LE (fade - swaps[i].atSample, 2 * c.maxPartition) << label;
            EXPECT_LE (fade + c.crossfade - 1 - swaps[i].atSample, engine.getSwapTransitionLength()) << label;
            // Each pass covers the stretch from its own fade to the next one's start, and the
            // first also the samples before any fade. Together they check every output sample
            // once.
            const int from = i == 0 ? 0 : (int) fade;
            const int to = i + 1 < swaps.size() ? (int) fadeStarts[i + 1] : (int) input[0].size();
            for (std::size_t ch = 0; ch < 2; ++ch)
                for (int n = from; n < to; ++n)
                {
                    // Counted from 1, so the first faded sample already holds some of the new
                    // response: with a crossfade of 300 the weight is 1/300 at the fade's start
                    // and reaches 1 at fade + 299.
                    const double k = (double) (n - fade + 1);
                    const double w = n < fade ? 0.0 : std::min (1.0, k / (double) c.crossfade);
                    const double ref = (1.0 - w) * alone[i][ch][(std::size_t) n] + w * alone[i + 1][ch][(std::size_t) n];
                    peak = std::max (peak, std::abs (ref));
                    worst = std::max (worst, std::abs (ref - (double) out[ch][(std::size_t) n]));
                }
        }
        EXPECT_LT (20.0 * std::log10 (std::max (worst, 1e-30) / peak), -130.0) << label;
    }
}

// While a swap is in transition, until its fade has reached the new response alone (weight N / N),
// a further one is refused and changes nothing; it is taken from then on and hands back the
// response that faded out.
// Before anything has run (after a preparation or a reset) a swap takes over at once, and a
// reset ends a fade under way: the newest response alone is in the output.
TEST (PartitionedConvolution, SwapDuringTheTransitionIsRefusedUntilItEnds)
{
    const int length = 1000, crossfade = 50;
    PartitionedConvolution engine;
    engine.prepare (1, length, 16, 128);
    engine.setCrossfadeLength (crossfade);
    std::vector<Signal> s;
    std::vector<std::unique_ptr<PartitionedConvolution::Response>> r;
    for (unsigned seed : { 21u, 22u, 23u })
    {
        // The seed also shortens the response, giving lengths 979, 978 and 977, so that a length
        // alone tells which response the engine holds or hands back.
        s.push_back (noise (1, length - (int) seed, seed, true));
        r.push_back (engine.makeResponse (pointers (s.back()).data(), 1, (int) s.back()[0].size()));
    }
    // Long enough for the longest single call below. Its content changes with each call, as the
    // output replaces it, but only the swap state is looked at until the pulse.
    std::vector<float> x ((std::size_t) engine.getSwapTransitionLength(), 0.5f);
    float* p = x.data();

    ASSERT_TRUE (engine.swapResponse (r[0]));
    EXPECT_EQ (r[0], nullptr);
    EXPECT_TRUE (engine.canSwapNow());
    engine.process (&p, 1, 100);
    ASSERT_TRUE (engine.swapResponse (r[1]));
    // The outgoing response is still needed for the fade, so nothing is handed back yet.
    EXPECT_EQ (r[1], nullptr);
    // The number of processed samples after which the next one has weight 50/50. One sample
    // earlier, the next would still be blended at 49/50, which is why the swap is tried on both
    // sides of this count.
    const auto newAlone = engine.getCrossfadeStart() + crossfade - 1;
    ASSERT_GT (newAlone, 101);
    engine.process (&p, 1, (int) newAlone - 101);
    EXPECT_FALSE (engine.canSwapNow());
    EXPECT_FALSE (engine.swapResponse (r[2]));
    ASSERT_NE (r[2], nullptr);
    // The length reported is already that of the incoming response, and the refused swap has not
    // altered it.
    EXPECT_EQ (engine.getResponseLength(), length - 22);
    engine.process (&p, 1, 1);
    EXPECT_TRUE (engine.swapResponse (r[2]));
    ASSERT_NE (r[2], nullptr);
    // What comes back is the first response, 979 taps long, whose fade has just ended.
    EXPECT_EQ (r[2]->getLength(), length - 21);
    EXPECT_EQ (engine.getResponseLength(), length - 23);

    engine.process (&p, 1, 10);
    EXPECT_FALSE (engine.canSwapNow());
    engine.reset();
    // A unit pulse makes the output the response itself, so any rest of the older response or of
    // the earlier input would show up in the taps.
    std::vector<float> pulse ((std::size_t) length, 0.0f);
    pulse[0] = 1.0f;
    p = pulse.data();
    engine.process (&p, 1, length);
    for (int i = 0; i < length - 23; ++i)
        ASSERT_NEAR (pulse[(std::size_t) i], s[2][0][(std::size_t) i], 1e-5f) << "sample " << i;
    EXPECT_TRUE (engine.swapResponse (r[2]));
    EXPECT_EQ (engine.getResponseLength(), length - 21);
}

// A response within the direct head is filtered exactly as the plain sum over its taps, tap 0
// first, in single precision: the same samples, bit for bit, at any block pattern.
TEST (PartitionedConvolution, HeadIsTheTapByTapSumExactly)
{
    const int head = 64;
    for (int length : { 1, 17, 64 })
    {
        const auto response = noise (2, length, 30u + (unsigned) length, true);
        const auto input = noise (2, 3000, 31u, false);
        for (const auto& blocks : { std::vector<int> { 1 }, std::vector<int> { 3 }, std::vector<int> { 64 },
                                    std::vector<int> { 100, 7, 130 }, randomBlockSizes (40, 300, 32u) })
        {
            PartitionedConvolution engine;
            engine.prepare (2, length, head);
            const auto out = runEngine (engine, input, blocks, response);
            int mismatches = 0;
            for (std::size_t c = 0; c < 2; ++c)
                for (int n = 0; n < 3000; ++n)
                {
                    // Float addition rounds at each step, so the result depends on the order of
                    // the taps. Products beyond the response or before the input's start are zero
                    // and leave the sum unchanged.
                    float sum = 0.0f;
                    for (int k = 0; k < head; ++k)
                        sum += (k < length && n - k >= 0 ? input[c][(std::size_t) (n - k)] : 0.0f)
                               * (k < length ? response[c][(std::size_t) k] : 0.0f);
                    mismatches += out[c][(std::size_t) n] != sum;
                }
            EXPECT_EQ (mismatches, 0) << "length " << length << ", first block " << blocks[0];
        }
    }
}

TEST (PartitionedConvolution, NoLatencyAndSilenceAfterReset)
{
    PartitionedConvolution engine;
    engine.prepare (1, 300, 16, 64);
    const auto response = noise (1, 300, 12u, true);
    auto r = engine.makeResponse (pointers (response).data(), 1, 300);
    ASSERT_TRUE (engine.swapResponse (r));

    // A pulse at sample 0 has to bring tap 0 out at sample 0; a delay of even one sample would
    // shift the whole comparison.
    std::vector<float> x (400, 0.0f);
    x[0] = 1.0f;
    float* p = x.data();
    engine.process (&p, 1, 400);
    for (int i = 0; i < 300; ++i)
        ASSERT_NEAR (x[(std::size_t) i], response[0][(std::size_t) i], 1e-5f) << "sample " << i;
    for (int i = 300; i < 400; ++i)
        ASSERT_NEAR (x[(std::size_t) i], 0.0f, 1e-6f);

    // A loud input, then a reset: nothing of it comes back.
    std::vector<float> loud (1000, 1.0f);
    p = loud.data();
    // 700 samples fill the whole 300-tap history and stop partway through a block of 16 and of 64
    // (remainders 12 and 60), so the reset also meets partly gathered input.
    engine.process (&p, 1, 700);
    engine.reset();
    std::vector<float> quiet (2000, 0.0f);
    p = quiet.data();
    engine.process (&p, 1, 2000);
    // With the largest and the smallest sample both exactly zero, every sample is zero.
    EXPECT_EQ (*std::max_element (quiet.begin(), quiet.end()), 0.0f);
    EXPECT_EQ (*std::min_element (quiet.begin(), quiet.end()), 0.0f);
}

TEST (PartitionedConvolution, ResponseFromAnotherPreparationIsRefused)
{
    PartitionedConvolution a, b;
    a.prepare (2, 1000);
    b.prepare (2, 1000);
    const auto response = noise (2, 1000, 13u, true);
    auto r = a.makeResponse (pointers (response).data(), 2, 1000);
    EXPECT_FALSE (b.swapResponse (r));
    // A new preparation also shuts out responses the same engine made before it. The refused
    // response stays with the caller, and the engine still has none.
    a.prepare (2, 2000);
    EXPECT_FALSE (a.swapResponse (r));
    EXPECT_EQ (a.getResponseLength(), 0);
    ASSERT_NE (r, nullptr);
}

TEST (PartitionedConvolution, ProcessingAndSwappingAllocateNothing)
{
    PartitionedConvolution engine;
    engine.prepare (2, 96000);
    const auto first = noise (2, 96000, 14u, true);
    const auto second = noise (2, 4800, 15u, true);
    auto r1 = engine.makeResponse (pointers (first).data(), 2, 96000);
    auto r2 = engine.makeResponse (pointers (second).data(), 2, 4800);
    ASSERT_TRUE (engine.swapResponse (r1));

    auto io = noise (2, 4096, 16u, false);
    std::vector<float*> ptrs { io[0].data(), io[1].data() };
    const auto sizes = randomBlockSizes (200, 4096, 17);
    // Signals, responses, pointers and block sizes are all built before this point, since vectors
    // and makeResponse may allocate; only process, swapResponse and reset run while the count is
    // on.
    testing_support::AllocationScope scope;
    for (std::size_t i = 0; i < sizes.size(); ++i)
    {
        engine.process (ptrs.data(), 2, sizes[i]);
        if (i == 100)
            engine.swapResponse (r2);
        if (i == 150)
            engine.reset();
    }
    EXPECT_EQ (scope.count(), 0u);
}
