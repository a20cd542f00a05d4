#pragma once

#include "FractionalDelay.h"

#include <algorithm>

#include <emmintrin.h>

namespace RuduzAvo::ReverbAlgo
{
// Read distances of a delay swinging between 0 and depthMs over a piece of n samples: for the
// swing's sine s of each sample, delayMs = (s + 1) * 0.5 * depthMs, then the line's read
// position rule (FractionalDelay::readPosition: held to 0 .. size - 1 samples, whole samples and
// fraction). Two samples at a time, with the same operations in the same order; returns the
// last sample's delayMs. reachesEnd tells whether any distance was held at the memory's end.
inline double swingDistances (const double* sine, int n, double depthMs, const FractionalDelay& line, int* distance,
                              double* fraction, bool& reachesEnd) noexcept
{
    const double scale = 0.5 * depthMs, rate = line.sampleRate;
    const double longest = (double) std::max (0, line.size - 1);
    const __m128d one = _mm_set1_pd (1.0), zero = _mm_setzero_pd(), scaleV = _mm_set1_pd (scale);
    const __m128d milli = _mm_set1_pd (0.001), rateV = _mm_set1_pd (rate), longestV = _mm_set1_pd (longest);
    __m128d atEnd = zero;
    int k = 0;
    for (; k + 2 <= n; k += 2)
    {
        __m128d d = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_add_pd (_mm_loadu_pd (sine + k), one), scaleV), milli), rateV);
        atEnd = _mm_or_pd (atEnd, _mm_cmpge_pd (d, longestV));
        d = _mm_min_pd (_mm_and_pd (_mm_cmpgt_pd (d, zero), d), longestV); // NaN and below 0 give 0
        const __m128i whole = _mm_cvttpd_epi32 (d);
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (distance + k), whole);
        _mm_storeu_pd (fraction + k, _mm_sub_pd (d, _mm_cvtepi32_pd (whole)));
    }
    reachesEnd = _mm_movemask_pd (atEnd) != 0;
    for (; k < n; ++k)
    {
        double d = (sine[k] + 1.0) * scale * 0.001 * rate;
        reachesEnd = reachesEnd || d >= longest;
        if (! (d > 0.0))
            d = 0.0;
        else if (d > longest)
            d = longest;
        distance[k] = (int) d;
        fraction[k] = d - distance[k];
    }
    return (sine[n - 1] + 1.0) * scale;
}

// The steps of FractionalDelay::processMoving at given read distances, with the line's
// positions in locals: made from the line, stepped, then stored back. checkAge follows the
// memory's fresh samples after a clear; without it the memory must be wholly fresh. writeFirst
// stores the input before reading, which reads it back at a zero distance; it needs the memory
// wholly fresh and no distance at the memory's end (where the sample read after the one at the
// distance is the one being replaced).
struct SwingingLine
{
    double* const buffer;
    const int size;
    int writeIndex, read, fresh;

    explicit SwingingLine (FractionalDelay& line) noexcept
        : buffer (line.buffer.data()), size (line.size), writeIndex (line.writeIndex), read (line.readIndex - 1),
          fresh (line.fresh)
    {
    }

    template <bool checkAge, bool writeFirst = false>
    double step (double x, int distance, double fraction) noexcept
    {
        static_assert (! (checkAge && writeFirst));
        read = writeIndex - distance;
        if (read < 0)
            read += size;
        const int prev = read > 0 ? read : size;
        if constexpr (writeFirst)
            buffer[writeIndex] = x;
        double s0 = writeFirst ? buffer[read] : (read == writeIndex) ? x : buffer[read];
        double s1 = buffer[prev - 1];
        if constexpr (checkAge)
            silenceStale (writeIndex, read, size, fresh, s0, s1);
        const double y = (1.0 - fraction) * s0 + fraction * s1;
        if constexpr (! writeFirst)
            buffer[writeIndex] = x;
        if constexpr (checkAge)
            fresh += fresh < size ? 1 : 0;
        writeIndex = writeIndex + 1 < size ? writeIndex + 1 : 0;
        return y;
    }

    void storeTo (FractionalDelay& line) const noexcept
    {
        line.writeIndex = writeIndex;
        line.readIndex = read + 1 < size ? read + 1 : 0;
        line.fresh = fresh;
    }
};
} // namespace RuduzAvo::ReverbAlgo
