#pragma once

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define RUDUZAVO_PHASOR_SSE2 1
#else
#define RUDUZAVO_PHASOR_SSE2 0
#endif

namespace RuduzAvo::ReverbAlgo
{
// The sine of an LFO phase that advances by a fixed step every sample, by turning a unit
// phasor instead of calling the library sine. The phasor is set exactly from the library's
// sine and cosine every resyncInterval samples and whenever the phase did not follow on from
// the previous call (a new step, a phase set from outside), so the turned value stays within
// about 1e-13 of std::sin. A wrap of the phase by the LFO's period (2 pi to 12 digits) is
// followed through.
class PhasorSine
{
public:
    static constexpr int resyncInterval = 256;

    // sin (angle), where phase is the LFO's accumulator before this sample's step, nextPhase
    // after it and step the angle's advance per sample.
    double sine (double angle, double phase, double nextPhase, double step) noexcept
    {
        if (phase != expectedPhase || step != lastStep || --countdown <= 0)
        {
            if (step != lastStep)
            {
                stepCos = std::cos (step);
                stepSin = std::sin (step);
                lastStep = step;
            }
            s = std::sin (angle);
            c = std::cos (angle);
            countdown = resyncInterval;
        }
        expectedPhase = nextPhase;
        return turn();
    }

    // The same as sine() for the samples of a run after its first: the phase follows on from the
    // previous call with the same step, so only the periodic resync is checked. Call
    // endRun() with the accumulator after the run's last step.
    double following (double angle) noexcept
    {
        if (--countdown <= 0)
        {
            s = std::sin (angle);
            c = std::cos (angle);
            countdown = resyncInterval;
        }
        return turn();
    }

    void endRun (double nextPhase) noexcept { expectedPhase = nextPhase; }

    // How many following() calls from here only turn the phasor (no resync falls among them).
    int turnsBeforeResync() const noexcept { return countdown - 1; }

#if RUDUZAVO_PHASOR_SSE2
    // following() on two phasors n times, side by side in SSE2 lanes (lane by lane the same
    // arithmetic), for n up to both turnsBeforeResync(): the sines into sa and sb.
    static void turnPair (PhasorSine& a, PhasorSine& b, double* sa, double* sb, int n) noexcept
    {
        __m128d sine = _mm_setr_pd (a.s, b.s), cosine = _mm_setr_pd (a.c, b.c);
        const __m128d stepC = _mm_setr_pd (a.stepCos, b.stepCos), stepS = _mm_setr_pd (a.stepSin, b.stepSin);
        for (int k = 0; k < n; ++k)
        {
            _mm_storel_pd (sa + k, sine);
            _mm_storeh_pd (sb + k, sine);
            const __m128d turnedSin = _mm_add_pd (_mm_mul_pd (sine, stepC), _mm_mul_pd (cosine, stepS));
            cosine = _mm_sub_pd (_mm_mul_pd (cosine, stepC), _mm_mul_pd (sine, stepS));
            sine = turnedSin;
        }
        _mm_storel_pd (&a.s, sine);
        _mm_storeh_pd (&b.s, sine);
        _mm_storel_pd (&a.c, cosine);
        _mm_storeh_pd (&b.c, cosine);
        a.countdown -= n;
        b.countdown -= n;
    }
#endif

    // True when both would turn out the same values from here on.
    bool sameStateAs (const PhasorSine& o) const noexcept
    {
        return s == o.s && c == o.c && stepCos == o.stepCos && stepSin == o.stepSin && lastStep == o.lastStep
               && expectedPhase == o.expectedPhase && countdown == o.countdown;
    }

private:
    double turn() noexcept
    {
        const double out = s;
        const double turnedSin = s * stepCos + c * stepSin;
        c = c * stepCos - s * stepSin;
        s = turnedSin;
        return out;
    }

    double s = 0.0, c = 1.0;
    double stepCos = 1.0, stepSin = 0.0;
    double lastStep = std::nan ("");
    double expectedPhase = std::nan ("");
    int countdown = 0;
};
} // namespace RuduzAvo::ReverbAlgo
