#pragma once

#include "BiquadRBJ.h"
#include "FlushDenormal.h"

#include <array>

#include <emmintrin.h>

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

    // process() of first, then of second, on both sides over n samples in place: the two sides
    // side by side in one register, the same operations in the same order.
    static void processCascade (SpringInputFilter& first, SpringInputFilter& second, double* left, double* right, int n) noexcept
    {
        Lanes f (first), g (second);
        for (int k = 0; k < n; ++k)
        {
            const __m128d z = g.step (f.step (_mm_loadh_pd (_mm_load_sd (left + k), right + k)));
            _mm_storel_pd (left + k, z);
            _mm_storeh_pd (right + k, z);
        }
        f.storeTo (first);
        g.storeTo (second);
    }

private:
    // One filter's two sections as lanes: left low, right high.
    struct Lanes
    {
        __m128d b0, b1, b2, a1, a2, x1, x2, y1, y2;

        explicit Lanes (const SpringInputFilter& f) noexcept
        {
            const auto& c = f.coefficients;
            const auto& s = f.states;
            b0 = _mm_set_pd (c[1].b0, c[0].b0);
            b1 = _mm_set_pd (c[1].b1, c[0].b1);
            b2 = _mm_set_pd (c[1].b2, c[0].b2);
            a1 = _mm_set_pd (c[1].a1, c[0].a1);
            a2 = _mm_set_pd (c[1].a2, c[0].a2);
            x1 = _mm_set_pd (s[1].x1, s[0].x1);
            x2 = _mm_set_pd (s[1].x2, s[0].x2);
            y1 = _mm_set_pd (s[1].y1, s[0].y1);
            y2 = _mm_set_pd (s[1].y2, s[0].y2);
        }

        // step() in both lanes; flushDenormal as a mask (0 < |y| < the smallest normal).
        __m128d step (__m128d x) noexcept
        {
            __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), _mm_mul_pd (b1, x1));
            y = _mm_sub_pd (_mm_sub_pd (_mm_add_pd (y, _mm_mul_pd (b2, x2)), _mm_mul_pd (a1, y1)), _mm_mul_pd (a2, y2));
            const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), y);
            const __m128d tiny = _mm_and_pd (_mm_cmplt_pd (magnitude, _mm_set1_pd (2.22507e-308)),
                                             _mm_cmpgt_pd (magnitude, _mm_setzero_pd()));
            y = _mm_andnot_pd (tiny, y);
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }

        void storeTo (SpringInputFilter& f) const noexcept
        {
            for (size_t side = 0; side < 2; ++side)
            {
                auto& s = f.states[side];
                s.x1 = lane (x1, side);
                s.x2 = lane (x2, side);
                s.y1 = lane (y1, side);
                s.y2 = lane (y2, side);
            }
        }

        static double lane (__m128d v, size_t side) noexcept
        {
            return side == 0 ? _mm_cvtsd_f64 (v) : _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
        }
    };
};
