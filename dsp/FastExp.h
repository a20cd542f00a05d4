#pragma once

#include <cmath>
#include <cstddef>
#include <iterator>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define RUDUZAVO_FAST_EXP_SSE2 1
#else
#define RUDUZAVO_FAST_EXP_SSE2 0
#endif

namespace RuduzAvo
{
#if RUDUZAVO_FAST_EXP_SSE2
// e^x for two values at once, to within a unit or two in the last place of std::exp: x = n ln 2
// + r with ln 2 in two parts (so n ln 2 is exact), e^r by its Taylor series to the 13th power
// (|r| <= ln 2 / 2), 2^n put into the exponent. Below -708 (where std::exp leaves the normal
// range) the result is 0; above log(DBL_MAX) it is +inf, as std::exp gives, and NaN stays NaN.
// Lane by lane the same arithmetic, so one value alone (fastExp) gives what it gives beside
// another.
//
// expPairs() takes count registers at once, each step of their series side by side so that
// their latencies overlap: register by register what expPair() gives.
template <size_t count>
inline void expPairs (__m128d (&x)[count]) noexcept
{
    static constexpr double inverseFactorials[] = { 1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0,
                                                    1.0 / 362880.0,     1.0 / 40320.0,     1.0 / 5040.0,      1.0 / 720.0,
                                                    1.0 / 120.0,        1.0 / 24.0,        1.0 / 6.0,         0.5,
                                                    1.0,                1.0 };
    __m128d n[count], r[count], p[count];
    for (size_t j = 0; j < count; ++j)
    {
        // Past 710 every result overflows; the bound keeps n within the 32-bit conversion and
        // at most 1024 (min with the bound first lets NaN through).
        x[j] = _mm_min_pd (_mm_set1_pd (710.0), x[j]);
        const __m128d fx = _mm_add_pd (_mm_mul_pd (x[j], _mm_set1_pd (1.4426950408889634)), _mm_set1_pd (0.5));
        n[j] = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (fx));
        n[j] = _mm_sub_pd (n[j], _mm_and_pd (_mm_cmpgt_pd (n[j], fx), _mm_set1_pd (1.0))); // floor
        r[j] = _mm_sub_pd (_mm_sub_pd (x[j], _mm_mul_pd (n[j], _mm_set1_pd (6.93145751953125e-1))),
                           _mm_mul_pd (n[j], _mm_set1_pd (1.42860682030941723212e-6)));
        p[j] = _mm_set1_pd (inverseFactorials[0]);
    }
    for (size_t i = 1; i < std::size (inverseFactorials); ++i)
        for (size_t j = 0; j < count; ++j)
            p[j] = _mm_add_pd (_mm_mul_pd (p[j], r[j]), _mm_set1_pd (inverseFactorials[i]));
    for (size_t j = 0; j < count; ++j)
    {
        // 2^n as 2 x 2^(n-1): n reaches 1024 just below log(DBL_MAX), whose 2^n has no
        // exponent; doubling p first is exact, so the one rounding stays where it was.
        const __m128i biased = _mm_add_epi32 (_mm_cvttpd_epi32 (n[j]), _mm_set1_epi32 (1022));
        const __m128d twoToNMinus1 = _mm_castsi128_pd (_mm_slli_epi64 (_mm_unpacklo_epi32 (biased, _mm_setzero_si128()), 52));
        const __m128d scaled = _mm_mul_pd (_mm_add_pd (p[j], p[j]), twoToNMinus1);
        x[j] = _mm_andnot_pd (_mm_cmplt_pd (x[j], _mm_set1_pd (-708.0)), scaled);
    }
}

inline __m128d expPair (__m128d x) noexcept
{
    __m128d v[1] = { x };
    expPairs (v);
    return v[0];
}

inline double fastExp (double x) noexcept { return _mm_cvtsd_f64 (expPair (_mm_set1_pd (x))); }
#else
inline double fastExp (double x) noexcept { return std::exp (x); }
#endif
} // namespace RuduzAvo
