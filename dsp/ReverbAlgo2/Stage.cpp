/*
 * Runs a signal through two all-passes, a delay line, then a high-pass and a low-pass, either one
 * sample at a time or for two stages together over a run of samples. configure and
 * setCapacityScale fix how much memory init allocates, and setScale then moves the delays within
 * it. In a paired run, readAheadPair reads and filters the delay lines first and leaves their
 * write positions alone. takeInPair then runs the new inputs through the all-passes and writes
 * them to the same lines. The two calls share one glide, so both need the same n and the same
 * glide.
 */
#include "Stage.h"

#include "EngineLimits.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace RuduzAvo::ReverbAlgo2
{
// Both all-passes start with the same gain and LFO rate. A depth of zero leaves their delays
// unmodulated until a depth is set.
Stage::Stage()
{
    for (auto* ap : { &allPassA, &allPassB })
    {
        ap->gain = -0.71;
        ap->lfo.lfoFrequency = 1.0;
        ap->depthMs = 0.0;
        ap->lfo.phaseOffset = 0.0;
    }
}

// The bases are stored first because the capacities and the current delays are both products of
// them.
void Stage::configure (double allPassAMs, double allPassBMs, double delayMs, double phaseOffset)
{
    baseAllPassAMs = allPassAMs;
    baseAllPassBMs = allPassBMs;
    baseDelayMs = delayMs;
    // Called again with the unchanged scale because the capacities were computed from the old
    // bases.
    setCapacityScale (capacityScale);
    allPassA.lfo.phaseOffset = phaseOffset;
    allPassB.lfo.phaseOffset = phaseOffset;
    setScale (1.0);
}

void Stage::setCapacityScale (double h) noexcept
{
    capacityScale = h;
    // The modulated delay swings around its centre, so each all-pass gets half the largest detune
    // depth on top of its longest centre delay. With a 20 ms base and h = 1.5 that is 30 ms plus
    // the swing. The plain delay line has no LFO and needs no such margin.
    const double swing = 0.5 * EngineLimits::maxDetuneDepthMs;
    allPassA.capacityMs = baseAllPassAMs * h + swing;
    allPassB.capacityMs = baseAllPassBMs * h + swing;
    delayLine.capacityMs = baseDelayMs * h;
}

void Stage::init (double sampleRate)
{
    allPassA.init (sampleRate);
    allPassB.init (sampleRate);
    delayLine.allocate (sampleRate);
    highPass.prepare (sampleRate);
    lowPass.prepare (sampleRate);
}

// Only delays change here, not memory: the capacities cover h up to capacityScale.
void Stage::setScale (double h) noexcept
{
    allPassA.centreMs = baseAllPassAMs * h;
    allPassB.centreMs = baseAllPassBMs * h;
    delayLine.setDelayMs (baseDelayMs * h);
    scale = h;
}

// The all-passes work on x in place, while the delay line and the filters return their result.
// Paired runs must keep this order, since the filters sit after the delay and so can run before
// the new input is known.
double Stage::process (double x) noexcept
{
    allPassA.process (x);
    allPassB.process (x);
    x = delayLine.processPlain (x);
    x = highPass.process (x);
    return lowPass.process (x);
}

#if RUDUZAVO_HAS_SSE2
namespace
{
// The high-pass then low-pass of two stages side by side in SSE2 lanes, lane by lane the
// arithmetic of OnePoleFilter::process: four recursions run as two.
struct PairFilters
{
    // Coefficients and states are copied into registers at construction. The stages' own filter
    // states stay out of date until store() is called.
    Stage& a;
    Stage& b;
    __m128d hb0 = _mm_setr_pd (a.highPass.b0, b.highPass.b0), hb1 = _mm_setr_pd (a.highPass.b1, b.highPass.b1),
            ha1 = _mm_setr_pd (a.highPass.a1, b.highPass.a1);
    __m128d lb0 = _mm_setr_pd (a.lowPass.b0, b.lowPass.b0), lb1 = _mm_setr_pd (a.lowPass.b1, b.lowPass.b1),
            la1 = _mm_setr_pd (a.lowPass.a1, b.lowPass.a1);
    __m128d hx = _mm_setr_pd (a.highPass.x1, b.highPass.x1), hy = _mm_setr_pd (a.highPass.y1, b.highPass.y1);
    __m128d lx = _mm_setr_pd (a.lowPass.x1, b.lowPass.x1), ly = _mm_setr_pd (a.lowPass.y1, b.lowPass.y1);

    __m128d process (__m128d y) noexcept
    {
        // Each filter computes b0 * x + b1 * x1 - a1 * y1. The high-pass result h is the low-pass
        // input, so h also becomes the low-pass's next x1.
        const __m128d h = _mm_sub_pd (_mm_add_pd (_mm_mul_pd (hb0, y), _mm_mul_pd (hb1, hx)), _mm_mul_pd (ha1, hy));
        hx = y;
        hy = h;
        const __m128d l = _mm_sub_pd (_mm_add_pd (_mm_mul_pd (lb0, h), _mm_mul_pd (lb1, lx)), _mm_mul_pd (la1, ly));
        lx = h;
        ly = l;
        return l;
    }

    void store() noexcept
    {
        storeLanes (hx, a.highPass.x1, b.highPass.x1);
        storeLanes (hy, a.highPass.y1, b.highPass.y1);
        storeLanes (lx, a.lowPass.x1, b.lowPass.x1);
        storeLanes (ly, a.lowPass.y1, b.lowPass.y1);
    }
};
} // namespace
#endif

void Stage::readAheadPair (Stage& a, Stage& b, double* outA, double* outB, int n, const SizeGlide& glide) noexcept
{
    auto& da = a.delayLine;
    auto& db = b.delayLine;
#if RUDUZAVO_HAS_SSE2
    PairFilters filters { a, b };
    // These loops read ring slots without checking whether they have been filled, so both lines
    // must have fresh at size or above. Otherwise the readAhead path further down is used.
    if (glide.moved == nullptr && da.fresh >= da.size && db.fresh >= db.size)
    {
        // Resting delays: both reads in the same loop as the filters.
        const double* const bufA = da.buffer.data();
        const double* const bufB = db.buffer.data();
        const int sizeA = da.size, sizeB = db.size;
        int ra = da.readIndex, rb = db.readIndex;
        // Linear interpolation between the sample at the read position and the one before it. With
        // frac = 0.25 and samples 4 and 8, the output is 0.75 * 4 + 0.25 * 8 = 5.
        const __m128d near = _mm_setr_pd (1.0 - da.frac, 1.0 - db.frac);
        const __m128d far = _mm_setr_pd (da.frac, db.frac);
        const auto step = [&] (int k, int olderA, int olderB) {
            const __m128d y = _mm_add_pd (_mm_mul_pd (near, _mm_setr_pd (bufA[ra], bufB[rb])), _mm_mul_pd (far, _mm_setr_pd (bufA[olderA], bufB[olderB])));
            const __m128d l = filters.process (y);
            storeLanes (l, outA[k], outB[k]);
        };
        for (int k = 0; k < n;)
        {
            if (ra == 0 || rb == 0)
            {
                // A read position at the ring's start: the sample before it is the last.
                step (k, (ra > 0 ? ra : sizeA) - 1, (rb > 0 ? rb : sizeB) - 1);
                ra = ra + 1 < sizeA ? ra + 1 : 0;
                rb = rb + 1 < sizeB ? rb + 1 : 0;
                ++k;
                continue;
            }
            // Until either read position reaches its ring's end, no index wraps.
            const int m = std::min ({ n - k, sizeA - ra, sizeB - rb });
            for (const int end = k + m; k < end; ++k, ++ra, ++rb)
                step (k, ra - 1, rb - 1);
            ra = ra < sizeA ? ra : 0;
            rb = rb < sizeB ? rb : 0;
        }
        da.readIndex = ra;
        db.readIndex = rb;
        filters.store();
        return;
    }
    if (glide.moved != nullptr && da.fresh >= da.size && db.fresh >= db.size)
    {
        // Gliding delays: at each step of the glide both read positions are derived anew in
        // the lanes (FractionalDelay::positionFor lane by lane: the delay in samples held to
        // 0 .. size - 1), with the write positions followed but not written yet.
        const double* const bufA = da.buffer.data();
        const double* const bufB = db.buffer.data();
        const int sizeA = da.size, sizeB = db.size;
        int ra = da.readIndex, rb = db.readIndex;
        int wa = da.writeIndex, wb = db.writeIndex;
        const __m128d base = _mm_setr_pd (a.baseDelayMs, b.baseDelayMs);
        const __m128d rate = _mm_setr_pd (da.sampleRate, db.sampleRate);
        const __m128d longest = _mm_setr_pd ((double) std::max (0, sizeA - 1), (double) std::max (0, sizeB - 1));
        const __m128d milli = _mm_set1_pd (0.001);
        const __m128d one = _mm_set1_pd (1.0);
        __m128d ms = _mm_setr_pd (da.delayMs, db.delayMs);
        __m128d far = _mm_setr_pd (da.frac, db.frac);
        __m128d near = _mm_sub_pd (one, far);
        // More than either read position can lag its write position over the run (the lag it
        // has, or the integer delay at the glide's highest scale), and less (at the lowest).
        const auto mostBehind = [&glide] (const Stage& s) {
            const auto& line = s.delayLine;
            // A 50 ms base at highest = 1.2 and 48 kHz gives 2880, so 2881 with the margin. The
            // present lag counts too, because the old read position stays in use until the first
            // sample that moves.
            return std::max (line.samplesBehind(), (int) (s.baseDelayMs * glide.highest * 0.001 * line.sampleRate) + 1);
        };
        const auto leastBehind = [&glide] (const Stage& s) {
            const auto& line = s.delayLine;
            return std::max (0, std::min (line.samplesBehind(), (int) (s.baseDelayMs * glide.lowest * 0.001 * line.sampleRate) - 1));
        };
        // Delays are held to size - 1, so no lag can be greater than that.
        const int mostA = std::min (mostBehind (a), sizeA - 1), mostB = std::min (mostBehind (b), sizeB - 1);
        const int leastA = leastBehind (a), leastB = leastBehind (b);

        // When the glide moves at every sample and its delays all lie inside the ring (the
        // same products as below, which only grow with the scale), no sample needs the test
        // for a move or the hold to 0 .. size - 1.
        const auto inside = [&glide] (const Stage& s) {
            const auto& line = s.delayLine;
            return s.baseDelayMs * glide.lowest * 0.001 * line.sampleRate > 0.0
                   && s.baseDelayMs * glide.highest * 0.001 * line.sampleRate <= (double) (line.size - 1);
        };
        const bool direct = glide.everyStep && inside (a) && inside (b);

        // Samples from..to, whole where no position wraps in between (the read positions then
        // offset by offsetA and offsetB).
        const auto span = [&] (int from, int to, int offsetA, int offsetB, auto aWhole, auto aDirect) {
            // The two tags are compile-time constants, so each of the four combinations gets its
            // own loop without the tests it doesn't need.
            constexpr bool whole = decltype (aWhole)::value;
            constexpr bool everyStepInside = decltype (aDirect)::value;
            for (int k = from; k < to; ++k)
            {
                // Between moves the read and write positions advance together, which keeps the lag
                // and the interpolation weights unchanged.
                if (everyStepInside || glide.moved[k])
                {
                    ms = _mm_mul_pd (base, _mm_set1_pd (glide.scale[k]));
                    __m128d d = _mm_mul_pd (_mm_mul_pd (ms, milli), rate);
                    if (! everyStepInside)
                        d = _mm_min_pd (_mm_and_pd (d, _mm_cmpgt_pd (d, _mm_setzero_pd())), longest);
                    // Truncation equals floor here because d is not negative. A delay of 2400.75
                    // samples gives di = 2400, far = 0.75 and near = 0.25.
                    const __m128i di = _mm_cvttpd_epi32 (d);
                    far = _mm_sub_pd (d, _mm_cvtepi32_pd (di));
                    near = _mm_sub_pd (one, far);
                    ra = ReverbAlgo::ringBehind<whole> (wa + offsetA, _mm_cvtsi128_si32 (di), sizeA);
                    // The shuffle brings stage b's integer delay into the low lane, the only one
                    // _mm_cvtsi128_si32 can read.
                    rb = ReverbAlgo::ringBehind<whole> (wb + offsetB, _mm_cvtsi128_si32 (_mm_shuffle_epi32 (di, 1)), sizeB);
                }
                const int olderA = ReverbAlgo::ringBefore<whole> (ra, sizeA);
                const int olderB = ReverbAlgo::ringBefore<whole> (rb, sizeB);
                const __m128d y = _mm_add_pd (_mm_mul_pd (near, _mm_setr_pd (bufA[ra], bufB[rb])), _mm_mul_pd (far, _mm_setr_pd (bufA[olderA], bufB[olderB])));
                const __m128d l = filters.process (y);
                storeLanes (l, outA[k], outB[k]);
                ra = ReverbAlgo::ringNext<whole> (ra, sizeA);
                rb = ReverbAlgo::ringNext<whole> (rb, sizeB);
                wa = ReverbAlgo::ringNext<whole> (wa, sizeA);
                wb = ReverbAlgo::ringNext<whole> (wb, sizeB);
            }
            // The whole variant skips wrapping inside the loop, so all four positions are brought
            // back into their rings before the next span.
            if (whole)
            {
                ra = ReverbAlgo::ringWrap (ra, sizeA);
                rb = ReverbAlgo::ringWrap (rb, sizeB);
                wa = ReverbAlgo::ringWrap (wa, sizeA);
                wb = ReverbAlgo::ringWrap (wb, sizeB);
            }
        };

        for (int k = 0; k < n;)
        {
            int offsetB = 0;
            const ReverbAlgo::RingSpan s = ReverbAlgo::RingSpan::pair (ReverbAlgo::RingSpan::at (wa, leastA, mostA, sizeA),
                                                                       ReverbAlgo::RingSpan::at (wb, leastB, mostB, sizeB), offsetB);
            // Each pass ends at the run's end or where the current span does, and the next pass
            // works out a new span from the advanced write positions.
            const int m = std::min (n - k, s.length);
            if (s.whole && direct)
                span (k, k + m, s.offset, offsetB, std::true_type {}, std::true_type {});
            else if (s.whole)
                span (k, k + m, s.offset, offsetB, std::true_type {}, std::false_type {});
            else if (direct)
                span (k, k + m, 0, 0, std::false_type {}, std::true_type {});
            else
                span (k, k + m, 0, 0, std::false_type {}, std::false_type {});
            k += m;
        }
        // The followed write positions are dropped, since writeAhead in takeInPair moves the real
        // ones. The stages' scale is also left for takeInPair to set.
        da.readIndex = ra;
        db.readIndex = rb;
        storeLanes (ms, da.delayMs, db.delayMs);
        storeLanes (far, da.frac, db.frac);
        filters.store();
        return;
    }
#endif
    // Reached when a ring is not yet full, or without SSE2. The raw delay outputs go into outA and
    // outB and are then filtered in place.
    da.readAhead (n, glide.moved, glide.scale, a.baseDelayMs, [outA] (int k, double y) { outA[k] = y; });
    db.readAhead (n, glide.moved, glide.scale, b.baseDelayMs, [outB] (int k, double y) { outB[k] = y; });
#if RUDUZAVO_HAS_SSE2
    for (int k = 0; k < n; ++k)
    {
        // filters still holds the states loaded at the top, because the faster paths return before
        // reaching this point.
        const __m128d l = filters.process (_mm_setr_pd (outA[k], outB[k]));
        storeLanes (l, outA[k], outB[k]);
    }
    filters.store();
#else
    for (auto [s, out] : { std::pair { &a, outA }, std::pair { &b, outB } })
    {
        // Running the whole block through one filter and then the other gives the same result as
        // alternating per sample, as the high-pass never depends on the low-pass.
        s->highPass.processBlock (out, n);
        s->lowPass.processBlock (out, n);
    }
#endif
}

// Call after readAheadPair for the same run, because the writes at the end advance the delay lines
// past the positions it reads from.
void Stage::takeInPair (Stage& a, Stage& b, double* xa, double* xb, int n, const SizeGlide& glide, const double* const sines[4]) noexcept
{
    using AllPass = ReverbAlgo::AllPass3Detuned<1000>;
    if (glide.moved == nullptr)
    {
        // sines is ordered by stage, then by all-pass, so the two allPassA units use entries 0 and
        // 2 and the two allPassB units use 1 and 3.
        AllPass::processPairWithSines (a.allPassA, b.allPassA, xa, xb, n, sines[0], sines[2]);
        AllPass::processPairWithSines (a.allPassB, b.allPassB, xa, xb, n, sines[1], sines[3]);
    }
    else
    {
        const AllPass::PairGlide glideA { glide.moved,  glide.scale,   a.baseAllPassAMs, b.baseAllPassAMs,
                                            glide.lowest, glide.highest, glide.everyStep };
        const AllPass::PairGlide glideB { glide.moved,  glide.scale,   a.baseAllPassBMs, b.baseAllPassBMs,
                                            glide.lowest, glide.highest, glide.everyStep };
        AllPass::processPairWithSines (a.allPassA, b.allPassA, xa, xb, n, sines[0], sines[2], &glideA);
        AllPass::processPairWithSines (a.allPassB, b.allPassB, xa, xb, n, sines[1], sines[3], &glideB);
        // The last move decides the scale the stages end on. With moves at samples 3 and 7 of 10,
        // the search skips 9 and 8 and takes scale[7]. If nothing moved, the old scale stays.
        for (int k = n - 1; k >= 0; --k)
            if (glide.moved[k])
            {
                a.scale = b.scale = glide.scale[k];
                break;
            }
    }
    // Written last, because the delay lines take the output of both all-passes rather than the raw
    // input.
    a.delayLine.writeAhead (xa, n);
    b.delayLine.writeAhead (xb, n);
}

// Clears the audio held in the delays and filters. The base delays, scale and capacities are not
// touched, so the stage needs no new configure afterwards.
void Stage::clear() noexcept
{
    allPassA.clearMemory();
    allPassB.clearMemory();
    delayLine.clearMemory();
    lowPass.reset();
    highPass.reset();
}
} // namespace RuduzAvo::ReverbAlgo2
