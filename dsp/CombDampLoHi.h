#pragma once

#include "Comb.h"
#include "OnePoleFilter.h"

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
        else
            run<false, false> (in, out, n, nullptr, nullptr, nullptr);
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
    // The steps of Comb::process and the hook above, with every state in locals.
    template <bool moving, bool checkAge>
    void run (const double* in, double* out, int n, const int* readIndices, const double* fractions,
              const double* feedbacks) noexcept
    {
        double* const buf = this->buffer.data();
        const int size = this->size;
        int r = this->readIndex, w = this->writeIndex, fresh = this->fresh;
        double frac = this->frac, feedback = this->feedback;
        const double lb0 = lowPass.b0, lb1 = lowPass.b1, la1 = lowPass.a1;
        const double hb0 = highPass.b0, hb1 = highPass.b1, ha1 = highPass.a1;
        double lx1 = lowPass.x1, ly1 = lowPass.y1, hx1 = highPass.x1, hy1 = highPass.y1;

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
            {
                if (fresh < size)
                {
                    int age = w - r;
                    if (age < 0)
                        age += size;
                    if (age > fresh)
                        s0 = 0.0;
                    if (age + 1 > fresh)
                        s1 = 0.0;
                }
            }
            const double y = (1.0 - frac) * s0 + frac * s1;

            const double lo = lb0 * y + lb1 * lx1 - la1 * ly1;
            lx1 = y;
            ly1 = lo;
            double f = hb0 * lo + hb1 * hx1 - ha1 * hy1;
            hx1 = lo;
            hy1 = f;
            if ((f > 0.0 && f < 2.22507e-308) || (f < 0.0 && f > -2.22507e-308))
                f = 0.0;

            buf[w] = f * feedback + x;
            if constexpr (checkAge)
                if (fresh < size)
                    ++fresh;
            r = r + 1 < size ? r + 1 : 0;
            w = w + 1 < size ? w + 1 : 0;
            out[k] = y;
        }

        this->readIndex = r;
        this->writeIndex = w;
        this->fresh = fresh;
        lowPass.x1 = lx1;
        lowPass.y1 = ly1;
        highPass.x1 = hx1;
        highPass.y1 = hy1;
    }
};
} // namespace RuduzAvo::ReverbAlgo
