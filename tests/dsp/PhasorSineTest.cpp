#include "AllPass3Detuned.h"
#include "AllPassDampDetuned.h"
#include "PhasorSine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace RuduzAvo::ReverbAlgo;

namespace
{
// The turned phasor against the library sine, the way the modulated all-passes drive it: an
// accumulator wrapped at the LFO's period, an offset angle wrapped again, at every rate and LFO
// speed in use, with a speed change and a phase set from outside on the way.
TEST (PhasorSine, FollowsTheLibrarySine)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const double hz : { 0.25, 1.0, 10.0 })
        {
            ModulationLfo lfo;
            lfo.lfoFrequency = hz;
            lfo.phaseOffset = 0.75 * lfo.period;
            lfo.prepare (rate);
            PhasorSine phasor;
            double worst = 0.0;
            const int n = (int) (20.0 * rate);
            for (int i = 0; i < n; ++i)
            {
                if (i == n / 2)
                    lfo.setFrequency (1.5 * hz);
                if (i == 3 * n / 4)
                    lfo.phase = 1.0;
                const double p = lfo.advanceWrapped();
                double a = p + lfo.phaseOffset;
                if (a >= lfo.period)
                    a -= lfo.period;
                worst = std::max (worst, std::abs (phasor.sine (a, p, lfo.phase, lfo.phaseIncrement) - std::sin (a)));
            }
            EXPECT_LT (worst, 1.0e-12) << rate << " Hz rate, LFO " << hz << " Hz";
        }
}

// The modulated all-pass of the hall with the library sine in its delay, as a reference.
double referenceStep (AllPass3Detuned<1000>& ap, double x)
{
    const double p = ap.lfo.advanceWrapped();
    double a = p + ap.lfo.phaseOffset;
    if (a >= ap.lfo.period)
        a -= ap.lfo.period;
    ap.delayMs = ap.depthMs * 0.5 * std::sin (a) + ap.centreMs;
    const int r = ap.readPosition();
    const double dl = ap.read (r, x);
    const double v = x - ap.gain * dl;
    ap.write (v);
    ap.readIndex = (r + 1) % ap.size;
    ap.writeIndex = (ap.writeIndex + 1) % ap.size;
    return ap.gain * v + dl;
}

// Fed the same noise for ten seconds at the deepest modulation, the all-pass with the turned
// phasor stays within -180 dB of the one with the library sine.
TEST (PhasorSine, ModulatedAllPassMatchesTheLibrarySineVersion)
{
    AllPass3Detuned<1000> fast, reference;
    for (auto* ap : { &fast, &reference })
    {
        ap->capacityMs = 60.0;
        ap->gain = -0.71;
        ap->centreMs = 23.1;
        ap->depthMs = 10.0;
        ap->lfo.lfoFrequency = 1.0;
        ap->lfo.phaseOffset = 0.5 * ap->lfo.period;
        ap->init (48000.0);
    }
    std::minstd_rand rng (5);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    double worst = 0.0;
    for (int i = 0; i < 480000; ++i)
    {
        const double x = dist (rng);
        double y = x;
        fast.process (y);
        worst = std::max (worst, std::abs (y - referenceStep (reference, x)));
    }
    EXPECT_LT (worst, 1.0e-9);
}
} // namespace
