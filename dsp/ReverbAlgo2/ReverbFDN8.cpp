#include "ReverbFDN8.h"

#include "Detune.h"
#include "../FastExp.h"
#include "../FractionalDelay.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// EMBERWICK_FDN8_SCALAR builds the plain form of the same arithmetic.
#if ! defined(EMBERWICK_FDN8_SCALAR) && (defined(__SSE2__) || defined(_M_X64))
#include <emmintrin.h>
#define EMBERWICK_FDN8_SSE2 1
#endif

namespace RuduzAvo::ReverbAlgo2
{
namespace
{
constexpr double sqrtEight = 2.8284271247461903;

// Two doubles, one per network side, worked on together (SSE2 where the target has it; the
// arithmetic is the same either way).
struct Pair
{
#if EMBERWICK_FDN8_SSE2
    __m128d v;
    static Pair load (const double* p) noexcept { return { _mm_loadu_pd (p) }; }
    static Pair both (double x) noexcept { return { _mm_set1_pd (x) }; }
    static Pair of (double lo, double hi) noexcept { return { _mm_set_pd (hi, lo) }; }
    void store (double* p) const noexcept { _mm_storeu_pd (p, v); }
    double lo() const noexcept { return _mm_cvtsd_f64 (v); }
    double hi() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
    Pair swapped() const noexcept { return { _mm_shuffle_pd (v, v, 1) }; }
    static Pair lows (Pair a, Pair b) noexcept { return { _mm_unpacklo_pd (a.v, b.v) }; }
    static Pair highs (Pair a, Pair b) noexcept { return { _mm_unpackhi_pd (a.v, b.v) }; }
    friend Pair operator+ (Pair a, Pair b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    friend Pair operator- (Pair a, Pair b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    friend Pair operator* (Pair a, Pair b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
    friend Pair operator/ (Pair a, Pair b) noexcept { return { _mm_div_pd (a.v, b.v) }; }
#else
    double l, h;
    static Pair load (const double* p) noexcept { return { p[0], p[1] }; }
    static Pair both (double x) noexcept { return { x, x }; }
    static Pair of (double lo, double hi) noexcept { return { lo, hi }; }
    void store (double* p) const noexcept { p[0] = l, p[1] = h; }
    double lo() const noexcept { return l; }
    double hi() const noexcept { return h; }
    Pair swapped() const noexcept { return { h, l }; }
    static Pair lows (Pair a, Pair b) noexcept { return { a.l, b.l }; }
    static Pair highs (Pair a, Pair b) noexcept { return { a.h, b.h }; }
    friend Pair operator+ (Pair a, Pair b) noexcept { return { a.l + b.l, a.h + b.h }; }
    friend Pair operator- (Pair a, Pair b) noexcept { return { a.l - b.l, a.h - b.h }; }
    friend Pair operator* (Pair a, Pair b) noexcept { return { a.l * b.l, a.h * b.h }; }
    friend Pair operator/ (Pair a, Pair b) noexcept { return { a.l / b.l, a.h / b.h }; }
#endif
};

// Where a line's output sits among the sixteen values the matrices mix: pair m holds the m-th
// input of the left matrix and of the right one. The left matrix hears the even left lines and
// the odd right lines, the right matrix the rest.
constexpr int mixSlot (int side, int k) noexcept { return 2 * k + (side ^ (k & 1)); }

// The side whose line k comes first in its pair.
constexpr int firstSide (int k) noexcept { return k & 1; }

using ReverbAlgo::wholeAndFraction;
} // namespace

ReverbFDN8::ReverbFDN8()
{
    setRoomSizeLimit (EngineLimits::maxRoomSizePercent);
    for (size_t k = 0; k < 8; ++k)
        phaseOffsets[k] = (double) k * period / 8.0;
    setDampLo (20.0);
}

void ReverbFDN8::init (double rate)
{
    sampleRate = rate;
    sizeSmoother.init (rate);
    lengthSmoother.init (rate);

    // Two samples of slack: a delay of exactly the capacity still interpolates inside.
    int longest = 0;
    for (size_t l = 0; l < (size_t) numLanes; ++l)
    {
        lineSize[l] = std::max (2, (int) (rate * lineCapacityMs[l] * 0.001) + 2);
        lineLongest[l] = (double) (lineSize[l] - 1);
        longest = std::max (longest, lineSize[l]);
    }
    lineRing = longest + maxChunk;
    lineMemory.assign ((size_t) (numLanes * (lineRing + 1)), 0.0);
    lineWrite = 0;
    lineFresh = lineRing;
    shortestDelay = lineRing;
    for (size_t l = 0; l < (size_t) numLanes; ++l)
    {
        lineDelay[l] = wholeAndFraction (lineDelayMs[l], rate, lineSize[l], lineFrac[l]);
        shortestDelay = std::min (shortestDelay, lineDelay[l]);
    }

    detuneSize = std::max (2, (int) (rate * EngineLimits::maxDetuneDepthMs * 0.001) + 2);
    detuneRing = detuneSize + maxChunk;
    detuneMemory.assign ((size_t) (numLanes * 2 * detuneRing), 0.0); // 8 pairs of lanes, twice over
    detuneWrite = 0;
    detuneFresh = detuneRing;

    lowPass.prepare (rate);
    highPass.prepare (rate);
    lowPassIn.fill (0.0);
    lowPassOut.fill (0.0);
    highPassOut.fill (0.0);

    lfoSampleRate = rate;
    phaseIncrement = lfoFrequency / lfoSampleRate * period;
    glideSettled = false;
}

void ReverbFDN8::setRoomSizeLimit (double percent)
{
    roomSizeLimit = EngineLimits::clampRoomSize (percent);
    const double scale = EngineLimits::sizeScale (roomSizeLimit);
    for (size_t k = 0; k < 8; ++k)
    {
        lineCapacityMs[(size_t) lane (0, (int) k)] = leftBaseMs[k] * scale;
        lineCapacityMs[(size_t) lane (1, (int) k)] = rightBaseMs[k] * scale;
    }
    roomSizeScale = std::min (roomSizeScale, scale);
    glideSettled = false;
}

void ReverbFDN8::setLength (double seconds)
{
    lengthMs = seconds * 1000.0;
    glideSettled = false;
}

void ReverbFDN8::setRoomSize (double percent)
{
    roomSizeScale = EngineLimits::sizeScale (std::clamp (percent, 0.0, roomSizeLimit));
    glideSettled = false;
}

void ReverbFDN8::setRoomSizeSmoothing (double ms)
{
    sizeSmoother.setTime (ms);
    glideSettled = false;
}

void ReverbFDN8::loopGains (const double* exponents, double* gains, int count) noexcept
{
#if EMBERWICK_FDN8_SSE2
    int i = 0;
    for (; i + 1 < count; i += 2)
        _mm_storeu_pd (gains + i, expPair (_mm_loadu_pd (exponents + i)));
    if (i < count)
        gains[i] = _mm_cvtsd_f64 (expPair (_mm_set1_pd (exponents[i])));
#else
    for (int i = 0; i < count; ++i)
        gains[i] = std::exp (exponents[i]);
#endif
}

void ReverbFDN8::updateLines (double s, double lengthMsNow) noexcept
{
    for (int side = 0; side < 2; ++side)
    {
        const auto& baseMs = side == 0 ? leftBaseMs : rightBaseMs;
        const auto first = (size_t) lane (side, 0);
#if EMBERWICK_FDN8_SSE2
        // The read-position rule, two lines at a time.
        const __m128d scale = _mm_set1_pd (s), milli = _mm_set1_pd (0.001), rate = _mm_set1_pd (sampleRate);
        for (size_t k = 0; k < 8; k += 2)
        {
            const size_t l = first + k;
            const __m128d ms = _mm_mul_pd (_mm_loadu_pd (baseMs.data() + k), scale);
            _mm_storeu_pd (lineDelayMs.data() + l, ms);
            __m128d d = _mm_mul_pd (_mm_mul_pd (ms, milli), rate);
            d = _mm_min_pd (_mm_and_pd (d, _mm_cmpgt_pd (d, _mm_setzero_pd())), _mm_loadu_pd (lineLongest.data() + l));
            const __m128i di = _mm_cvttpd_epi32 (d);
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (lineDelay.data() + l), di);
            _mm_storeu_pd (lineFrac.data() + l, _mm_sub_pd (d, _mm_cvtepi32_pd (di)));
        }
#else
        for (size_t k = 0; k < 8; ++k)
        {
            lineDelayMs[first + k] = baseMs[k] * s;
            lineDelay[first + k] = wholeAndFraction (lineDelayMs[first + k], sampleRate, lineSize[first + k], lineFrac[first + k]);
        }
#endif
    }
    shortestDelay = *std::min_element (lineDelay.begin(), lineDelay.end());

    if (! (lengthMsNow > 0.0))
    {
        leftGains.fill (0.0);
        rightGains.fill (0.0);
        feedback.fill (0.0);
        return;
    }
    // 0.001^x as exp (x ln 0.001): every line loses 60 dB in the decay time of its own travel.
    // This runs every sample while the size or length glides.
    const Pair ln = Pair::both (EngineLimits::lnThousandth), scale = Pair::both (s), length = Pair::both (lengthMsNow);
    alignas (16) double exponents[numLanes];
    for (size_t k = 0; k < 8; k += 2)
    {
        (ln * (Pair::load (leftBaseMs.data() + k) * scale / length)).store (exponents + k);
        (ln * (Pair::load (rightBaseMs.data() + k) * scale / length)).store (exponents + 8 + k);
    }
    loopGains (exponents, leftGains.data(), 8);
    loopGains (exponents + 8, rightGains.data(), 8);
    // The matrices' 1 / sqrt (8) is taken into the gain.
    for (size_t k = 0; k < 8; ++k)
        (Pair::of (leftGains[k], rightGains[k]) / Pair::both (sqrtEight)).store (feedback.data() + 2 * k);
}

void ReverbFDN8::stepGlides() noexcept
{
    if (sizeSmoother.step (roomSizeScale))
        updateLines (sizeSmoother.getCurrent(), lengthMs);
    else if (lengthSmoother.step (lengthMs))
        updateLines (roomSizeScale, lengthSmoother.getCurrent());
    else
        glideSettled = true; // both on their targets: further steps change nothing until a setter runs
}

int ReverbFDN8::chunkLength (int remaining) const noexcept
{
    if (lineFresh < lineRing || detuneFresh < detuneRing)
        return 0;
    int length = std::min ({ maxChunk, remaining, shortestDelay, lineRing - lineWrite, detuneRing - detuneWrite });
    for (size_t l = 0; l < (size_t) numLanes; ++l)
    {
        int r = lineWrite - lineDelay[l];
        if (r < 0)
            r += lineRing;
        length = std::min (length, lineRing - r);
    }
    return length;
}

void ReverbFDN8::processBlock (double* left, double* right, int numSamples) noexcept
{
    if (lineMemory.empty())
    {
        std::fill (left, left + numSamples, 0.0);
        std::fill (right, right + numSamples, 0.0);
        return;
    }

    for (int done = 0; done < numSamples;)
    {
        bool stepTaken = false;
        if (! glideSettled && lineFresh == lineRing && detuneFresh == detuneRing)
        {
            const int length = glideStretch (numSamples - done, stepTaken);
            if (length > 0)
            {
                readLinesGliding (length);
                detune<false> (length);
                damp (length);
                mixAndWrite (left + done, right + done, length, glideFeedback.data(), numLanes);
                advance (length);
                done += length;
                continue;
            }
        }
        if (! glideSettled && ! stepTaken)
            stepGlides();
        const int length = glideSettled ? chunkLength (numSamples - done) : 0;
        if (length > 0)
        {
            readLines (length);
            detune<false> (length);
        }
        else
        {
            if (lineFresh == lineRing && shortestDelay > 0)
                readLines (1);
            else
                readLinesOneSample (left[done], right[done]);
            if (detuneFresh < detuneRing)
                detune<true> (1);
            else
                detune<false> (1);
        }
        const int n = std::max (length, 1);
        damp (n);
        mixAndWrite (left + done, right + done, n, feedback.data(), 0);
        advance (n);
        done += n;
    }
}

// While a glide moves, a stretch as long as every line stays longer than the distance into
// it: the glide steps sample by sample and each sample's read positions and gains are kept.
// Stops before a sample that would read what the stretch itself writes; that sample's glide
// step has then been taken (stepTaken).
int ReverbFDN8::glideStretch (int remaining, bool& stepTaken) noexcept
{
    const int most = std::min ({ maxChunk, remaining, lineRing - lineWrite, detuneRing - detuneWrite });
    for (int j = 0; j < most; ++j)
    {
        if (! glideSettled)
            stepGlides();
        if (shortestDelay <= j)
        {
            stepTaken = true;
            return j;
        }
        const auto at = (size_t) (j * numLanes);
        std::copy (lineDelay.begin(), lineDelay.end(), glideDelay.begin() + (std::ptrdiff_t) at);
        std::copy (lineFrac.begin(), lineFrac.end(), glideFrac.begin() + (std::ptrdiff_t) at);
        std::copy (feedback.begin(), feedback.end(), glideFeedback.begin() + (std::ptrdiff_t) at);
    }
    return most;
}

// The line reads of a gliding stretch: each sample at its own read position.
void ReverbFDN8::readLinesGliding (int length) noexcept
{
    const size_t copy = (size_t) (2 * detuneRing);
    double* const pairs = detunePair (0, detuneWrite);
    const double* const lines = lineMemory.data() + 1;
    const size_t lineStride = (size_t) (lineRing + 1);
    const int write = lineWrite, ring = lineRing;
    for (int k = 0; k < 8; ++k)
        for (int i = 0; i < 2; ++i)
        {
            const auto l = (size_t) lane (i ^ firstSide (k), k);
            const double* src = lines + l * lineStride;
            double* dst = pairs + (size_t) k * 2 * copy + (size_t) i;
            for (int j = 0; j < length; ++j, dst += 2)
            {
                const auto at = (size_t) (j * numLanes) + l;
                int r = write + j - glideDelay[at];
                if (r < 0)
                    r += ring;
                const double fr = glideFrac[at];
                dst[0] = dst[copy] = (1.0 - fr) * src[r] + fr * src[r - 1];
            }
        }
}

// Every line's interpolated output for the stretch, written straight into its detune delay.
// Each line is at least the stretch long, so it reads only samples from before the stretch.
// (Members are copied to locals: the vector stores may alias anything.)
void ReverbFDN8::readLines (int length) noexcept
{
    const size_t copy = (size_t) (2 * detuneRing);
    double* const pairs = detunePair (0, detuneWrite);
    const double* const lines = lineMemory.data() + 1;
    const size_t lineStride = (size_t) (lineRing + 1);
    for (int k = 0; k < 8; ++k)
    {
        const double* src[2];
        Pair w0[2], w1[2];
        for (int i = 0; i < 2; ++i)
        {
            const auto l = (size_t) lane (i ^ firstSide (k), k);
            int r = lineWrite - lineDelay[l];
            if (r < 0)
                r += lineRing;
            src[i] = lines + l * lineStride + (size_t) r;
            w1[i] = Pair::both (lineFrac[l]);
            w0[i] = Pair::both (1.0 - lineFrac[l]);
        }
        double* dst = pairs + (size_t) k * 2 * copy;
        int j = 0;
        for (; j + 1 < length; j += 2, dst += 4)
        {
            // Two samples of each of the two lines, then paired up.
            const Pair a = w0[0] * Pair::load (src[0] + j) + w1[0] * Pair::load (src[0] + j - 1);
            const Pair b = w0[1] * Pair::load (src[1] + j) + w1[1] * Pair::load (src[1] + j - 1);
            const Pair p0 = Pair::lows (a, b), p1 = Pair::highs (a, b);
            p0.store (dst);
            p1.store (dst + 2);
            p0.store (dst + copy);
            p1.store (dst + copy + 2);
        }
        if (j < length)
        {
            const Pair v = Pair::lows (w0[0], w0[1]) * Pair::of (src[0][j], src[1][j])
                           + Pair::lows (w1[0], w1[1]) * Pair::of (src[0][j - 1], src[1][j - 1]);
            v.store (dst);
            v.store (dst + copy);
        }
    }
}

// One sample of the line reads, with what the stretch cannot meet: a zero delay (which reads
// the present input) and memory that predates the last clear (which reads as silence).
void ReverbFDN8::readLinesOneSample (double left, double right) noexcept
{
    for (int k = 0; k < 8; ++k)
    {
        double* dst = detunePair (k, detuneWrite);
        for (int i = 0; i < 2; ++i)
        {
            const int side = i ^ firstSide (k);
            const auto l = (size_t) lane (side, k);
            const int di = lineDelay[l];
            int r = lineWrite - di;
            if (r < 0)
                r += lineRing;
            const double* src = lineMemory.data() + l * (size_t) (lineRing + 1) + 1 + r;
            double s0 = di == 0 ? (side == 0 ? left : right) : src[0];
            double s1 = src[-1];
            if (lineFresh < lineRing)
            {
                if (di > lineFresh)
                    s0 = 0.0;
                if (di + 1 > lineFresh)
                    s1 = 0.0;
            }
            dst[i] = dst[i + 2 * detuneRing] = (1.0 - lineFrac[l]) * s0 + lineFrac[l] * s1;
        }
    }
}

// The eight read positions of the detune delays for each of count LFO phases: whole samples
// and fraction of each delay, held to the memory's length, eight per phase. The phases are at
// most half a period, so one step wraps every offset.
void ReverbFDN8::detuneTaps (const double* phases, int count, int* whole, double* frac) const noexcept
{
    const double half = 0.5 * period;
#if EMBERWICK_FDN8_SSE2
    const __m128d halfV = _mm_set1_pd (half), periodV = _mm_set1_pd (period), zero = _mm_setzero_pd();
    const __m128d magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL)), sign = _mm_set1_pd (-0.0);
    const __m128 a1 = _mm_set1_ps (1.312236f), a2 = _mm_set1_ps (0.417698f), norm = _mm_set1_ps (0.96525097f);
    const __m128d one = _mm_set1_pd (1.0), halfOne = _mm_set1_pd (0.5), depth = _mm_set1_pd (detuneDepthMs);
    const __m128d milli = _mm_set1_pd (0.001), rate = _mm_set1_pd (sampleRate);
    const __m128d longest = _mm_set1_pd ((double) std::max (0, detuneSize - 1));
    __m128d offsets[4];
    for (size_t i = 0; i < 4; ++i)
        offsets[i] = _mm_load_pd (phaseOffsets.data() + 2 * i);

    for (int j = 0; j < count; ++j, whole += 8, frac += 8)
    {
        const __m128d p = _mm_set1_pd (phases[j]);
        for (size_t q = 0; q < 4; q += 2)
        {
            __m128d c[2];
            for (size_t i = 0; i < 2; ++i)
            {
                const __m128d x = _mm_add_pd (p, offsets[q + i]);
                c[i] = _mm_sub_pd (x, _mm_and_pd (_mm_cmpgt_pd (x, halfV), periodV));
            }
            // The parabolic sine in single precision, four phases at once.
            const __m128 a = _mm_movelh_ps (_mm_cvtpd_ps (_mm_and_pd (c[0], magnitude)), _mm_cvtpd_ps (_mm_and_pd (c[1], magnitude)));
            const __m128 sf = _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (a1, a), _mm_mul_ps (_mm_mul_ps (a2, a), a)), norm);
            const __m128d sd[2] = { _mm_cvtps_pd (sf), _mm_cvtps_pd (_mm_movehl_ps (sf, sf)) };
            for (size_t i = 0; i < 2; ++i)
            {
                const __m128d s = _mm_xor_pd (sd[i], _mm_and_pd (_mm_cmplt_pd (c[i], zero), sign));
                __m128d d = _mm_mul_pd (_mm_add_pd (s, one), halfOne);
                d = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (d, depth), milli), rate);
                d = _mm_min_pd (_mm_and_pd (d, _mm_cmpgt_pd (d, zero)), longest);
                const __m128i di = _mm_cvttpd_epi32 (d);
                const size_t at = 2 * (q + i);
                _mm_storel_epi64 (reinterpret_cast<__m128i*> (whole + at), di);
                _mm_store_pd (frac + at, _mm_sub_pd (d, _mm_cvtepi32_pd (di)));
            }
        }
    }
#else
    for (int j = 0; j < count; ++j, whole += 8, frac += 8)
        for (size_t k = 0; k < 8; ++k)
        {
            double c = phases[j] + phaseOffsets[k];
            if (c > half)
                c -= period;
            const double s = (double) Detune::approximateSine (c);
            whole[k] = wholeAndFraction ((s + 1.0) * 0.5 * detuneDepthMs, sampleRate, detuneSize, frac[k]);
        }
#endif
}

// The detune delays over the stretch, whose inputs are already in their memories. Left and
// right line k share LFO offset, depth and memory length, hence one read position, and their
// memories are interleaved in mixing order.
template <bool partlyCleared>
void ReverbFDN8::detune (int length) noexcept
{
    const double half = 0.5 * period;
    for (size_t j = 0; j < (size_t) length; ++j)
    {
        tapPhase[j] = phase;
        phase += phaseIncrement;
        while (phase > half)
            phase -= period;
    }
    detuneTaps (tapPhase.data(), length, tapWhole.data(), tapFrac.data());

    const double* const pairs = detunePair (0, detuneRing + detuneWrite);
    const std::ptrdiff_t pairStride = 4 * (std::ptrdiff_t) detuneRing;
    const int ring = detuneRing, freshBefore = detuneFresh;
    for (int j = 0; j < length; ++j)
    {
        const int* whole = tapWhole.data() + 8 * j;
        const double* frac = tapFrac.data() + 8 * j;
        const int fresh = partlyCleared ? std::min (ring, freshBefore + j) : ring;
        double* out = scratch.data() + (size_t) (j * numLanes);
        for (int k = 0; k < 8; ++k)
        {
            const double* p = pairs + k * pairStride + 2 * (std::ptrdiff_t) (j - whole[k]);
            Pair s0 = Pair::load (p);
            Pair s1 = Pair::load (p - 2);
            if (partlyCleared)
            {
                if (whole[k] > fresh)
                    s0 = Pair::both (0.0);
                if (whole[k] + 1 > fresh)
                    s1 = Pair::both (0.0);
            }
            (Pair::both (1.0 - frac[k]) * s0 + Pair::both (frac[k]) * s1).store (out + 2 * k);
        }
    }
}

// The damping of the stretch, in place: low-pass then high-pass per lane, two pairs of lanes
// at a time so that two recursions overlap.
void ReverbFDN8::damp (int length) noexcept
{
    const Pair lb0 = Pair::both (lowPass.b0), lb1 = Pair::both (lowPass.b1), la1 = Pair::both (lowPass.a1);
    const Pair hb0 = Pair::both (highPass.b0), hb1 = Pair::both (highPass.b1), ha1 = Pair::both (highPass.a1);
    for (size_t m = 0; m < 8; m += 2)
    {
        Pair x1[2], y1[2], z1[2];
        for (size_t i = 0; i < 2; ++i)
        {
            x1[i] = Pair::load (lowPassIn.data() + 2 * (m + i));
            y1[i] = Pair::load (lowPassOut.data() + 2 * (m + i));
            z1[i] = Pair::load (highPassOut.data() + 2 * (m + i));
        }
        double* v = scratch.data() + 2 * m;
        for (int j = 0; j < length; ++j, v += numLanes)
            for (size_t i = 0; i < 2; ++i)
            {
                // The high-pass's last input is the low-pass's last output.
                const Pair x = Pair::load (v + 2 * i);
                const Pair y = lb0 * x + lb1 * x1[i] - la1 * y1[i];
                const Pair z = hb0 * y + hb1 * y1[i] - ha1 * z1[i];
                x1[i] = x;
                y1[i] = y;
                z1[i] = z;
                z.store (v + 2 * i);
            }
        for (size_t i = 0; i < 2; ++i)
        {
            x1[i].store (lowPassIn.data() + 2 * (m + i));
            y1[i].store (lowPassOut.data() + 2 * (m + i));
            z1[i].store (highPassOut.data() + 2 * (m + i));
        }
    }
}

// The two Hadamard products (as a fast Walsh-Hadamard transform in Sylvester order, both sides
// at once), the writes into the lines and the outputs, one sample after another.
void ReverbFDN8::mixAndWrite (double* left, double* right, int length, const double* gains, size_t gainStride) noexcept
{
    const Pair fifth = Pair::both (0.2);
    const size_t stride = (size_t) (lineRing + 1);
    double* const lines = lineMemory.data() + 1 + lineWrite;

    for (int j = 0; j < length; ++j)
    {
        const double* in = scratch.data() + (size_t) (j * numLanes);
        Pair u[8];
        for (size_t m = 0; m < 8; ++m)
            u[m] = Pair::load (in + 2 * m);

        // Each side's output is the sum of its own lines in line order; odd pairs hold the
        // sides the other way round.
        const Pair sum = Pair::both (0.0) + u[0] + u[1].swapped() + u[2] + u[3].swapped() + u[4] + u[5].swapped() + u[6]
                         + u[7].swapped();

        const auto butterfly = [] (Pair& a, Pair& b) noexcept {
            const Pair s = a + b;
            b = a - b;
            a = s;
        };
        butterfly (u[0], u[1]);
        butterfly (u[2], u[3]);
        butterfly (u[4], u[5]);
        butterfly (u[6], u[7]);
        butterfly (u[0], u[2]);
        butterfly (u[1], u[3]);
        butterfly (u[4], u[6]);
        butterfly (u[5], u[7]);
        butterfly (u[0], u[4]);
        butterfly (u[1], u[5]);
        butterfly (u[2], u[6]);
        butterfly (u[3], u[7]);

        const Pair input = Pair::of (left[j], right[j]);
        double* toLeft = lines + j;
        double* toRight = toLeft + 8 * stride;
        for (size_t m = 0; m < 8; ++m, toLeft += stride, toRight += stride)
        {
            const Pair v = Pair::load (gains + 2 * m) * u[m] + input;
            *toLeft = v.lo();
            *toRight = v.hi();
        }

        const Pair out = fifth * sum;
        left[j] = out.lo();
        right[j] = out.hi();
        gains += gainStride;
    }
}

void ReverbFDN8::advance (int length) noexcept
{
    lineWrite += length;
    if (lineWrite >= lineRing)
    {
        // The last slot was written: its copy in front of each ring follows.
        for (size_t l = 0; l < (size_t) numLanes; ++l)
        {
            double* base = lineMemory.data() + l * (size_t) (lineRing + 1) + 1;
            base[-1] = base[lineRing - 1];
        }
        lineWrite = 0;
    }
    lineFresh = std::min (lineRing, lineFresh + length);
    detuneWrite += length;
    if (detuneWrite >= detuneRing)
        detuneWrite = 0;
    detuneFresh = std::min (detuneRing, detuneFresh + length);
}

void ReverbFDN8::setDampHi (double hertz) { lowPass.setFrequency (hertz); }

void ReverbFDN8::setDampLo (double hertz) { highPass.setFrequency (hertz); }

void ReverbFDN8::setDetuneDepth (double ms) { detuneDepthMs = EngineLimits::clampDetuneDepth (ms); }

void ReverbFDN8::setDetuneSpeed (double hertz)
{
    lfoFrequency = hertz;
    phaseIncrement = lfoFrequency / lfoSampleRate * period;
}

void ReverbFDN8::clearTail() noexcept
{
    lineFresh = 0;
    detuneFresh = 0;
    lowPassIn.fill (0.0);
    lowPassOut.fill (0.0);
    highPassOut.fill (0.0);
    sizeSmoother.restartFrom (0.0);
    glideSettled = false;
}
} // namespace RuduzAvo::ReverbAlgo2
