#pragma once

#include "FractionalDelay.h"
#include "ModulationLfo.h"
#include "PhasorSine.h"

#include <algorithm>
#include <cmath>

namespace RuduzAvo::ReverbAlgo
{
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
        const double inc = lfo.phaseIncrement;
        const double offset = lfo.phaseOffset;
        const double period = lfo.period;
        double phase = lfo.phase;
        PhasorSine turning = sine;
        for (int k = 0; k < n; ++k)
        {
            const double p = phase;
            phase = p + inc;
            if (phase >= period)
                phase -= period;
            double a = p + offset;
            if (a >= period)
                a -= period;
            s[k] = k == 0 ? turning.sine (a, p, phase, inc) : turning.following (a);
        }
        turning.endRun (phase);
        sine = turning;
        lfo.phase = phase;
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
        // With |s| <= 1 (the phasor stays within 1e-12 of the sine) the delay stays between
        // one sample and the ring's end when the centre keeps that far from both with the
        // swing on either side: then no sample needs the clamps or the zero-delay read.
        const double swing = std::abs (depthMs * 0.5) * 1.000001 + 1.0e-9;
        const double toSamples = 0.001 * sampleRate;
        const bool inside = (centreMs - swing) * toSamples > 1.001 && (centreMs + swing) * toSamples < (double) size - 2.0;
        if (inside)
            run<false> (x, n, s, [] (int, double&) {});
        else
            run<true> (x, n, s, [] (int, double&) {});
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
