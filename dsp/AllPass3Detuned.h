#pragma once

#include "FractionalDelay.h"
#include "ModulationLfo.h"
#include "PhasorSine.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// Baseline x86-64 has SSE2: pairs of doubles side by side.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define RUDUZAVO_HAS_SSE2 1
namespace RuduzAvo
{
// The two lanes of v into a and b.
inline void storeLanes (__m128d v, double& a, double& b) noexcept
{
    _mm_storel_pd (&a, v);
    _mm_storeh_pd (&b, v);
}
} // namespace RuduzAvo
#else
#define RUDUZAVO_HAS_SSE2 0
#endif

namespace RuduzAvo::ReverbAlgo
{
// Positions in a ring of size samples; whole: known not to wrap.
// The position delay samples behind w; whole, w carries the span's offset (RingSpan).
template <bool whole>
inline int ringBehind (int w, int delay, int size) noexcept
{
    const int r = w - delay;
    return whole || r >= 0 ? r : r + size;
}

// The next samples of a ring written at w and read between least and most samples behind it
// (0 <= least <= most <= size - 1): while w lies past most, every read position lies at 1 or
// more behind it, until w reaches the ring's end; while w lies before least, every read
// position lies across the ring's start, at w + size behind. Either way no position wraps
// (whole, with the offset 0 or size added to w) for length samples. In between, each sample
// checks.
struct RingSpan
{
    int length;
    int offset;
    bool whole;

    static RingSpan at (int w, int least, int most, int size) noexcept
    {
        if (w > most)
            return { size - w, 0, true };
        if (w < least)
            return { least - w, size, true };
        return { most + 1 - w, 0, false };
    }

    // Two rings side by side: whole only where both are.
    static RingSpan pair (const RingSpan& a, const RingSpan& b, int& offsetB) noexcept
    {
        offsetB = b.offset;
        return { std::min (a.length, b.length), a.offset, a.whole && b.whole };
    }
};

// The position before r.
template <bool whole>
inline int ringBefore (int r, int size) noexcept
{
    return whole ? r - 1 : (r > 0 ? r : size) - 1;
}

// The position after p; a whole span wraps its end with ringWrap().
template <bool whole>
inline int ringNext (int p, int size) noexcept
{
    return whole ? p + 1 : (p + 1 < size ? p + 1 : 0);
}

inline int ringWrap (int p, int size) noexcept { return p < size ? p : 0; }

// All-pass (g + z^-D) / (1 + g z^-D) whose delay swings by +-depthMs/2 around centreMs.
template <int N>
class AllPass3Detuned : public FractionalDelay
{
public:
    double gain = 0.0;
    double centreMs = 0.0;
    double depthMs = 0.0;
    ModulationLfo lfo;
    PhasorSine sine;

    AllPass3Detuned() : FractionalDelay ((double) N) {}
    virtual ~AllPass3Detuned() = default;

    virtual void init (double rate)
    {
        allocate (rate);
        lfo.prepare (rate);
        writeIndex = readIndex = 0;
    }

    void process (double& x) noexcept
    {
        double s;
        lfoSines (&s, 1);
        step (x, s);
    }

    // process() on n samples in turn, in place.
    void processBlock (double* x, int n) noexcept
    {
        double s[256];
        for (int done = 0; done < n; done += 256)
        {
            const int m = std::min (256, n - done);
            lfoSines (s, m);
            processWithSines (x + done, m, s);
        }
    }

    // Block processing in two halves: the sines the LFO gives over the next n samples (the LFO
    // advances), then processWithSines() on those samples with them. Together: process() on
    // each sample in turn. All-passes whose LFOs are alike (sameLfoAs) give the same sines, so
    // one can compute them and the others take them and copyLfoFrom() it.
    void lfoSines (double* s, int n) noexcept
    {
        if (n <= 0)
            return;
        LfoRun run (*this);
        s[0] = run.first();
        for (int k = 1; k < n; ++k)
            s[k] = run.next();
        run.finish (*this);
    }

    // lfoSines() of two all-passes in one loop, so that their recursions overlap.
    static void lfoSinesPair (AllPass3Detuned& a, AllPass3Detuned& b, double* sa, double* sb, int n) noexcept
    {
        if (n <= 0)
            return;
        LfoRun runA (a), runB (b);
        sa[0] = runA.first();
        sb[0] = runB.first();
        for (int k = 1; k < n;)
        {
#if RUDUZAVO_PHASOR_SSE2
            // Between resyncs both phasors turn in one loop; the phases only step.
            const int m = std::min ({ n - k, runA.turning.turnsBeforeResync(), runB.turning.turnsBeforeResync() });
            if (m > 0)
            {
                PhasorSine::turnPair (runA.turning, runB.turning, sa + k, sb + k, m);
                runA.skip (m);
                runB.skip (m);
                k += m;
                continue;
            }
#endif
            sa[k] = runA.next();
            sb[k] = runB.next();
            ++k;
        }
        runA.finish (a);
        runB.finish (b);
    }

    bool sameLfoAs (const AllPass3Detuned& other) const noexcept
    {
        return lfo.phase == other.lfo.phase && lfo.phaseIncrement == other.lfo.phaseIncrement
               && lfo.phaseOffset == other.lfo.phaseOffset && lfo.period == other.lfo.period && sine.sameStateAs (other.sine);
    }

    void copyLfoFrom (const AllPass3Detuned& other) noexcept
    {
        lfo.phase = other.lfo.phase;
        sine = other.sine;
    }

    void processWithSines (double* x, int n, const double* s) noexcept
    {
        // The clamps and the zero-delay read only where the swing can reach them.
        if (swingStaysInside (centreMs, centreMs))
            run<false> (x, n, s, [] (int, double&) {});
        else
            run<true> (x, n, s, [] (int, double&) {});
    }

    // A glide of two all-passes' centres over a run: before sample k, when moved[k], the
    // centres become baseMsA * scale[k] and baseMsB * scale[k]; lowest and highest bound the
    // scales; everyStep when moved[k] holds for every k.
    struct PairGlide
    {
        const bool* moved;
        const double* scale;
        double baseMsA, baseMsB;
        double lowest, highest;
        bool everyStep = false;
    };

    // processWithSines() (with a glide: processWithSinesGliding()) on two all-passes at once,
    // their samples side by side in the two lanes of SSE2 registers: lane by lane the same
    // arithmetic. When either needs the clamps or the written-since-clear checks, each runs
    // on its own.
    static void processPairWithSines (AllPass3Detuned& a, AllPass3Detuned& b, double* xa, double* xb, int n, const double* sa,
                                      const double* sb, const PairGlide* glide = nullptr) noexcept
    {
#if RUDUZAVO_HAS_SSE2
        if (n > 0 && a.fresh >= a.size && b.fresh >= b.size)
        {
            if (glide == nullptr && a.swingStaysInside (a.centreMs, a.centreMs) && b.swingStaysInside (b.centreMs, b.centreMs))
            {
                runPair<false> (a, b, xa, xb, n, sa, sb, nullptr, a.leastBehind (a.centreMs), a.mostBehind (a.centreMs),
                                b.leastBehind (b.centreMs), b.mostBehind (b.centreMs));
                return;
            }
            const double highA = glide == nullptr ? 0.0 : std::max (a.centreMs, glide->baseMsA * glide->highest);
            const double highB = glide == nullptr ? 0.0 : std::max (b.centreMs, glide->baseMsB * glide->highest);
            const double lowA = glide == nullptr ? 0.0 : std::min (a.centreMs, glide->baseMsA * glide->lowest);
            const double lowB = glide == nullptr ? 0.0 : std::min (b.centreMs, glide->baseMsB * glide->lowest);
            if (glide != nullptr && a.swingStaysInside (lowA, highA) && b.swingStaysInside (lowB, highB))
            {
                runPair<true> (a, b, xa, xb, n, sa, sb, glide, a.leastBehind (lowA), a.mostBehind (highA), b.leastBehind (lowB),
                               b.mostBehind (highB));
                return;
            }
        }
#endif
        if (glide == nullptr)
        {
            a.processWithSines (xa, n, sa);
            b.processWithSines (xb, n, sb);
        }
        else
        {
            a.processWithSinesGliding (xa, n, sa, glide->baseMsA, glide->scale, glide->moved);
            b.processWithSinesGliding (xb, n, sb, glide->baseMsB, glide->scale, glide->moved);
        }
    }

    // The same while the centre delay glides: before sample k, when moved[k], the centre
    // becomes baseMs * scale[k].
    void processWithSinesGliding (double* x, int n, const double* s, double baseMs, const double* scale, const bool* moved) noexcept
    {
        run<true> (x, n, s, [=] (int k, double& centre) {
            if (moved[k])
                centre = baseMs * scale[k];
        });
    }

private:
    // The LFO and its phasor in locals over a run of samples (the arithmetic of
    // ModulationLfo::advanceWrapped and PhasorSine::sine).
    struct LfoRun
    {
        const double inc, offset, period;
        double phase;
        PhasorSine turning;

        explicit LfoRun (const AllPass3Detuned& ap)
            : inc (ap.lfo.phaseIncrement), offset (ap.lfo.phaseOffset), period (ap.lfo.period), phase (ap.lfo.phase), turning (ap.sine)
        {
        }

        // The first sample of the run, then the ones that follow it.
        double first() noexcept
        {
            const double p = phase;
            const double a = advance();
            return turning.sine (a, p, phase, inc);
        }

        double next() noexcept { return turning.following (advance()); }

        // Steps the phase; returns the angle of the sample (the phase before, offset).
        double advance() noexcept
        {
            const double p = phase;
            stepPhase();
            double a = p + offset;
            if (a >= period)
                a -= period;
            return a;
        }

        void stepPhase() noexcept
        {
            phase = phase + inc;
            if (phase >= period)
                phase -= period;
        }

        // The phase steps of m samples whose angles are not needed.
        void skip (int m) noexcept
        {
            for (int k = 0; k < m; ++k)
                stepPhase();
        }

        void finish (AllPass3Detuned& ap) noexcept
        {
            turning.endRun (phase);
            ap.sine = turning;
            ap.lfo.phase = phase;
        }
    };

    // With |s| <= 1 (the phasor stays within 1e-12 of the sine) the delay stays between one
    // sample and the ring's end when the centre keeps that far from both with the swing on
    // either side: then no sample needs the clamps or the zero-delay read.
    // (For centres between lowMs and highMs.)
    bool swingStaysInside (double lowMs, double highMs) const noexcept
    {
        return (lowMs - swingMs()) * 0.001 * sampleRate > 1.001 && (highMs + swingMs()) * 0.001 * sampleRate < (double) size - 2.0;
    }

    // More than the integer delay can reach with centres up to highMs (inside the ring), and
    // less than it can reach with centres down to lowMs.
    int mostBehind (double highMs) const noexcept { return (int) ((highMs + swingMs()) * 0.001 * sampleRate) + 1; }
    int leastBehind (double lowMs) const noexcept { return std::max (0, (int) ((lowMs - swingMs()) * 0.001 * sampleRate) - 1); }

    double swingMs() const noexcept { return std::abs (depthMs * 0.5) * 1.000001 + 1.0e-9; }

#if RUDUZAVO_HAS_SSE2
    // Two all-passes in SSE2 lanes; leastBehind and mostBehind bound their integer delays.
    template <bool gliding>
    static void runPair (AllPass3Detuned& a, AllPass3Detuned& b, double* xa, double* xb, int n, const double* sa, const double* sb,
                         const PairGlide* glide, int leastBehindA, int mostBehindA, int leastBehindB, int mostBehindB) noexcept
    {
        double* const bufA = a.buffer.data();
        double* const bufB = b.buffer.data();
        const int sizeA = a.size, sizeB = b.size;
        const __m128d halfDepth = _mm_setr_pd (a.depthMs * 0.5, b.depthMs * 0.5);
        __m128d centre = _mm_setr_pd (a.centreMs, b.centreMs);
        const __m128d base = gliding ? _mm_setr_pd (glide->baseMsA, glide->baseMsB) : centre;
        const __m128d milli = _mm_set1_pd (0.001);
        const __m128d rate = _mm_setr_pd (a.sampleRate, b.sampleRate);
        const __m128d g = _mm_setr_pd (a.gain, b.gain);
        const __m128d one = _mm_set1_pd (1.0);
        int wa = a.writeIndex, wb = b.writeIndex;
        int ra = a.readIndex, rb = b.readIndex;
        __m128d delay = _mm_setr_pd (a.delayMs, b.delayMs);
        __m128d f = _mm_setr_pd (a.frac, b.frac);

        // Samples from..to, whole where no position wraps in between (the read positions then
        // offset by offsetA and offsetB).
        const auto span = [&] (int from, int to, int offsetA, int offsetB, auto aWhole, auto anEveryStep) {
            constexpr bool whole = decltype (aWhole)::value;
            constexpr bool everyStep = decltype (anEveryStep)::value;
            for (int k = from; k < to; ++k)
            {
                if (gliding && (everyStep || glide->moved[k]))
                    centre = _mm_mul_pd (base, _mm_set1_pd (glide->scale[k]));
                delay = _mm_add_pd (_mm_mul_pd (halfDepth, _mm_setr_pd (sa[k], sb[k])), centre);
                const __m128d d = _mm_mul_pd (_mm_mul_pd (delay, milli), rate);
                const __m128i di = _mm_cvttpd_epi32 (d);
                f = _mm_sub_pd (d, _mm_cvtepi32_pd (di));
                ra = ringBehind<whole> (wa + offsetA, _mm_cvtsi128_si32 (di), sizeA);
                rb = ringBehind<whole> (wb + offsetB, _mm_cvtsi128_si32 (_mm_shuffle_epi32 (di, 1)), sizeB);
                const int olderA = ringBefore<whole> (ra, sizeA);
                const int olderB = ringBefore<whole> (rb, sizeB);

                const __m128d s0 = _mm_setr_pd (bufA[ra], bufB[rb]);
                const __m128d s1 = _mm_setr_pd (bufA[olderA], bufB[olderB]);
                const __m128d dl = _mm_add_pd (_mm_mul_pd (_mm_sub_pd (one, f), s0), _mm_mul_pd (f, s1));
                const __m128d v = _mm_sub_pd (_mm_setr_pd (xa[k], xb[k]), _mm_mul_pd (g, dl));
                storeLanes (v, bufA[wa], bufB[wb]);
                const __m128d out = _mm_add_pd (_mm_mul_pd (g, v), dl);
                storeLanes (out, xa[k], xb[k]);
                wa = ringNext<whole> (wa, sizeA);
                wb = ringNext<whole> (wb, sizeB);
            }
            if (whole)
            {
                wa = ringWrap (wa, sizeA);
                wb = ringWrap (wb, sizeB);
            }
        };

        for (int k = 0; k < n;)
        {
            int offsetB = 0;
            const RingSpan s = RingSpan::pair (RingSpan::at (wa, leastBehindA, mostBehindA, sizeA),
                                               RingSpan::at (wb, leastBehindB, mostBehindB, sizeB), offsetB);
            const int m = std::min (n - k, s.length);
            if (gliding && glide->everyStep)
            {
                if (s.whole)
                    span (k, k + m, s.offset, offsetB, std::true_type {}, std::true_type {});
                else
                    span (k, k + m, 0, 0, std::false_type {}, std::true_type {});
            }
            else if (s.whole)
                span (k, k + m, s.offset, offsetB, std::true_type {}, std::false_type {});
            else
                span (k, k + m, 0, 0, std::false_type {}, std::false_type {});
            k += m;
        }

        storeLanes (centre, a.centreMs, b.centreMs);
        storeLanes (delay, a.delayMs, b.delayMs);
        storeLanes (f, a.frac, b.frac);
        a.readIndex = ra + 1 < sizeA ? ra + 1 : 0;
        b.readIndex = rb + 1 < sizeB ? rb + 1 : 0;
        a.writeIndex = wa;
        b.writeIndex = wb;
    }
#endif

    // One sample with the LFO's sine already taken.
    void step (double& x, double s) noexcept
    {
        delayMs = depthMs * 0.5 * s + centreMs;
        const int r = readPosition();
        const double dl = read (r, x);
        const double v = x - gain * dl;
        write (v);
        const double out = gain * v + dl;
        readIndex = r + 1 < size ? r + 1 : 0;
        stepWrite();
        x = out;
    }

    // The arithmetic of step() with the state held in locals. A ring that was cleared less
    // than a ring's length ago takes step() with its written-since-clear checks; otherwise no
    // sample of the run needs them.
    template <bool mayLeaveRange, typename BeforeSample>
    void run (double* x, int n, const double* s, BeforeSample&& before) noexcept
    {
        if (n <= 0)
            return;
        if (fresh < size)
        {
            for (int k = 0; k < n; ++k)
            {
                before (k, centreMs);
                step (x[k], s[k]);
            }
            return;
        }

        double* const buf = buffer.data();
        const int sz = size;
        const double longest = (double) std::max (0, sz - 1);
        const double rate = sampleRate;
        const double g = gain;
        const double halfDepth = depthMs * 0.5;
        double centre = centreMs;
        int w = writeIndex;
        int r = readIndex;
        double f = frac;
        double delay = delayMs;

        for (int k = 0; k < n; ++k)
        {
            before (k, centre);
            delay = halfDepth * s[k] + centre;
            double d = delay * 0.001 * rate;
            if (mayLeaveRange)
            {
                if (! (d > 0.0))
                    d = 0.0;
                else if (d > longest)
                    d = longest;
            }
            const int di = (int) d;
            r = w - di;
            if (r < 0)
                r += sz;
            f = d - di;

            const double in = x[k];
            const int older = (r > 0 ? r : sz) - 1;
            const double s0 = mayLeaveRange && r == w ? in : buf[r];
            const double dl = (1.0 - f) * s0 + f * buf[older];
            const double v = in - g * dl;
            buf[w] = v;
            x[k] = g * v + dl;
            w = w + 1 < sz ? w + 1 : 0;
        }

        centreMs = centre;
        delayMs = delay;
        frac = f;
        readIndex = r + 1 < sz ? r + 1 : 0;
        writeIndex = w;
    }
};
} // namespace RuduzAvo::ReverbAlgo
