#pragma once

#include "DecibelGain.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace ondrix
{
// out[i] = tenToThe (y[i]) for a block, bit for bit: the same double-precision steps, two
// values at a time in the lanes of an SSE2 register where the platform has one. out may be y.
inline void tenToTheBlock (const float* y, float* out, int n) noexcept
{
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128d log2Of10 = _mm_set1_pd (3.321928094887362);
    const __m128d ln2 = _mm_set1_pd (0.6931471805599453);
    const __m128d lo = _mm_set1_pd (-990.0), hi = _mm_set1_pd (990.0);
    const __m128d half = _mm_set1_pd (0.5), signBit = _mm_set1_pd (-0.0);
    const __m128i bias = _mm_set1_epi32 (1023);
    const double c[] = { 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0,
                         1.0 / 24.0,      1.0 / 6.0,      0.5,           1.0,          1.0 };
    for (; i + 2 <= n; i += 2)
    {
        const __m128 pair = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (y + i)));
        __m128d x = _mm_mul_pd (_mm_cvtps_pd (pair), log2Of10);
        // x < -990 ? -990 : (x > 990 ? 990 : x), as the scalar code has it: max and min
        // return their second operand for a NaN, so a NaN passes through.
        x = _mm_min_pd (hi, _mm_max_pd (lo, x));
        // The nearest integer, halves away from zero: truncation of x + 0.5 with x's sign
        // (a -0 gives 0 either way).
        const __m128d offset = _mm_or_pd (_mm_and_pd (x, signBit), half);
        const __m128i n32 = _mm_cvttpd_epi32 (_mm_add_pd (x, offset));
        const __m128d t = _mm_mul_pd (_mm_sub_pd (x, _mm_cvtepi32_pd (n32)), ln2);
        __m128d p = _mm_set1_pd (c[0]);
        for (int k = 1; k < 11; ++k)
            p = _mm_add_pd (_mm_mul_pd (p, t), _mm_set1_pd (c[k]));
        const __m128i exponent = _mm_slli_epi64 (_mm_unpacklo_epi32 (_mm_add_epi32 (n32, bias), _mm_setzero_si128()), 52);
        const __m128 r = _mm_cvtpd_ps (_mm_mul_pd (p, _mm_castsi128_pd (exponent)));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (out + i), _mm_castps_si128 (r));
    }
#endif
    for (; i < n; ++i)
        out[i] = tenToThe (y[i]);
}
} // namespace ondrix
