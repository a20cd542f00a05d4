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

    // process() over n samples in place, with the same result. The swing does not depend on the
    // signal, so it is worked out for a piece first; the loop that follows keeps its state in
    // locals.
    void processBlock (double* x, int n) noexcept
    {
        for (int start = 0; start < n; start += piece)
            processPiece (x + start, std::min (piece, n - start));
    }

    void clear() noexcept
    {
        this->clearMemory();
        lowPass.reset();
        innerDelay.clearMemory();
    }

private:
    static constexpr int piece = 128;

    void processPiece (double* x, int n) noexcept
    {
        auto& inner = innerDelay;
        if (this->fresh < this->size || inner.fresh < inner.size)
        {
            // Shortly after a clear: the memories still hold silence to be told apart.
            for (int k = 0; k < n; ++k)
                this->process (x[k]);
            return;
        }

        // The inner delay's read distance per sample, as processMoving derives it.
        int distance[piece];
        double fraction[piece];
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
            inner.delayMs = swingDistances (sines, n, depthMs, inner, distance, fraction);
            inner.frac = fraction[n - 1];
        }

        double* const buf = this->buffer.data();
        const int size = this->size;
        int r = this->readIndex, w = this->writeIndex;
        const double frac = this->frac, gain = this->gain;
        SwingingLine swinging (inner);
        const double b0 = lowPass.b0, b1 = lowPass.b1, a1 = lowPass.a1;
        double x1 = lowPass.x1, y1 = lowPass.y1;

        for (int k = 0; k < n; ++k)
        {
            const double in = x[k];
            const int prev = r > 0 ? r : size;
            const double d = (1.0 - frac) * ((r == w) ? in : buf[r]) + frac * buf[prev - 1];
            const double v = d - gain * in;

            const double lo = b0 * v + b1 * x1 - a1 * y1;
            x1 = v;
            y1 = lo;

            buf[w] = in + gain * swinging.step (lo, distance[k], fraction[k]);
            r = r + 1 < size ? r + 1 : 0;
            w = w + 1 < size ? w + 1 : 0;
            x[k] = v;
        }

        this->readIndex = r;
        this->writeIndex = w;
        swinging.storeTo (inner);
        lowPass.x1 = x1;
        lowPass.y1 = y1;
    }
};
} // namespace RuduzAvo::ReverbAlgo
