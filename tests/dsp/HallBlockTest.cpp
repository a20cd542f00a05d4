#include "AllPass3Detuned.h"
#include "FastExp.h"
#include "OnePoleFilter.h"
#include "ReverbAlgo2/ReverbAPL.h"
#include "ReverbHall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace RuduzAvo;
using RuduzAvo::ReverbAlgo2::ReverbAPL;
using RuduzAvo::ReverbAlgo2::Stage;

namespace
{
// The hall engine one sample at a time, as it was before it ran in blocks: glide steps, the
// eight stages in the crossing order, each stage all-pass, all-pass, delay, high-pass, low-pass.
double referenceStage (Stage& s, double x)
{
    s.allPassA.process (x);
    s.allPassB.process (x);
    x = s.delayLine.processPlain (x);
    x = s.highPass.process (x);
    return s.lowPass.process (x);
}

void referenceProcess (ReverbAPL& e, double& left, double& right)
{
    const double fraction = e.roomSize / 100.0;
    if (e.sizeFractionSmoother.step (fraction))
        e.loopGain = ReverbAPL::loopGainFor (e.length, e.sizeFractionSmoother.getCurrent());
    else if (e.lengthSmoother.step (e.length))
        e.loopGain = ReverbAPL::loopGainFor (e.lengthSmoother.getCurrent(), fraction);

    if (e.sizePercentSmoother.step (e.roomSize))
    {
        const double h = ReverbAPL::scaleFor (e.sizePercentSmoother.getCurrent());
        for (size_t i = 0; i < 4; ++i)
        {
            e.leftStages[i].setScale (h);
            e.rightStages[i].setScale (h);
        }
    }

    double outL[4] {}, outR[4] {};
    double sumL = 0.0, sumR = 0.0;
    for (size_t i = 0; i < 4; ++i)
    {
        const double inL = e.inputEnabled[i] ? left : 0.0;
        const double inR = e.inputEnabled[i] ? right : 0.0;
        double pL, pR;
        if (i == 0)
        {
            pL = e.crossFeedback[1];
            pR = e.crossFeedback[0];
        }
        else if (i == 2)
        {
            pL = outR[1];
            pR = outL[1];
        }
        else
        {
            pL = outL[i - 1];
            pR = outR[i - 1];
        }
        outL[i] = referenceStage (e.leftStages[i], inL + e.loopGain * pL);
        outR[i] = referenceStage (e.rightStages[i], inR + e.loopGain * pR);
        if (e.outputEnabled[i])
        {
            sumL += outL[i];
            sumR += outR[i];
        }
    }
    e.crossFeedback = { outL[3], outR[3] };
    left = 0.5 * sumL;
    right = 0.5 * sumR;
}

// The glide's gains and scales by the library's exp, as the reference above had them.
double libraryLoopGain (double lengthSeconds, double sizeFraction)
{
    const double lengthMs = lengthSeconds * 1000.0;
    if (lengthMs == 0.0)
        return 0.0;
    return std::exp (ReverbAlgo2::EngineLimits::lnThousandth * (std::exp (ReverbAlgo2::EngineLimits::lnTwentyFive * sizeFraction) * 0.2 * 200.0 / lengthMs));
}

// What happens to both halls at a given sample of the run.
struct Event
{
    double atSeconds;
    std::function<void (ReverbHall&)> apply;
};

// Feeds the same noise with bursts of silence to a hall run in blocks of random sizes (1 to 4096)
// and to the reference, applying the events to both; returns the largest output difference.
double largestDifference (double rate, const std::vector<Event>& events, double seconds, unsigned seed)
{
    ReverbHall blocks, reference;
    for (auto* h : { &blocks, &reference })
    {
        h->init ((float) rate);
        h->setTime (5.0f);
        h->setSize (25.0f);
        h->setDamp (10000.0f);
        h->setDetune (5.0f);
    }

    std::minstd_rand rng (seed);
    std::uniform_real_distribution<double> noise (-0.5, 0.5);
    std::uniform_int_distribution<int> blockSize (1, 4096);
    const int total = (int) (seconds * rate);
    std::vector<double> l, r, refL, refR;
    size_t nextEvent = 0;
    double worst = 0.0;
    for (int done = 0; done < total;)
    {
        int n = std::min (blockSize (rng) >> (rng() % 8), total - done);
        n = std::max (n, 1);
        while (nextEvent < events.size() && (int) (events[nextEvent].atSeconds * rate) <= done)
        {
            events[nextEvent].apply (blocks);
            events[nextEvent].apply (reference);
            ++nextEvent;
        }
        if (nextEvent < events.size())
            n = std::min (n, std::max (1, (int) (events[nextEvent].atSeconds * rate) - done));

        l.resize ((size_t) n);
        r.resize ((size_t) n);
        const bool quiet = (done / (int) (0.3 * rate)) % 3 == 2;
        for (int k = 0; k < n; ++k)
        {
            l[(size_t) k] = quiet ? 0.0 : noise (rng);
            r[(size_t) k] = quiet ? 0.0 : noise (rng);
        }
        refL = l;
        refR = r;
        blocks.processBlock (l.data(), r.data(), n);
        for (int k = 0; k < n; ++k)
        {
            referenceProcess (reference.engine, refL[(size_t) k], refR[(size_t) k]);
            worst = std::max ({ worst, std::abs (l[(size_t) k] - refL[(size_t) k]), std::abs (r[(size_t) k] - refR[(size_t) k]) });
        }
        done += n;
    }
    return worst;
}
} // namespace

// Run in blocks, the hall gives exactly the samples of the sample-by-sample engine: at rest,
// while its size and decay glide (down to the smallest room, whose delays are the shortest, and
// up to the largest, whose delays reach nearly across their memories),
// at the deepest modulation, after a clear (memories partly older than the clear), with stage
// pairs switched off, with LFOs that no longer run alike and with an all-pass of no delay.
TEST (HallBlocks, BlockProcessingMatchesTheSampleBySampleHall)
{
    const std::vector<Event> events = {
        { 0.5, [] (ReverbHall& h) { h.setSize (0.0f); } },
        { 0.9, [] (ReverbHall& h) { h.setTime (0.4f); } },
        { 1.0, [] (ReverbHall& h) { h.setDetune (100.0f); } },
        { 1.4, [] (ReverbHall& h) { h.clear(); } },
        { 1.6, [] (ReverbHall& h) { h.setSize (50.0f); h.setTime (12.0f); } },
        { 1.65, [] (ReverbHall& h) { h.setSize (10.0f); } },
        { 2.0, [] (ReverbHall& h) { h.setDamp (3000.0f); h.setDetune (0.0f); } },
        { 2.2, [] (ReverbHall& h) { h.engine.inputEnabled = { true, false, true, false }; h.engine.outputEnabled = { false, true, true, false }; } },
        { 2.5, [] (ReverbHall& h) { h.clear(); h.setSize (40.0f); } },
        { 2.7, [] (ReverbHall& h) { h.engine.rightStages[1].allPassB.lfo.phase = 1.0; h.engine.leftStages[2].allPassA.lfo.setFrequency (3.0); } },
        // The largest room: its delays fill nearly the whole of their memories.
        { 3.0, [] (ReverbHall& h) { h.setSize (100.0f); } },
        // Once the size rests: one all-pass under a sample of delay, read from its input.
        { 3.6, [] (ReverbHall& h) { h.engine.leftStages[0].allPassA.centreMs = 0.01; } },
    };
    // At 8 kHz the smallest room's shortest delay (80 samples) is shorter than a run.
    for (const double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        EXPECT_EQ (largestDifference (rate, events, 4.0, (unsigned) rate), 0.0) << rate << " Hz";
}

// An engine whose stages have no delay (nothing configured) needs each sample's input for that
// sample's output: blocks fall back to one sample at a time and still match.
TEST (HallBlocks, StagesWithoutDelayFallBackToSingleSamples)
{
    ReverbAPL blocks, reference;
    for (auto* e : { &blocks, &reference })
    {
        e->init (48000.0);
        e->setLength (1.0);
        e->setRoomSize (30.0);
    }
    std::vector<double> l (700), r (700);
    for (size_t k = 0; k < l.size(); ++k)
    {
        l[k] = std::sin (0.01 * (double) k);
        r[k] = k == 3 ? 1.0 : 0.0;
    }
    auto refL = l, refR = r;
    blocks.processBlock (l.data(), r.data(), (int) l.size());
    for (size_t k = 0; k < l.size(); ++k)
    {
        referenceProcess (reference, refL[k], refR[k]);
        ASSERT_EQ (l[k], refL[k]) << k;
        ASSERT_EQ (r[k], refR[k]) << k;
    }
}

// The block forms of the modulated all-pass and the one-pole give process() on each sample:
// with a zero centre delay (the current input read), swinging through zero, deep and fast, and
// right after a clear.
TEST (HallBlocks, BuildingBlocksInBlocksMatchTheirSteps)
{
    struct Case
    {
        double centreMs, depthMs, lfoHz;
        bool clearFirst;
    };
    const Case cases[] = { { 0.0, 0.0, 1.0, false }, { 2.0, 10.0, 7.0, false }, { 23.1, 3.0, 1.0, true }, { 80.0, 0.15, 0.25, true } };
    for (const auto& c : cases)
    {
        ReverbAlgo::AllPass3Detuned<1000> block, step;
        ReverbAlgo::OnePoleFilter lowBlock (ReverbAlgo::OnePoleFilter::Kind::lowPass, 3000.0), lowStep = lowBlock;
        for (auto* ap : { &block, &step })
        {
            ap->capacityMs = 100.0;
            ap->gain = -0.71;
            ap->centreMs = c.centreMs;
            ap->depthMs = c.depthMs;
            ap->lfo.lfoFrequency = c.lfoHz;
            ap->lfo.phaseOffset = 0.25 * ap->lfo.period;
            ap->init (48000.0);
        }
        lowBlock.prepare (48000.0);
        lowStep.prepare (48000.0);

        std::minstd_rand rng (11);
        std::uniform_real_distribution<double> noise (-1.0, 1.0);
        std::vector<double> x;
        for (int round = 0; round < 40; ++round)
        {
            if (c.clearFirst && round == 20)
            {
                block.clearMemory();
                step.clearMemory();
            }
            x.resize ((size_t) (1 + (rng() % 700)));
            for (auto& v : x)
                v = noise (rng);
            auto y = x;
            block.processBlock (y.data(), (int) y.size());
            lowBlock.processBlock (y.data(), (int) y.size());
            for (size_t k = 0; k < x.size(); ++k)
            {
                double s = x[k];
                step.process (s);
                s = lowStep.process (s);
                ASSERT_EQ (y[k], s) << "centre " << c.centreMs << " ms, depth " << c.depthMs << " ms, round " << round << ", sample " << k;
            }
        }
    }
}

// The glide takes its exps from a series of its own, two at a time: against the library's exp
// they differ by rounding only (the exponents of the size scale are positive, those of the gains
// negative), and two at a time, or several pairs at once, give bit for bit what one at a time
// gives. A gain's outer exp scales the inner one's rounding by its exponent: the gains are
// compared relative to that.
TEST (HallBlocks, GlideExpsMatchTheLibrary)
{
    double largestExp = 0.0, largestGlide = 0.0;
    const auto relative = [] (double a, double b) { return b == 0.0 ? std::abs (a) : std::abs (a / b - 1.0); };
    for (int i = -200000; i <= 200000; ++i)
    {
        const double x = i < 0 ? -708.0 * std::pow (-i / 200000.0, 3.0) : 4.0 * i / 200000.0;
        largestExp = std::max (largestExp, relative (fastExp (x), std::exp (x)));
#if RUDUZAVO_FAST_EXP_SSE2
        double lanes[2];
        _mm_storeu_pd (lanes, expPair (_mm_setr_pd (x, -0.5 * x)));
        ASSERT_EQ (lanes[0], fastExp (x)) << x;
        ASSERT_EQ (lanes[1], fastExp (-0.5 * x)) << x;
        // Several registers side by side: each gives what it gives alone.
        __m128d several[3] = { _mm_setr_pd (x, 0.25 * x), _mm_setr_pd (-x, 1.0), _mm_setr_pd (0.0, -0.75 * x) };
        expPairs (several);
        const double inputs[6] = { x, 0.25 * x, -x, 1.0, 0.0, -0.75 * x };
        for (size_t j = 0; j < 3; ++j)
        {
            _mm_storeu_pd (lanes, several[j]);
            ASSERT_EQ (lanes[0], fastExp (inputs[2 * j])) << x;
            ASSERT_EQ (lanes[1], fastExp (inputs[2 * j + 1])) << x;
        }
#endif
    }
    EXPECT_LT (largestExp, 5e-16);

    for (int i = 0; i <= 1000; ++i)
    {
        const double percent = 0.1 * i;
        largestGlide = std::max (largestGlide, relative (ReverbAPL::scaleFor (percent), ReverbAlgo2::EngineLimits::sizeScale (percent)));
        for (const double seconds : { 0.0, 0.05, 0.4, 5.0, 25.0 })
        {
            const double library = libraryLoopGain (seconds, percent / 100.0);
            const double exponent = library > 0.0 ? std::abs (std::log (library)) : 0.0;
            largestGlide = std::max (largestGlide, relative (ReverbAPL::loopGainFor (seconds, percent / 100.0), library) / (1.0 + exponent));
        }
    }
    EXPECT_LT (largestGlide, 2e-15);
    std::printf ("glide exps against std::exp: at most %.3g relative (exp alone %.3g)\n", largestGlide, largestExp);
}
