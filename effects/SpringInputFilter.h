#pragma once

#include "BiquadRBJ.h"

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

    double process (int side, double x) noexcept
    {
        const auto& c = coefficients[(size_t) side];
        auto& s = states[(size_t) side];
        double y = c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 - c.a1 * s.y1 - c.a2 * s.y2;
        if ((y > 0.0 && y < 2.22507e-308) || (y < 0.0 && y > -2.22507e-308))
            y = 0.0;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    }

    void clear() noexcept { states = {}; }
};
