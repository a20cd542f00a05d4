#pragma once

#include "AllPass.h"
#include "ModulationLfo.h"
#include "OnePoleFilter.h"
#include "PhasorSine.h"
#include "SwingingDelay.h"

#include <algorithm>
#include <cmath>

namespace RuduzAvo::ReverbAlgo
{
// All-pass whose fed-back sample is low-passed and then delayed by a swinging 0..depthMs.
template <int N>
class AllPassDampDetuned : public AllPass<N>
{
public:
    OnePoleFilter lowPass { OnePoleFilter::Kind::lowPass, 5000.0 };
    double depthMs = 0.0;
    FractionalDelay innerDelay { 100.0 };
    ModulationLfo lfo;
    PhasorSine sine;

    void init (double rate) override
    {
        lowPass.prepare (rate);
        innerDelay.allocate (rate);
        lfo.prepare (rate);
        AllPass<N>::init (rate);
    }

    void processFeedback (double& f) noexcept override
    {
        f = lowPass.process (f);
        const double phase = lfo.phase;
        lfo.phase += lfo.phaseIncrement;
        if (lfo.phase >= lfo.period)
            lfo.phase -= lfo.period;
        const double s = sine.sine (phase, phase, lfo.phase, lfo.phaseIncrement);
        innerDelay.delayMs = (s + 1.0) * 0.5 * depthMs;
        f = innerDelay.processMoving (f);
    }

    static constexpr int piece = 256;

    // process() over n samples in place, with the same result.
    void processBlock (double* x, int n) noexcept
    {
        int distance[piece];
        double fraction[piece];
        for (int start = 0; start < n; start += piece)
        {
            const int m = std::min (piece, n - start);
            const bool reachesEnd = swing (m, distance, fraction);
            runPiece (x + start, m, distance, fraction, reachesEnd);
        }
    }

    // The first half of process() over the next n (at most piece) samples: the swing does not
    // depend on the signal, so the LFO runs ahead and gives the inner delay's read distances.
    // Tells whether any of them reaches the end of the inner memory.
    bool swing (int n, int* distance, double* fraction) noexcept
    {
        double sines[piece];
        double phase = lfo.phase;
        const double step = lfo.phaseIncrement, period = lfo.period;
        PhasorSine turn = sine;
        for (int k = 0; k < n; ++k)
        {
            const double p = phase;
            phase += step;
            if (phase >= period)
                phase -= period;
            sines[k] = turn.sine (p, p, phase, step);
        }
        lfo.phase = phase;
        sine = turn;
        bool reachesEnd = false;
        innerDelay.delayMs = swingDistances (sines, n, depthMs, innerDelay, distance, fraction, reachesEnd);
        innerDelay.frac = fraction[n - 1];
        return reachesEnd;
    }

    // Whether another all-pass swings as this one does: the same LFO, depth and inner memory.
    // An owner that steps its all-passes side by side from the same settings keeps them in step,
    // so that one's swing serves the others (followSwing).
    bool swingsLike (const AllPassDampDetuned& other) const noexcept
    {
        return lfo.phase == other.lfo.phase && lfo.phaseIncrement == other.lfo.phaseIncrement && lfo.period == other.lfo.period
               && depthMs == other.depthMs && innerDelay.sampleRate == other.innerDelay.sampleRate
               && innerDelay.size == other.innerDelay.size;
    }

    // Takes over the swing that leader's swing() has just worked out, for an all-pass in step
    // with it (swingsLike before that call).
    void followSwing (const AllPassDampDetuned& leader) noexcept
    {
        lfo.phase = leader.lfo.phase;
        sine = leader.sine;
        innerDelay.delayMs = leader.innerDelay.delayMs;
        innerDelay.frac = leader.innerDelay.frac;
    }

    // The rest of process() over n samples in place, at the inner distances that swing gave.
    void runPiece (double* x, int n, const int* distance, const double* fraction, bool reachesEnd) noexcept
    {
        if (this->fresh < this->size || innerDelay.fresh < innerDelay.size)
            run<true, false> (x, n, distance, fraction); // shortly after a clear
        else if (reachesEnd)
            run<false, false> (x, n, distance, fraction);
        else
            run<false, true> (x, n, distance, fraction);
    }

    void clear() noexcept
    {
        this->clearMemory();
        lowPass.reset();
        innerDelay.clearMemory();
    }

private:
    // The steps of process() after the outer memory's two samples are read, with every state in
    // locals: made from the all-pass, stepped, then stored back.
    struct Core
    {
        const double frac, gain, b0, b1, a1;
        double x1, y1;
        SwingingLine swinging;

        explicit Core (AllPassDampDetuned& a) noexcept
            : frac (a.frac), gain (a.gain), b0 (a.lowPass.b0), b1 (a.lowPass.b1), a1 (a.lowPass.a1), x1 (a.lowPass.x1),
              y1 (a.lowPass.y1), swinging (a.innerDelay)
        {
        }

        // Returns the output for in; store is what the outer memory takes.
        template <bool checkAge, bool writeFirst>
        double step (double in, double s0, double s1, int distance, double fraction, double& store) noexcept
        {
            const double v = (1.0 - frac) * s0 + frac * s1 - gain * in;
            const double lo = b0 * v + b1 * x1 - a1 * y1;
            x1 = v;
            y1 = lo;
            store = in + gain * swinging.template step<checkAge, writeFirst> (lo, distance, fraction);
            return v;
        }

        void storeTo (AllPassDampDetuned& a) const noexcept
        {
            a.lowPass.x1 = x1;
            a.lowPass.y1 = y1;
            swinging.storeTo (a.innerDelay);
        }
    };

    template <bool checkAge, bool writeFirst>
    void run (double* x, int n, const int* distance, const double* fraction) noexcept
    {
        double* const buf = this->buffer.data();
        const int size = this->size;
        int r = this->readIndex, w = this->writeIndex, fresh = this->fresh;
        Core core (*this);

        if (! checkAge && r != w)
        {
            // Stretches in which neither outer position wraps run without index checks.
            forWrapFreeStretches (buf, size, r, w, n, [&] (int k, int length, const double* s0, const double* s1, double* write) {
                for (int j = 0; j < length; ++j)
                    x[k + j] = core.template step<false, writeFirst> (x[k + j], s0[j], s1[j], distance[k + j], fraction[k + j], write[j]);
            });
        }
        else
        {
            for (int k = 0; k < n; ++k)
            {
                const double in = x[k];
                const int prev = r > 0 ? r : size;
                double s0 = (r == w) ? in : buf[r];
                double s1 = buf[prev - 1];
                if constexpr (checkAge)
                    silenceStale (w, r, size, fresh, s0, s1);
                x[k] = core.template step<checkAge, writeFirst> (in, s0, s1, distance[k], fraction[k], buf[w]);
                if constexpr (checkAge)
                    fresh += fresh < size ? 1 : 0;
                r = r + 1 < size ? r + 1 : 0;
                w = w + 1 < size ? w + 1 : 0;
            }
        }

        this->readIndex = r;
        this->writeIndex = w;
        this->fresh = fresh;
        core.storeTo (*this);
    }
};
} // namespace RuduzAvo::ReverbAlgo
