#pragma once

#include "SmootherGeneric.h"

namespace RuduzAvo::Smoothing
{
// A SmootherGeneric<double> stepped once per sample by the reverb engines, which need to know
// whether a step moved (the glide is under way) or settled (it jumped onto its target).
class ReverbGlide
{
public:
    ReverbGlide (double timeMs, double current, double previousValue)
    {
        smoother.setTime (timeMs);
        smoother.setCurrent (current);
        previous = previousValue;
    }

    // New rate or time: coefficient recomputed, and the next step counts as moving.
    void init (double sampleRate)
    {
        smoother.init (sampleRate);
        resetPrevious();
    }

    void setTime (double ms)
    {
        smoother.setTime (ms);
        resetPrevious();
    }

    // Restarts the glide from a value; the next step moves.
    void restartFrom (double value)
    {
        smoother.setCurrent (value);
        resetPrevious();
    }

    // The glide's state in locals over a run of steps, handed back with finish().
    struct Steps
    {
        double current, coefficient, smootherPrevious, previous;

        // One step toward the target; true while the glide moves.
        bool step (double target) noexcept
        {
            const double before = current;
            const double next = before + (target - before) * coefficient;
            const bool moving = next != previous;
            if (next != smootherPrevious)
            {
                smootherPrevious = before;
                current = next;
            }
            else
                current = smootherPrevious = target;
            previous = moving ? before : target;
            return moving;
        }
    };

    Steps startSteps() const noexcept { return { smoother.getCurrent(), smoother.getCoefficient(), smoother.getPrevious(), previous }; }

    void finish (const Steps& s) noexcept
    {
        smoother.setState (s.current, s.smootherPrevious);
        previous = s.previous;
    }

    // One step toward the target; true while the glide moves.
    bool step (double target) noexcept
    {
        Steps s = startSteps();
        const bool moving = s.step (target);
        finish (s);
        return moving;
    }

    // True when a step toward the target would change nothing and report no move: the glide has
    // arrived, and a caller may skip its steps (and what it recomputes per step) until the target
    // changes or the glide is restarted.
    bool isSettledAt (double target) const
    {
        return smoother.getCurrent() == target && previous == target && smoother.getPrevious() == target;
    }

    double getCurrent() const { return smoother.getCurrent(); }
    double getCoefficient() const { return smoother.getCoefficient(); }

private:
    void resetPrevious() { previous = smoother.getCurrent() != 0.0 ? -smoother.getCurrent() : 1.0; }

    SmootherGeneric<double> smoother;
    double previous;
};
} // namespace RuduzAvo::Smoothing
