#pragma once

#include "BiquadRBJ.h"
#include "FlushDenormal.h"

#include <array>

// A cookbook biquad of the spring's input with its settings and one section per side.
class SpringInputFilter
{
public:
    struct State
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    double sampleRate = 44100.0;
    double frequency;
    double q;
    double gainDb;
    int type;
    std::array<RuduzAvo::FilterIIR::BiquadRBJ, 2> coefficients {};
    std::array<State, 2> states {};

    SpringInputFilter (int filterType, double hz, double quality, double gain)
        : frequency (hz), q (quality), gainDb (gain), type (filterType)
    {
    }

    void prepare (double rate)
    {
        sampleRate = rate;
        clear();
        RuduzAvo::FilterIIR::BiquadRBJ c;
        c.calcCoeffs (type, frequency, q, gainDb, rate);
        coefficients = { c, c };
    }

    // One step of a section; results below the smallest normal double become zero.
    static double step (const RuduzAvo::FilterIIR::BiquadRBJ& c, State& s, double x) noexcept
    {
        double y = c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 - c.a1 * s.y1 - c.a2 * s.y2;
        y = RuduzAvo::flushDenormal (y);
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    }

    double process (int side, double x) noexcept { return step (coefficients[(size_t) side], states[(size_t) side], x); }

    void clear() noexcept { states = {}; }

    // process() of first, then of second, on both sides over n samples in place. The four
    // recursions are independent, so one loop runs them side by side.
    static void processCascade (SpringInputFilter& first, SpringInputFilter& second, double* left, double* right, int n) noexcept
    {
        // Copies: the data cannot alias them, so they stay in registers.
        const auto c0 = first.coefficients[0], c1 = first.coefficients[1];
        const auto d0 = second.coefficients[0], d1 = second.coefficients[1];
        State s0 = first.states[0], s1 = first.states[1], t0 = second.states[0], t1 = second.states[1];
        for (int k = 0; k < n; ++k)
        {
            left[k] = step (d0, t0, step (c0, s0, left[k]));
            right[k] = step (d1, t1, step (c1, s1, right[k]));
        }
        first.states = { s0, s1 };
        second.states = { t0, t1 };
    }
};
