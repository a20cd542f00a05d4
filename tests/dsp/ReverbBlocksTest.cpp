/*
 * Checks the small reverb blocks in two ways. The first tests compare combs, all-passes, filters,
 * detune and noise with values worked out independently: echo positions, transfer functions, swing
 * ranges and a known random sequence. The later ones run block-wise processing beside the
 * one-sample steps and demand the same bits, with clears and uneven block sizes in between. In
 * most tests the settings are written to the block first and init or prepare is called after them,
 * before any sound goes through.
 */
#include "AllPass.h"
#include "AllPass3Detuned.h"
#include "AllPassDampDetuned.h"
#include "Comb.h"
#include "CombDampLoHi.h"
#include "ReverbAlgo2/Detune.h"
#include "FlushDenormal.h"
#include "Noise.h"
#include "OnePoleFilter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace RuduzAvo;
using ReverbAlgo::OnePoleFilter;

namespace
{
// Sends one click and then silence through the block, which replaces x in place. The block keeps
// its state afterwards, so a second call without a new init would pick up the remaining tail.
template <typename Block>
std::vector<double> impulseResponse (Block& block, int length, double amplitude = 1.0)
{
    std::vector<double> out ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        double x = i == 0 ? amplitude : 0.0;
        block.process (x);
        out[(size_t) i] = x;
    }
    return out;
}

// Evaluates the filter's transfer function from its coefficients at z^-1 on the unit circle,
// without running any signal. It needs a prepared filter, since both the angle and the
// coefficients depend on the sample rate. The feedback coefficient is added in the denominator, so
// the pole lies at -a1.
double onePoleMagnitude (const OnePoleFilter& f, double hz)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * M_PI * hz / f.sampleRate);
    return std::abs ((f.b0 + f.b1 * z1) / (1.0 + f.a1 * z1));
}

struct DelayCase
{
    double rate;
    double delayMs;
    double gain;
};

const DelayCase delayCases[] = {
    { 44100.0, 1.0, 0.5 },   // 44.1 samples
    { 48000.0, 2.5, -0.7 },  // 120 samples
    { 96000.0, 0.0625, 0.3 } // 6 samples
};
} // namespace

TEST (ReverbBlocks, CombImpulseResponseRepeatsAtItsDelayWithFeedbackPowers)
{
    for (const auto& c : delayCases)
    {
        ReverbAlgo::Comb<1000> comb;
        comb.delayMs = c.delayMs;
        comb.feedback = c.gain;
        comb.init (c.rate);
        // Splits the delay into whole samples and a remainder: 1 ms at 44100 Hz is 44.1, so di is
        // 44 and fr about 0.1. The first echo is then 0.9 at sample 44 and 0.1 at sample 45.
        const double d = c.delayMs * 0.001 * c.rate;
        const int di = (int) d;
        const double fr = d - di;
        const auto h = impulseResponse (comb, 4 * di + 8);

        // First echo: the impulse split linearly over the two samples around d.
        EXPECT_NEAR (h[(size_t) di], 1.0 - fr, 1e-12) << c.rate;
        if (fr == 0.0)
        {
            // Echo k has been through the feedback k - 1 times, so a gain of -0.7 gives 1, -0.7
            // and 0.49.
            for (int k = 1; k <= 3; ++k)
                EXPECT_NEAR (h[(size_t) (k * di)], std::pow (c.gain, k - 1), 1e-12) << c.rate << " echo " << k;
            double others = 0.0;
            for (size_t i = 0; i < h.size(); ++i)
                if (i % (size_t) di != 0)
                    others += std::abs (h[i]);
            EXPECT_EQ (others, 0.0);
        }
        else
        {
            // Later echoes are left out here, because each further trip through the interpolation
            // spreads them over more samples.
            EXPECT_NEAR (h[(size_t) di + 1], fr, 1e-12);
        }
    }
}

TEST (ReverbBlocks, CombWithZeroDelayPassesItsInputAndFeedsItBack)
{
    ReverbAlgo::Comb<1000> comb;
    comb.feedback = 0.5;
    comb.init (48000.0);
    double x = 0.25;
    comb.process (x);
    EXPECT_DOUBLE_EQ (x, 0.25);
    // The first write after init lands in slot 0 and holds output times feedback plus input, here
    // 0.375.
    EXPECT_DOUBLE_EQ (comb.buffer[0], 0.25 * 0.5 + 0.25);
}

TEST (ReverbBlocks, CombStopsTheTailInsteadOfCrawlingThroughDenormals)
{
    ReverbAlgo::Comb<1000> comb;
    comb.delayMs = 1.0;
    comb.feedback = 0.5;
    comb.init (48000.0);
    const auto h = impulseResponse (comb, 200, 1e-310);
    // The first echo, 48 samples after the click, is the stored input and comes back unflushed.
    // The guard acts on the feedback, so the second echo is exactly zero.
    EXPECT_EQ (h[48], 1e-310);
    EXPECT_EQ (h[96], 0.0); // 5e-311 without the guard
}

TEST (ReverbBlocks, DelayBeyondTheMemoryIsHeldAtItsEnd)
{
    ReverbAlgo::Comb<10> comb;
    comb.delayMs = 50.0;
    comb.init (48000.0);
    // The delay asked for is 2400 samples, far more than the 10 ms of memory. The response runs a
    // little past the buffer size so that an echo held at the last slot still falls inside it.
    const auto h = impulseResponse (comb, comb.size + 4);
    const int longest = comb.size - 1;
    EXPECT_GE (longest, 480);
    EXPECT_EQ (h[(size_t) longest], 1.0);
    comb.setDelayMs (-5.0); // below zero: no delay
    double x = 0.5;
    comb.process (x);
    EXPECT_EQ (x, 0.5);
}

TEST (ReverbBlocks, AllPassImpulseResponseMatchesItsTransferFunction)
{
    for (const auto& c : delayCases)
    {
        const int di = (int) (c.delayMs * 0.001 * c.rate);
        // Delays with a fraction are skipped: linear interpolation loses high frequencies, so the
        // closed forms and the unit energy below would not hold.
        if (di != c.delayMs * 0.001 * c.rate)
            continue;

        ReverbAlgo::AllPass<10> schroeder; // (z^-D - g) / (1 - g z^-D)
        schroeder.delayMs = c.delayMs;
        schroeder.gain = c.gain;
        schroeder.init (c.rate);
        // Two hundred trips leave a remainder of at most about 0.7^200, far below the tolerance of
        // the energy check.
        const auto h = impulseResponse (schroeder, 200 * di);
        const double g = c.gain;
        EXPECT_NEAR (h[0], -g, 1e-12);
        EXPECT_NEAR (h[(size_t) di], 1.0 - g * g, 1e-12);
        // With g = 0.5 the Schroeder form gives -0.5, 0.75 and 0.375, and the lattice gives 0.5,
        // 0.75 and -0.375: the same sizes with the signs of the first and third turned round.
        EXPECT_NEAR (h[(size_t) (2 * di)], g * (1.0 - g * g), 1e-12);

        ReverbAlgo::AllPass3Detuned<1000> lattice; // (g + z^-D) / (1 + g z^-D), fixed at depth 0
        lattice.centreMs = c.delayMs;
        lattice.gain = c.gain;
        lattice.lfo.setFrequency (1.0);
        lattice.init (c.rate);
        const auto h3 = impulseResponse (lattice, 200 * di);
        EXPECT_NEAR (h3[0], g, 1e-12);
        EXPECT_NEAR (h3[(size_t) di], 1.0 - g * g, 1e-12);
        EXPECT_NEAR (h3[(size_t) (2 * di)], -g * (1.0 - g * g), 1e-12);

        // Unit energy: an all-pass.
        double e = 0.0, e3 = 0.0;
        for (size_t i = 0; i < h.size(); ++i)
        {
            e += h[i] * h[i];
            e3 += h3[i] * h3[i];
        }
        // For g = 0.5 the squares add up to 0.25 for the first sample and 0.5625 / (1 - 0.25) =
        // 0.75 for the echoes.
        EXPECT_NEAR (e, 1.0, 1e-9);
        EXPECT_NEAR (e3, 1.0, 1e-9);
    }
}

TEST (ReverbBlocks, OnePoleIsThreeDecibelsDownAtItsCutoff)
{
    for (double rate : { 44100.0, 96000.0 })
        for (double hz : { 100.0, 1000.0, 8000.0 })
            for (auto kind : { OnePoleFilter::Kind::lowPass, OnePoleFilter::Kind::highPass })
            {
                OnePoleFilter f (kind, hz);
                f.prepare (rate);
                // -3.0103 dB is 20 log10 (1 / sqrt (2)), the half-power point.
                EXPECT_NEAR (20.0 * std::log10 (onePoleMagnitude (f, hz)), -3.0103, 0.01) << rate << " " << hz;
                // A low-pass is checked near the bottom at 1 Hz, a high-pass 1 Hz below half the
                // rate, for instance at 22049 Hz.
                const double passband = kind == OnePoleFilter::Kind::lowPass ? 1.0 : rate / 2.0 - 1.0;
                EXPECT_NEAR (onePoleMagnitude (f, passband), 1.0, 1e-3);
            }
}

TEST (ReverbBlocks, OnePoleCutoffAboveHalfTheRateStaysStable)
{
    // Half of each rate is below the 20 kHz cutoff: 11025, 16000 and 19500 Hz.
    for (double rate : { 22050.0, 32000.0, 39000.0 })
    {
        OnePoleFilter f (OnePoleFilter::Kind::lowPass, 20000.0);
        f.prepare (rate);
        EXPECT_LT (std::abs (f.a1), 1.0) << rate; // pole inside the unit circle
        // In a lossless loop the damping alone must not make it grow.
        double y = 0.0, x = 1.0;
        for (int i = 0; i < 20000; ++i)
        {
            // The output becomes the next input, so a gain even slightly above 1 would build up
            // over 20000 trips.
            y = f.process (x);
            x = y;
        }
        EXPECT_TRUE (std::isfinite (y));
        EXPECT_LE (std::abs (y), 1.0 + 1e-9);
    }
}

TEST (ReverbBlocks, DampedCombFollowsItsLoopTransferFunction)
{
    // With the loop filter L(z), H = z^-D / (1 - g L(z) z^-D); at the comb's peaks z^-D = 1.
    const double rate = 48000.0;
    ReverbAlgo::CombDampLoHi<1000> comb;
    comb.delayMs = 1.0; // peaks every 1 kHz
    comb.feedback = 0.9;
    comb.lowPass.setFrequency (2000.0);
    comb.init (rate);
    for (double hz : { 1000.0, 4000.0, 8000.0 })
    {
        // Starts each frequency from silence, or the tail of the previous tone would add to the
        // measurement.
        comb.init (rate);
        const auto in = testing_support::sine (rate, hz, 0.0, 48000);
        std::vector<float> out (in.size());
        for (size_t i = 0; i < in.size(); ++i)
        {
            double x = in[i];
            comb.process (x);
            out[i] = (float) x;
        }
        // The three test frequencies are multiples of 1 kHz, where the 48-sample delay turns by
        // whole circles. The level then depends on the two loop filters and the feedback alone;
        // with no damping at all it would be 20 dB.
        const std::complex<double> z1 = std::polar (1.0, -2.0 * M_PI * hz / rate);
        const auto lp = (comb.lowPass.b0 + comb.lowPass.b1 * z1) / (1.0 + comb.lowPass.a1 * z1);
        const auto hp = (comb.highPass.b0 + comb.highPass.b1 * z1) / (1.0 + comb.highPass.a1 * z1);
        const double expectedDb = -20.0 * std::log10 (std::abs (1.0 - 0.9 * lp * hp));
        // Skips the first half second, about 500 trips round the loop, so that the level has
        // settled.
        EXPECT_NEAR (testing_support::magnitudeDb (out.data() + 24000, 24000, rate, hz), expectedDb, 0.1) << hz;
    }
}

TEST (ReverbBlocks, DetuneAtZeroDepthIsAZeroDelay)
{
    ReverbAlgo2::Detune detune;
    detune.lfo.setFrequency (10.0);
    detune.prepare (48000.0);
    for (int i = 0; i < 1000; ++i)
    {
        const double in = std::sin (i * 0.01);
        // Exact equality is meant: the oscillator keeps running, and any swing or interpolation
        // left at zero depth would change the value.
        EXPECT_EQ (detune.process (in), in);
    }
}

TEST (ReverbBlocks, DetuneSwingsBetweenTheEndsOfItsDepth)
{
    EXPECT_FLOAT_EQ (ReverbAlgo2::Detune::approximateSine (0.0), 0.0f);
    EXPECT_NEAR (ReverbAlgo2::Detune::approximateSine (M_PI), 0.0f, 1e-5);
    // The approximation peaks at 0.99479 rather than 1, and the swing limits further down follow
    // from that.
    EXPECT_NEAR (ReverbAlgo2::Detune::approximateSine (M_PI / 2), 0.99479, 1e-4);
    EXPECT_NEAR (ReverbAlgo2::Detune::approximateSine (-M_PI / 2), -0.99479, 1e-4);

    ReverbAlgo2::Detune detune;
    detune.depthMs = 3.0;
    detune.lfo.setFrequency (1.0);
    detune.prepare (48000.0);
    double lo = 1e9, hi = -1e9;
    // One second at 1 Hz is a whole cycle, so both ends of the swing are met. process sets
    // line.delayMs, which is why it is read after the call.
    for (int i = 0; i < 48000; ++i)
    {
        detune.process (0.0);
        lo = std::min (lo, detune.line.delayMs);
        hi = std::max (hi, detune.line.delayMs);
    }
    // The delay is depth * (1 + sine) / 2, so the ends are (1 - 0.99479) / 2 = 0.0026 and (1 +
    // 0.99479) / 2 = 0.9974 of the depth.
    EXPECT_NEAR (lo / 3.0, 0.0026, 2e-4);
    EXPECT_NEAR (hi / 3.0, 0.9974, 2e-4);
}

TEST (ReverbBlocks, DampedDetunedAllPassSwingsItsInnerDelay)
{
    ReverbAlgo::AllPassDampDetuned<10> ap;
    ap.gain = 0.2;
    ap.delayMs = 5.0;
    ap.depthMs = 5.0;
    ap.lfo.setFrequency (0.25);
    ap.init (48000.0);
    double lo = 1e9, hi = -1e9, peak = 0.0;
    // Four seconds at 0.25 Hz make one full cycle. A click every 10 ms keeps the filter ringing,
    // so that the peak is tested at all delays of the swing.
    for (int i = 0; i < 4 * 48000; ++i)
    {
        double x = (i % 480 == 0) ? 1.0 : 0.0;
        ap.process (x);
        peak = std::max (peak, std::abs (x));
        lo = std::min (lo, ap.innerDelay.delayMs);
        hi = std::max (hi, ap.innerDelay.delayMs);
    }
    // Unlike the detune above, this swing reaches both ends of its range to within 1e-6 ms.
    EXPECT_NEAR (lo, 0.0, 1e-6);
    EXPECT_NEAR (hi, 5.0, 1e-6);
    EXPECT_LT (peak, 1.5);
}

TEST (ReverbBlocks, SecondInitStartsFromSilenceWithTheSameSettings)
{
    ReverbAlgo::CombDampLoHi<1000> comb;
    comb.delayMs = 2.0;
    comb.feedback = 0.7;
    comb.lowPass.setFrequency (3000.0);
    comb.init (48000.0);
    const auto first = impulseResponse (comb, 2000);
    comb.init (48000.0);
    comb.init (48000.0);
    // Catches samples that survive in the memory; the exact comparison after it also catches
    // leftover filter state or a changed setting.
    for (double v : comb.buffer)
        ASSERT_EQ (v, 0.0);
    EXPECT_EQ (impulseResponse (comb, 2000), first);
}

TEST (ReverbBlocks, NoiseReproducesTheWindowsRuntimeSequence)
{
    // srand(0) then rand() ten times with the Windows C runtime.
    const int expected[] = { 38, 7719, 21238, 2437, 8855, 11797, 8365, 32285, 10450, 30612 };
    Noise::White a, b;
    a.seed (0);
    b.seed (0);
    for (int v : expected)
    {
        const double u = a.generate();
        // Maps 0 .. 32767 onto -1 .. 1, so the first value, 38, becomes about -0.99768.
        EXPECT_DOUBLE_EQ (u, v / 32767.0 * 2.0 - 1.0);
        // A second instance is not disturbed by the first.
        EXPECT_EQ (b.nextRandom(), v);
    }

    double lo = 1.0, hi = -1.0, mean = 0.0;
    for (int i = 0; i < 100000; ++i)
    {
        const double u = a.generate();
        lo = std::min (lo, u);
        hi = std::max (hi, u);
        mean += u / 100000.0;
    }
    EXPECT_GE (lo, -1.0);
    EXPECT_LE (hi, 1.0);
    // Shows that the draws come close to both ends of the range, not merely that they stay inside
    // it.
    EXPECT_LT (lo, -0.999);
    EXPECT_GT (hi, 0.999);
    EXPECT_NEAR (mean, 0.0, 0.01);
}

namespace
{
// Compares the stored bytes, so 0.0 and -0.0 count as different, which == would not notice.
bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; }

// Blocks of varied length, up to the longest a caller hands over.
template <typename Step, typename Block>
void expectBlocksMatchSteps (int length, Step&& step, Block&& block, const char* what)
{
    std::vector<double> signal ((size_t) length);
    std::uint32_t seed = 11;
    for (auto& x : signal)
    {
        // A fixed seed and unsigned wrap-around give the same signal on each call. The top 24 bits
        // divided by 2^24 make values from -0.5 up to just below 0.5.
        seed = seed * 1664525u + 1013904223u;
        x = (double) (seed >> 8) / 16777216.0 - 0.5;
    }
    auto stepped = signal, blocked = signal;
    // The whole signal goes through step before block is first called, so the two must not share
    // filters or counters.
    for (auto& x : stepped)
        step (x);
    const int sizes[] = { 1, 2, 5, 256, 64, 129, 31 };
    for (int start = 0, k = 0; start < length; ++k)
    {
        // The sizes repeat every 488 samples and the last block is cut to what is left: for 3000
        // samples, six rounds, then 1, 2, 5 and 64 instead of 256.
        const int n = std::min (sizes[(size_t) k % std::size (sizes)], length - start);
        block (blocked.data() + start, n);
        start += n;
    }
    for (size_t i = 0; i < signal.size(); ++i)
        ASSERT_TRUE (sameBits (stepped[i], blocked[i])) << what << ", sample " << i << ": " << blocked[i] << " / " << stepped[i];
}
} // namespace

// Two combs of different lengths side by side against each one's own steps, bit for bit: a
// click's tail down through the range where the loop flushes to zero, a clear in the middle
// (each comb then runs alone until its memory is rewritten), blocks of awkward sizes.
TEST (ReverbBlocks, CombPairMatchesEachCombsSteps)
{
    ReverbAlgo::CombDampLoHi<1000> steppedA, steppedB, pairA, pairB;
    for (auto* c : { &steppedA, &pairA, &steppedB, &pairB })
    {
        const bool first = c == &steppedA || c == &pairA;
        // The two combs differ in memory, delay and feedback, so their indices wrap at different
        // times within a shared block.
        c->capacityMs = first ? 10.0 : 3.0;
        c->delayMs = first ? 1.3 : 2.9;
        c->feedback = first ? 0.3 : -0.25;
        c->lowPass.setFrequency (first ? 4000.0 : 9000.0);
        c->init (44100.0);
    }
    const int length = 60000;
    std::vector<double> a ((size_t) length, 0.0), b ((size_t) length, 0.0);
    // At a feedback of 0.3 the click falls below the normal range of a double within about 34
    // trips of 57 samples, long before the clear at sample 40000.
    a[3] = 1e-290; // near the floor, so the tail reaches it soon
    b[0] = -3e-296;
    a[40000] = b[40001] = 0.7;
    // The copies are taken before processing, because the pair overwrites a and b in place.
    auto stepA = a, stepB = b;
    for (int i = 0; i < length; ++i)
    {
        if (i == 40000)
        {
            steppedA.clear();
            steppedB.clear();
        }
        steppedA.process (stepA[(size_t) i]);
        steppedB.process (stepB[(size_t) i]);
    }
    const int sizes[] = { 1, 517, 64, 3, 4096, 250 };
    for (int start = 0, k = 0; start < length; ++k)
    {
        if (start == 40000)
        {
            pairA.clear();
            pairB.clear();
        }
        int n = std::min (sizes[(size_t) k % std::size (sizes)], length - start);
        // Ends a block exactly at the clear, so the pair is cleared at the same sample as the
        // stepped combs. Here the block starting at 39966 shrinks from 64 to 34 samples.
        if (start < 40000 && start + n > 40000)
            n = 40000 - start;
        ReverbAlgo::CombDampLoHi<1000>::processBlockPair (pairA, a.data() + start, a.data() + start, pairB, b.data() + start,
                                                          b.data() + start, n);
        start += n;
    }
    bool reachedTheFloor = false;
    for (size_t i = 0; i < (size_t) length; ++i)
    {
        // Ignores the first 1000 samples, which are zero before the first echo anyway. Without a
        // zero later on, the test would not have covered the flush.
        reachedTheFloor = reachedTheFloor || (i < 40000 && stepA[i] == 0.0 && i > 1000);
        ASSERT_TRUE (sameBits (a[i], stepA[i]) && sameBits (b[i], stepB[i])) << "sample " << i;
    }
    EXPECT_TRUE (reachedTheFloor);
}

// The block forms against the one-sample steps they replace: the same bits, for a delay of
// zero (the input read at once), a delay that wraps around its memory, and a memory cleared
// in the middle of a tail (part of it silence until rewritten).
TEST (ReverbBlocks, BlockFormsMatchTheOneSampleSteps)
{
    for (double delayMs : { 0.0, 1.3, 9.9 })
    {
        ReverbAlgo::CombDampLoHi<1000> stepped, blocked;
        for (auto* c : { &stepped, &blocked })
        {
            // A small memory makes the indices wrap several times: 9.9 ms is about 437 samples,
            // against 3000 in a pass.
            c->capacityMs = 10.0;
            c->delayMs = delayMs;
            c->feedback = 0.8;
            c->lowPass.setFrequency (4000.0);
            c->init (44100.0);
        }
        // The second pass begins after a clear, with the same signal but with the indices wherever
        // the first pass left them.
        for (int pass = 0; pass < 2; ++pass)
        {
            expectBlocksMatchSteps (
                3000, [&] (double& x) { stepped.process (x); }, [&] (double* x, int n) { blocked.processBlock (x, x, n); },
                "comb");
            stepped.clear();
            blocked.clear();
        }

        // The inner swing within its memory, and swinging past its end (held there).
        for (double innerCapacityMs : { 100.0, 3.0 })
        {
            ReverbAlgo::AllPassDampDetuned<10> apStepped, apBlocked;
            for (auto* a : { &apStepped, &apBlocked })
            {
                a->gain = 0.4;
                a->delayMs = delayMs;
                a->depthMs = 4.0;
                a->innerDelay.capacityMs = innerCapacityMs;
                a->lfo.setFrequency (3.0);
                a->init (44100.0);
            }
            for (int pass = 0; pass < 2; ++pass)
            {
                // At 3 Hz, 30000 samples cover about two full swings of the inner delay.
                expectBlocksMatchSteps (
                    30000, [&] (double& x) { apStepped.process (x); },
                    [&] (double* x, int n) { apBlocked.processBlock (x, n); }, "all-pass");
                apStepped.clear();
                apBlocked.clear();
            }
        }
    }

    // A comb whose delay moves every sample, read where setDelayMs puts it.
    ReverbAlgo::CombDampLoHi<1000> stepped, blocked;
    for (auto* c : { &stepped, &blocked })
    {
        c->capacityMs = 10.0;
        c->feedback = 0.6;
        c->init (48000.0);
    }
    int t = 0;
    // Swings between 0.5 and 9.5 ms, inside the 10 ms of memory.
    auto delayAt = [] (int i) { return 5.0 + 4.5 * std::sin (0.003 * i); };
    // Holds the largest block that expectBlocksMatchSteps hands over, 256 samples.
    std::vector<int> reads (256);
    std::vector<double> fractions (256), feedbacks (256, 0.6);
    int u = 0;
    expectBlocksMatchSteps (
        4000,
        [&] (double& x) {
            stepped.setDelayMs (delayAt (t++));
            stepped.process (x);
        },
        [&] (double* x, int n) {
            // setDelayMs places the read index relative to the write index, so the loop walks the
            // write index ahead to note the reads for the whole block. It must then be put back,
            // because processBlockMoving starts writing from there.
            const int write = blocked.writeIndex;
            for (int k = 0; k < n; ++k)
            {
                blocked.setDelayMs (delayAt (u++));
                reads[(size_t) k] = blocked.readIndex;
                fractions[(size_t) k] = blocked.frac;
                blocked.stepWrite();
            }
            blocked.writeIndex = write;
            blocked.processBlockMoving (x, x, n, reads.data(), fractions.data(), feedbacks.data());
        },
        "moving comb");
}

TEST (ReverbBlocks, DenormalFlushKeepsNormalsZerosAndSigns)
{
    // This value lies a shade below the smallest normal double, about 2.2250739e-308, and must
    // still pass unchanged, so the flush may not start above it.
    const double smallest = 2.22507e-308;
    const struct
    {
        double in, out;
    } cases[] = {
        { 1.0, 1.0 }, { -1e-300, -1e-300 }, { smallest, smallest }, { -smallest, -smallest },
        { 1e-310, 0.0 }, { -1e-310, 0.0 }, { 4.9e-324, 0.0 }, { 0.0, 0.0 }, { -0.0, -0.0 },
        { INFINITY, INFINITY }, { -INFINITY, -INFINITY },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (sameBits (RuduzAvo::flushDenormal (c.in), c.out)) << c.in;
    // Checked on its own because a NaN may come back with other bits and still be a NaN.
    EXPECT_TRUE (std::isnan (RuduzAvo::flushDenormal (NAN)));
}
