#pragma once

// The drive stages' waveshapers, four samples at a time in SSE2 (the baseline of every x86-64
// target we build). The powers, exponentials and the hyperbolic tangent are evaluated in double
// precision and rounded to float once, so a result is the correctly rounded value of the
// single-precision formula in all but the rarest cases: it matches what the library's powf,
// expf and tanhf give to within one unit in the last place, without a call per sample.
// Every lane is computed the same way whether it is shaped alone or in a block, so a block of
// any length (one sample included) gives exactly the same samples.

#include <emmintrin.h>

namespace drive_kernels
{
namespace detail
{
inline __m128d toDoubleLow (__m128 x) noexcept { return _mm_cvtps_pd (x); }
inline __m128d toDoubleHigh (__m128 x) noexcept { return _mm_cvtps_pd (_mm_movehl_ps (x, x)); }

inline __m128 toFloat (__m128d low, __m128d high) noexcept
{
    return _mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high));
}

inline __m128 select (__m128 mask, __m128 ifTrue, __m128 ifFalse) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse));
}

inline __m128 clamp (__m128 x, float lo, float hi) noexcept
{
    return _mm_min_ps (_mm_max_ps (x, _mm_set1_ps (lo)), _mm_set1_ps (hi));
}

// x = k ln 2 + r with k a whole number and |r| <= ln 2 / 2 (plus rounding). The caller keeps
// x within +-700. Returns 2^k and expm1 (r), from its Taylor series to the 10th power, whose
// error (below 3e-13 relative) is far under half a unit of a float.
inline void reduce (__m128d x, __m128d& twoToK, __m128d& expm1R) noexcept
{
    const __m128d shifter = _mm_set1_pd (6755399441055744.0); // 1.5 x 2^52: rounds to a whole number
    const __m128d kShifted = _mm_add_pd (_mm_mul_pd (x, _mm_set1_pd (1.4426950408889634)), shifter);
    const __m128d k = _mm_sub_pd (kShifted, shifter);
    // ln 2 in two parts, the first with trailing zeros so that k times it is exact.
    __m128d r = _mm_sub_pd (x, _mm_mul_pd (k, _mm_set1_pd (6.93147180369123816490e-01)));
    r = _mm_sub_pd (r, _mm_mul_pd (k, _mm_set1_pd (1.90821492927058770002e-10)));

    __m128d p = _mm_set1_pd (1.0 / 3628800.0);
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (1.0 / 362880.0));
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (1.0 / 40320.0));
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (1.0 / 5040.0));
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (1.0 / 720.0));
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (1.0 / 120.0));
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (1.0 / 24.0));
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (1.0 / 6.0));
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (0.5));
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (1.0));
    expm1R = _mm_mul_pd (p, r);

    // The low bits of kShifted hold k: shifted into the exponent field on top of 1.0's.
    const __m128i one = _mm_castpd_si128 (_mm_set1_pd (1.0));
    twoToK = _mm_castsi128_pd (_mm_add_epi64 (_mm_slli_epi64 (_mm_castpd_si128 (kShifted), 52), one));
}

inline __m128d exp (__m128d x) noexcept
{
    __m128d twoToK, expm1R;
    reduce (x, twoToK, expm1R);
    return _mm_add_pd (_mm_mul_pd (twoToK, expm1R), twoToK);
}

inline __m128d expm1 (__m128d x) noexcept
{
    __m128d twoToK, expm1R;
    reduce (x, twoToK, expm1R);
    return _mm_add_pd (_mm_mul_pd (twoToK, expm1R), _mm_sub_pd (twoToK, _mm_set1_pd (1.0)));
}

inline __m128d square (__m128d x) noexcept { return _mm_mul_pd (x, x); }

// u^22 and u^18 rounded to float, for |u| <= 2.
inline __m128 power22 (__m128 u) noexcept
{
    auto p = [] (__m128d v) {
        const __m128d v2 = square (v);
        const __m128d v4 = square (v2);
        const __m128d v16 = square (square (v4));
        return _mm_mul_pd (_mm_mul_pd (v16, v4), v2);
    };
    return toFloat (p (toDoubleLow (u)), p (toDoubleHigh (u)));
}

inline __m128 power18 (__m128 u) noexcept
{
    auto p = [] (__m128d v) {
        const __m128d v2 = square (v);
        return _mm_mul_pd (square (square (square (v2))), v2);
    };
    return toFloat (p (toDoubleLow (u)), p (toDoubleHigh (u)));
}

// e^x rounded to float, for x <= 0 (clamped at -104, where the float result is already 0).
inline __m128 expNonPositive (__m128 x) noexcept
{
    const __m128 clamped = _mm_max_ps (x, _mm_set1_ps (-104.0f));
    return toFloat (exp (toDoubleLow (clamped)), exp (toDoubleHigh (clamped)));
}

// tanh y rounded to float, for y <= 0: expm1 (2y) / (expm1 (2y) + 2), clamped at -20 where the
// float result is already -1.
inline __m128 tanhNonPositive (__m128 y) noexcept
{
    auto t = [] (__m128d v) {
        const __m128d e = expm1 (_mm_add_pd (v, v));
        return _mm_div_pd (e, _mm_add_pd (e, _mm_set1_pd (2.0)));
    };
    const __m128 clamped = clamp (y, -20.0f, 0.0f);
    return toFloat (t (toDoubleLow (clamped)), t (toDoubleHigh (clamped)));
}
} // namespace detail

// Pedal clipper: 2 x (22/21) x (u - u^22 / 22) with u = x / 2 for 0 < x < 2, (22/21) x (x^22 / 22
// + x) for -1 < x <= 0, 2 and -1 beyond; outputs under 10^-2.4 in magnitude silenced, the rest
// clamped to [-1, 1].
inline __m128 pedalClip (__m128 x) noexcept
{
    using namespace detail;
    // A group driven wholly past the ends (common at high drive) is -1 or 1 without the power.
    const __m128 atBottom = _mm_cmple_ps (x, _mm_set1_ps (-1.0f));
    const __m128 atTop = _mm_cmpge_ps (x, _mm_set1_ps (2.0f));
    if (_mm_movemask_ps (_mm_or_ps (atBottom, atTop)) == 15)
        return select (atBottom, _mm_set1_ps (-1.0f), _mm_set1_ps (1.0f));

    const __m128 slope = _mm_set1_ps (22.0f / 21.0f);
    const __m128 twentyTwo = _mm_set1_ps (22.0f);

    // Each lane needs the power of one side only: u = x / 2 above zero, x itself below.
    const __m128 above = _mm_cmpgt_ps (x, _mm_setzero_ps());
    const __m128 u = clamp (_mm_mul_ps (x, _mm_set1_ps (0.5f)), 0.0f, 1.0f); // x / 2, exactly
    const __m128 xn = clamp (x, -1.0f, 0.0f);
    const __m128 share = _mm_div_ps (power22 (select (above, u, xn)), twentyTwo);
    const __m128 positive = _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (2.0f), slope), _mm_sub_ps (u, share));
    const __m128 negative = _mm_mul_ps (slope, _mm_add_ps (share, xn));

    // The formula's branches, in its order (a NaN takes the last one).
    __m128 y = select (above, positive, negative);
    y = select (atBottom, _mm_set1_ps (-1.0f), y);
    y = select (atTop, _mm_set1_ps (2.0f), y);

    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), y);
    const __m128 limited = _mm_min_ps (_mm_max_ps (y, _mm_set1_ps (-1.0f)), _mm_set1_ps (1.0f));
    const __m128 result = _mm_andnot_ps (_mm_cmplt_ps (magnitude, _mm_set1_ps (0.0039810717f)), limited);
    return select (_mm_cmpunord_ps (x, x), x, result); // a NaN passes, as through the formula
}

// Amp triode clipper (2y in the middle, parabolic shoulders to +-1 at +-2/3) and the inversion
// that follows it (values under 0.01 in magnitude attenuated tenfold).
inline __m128 ampClipInvert (__m128 y) noexcept
{
    using namespace detail;
    const __m128 third = _mm_set1_ps (1.0f / 3.0f);
    const __m128 twoThirds = _mm_set1_ps (2.0f / 3.0f);
    const __m128 four = _mm_set1_ps (4.0f);

    // (-3y) y is exactly -((3y) y), and adding a negated value is subtracting it: one square
    // and one 4y serve both shoulders.
    const __m128 square3 = _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (3.0f), y), y);
    const __m128 fourY = _mm_mul_ps (four, y);
    const __m128 upper = _mm_sub_ps (_mm_sub_ps (fourY, square3), third);
    const __m128 lower = _mm_add_ps (_mm_add_ps (square3, fourY), third);

    __m128 c = _mm_set1_ps (-1.0f);
    c = select (_mm_cmpgt_ps (y, _mm_sub_ps (_mm_setzero_ps(), twoThirds)), lower, c);
    c = select (_mm_cmpgt_ps (y, _mm_sub_ps (_mm_setzero_ps(), third)), _mm_mul_ps (_mm_set1_ps (2.0f), y), c);
    c = select (_mm_cmpgt_ps (y, third), upper, c);
    c = select (_mm_cmpgt_ps (y, twoThirds), _mm_set1_ps (1.0f), c);

    const __m128 small = _mm_cmplt_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), c), _mm_set1_ps (0.01f));
    return select (small, _mm_mul_ps (_mm_set1_ps (-0.1f), c), _mm_xor_ps (c, _mm_set1_ps (-0.0f)));
}

// Amp saturator: 1 - e^-x for x > 0, e^x - 1 for x < 0, 0 at 0 (and for a NaN).
inline __m128 ampSaturate (__m128 x) noexcept
{
    using namespace detail;
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 negativeMagnitude = _mm_or_ps (x, signBit);
    // e^x - 1 is exactly -(1 - e^x), so one side serves both with the input's sign (a zero
    // result stays +0, as the subtraction gives it).
    const __m128 shaped = _mm_sub_ps (_mm_set1_ps (1.0f), expNonPositive (negativeMagnitude));
    const __m128 sign = _mm_and_ps (_mm_and_ps (x, signBit), _mm_cmpneq_ps (shaped, _mm_setzero_ps()));
    const __m128 signed_ = _mm_or_ps (shaped, sign);
    const __m128 nonZero = _mm_or_ps (_mm_cmpgt_ps (x, _mm_setzero_ps()), _mm_cmplt_ps (x, _mm_setzero_ps()));
    return _mm_and_ps (nonZero, signed_);
}

// Desk clipper: tanh (g x 18/17) below 0, g x 18/17 up to 17/18, then (u - u^18 / 18) x 18/17 + 1
// with u = g - 17/18 up to 35/18, and 2 beyond.
inline __m128 deskClip (__m128 g) noexcept
{
    using namespace detail;
    const __m128 slope = _mm_set1_ps (1.0588236f);
    const __m128 knee = _mm_set1_ps (0.9444444f);
    const __m128 top = _mm_set1_ps (1.9444444f);

    const __m128 scaled = _mm_mul_ps (g, slope);
    const __m128 belowKnee = _mm_cmplt_ps (g, knee);
    const __m128 belowZero = _mm_cmplt_ps (g, _mm_setzero_ps());

    // The bend and the tanh only where a lane takes them (a NaN takes the bend's branch).
    __m128 y = _mm_set1_ps (2.0f);
    if (_mm_movemask_ps (belowKnee) != 15)
    {
        const __m128 u = clamp (_mm_sub_ps (g, knee), 0.0f, 2.0f);
        const __m128 bend = _mm_add_ps (_mm_mul_ps (_mm_add_ps (u, _mm_mul_ps (power18 (u), _mm_set1_ps (-0.055555556f))), slope),
                                        _mm_set1_ps (1.0f));
        y = select (_mm_cmple_ps (g, top), bend, y);
    }
    y = select (belowKnee, scaled, y);
    if (_mm_movemask_ps (belowZero) != 0)
        y = select (belowZero, tanhNonPositive (scaled), y);
    return y;
}

// One shaper over a block in place, four samples at a time; the tail goes through a padded
// group of four, so the shaping of a sample does not depend on where the block ends.
template <__m128 (*shape) (__m128)>
inline void apply (float* data, int numSamples) noexcept
{
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
        _mm_storeu_ps (data + i, shape (_mm_loadu_ps (data + i)));
    if (i < numSamples)
    {
        alignas (16) float tail[4] {};
        for (int j = 0; i + j < numSamples; ++j)
            tail[j] = data[i + j];
        _mm_store_ps (tail, shape (_mm_load_ps (tail)));
        for (int j = 0; i + j < numSamples; ++j)
            data[i + j] = tail[j];
    }
}

template <__m128 (*shape) (__m128)>
inline float applyOne (float x) noexcept
{
    return _mm_cvtss_f32 (shape (_mm_set_ss (x)));
}
} // namespace drive_kernels
