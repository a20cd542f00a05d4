#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace ondrix
{
// Sets every NaN or infinite sample of a run to 0 and leaves every other sample as it is. The
// test reads the exponent bits (all ones), so it holds whatever the compiler assumes of floats;
// four samples at a time are only looked at, and written only where one of them is bad.
inline void zeroNonFinite (float* samples, int numSamples) noexcept
{
    constexpr std::uint32_t exponentBits = 0x7f800000u;
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i exponent = _mm_set1_epi32 ((int) exponentBits);
    for (; i + 4 <= numSamples; i += 4)
    {
        const __m128i bits = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (samples + i));
        const __m128i bad = _mm_cmpeq_epi32 (_mm_and_si128 (bits, exponent), exponent);
        if (_mm_movemask_epi8 (bad) != 0)
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (samples + i), _mm_andnot_si128 (bad, bits));
    }
#endif
    for (; i < numSamples; ++i)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, samples + i, sizeof bits);
        if ((bits & exponentBits) == exponentBits)
            samples[i] = 0.0f;
    }
}
} // namespace ondrix
