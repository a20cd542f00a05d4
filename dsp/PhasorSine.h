#pragma once

#include <cmath>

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
