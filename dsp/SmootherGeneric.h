#pragma once

#include <cmath>

namespace RuduzAvo::Smoothing
{
// One-pole glide towards a target that covers 99 % of a step within its time constant and
// snaps to the target once a step no longer moves it.
template <typename T>
class SmootherGeneric
{
public:
    virtual ~SmootherGeneric() = default;

    virtual void init (double newSampleRate)
    {
        sampleRate = newSampleRate;
        updateCoefficient();
    }

    void setTime (T newTimeMs)
    {
        time = newTimeMs;
        updateCoefficient();
    }

    T process (T target)
    {
        const T next = current + (target - current) * coefficient;
        if (next != previous)
        {
            previous = current;
            current = next;
        }
        else
        {
            current = previous = target;
        }
        return current;
    }

    void setCurrent (T value) { current = value; }
    // The value and the one before the last step, as a run of steps taken elsewhere left them.
    void setState (T value, T previousValue)
    {
        current = value;
        previous = previousValue;
    }
    T getCurrent() const { return current; }
    T getPrevious() const { return previous; }
    T getCoefficient() const { return coefficient; }
    T getTime() const { return time; }

private:
    void updateCoefficient()
    {
        coefficient = time == T (0) ? T (1) : T (1) - std::exp (logFactor / (time * T (0.001) * (T) sampleRate));
        previous = current != T (0) ? -current : T (1);
    }

    double sampleRate = 44100.0;
    T time = T (500);
    T coefficient = T (1);
    T current = T (0);
    T previous = T (-1);
    T logFactor = T (-4.605);
};
} // namespace RuduzAvo::Smoothing
