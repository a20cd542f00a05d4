#include "VolumeFollower.h"

#include <algorithm>
#include <limits>

#include <emmintrin.h>

void VolumeFollower::prepare (double newSampleRate)
{
    window.assign ((size_t) std::ceil (0.1f * (float) newSampleRate), 0);
    runningSum = 0;
    writeIndex = 0;
    maximumTime = 100.0f;
    sampleRate = newSampleRate;
    setRollingTime (rollingTime);
}

void VolumeFollower::setRollingTime (float ms)
{
    rollingTime = ms;
    const auto n = (std::uint32_t) std::floor ((double) (ms * 0.001f) * sampleRate);
    const auto length = (std::uint32_t) window.size();

    if (n < length)
    {
        for (auto i = n; i < length; ++i)
            runningSum -= window[i];
        window.resize (n);
        if (writeIndex >= n)
            writeIndex = n > 0 ? n - 1 : 0;
    }
    else if (n > length)
    {
        window.resize (n, 0);
    }

    updateEntryLimit();
}

void VolumeFollower::updateEntryLimit() noexcept
{
    const auto length = (std::uint64_t) std::max<size_t> (window.size(), 1);
    maxEntry = std::numeric_limits<std::uint64_t>::max() / length;
    maxEntryAsDouble = (double) maxEntry;
    // For a whole number c up to 2^52: c < maxEntryAsDouble exactly when c < ceil (maxEntryAsDouble).
    constexpr double twoTo53 = 9007199254740992.0;
    wholeBelowCap = maxEntryAsDouble >= twoTo53 ? (std::uint64_t) twoTo53 : (std::uint64_t) std::ceil (maxEntryAsDouble);
    levelPerUnit = 1.0 / ((double) window.size() * (double) scale);

    // A longer window lowers the cap: clamp what is held so the sum still fits.
    runningSum = 0;
    for (auto& entry : window)
    {
        entry = std::min (entry, maxEntry);
        runningSum += entry;
    }
}

namespace
{
// |x| (or x^2) times the scale for two samples, in double.
template <bool rms>
inline __m128d scaledPair (const float* x, __m128d absMask, __m128d scale) noexcept
{
    __m128d v = _mm_and_pd (_mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (x)))), absMask);
    if (rms)
        v = _mm_mul_pd (v, v);
    return _mm_mul_pd (v, scale);
}
} // namespace

// A block in three passes over chunks: the entries two at a time in SSE2 (ceilings through the
// 2^52 rounding shift), the ring's running sum (the only serial part), then the levels two at a
// time. Every value is the one process gives, bit for bit.
template <bool rms>
void VolumeFollower::processBlock (const float* input, float* levels, int numSamples) noexcept
{
    const auto length = (std::uint32_t) window.size();
    if (length == 0)
    {
        std::fill (levels, levels + numSamples, 0.0f);
        return;
    }

    const Quantiser q = quantiser();
    const double perUnit = levelPerUnit;
    std::uint64_t* const ring = window.data();
    std::uint64_t sum = runningSum;
    std::uint32_t w = writeIndex;

    constexpr double twoTo52 = 4503599627370496.0;
    const __m128d shift = _mm_set1_pd (twoTo52);
    const __m128i shiftBits = _mm_castpd_si128 (shift);
    const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffll));
    const __m128d scale2 = _mm_set1_pd (q.scale);
    const __m128d capAsDouble = _mm_set1_pd (q.capAsDouble);
    const __m128i cap = _mm_set1_epi64x ((long long) q.cap);
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d perUnit2 = _mm_set1_pd (perUnit);

    // Below 4096 entries the cap lies above 2^52, so every entry the shift gives is
    // below it and the cap needs no test.
    const bool capAboveShift = q.wholeBelowCap > (std::uint64_t) twoTo52;

    constexpr int chunk = 128;
    alignas (16) std::uint64_t entries[chunk];
    alignas (16) std::uint64_t sums[chunk];

    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = std::min (chunk, numSamples - start);
        const float* x = input + start;

        int i = 0;
        if (capAboveShift)
        {
            for (; i + 2 <= n; i += 2)
            {
                // The nearest whole number sits in the low bits of scaled + 2^52; one more
                // (subtracting the all-ones mask) where it lies below.
                const __m128d scaled = scaledPair<rms> (x + i, absMask, scale2);
                const __m128d shifted = _mm_add_pd (scaled, shift);
                const __m128i below = _mm_castpd_si128 (_mm_cmplt_pd (_mm_sub_pd (shifted, shift), scaled));
                const __m128i entry = _mm_sub_epi64 (_mm_sub_epi64 (_mm_castpd_si128 (shifted), shiftBits), below);
                _mm_store_si128 (reinterpret_cast<__m128i*> (entries + i), entry);

                // Inputs too large for the shift (and NaN) take the scalar route.
                if (_mm_movemask_pd (_mm_cmplt_pd (scaled, shift)) != 3)
                {
                    entries[i] = q.entry<rms> (x[i]);
                    entries[i + 1] = q.entry<rms> (x[i + 1]);
                }
            }
        }
        for (; i + 2 <= n; i += 2)
        {
            const __m128d scaled = scaledPair<rms> (x + i, absMask, scale2);
            const __m128d nearest = _mm_sub_pd (_mm_add_pd (scaled, shift), shift);
            const __m128d ceiling = _mm_add_pd (nearest, _mm_and_pd (_mm_cmplt_pd (nearest, scaled), one));
            const __m128i whole = _mm_sub_epi64 (_mm_castpd_si128 (_mm_add_pd (ceiling, shift)), shiftBits);
            const __m128i below = _mm_castpd_si128 (_mm_cmplt_pd (ceiling, capAsDouble));
            const __m128i entry = _mm_or_si128 (_mm_and_si128 (below, whole), _mm_andnot_si128 (below, cap));
            _mm_store_si128 (reinterpret_cast<__m128i*> (entries + i), entry);

            if (_mm_movemask_pd (_mm_cmplt_pd (scaled, shift)) != 3)
            {
                entries[i] = q.entry<rms> (x[i]);
                entries[i + 1] = q.entry<rms> (x[i + 1]);
            }
        }
        for (; i < n; ++i)
            entries[i] = q.entry<rms> (x[i]);

        std::uint64_t highBits = 0;
        for (i = 0; i < n;)
        {
            const std::uint32_t next = w + 1 < length ? w + 1 : 0;
            const int run = (int) std::min<std::uint32_t> ((std::uint32_t) (n - i), length - next);
            std::uint64_t* const slots = ring + next;
            for (int j = 0; j < run; ++j)
            {
                sum = sum + entries[i + j] - slots[j];
                slots[j] = entries[i + j];
                sums[i + j] = sum;
                highBits |= sum;
            }
            w = next + (std::uint32_t) run - 1;
            i += run;
        }

        float* out = levels + start;
        if (highBits < (std::uint64_t) twoTo52)
        {
            // Below 2^52 a sum's double is its bits under 2^52's exponent, less 2^52.
            for (i = 0; i + 2 <= n; i += 2)
            {
                const __m128i s2 = _mm_load_si128 (reinterpret_cast<const __m128i*> (sums + i));
                __m128d level = _mm_mul_pd (_mm_sub_pd (_mm_castsi128_pd (_mm_or_si128 (s2, shiftBits)), shift), perUnit2);
                if (rms)
                    level = _mm_sqrt_pd (level);
                _mm_storel_epi64 (reinterpret_cast<__m128i*> (out + i), _mm_castps_si128 (_mm_cvtpd_ps (level)));
            }
        }
        else
        {
            i = 0;
        }
        for (; i < n; ++i)
        {
            const double level = (double) sums[i] * perUnit;
            out[i] = (float) (rms ? std::sqrt (level) : level);
        }
    }

    runningSum = sum;
    writeIndex = w;
}

template void VolumeFollower::processBlock<true> (const float*, float*, int) noexcept;
template void VolumeFollower::processBlock<false> (const float*, float*, int) noexcept;
