#pragma once

#include "Comb.h"
#include "OnePoleFilter.h"
#include "SwingingDelay.h"

#include <algorithm>

#include <emmintrin.h>

namespace RuduzAvo::ReverbAlgo
{
// Comb whose fed-back sample passes a low-pass (the tail's highs die faster) and a high-pass
// (very low frequencies leave the loop).
template <int N>
class CombDampLoHi : public Comb<N>
{
public:
    OnePoleFilter lowPass { OnePoleFilter::Kind::lowPass, 7500.0 };
    OnePoleFilter highPass { OnePoleFilter::Kind::highPass, 20.0 };

    void init (double rate) override
    {
        lowPass.prepare (rate);
        highPass.prepare (rate);
        Comb<N>::init (rate);
    }

    void processFeedback (double& f) noexcept override
    {
        f = lowPass.process (f);
        f = highPass.process (f);
    }

    // process() over n samples: out[k] is the comb's output for in[k] (out may be in). At the
    // stored read position and feedback.
    void processBlock (const double* in, double* out, int n) noexcept
    {
        if (this->fresh < this->size)
            run<false, true> (in, out, n, nullptr, nullptr, nullptr);
        else if (this->readIndex == this->writeIndex)
            run<false, false> (in, out, n, nullptr, nullptr, nullptr); // no delay
        else
            runSegments (in, out, n);
    }

    // The same for a delay that moves every sample: sample k reads at readIndices[k] with
    // fractions[k] and feeds back with feedbacks[k]. The stored fraction and feedback are the
    // owner's to keep.
    void processBlockMoving (const double* in, double* out, int n, const int* readIndices, const double* fractions,
                             const double* feedbacks) noexcept
    {
        if (this->fresh < this->size)
            run<true, true> (in, out, n, readIndices, fractions, feedbacks);
        else
            run<true, false> (in, out, n, readIndices, fractions, feedbacks);
    }

    // processBlock for two combs side by side (each on its own data), their loop arithmetic two
    // lanes wide, the same operations per lane. Where either is not in the plain fixed-delay
    // state, each runs by itself.
    static void processBlockPair (CombDampLoHi& a, const double* inA, double* outA, CombDampLoHi& b, const double* inB,
                                  double* outB, int n) noexcept
    {
        if (! a.plainFixed() || ! b.plainFixed())
        {
            a.processBlock (inA, outA, n);
            b.processBlock (inB, outB, n);
            return;
        }

        double* const bufA = a.buffer.data();
        double* const bufB = b.buffer.data();
        const int sizeA = a.size, sizeB = b.size;
        int ra = a.readIndex, wa = a.writeIndex, rb = b.readIndex, wb = b.writeIndex;
        const __m128d frac = _mm_setr_pd (a.frac, b.frac), keep = _mm_sub_pd (_mm_set1_pd (1.0), frac);
        const __m128d feedback = _mm_setr_pd (a.feedback, b.feedback);
        const __m128d lb0 = _mm_setr_pd (a.lowPass.b0, b.lowPass.b0), lb1 = _mm_setr_pd (a.lowPass.b1, b.lowPass.b1),
                      la1 = _mm_setr_pd (a.lowPass.a1, b.lowPass.a1), hb0 = _mm_setr_pd (a.highPass.b0, b.highPass.b0),
                      hb1 = _mm_setr_pd (a.highPass.b1, b.highPass.b1), ha1 = _mm_setr_pd (a.highPass.a1, b.highPass.a1);
        __m128d lx1 = _mm_setr_pd (a.lowPass.x1, b.lowPass.x1), ly1 = _mm_setr_pd (a.lowPass.y1, b.lowPass.y1),
                hx1 = _mm_setr_pd (a.highPass.x1, b.highPass.x1), hy1 = _mm_setr_pd (a.highPass.y1, b.highPass.y1);
        const __m128d magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL)), smallest = _mm_set1_pd (2.22507e-308),
                      zero = _mm_setzero_pd();

        for (int k = 0; k < n;)
        {
            // Stretches in which no position of either comb wraps; at a read position of 0 the
            // sample before it is the ring's last, so that sample goes by itself.
            const int length = (ra == 0 || rb == 0)
                                   ? 1
                                   : std::min ({ n - k, sizeA - ra, sizeA - wa, sizeB - rb, sizeB - wb });
            const double* const a0 = bufA + ra;
            const double* const a1 = ra > 0 ? a0 - 1 : bufA + sizeA - 1;
            const double* const b0 = bufB + rb;
            const double* const b1 = rb > 0 ? b0 - 1 : bufB + sizeB - 1;
            double* const writeA = bufA + wa;
            double* const writeB = bufB + wb;
            for (int j = 0; j < length; ++j, ++k)
            {
                const __m128d s0 = _mm_setr_pd (a0[j], b0[j]), s1 = _mm_setr_pd (a1[j], b1[j]);
                const __m128d y = _mm_add_pd (_mm_mul_pd (keep, s0), _mm_mul_pd (frac, s1));
                const __m128d lo = _mm_sub_pd (_mm_add_pd (_mm_mul_pd (lb0, y), _mm_mul_pd (lb1, lx1)), _mm_mul_pd (la1, ly1));
                lx1 = y;
                ly1 = lo;
                __m128d f = _mm_sub_pd (_mm_add_pd (_mm_mul_pd (hb0, lo), _mm_mul_pd (hb1, hx1)), _mm_mul_pd (ha1, hy1));
                hx1 = lo;
                hy1 = f;
                f = _mm_andnot_pd (_mm_and_pd (_mm_cmplt_pd (_mm_and_pd (f, magnitude), smallest), _mm_cmpneq_pd (f, zero)), f); // flushDenormal
                const __m128d x = _mm_setr_pd (inA[k], inB[k]);
                const __m128d written = _mm_add_pd (_mm_mul_pd (f, feedback), x);
                _mm_storel_pd (writeA + j, written);
                _mm_storeh_pd (writeB + j, written);
                _mm_storel_pd (outA + k, y);
                _mm_storeh_pd (outB + k, y);
            }
            ra += length;
            wa += length;
            rb += length;
            wb += length;
            ra = ra == sizeA ? 0 : ra;
            wa = wa == sizeA ? 0 : wa;
            rb = rb == sizeB ? 0 : rb;
            wb = wb == sizeB ? 0 : wb;
        }

        a.readIndex = ra;
        a.writeIndex = wa;
        b.readIndex = rb;
        b.writeIndex = wb;
        a.lowPass.x1 = _mm_cvtsd_f64 (lx1);
        b.lowPass.x1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (lx1, lx1));
        a.lowPass.y1 = _mm_cvtsd_f64 (ly1);
        b.lowPass.y1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (ly1, ly1));
        a.highPass.x1 = _mm_cvtsd_f64 (hx1);
        b.highPass.x1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (hx1, hx1));
        a.highPass.y1 = _mm_cvtsd_f64 (hy1);
        b.highPass.y1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (hy1, hy1));
    }

    void clear() noexcept
    {
        this->clearMemory();
        lowPass.reset();
        highPass.reset();
    }

private:
    // Memory wholly fresh and a read position behind the write position: runSegments' case.
    bool plainFixed() const noexcept { return this->fresh >= this->size && this->readIndex != this->writeIndex; }

    // The hook's two one-poles with their coefficients and states in locals: made from the
    // filters, stepped, then stored back.
    struct LoopFilters
    {
        const double lb0, lb1, la1, hb0, hb1, ha1;
        double lx1, ly1, hx1, hy1;

        explicit LoopFilters (const CombDampLoHi& c) noexcept
            : lb0 (c.lowPass.b0), lb1 (c.lowPass.b1), la1 (c.lowPass.a1), hb0 (c.highPass.b0), hb1 (c.highPass.b1),
              ha1 (c.highPass.a1), lx1 (c.lowPass.x1), ly1 (c.lowPass.y1), hx1 (c.highPass.x1), hy1 (c.highPass.y1)
        {
        }

        // processFeedback and the denormal flush of Comb::process.
        double step (double y) noexcept
        {
            const double lo = lb0 * y + lb1 * lx1 - la1 * ly1;
            lx1 = y;
            ly1 = lo;
            const double f = hb0 * lo + hb1 * hx1 - ha1 * hy1;
            hx1 = lo;
            hy1 = f;
            return flushDenormal (f);
        }

        void storeTo (CombDampLoHi& c) const noexcept
        {
            c.lowPass.x1 = lx1;
            c.lowPass.y1 = ly1;
            c.highPass.x1 = hx1;
            c.highPass.y1 = hy1;
        }
    };

    // The fixed delay's memory wholly fresh and the read position behind the write position:
    // stretches in which neither position wraps run without index checks.
    void runSegments (const double* in, double* out, int n) noexcept
    {
        double* const buf = this->buffer.data();
        const int size = this->size;
        int r = this->readIndex, w = this->writeIndex;
        const double frac = this->frac, feedback = this->feedback;
        LoopFilters loop (*this);

        forWrapFreeStretches (buf, size, r, w, n, [&] (int k, int length, const double* s0, const double* s1, double* write) {
            for (int j = 0; j < length; ++j)
            {
                const double x = in[k + j];
                const double y = (1.0 - frac) * s0[j] + frac * s1[j];
                write[j] = loop.step (y) * feedback + x;
                out[k + j] = y;
            }
        });

        this->readIndex = r;
        this->writeIndex = w;
        loop.storeTo (*this);
    }

    // The steps of Comb::process and the hook above, with every state in locals.
    template <bool moving, bool checkAge>
    void run (const double* in, double* out, int n, const int* readIndices, const double* fractions,
              const double* feedbacks) noexcept
    {
        double* const buf = this->buffer.data();
        const int size = this->size;
        int r = this->readIndex, w = this->writeIndex, fresh = this->fresh;
        double frac = this->frac, feedback = this->feedback;
        LoopFilters loop (*this);

        for (int k = 0; k < n; ++k)
        {
            if constexpr (moving)
            {
                r = readIndices[k];
                frac = fractions[k];
                feedback = feedbacks[k];
            }
            const double x = in[k];
            const int prev = r > 0 ? r : size;
            double s0 = (r == w) ? x : buf[r];
            double s1 = buf[prev - 1];
            if constexpr (checkAge)
                silenceStale (w, r, size, fresh, s0, s1);
            const double y = (1.0 - frac) * s0 + frac * s1;

            buf[w] = loop.step (y) * feedback + x;
            if constexpr (checkAge)
                fresh += fresh < size ? 1 : 0;
            r = r + 1 < size ? r + 1 : 0;
            w = w + 1 < size ? w + 1 : 0;
            out[k] = y;
        }

        this->readIndex = r;
        this->writeIndex = w;
        this->fresh = fresh;
        loop.storeTo (*this);
    }
};
} // namespace RuduzAvo::ReverbAlgo
