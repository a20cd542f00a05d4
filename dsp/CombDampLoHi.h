#pragma once

#include "Comb.h"
#include "OnePoleFilter.h"
#include "SwingingDelay.h"

#include <algorithm>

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

    void clear() noexcept
    {
        this->clearMemory();
        lowPass.reset();
        highPass.reset();
    }

private:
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

        for (int k = 0; k < n;)
        {
            // At r = 0 the sample before r is the ring's last: that one sample goes by itself.
            const int length = r == 0 ? 1 : std::min (n - k, std::min (size - r, size - w));
            const double* const s0 = buf + r;
            const double* const s1 = r > 0 ? s0 - 1 : buf + size - 1;
            double* const write = buf + w;
            for (int j = 0; j < length; ++j, ++k)
            {
                const double x = in[k];
                const double y = (1.0 - frac) * s0[j] + frac * s1[j];
                write[j] = loop.step (y) * feedback + x;
                out[k] = y;
            }
            r += length;
            w += length;
            if (r == size)
                r = 0;
            if (w == size)
                w = 0;
        }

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
