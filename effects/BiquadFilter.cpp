/*
 * Computes the coefficients of a second-order filter section for the chosen type and runs samples
 * through it. updateCoefficients turns frequency, Q, gain and sample rate into b0 to a2; the block
 * paths then apply them to one channel in a scalar loop or to two channels packed in SSE2
 * registers. Those paths load the same input and output history at the start of a block and store
 * it at the end, so a filter can change path between blocks without a break. processSeries builds
 * on this and fuses neighbouring fully wet filters into one pass. The arithmetic is in double
 * precision, the samples between filters are single.
 */
#include "BiquadFilter.h"

#include <cmath>
#include <complex>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace
{
constexpr double pi = 3.141592653589793;
// Half of ln 2 at single precision, then widened. The full double value would shift the shelf
// coefficients slightly.
constexpr double lnTwoOverTwo = (double) 0.3465735912322998f;

// Normalised so that a0 is 1. The feedback terms are subtracted: y = b0 x + b1 x1 + b2 x2 - a1 y1
// - a2 y2.
struct Coefficients
{
    double b0, b1, b2, a1, a2;
};

// Peak gain g at w, unity far from it; magnitude matched to the analog prototype.
Coefficients designMatchedPeaking (double w, double q, double g)
{
    const double v = g > -100.0 ? std::pow (10.0, g * 0.05) : 0.0;
    // A cut lowers the Q of the poles by its gain. At -8.7 dB v is about 0.367, so a Q of 5
    // becomes about 1.84; a boost keeps q as given.
    const double qp = v > 1.0 ? q : q * v;
    const double zeta = 1.0 / (2.0 * qp);

    Coefficients c {};
    // The analog poles mapped through exp. Above a zeta of 1 the pole pair is real and the root in
    // the cosine would have a negative argument, so cosh takes over.
    c.a1 = zeta <= 1.0 ? -2.0 * std::exp (-zeta * w) * std::cos (w * std::sqrt (1.0 - zeta * zeta))
                       : -2.0 * std::exp (-zeta * w) * std::cosh (w * std::sqrt (zeta * zeta - 1.0));
    c.a2 = std::exp (-2.0 * zeta * w);

    // With these weights the squared magnitude of the denominator at w is A0 p0 + A1 p1 + A2 p2,
    // where A0 is its value at DC and A1 its value at Nyquist.
    const double s = std::pow (std::sin (w / 2.0), 2.0);
    const double p0 = 1.0 - s, p1 = s, p2 = 4.0 * p0 * p1;
    const double A0 = std::pow (1.0 + c.a1 + c.a2, 2.0);
    const double A1 = std::pow (1.0 - c.a1 + c.a2, 2.0);
    const double A2 = -4.0 * c.a2;

    // The two conditions on the numerator at w. R1 is the squared magnitude it needs for a gain of
    // v, R2 the slope with respect to s it needs for the gain to be level there, which puts the
    // peak at w.
    const double R1 = (A0 * p0 + A1 * p1 + A2 * p2) * v * v;
    const double R2 = (-A0 + A1 + 4.0 * (p0 - p1) * A2) * v * v;

    // Equal to the denominator at DC, hence unity gain there. B2 and B1 then follow from solving
    // the two conditions above.
    const double B0 = A0;
    const double B2 = (R1 - R2 * p1 - B0) / (4.0 * p1 * p1);
    const double B1 = R2 + B0 + 4.0 * (p1 - p0) * B2;

    // Back from squared magnitudes to taps: the root of B0 is b0 + b1 + b2 and the root of B1 is
    // b0 - b1 + b2. Half the difference is b1, half the sum W is b0 + b2, and B2 = -4 b0 b2 splits
    // that sum.
    c.b1 = (std::sqrt (B0) - std::sqrt (B1)) / 2.0;
    const double W = (std::sqrt (B0) + std::sqrt (B1)) / 2.0;
    c.b0 = (W + std::sqrt (W * W + B2)) / 2.0;
    c.b2 = -B2 / (4.0 * c.b0);
    return c;
}

// Unity at DC, -3 dB at the corner, the analog one-pole's magnitude at Nyquist.
Coefficients designMatchedFirstOrderLowPass (double w)
{
    // The magnitude of the analog one-pole at Nyquist. For w = pi/4 this is 1 / sqrt(17), about
    // 0.243.
    const double p = 2.0 / std::sqrt (std::pow (2.0 * pi / w, 2.0) + 4.0);
    // The magnitude at which the digital and analog curves are made to meet. Up to p = 0.5 that is
    // the corner itself; for a higher corner the meeting point moves to sqrt(p), below the corner,
    // which also keeps m above p and the root in K real.
    const double m = std::max (std::sqrt (p), 0.7071067811865476);
    const double T = std::tan (w * std::sqrt (1.0 - m * m) / (2.0 * m));
    const double K = T * std::sqrt ((m * m - p * p) * (1.0 - m * m)) / (1.0 - m * m);

    // The b terms add up to 2K / (1 + K), as does the denominator at DC, so the gain there is 1.
    // At Nyquist the ratio comes out as p.
    return { (K + p) / (1.0 + K), (K - p) / (1.0 + K), 0.0, (K - 1.0) / (1.0 + K), 0.0 };
}

// Analog poles, magnitude matched at DC, fs/6 and fs/3.
Coefficients designMatchedSecondOrderLowPass (double w, double q)
{
    constexpr double piOver3 = 1.0471975511965976;
    constexpr double twoPiOver3 = 2.0943951023931953;
    constexpr double piSqOver9 = 1.0966227112321507;
    constexpr double fourPiSqOver9 = 4.386490844928603;

    Coefficients c {};
    const double zeta = 1.0 / (2.0 * q);
    // From a Q of 0.5 upwards the poles are a complex pair or a double pole. Below it they are two
    // real ones, each with its own decay.
    if (q >= 0.5)
    {
        c.a1 = -2.0 * std::exp (-zeta * w) * std::cos (w * std::sqrt (1.0 - zeta * zeta));
    }
    else
    {
        const double r = std::sqrt (zeta * zeta - 1.0);
        c.a1 = -(std::exp (-(zeta + r) * w) + std::exp (-(zeta - r) * w));
    }
    c.a2 = std::exp (-w / q);

    const double w2 = w * w;
    // The analog response at pi/3 and 2 pi/3 radians per sample, which are fs/6 and fs/3.
    const auto H1 = std::complex<double> (w2, 0.0) / std::complex<double> (w2 - piSqOver9, piOver3 * w / q);
    const auto H2 = std::complex<double> (w2, 0.0) / std::complex<double> (w2 - fourPiSqOver9, twoPiOver3 * w / q);

    const double a1 = c.a1, a2 = c.a2;
    // The denominator's magnitude at the same two frequencies. Multiplied by the analog magnitudes
    // it gives what the numerator must reach there.
    const double D1 = std::sqrt (1.0 + a1 - a2 + a1 * a1 + a1 * a2 + a2 * a2);
    const double D2 = std::sqrt (1.0 - a1 - a2 + a1 * a1 - a1 * a2 + a2 * a2);
    const double m1 = std::hypot (H1.real(), H1.imag()) * D1;
    const double m2 = std::hypot (H2.real(), H2.imag()) * D2;

    const double A0 = 1.0 + a1 + a2;
    // The numerator must sum to A0 at DC. The difference of m1 and m2 squared equals 2 b1 (b0 +
    // b2), a quadratic for b1; s is then b0 + b2, and m1 gives a second quadratic that splits s,
    // with b2 taking the smaller root.
    const double R = std::sqrt (A0 * A0 - 2.0 * m1 * m1 + 2.0 * m2 * m2);
    c.b1 = (std::abs (A0) - R) / 2.0;
    const double s = std::abs (A0) - c.b1;
    const double W = std::sqrt (-3.0 * A0 * A0 + 12.0 * m1 * m1 - 6.0 * std::abs (A0) * c.b1 - 3.0 * c.b1 * c.b1);
    c.b2 = (3.0 * s - W) / 6.0;
    c.b0 = s - c.b2;
    return c;
}

// Shelf alpha from a bandwidth of 1/q octaves, turned into the shelf slope first.
double shelfAlpha (double A, double q, double w)
{
    // The width in octaves becomes a reciprocal Q: q = 1 gives x of about 0.7071. Going to the
    // slope S and back cancels the terms in A apart from rounding, so alpha comes to x sin(w) / 2,
    // here about 0.354 sin(w).
    const double x = 2.0 * std::sinh (lnTwoOverTwo / q);
    const double S = 1.0 / (1.0 + (x * x - 2.0) / (A + 1.0 / A));
    return std::sin (w) / 2.0 * std::sqrt ((A + 1.0 / A) * (1.0 / S - 1.0) + 2.0);
}
} // namespace

// Works on the fields as they stand and leaves the sample history alone, so a change during
// playback carries on from the current state.
void BiquadFilter::updateCoefficients()
{
    const double f = frequency, fs = sampleRate, Q = q, G = gainDb;
    const double w = 2.0 * pi * f / fs;
    // The types that use wf compute in single precision; moving them to double would change their
    // coefficients in the last digits.
    const float wf = (float) w;

    Coefficients c { b0, b1, b2, a1, a2 };

    switch (type)
    {
        case firstOrderLowPass:
        case firstOrderHighPass:
        {
            // The pole. It nears 1 for a low corner and falls to 0 at a quarter of the sample
            // rate; 20 Hz at 48 kHz gives about 0.9974.
            const float a = std::cos (wf) / (1.0f + std::sin (wf));
            if (type == firstOrderLowPass)
            {
                const float b = (1.0f - a) / 2.0f;
                c = { b, b, 0.0, -a, 0.0 };
            }
            else
            {
                // The opposite signs cancel at DC, and the factor brings the gain at Nyquist to 1.
                const float b = (1.0f + a) / 2.0f;
                c = { b, -b, 0.0, -a, 0.0 };
            }
            break;
        }
        case secondOrderLowPass:
        case secondOrderHighPass:
        {
            const float d = 1.0f / (float) Q;
            const float t = d / 2.0f * std::sin (wf);
            // beta and gamma are half the feedback coefficients, which is why both are doubled
            // when stored.
            const float beta = (1.0f - t) / (2.0f * (1.0f + t));
            const float gamma = (0.5f + beta) * std::cos (wf);
            if (type == secondOrderLowPass)
            {
                // The three taps add up to 2b, which is also the denominator at DC, so the gain
                // there is 1.
                const float b = 0.5f + beta - gamma;
                c = { b / 2.0f, b, b / 2.0f, -2.0f * gamma, 2.0f * beta };
            }
            else
            {
                // b is negative here, so the outer taps are positive and the middle one negative.
                // They sum to zero at DC and give unity at Nyquist.
                const float b = -(0.5f + beta + gamma);
                c = { -b / 2.0f, b, -b / 2.0f, -2.0f * gamma, 2.0f * beta };
            }
            break;
        }
        case peaking:
        {
            const double K = std::tan (pi * f / fs);
            const double V = std::pow (10.0, G / 20.0);
            // Boost and cut put V on opposite sides of the fraction, which makes them exact
            // inverses: +6 dB followed by -6 dB at the same frequency and Q cancels out. At 0 dB
            // the numerator equals the denominator and the signal passes unchanged.
            if (G >= 0.0)
            {
                const double D = 1.0 + K / Q + K * K;
                c.b0 = (1.0 + V * K / Q + K * K) / D;
                c.b2 = (1.0 - V * K / Q + K * K) / D;
                c.a2 = (1.0 - K / Q + K * K) / D;
                c.b1 = c.a1 = 2.0 * (K * K - 1.0) / D;
            }
            else
            {
                const double D = 1.0 + K / (V * Q) + K * K;
                c.b0 = (1.0 + K / Q + K * K) / D;
                c.b2 = (1.0 - K / Q + K * K) / D;
                c.a2 = (1.0 - K / (V * Q) + K * K) / D;
                c.b1 = c.a1 = 2.0 * (K * K - 1.0) / D;
            }
            break;
        }
        case bandAdded:
        {
            const float mu = (float) std::pow (10.0, G / 20.0);
            // The band narrows as the gain rises: a mu of 1 gives 2, a mu of 3 gives 1.
            const float zeta = 4.0f / (mu + 1.0f);
            const float t = std::tan (wf / (2.0f * (float) Q)) * zeta;
            const float beta = (float) ((1.0 - (double) t) / (2.0 * (1.0 + (double) t)));
            const float gamma = (beta + 0.5f) * std::cos (wf);
            c = { 0.5f - beta, 0.0, -(0.5f - beta), -2.0f * gamma, 2.0f * beta };
            // The section itself is a band-pass with unity gain at its centre. Adding it mu - 1
            // times to the input makes the centre gain mu: a mu of 2 adds the band once, a mu
            // below 1 subtracts it.
            wetFactor = mu - 1.0f;
            break;
        }
        case matchedPeaking:
            c = designMatchedPeaking (w, Q, G);
            break;
        case matchedFirstOrderLowPass:
            c = designMatchedFirstOrderLowPass (w);
            break;
        case matchedSecondOrderLowPass:
            c = designMatchedSecondOrderLowPass (w, Q);
            break;
        case bandPass:
        {
            const double K = std::tan (pi * f / fs);
            const double D = K * K * Q + K + Q;
            // Scaled so that the gain at the centre is 1, whatever the Q.
            c = { K / D, 0.0, -K / D, 2.0 * Q * (K * K - 1.0) / D, (K * K * Q - K + Q) / D };
            break;
        }
        case bandPassBandwidth:
        {
            // Q is used as a width in Hz here, not as a ratio: 100 means a band 100 Hz wide.
            const double cot = 1.0 / std::tan (pi * Q / fs);
            const double g = 1.0 / (1.0 + cot);
            c = { g, 0.0, -g, -2.0 * std::cos (w) * cot * g, (cot - 1.0) * g };
            break;
        }
        case allPass:
        {
            // The width in Hz is f / Q, so 1000 Hz with a Q of 2 gives 500 Hz.
            const double T = std::tan (pi * (f / Q) / fs);
            const double alpha = (T - 1.0) / (T + 1.0);
            const double b = -std::cos (w) * (1.0 - alpha);
            // The numerator is the denominator in reverse order, which keeps the magnitude at 1
            // and changes only the phase.
            c = { -alpha, b, 1.0, b, -alpha };
            break;
        }
        case lowShelf:
        case highShelf:
        {
            // The square root of the linear gain, as the shelf reaches A squared. For -6 dB A is
            // about 0.708 and the shelf settles at about 0.501.
            const double A = std::pow (10.0, G / 40.0);
            const double r = 2.0 * std::sqrt (A) * shelfAlpha (A, Q, w);
            const double cw = std::cos (w);
            if (type == lowShelf)
            {
                const double a0 = (A + 1.0) + (A - 1.0) * cw + r;
                c.b0 = A * ((A + 1.0) - (A - 1.0) * cw + r) / a0;
                c.b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cw) / a0;
                c.b2 = A * ((A + 1.0) - (A - 1.0) * cw - r) / a0;
                c.a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cw) / a0;
                c.a2 = ((A + 1.0) + (A - 1.0) * cw - r) / a0;
            }
            else
            {
                const double a0 = (A + 1.0) - (A - 1.0) * cw + r;
                c.b0 = A * ((A + 1.0) + (A - 1.0) * cw + r) / a0;
                c.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cw) / a0;
                c.b2 = A * ((A + 1.0) + (A - 1.0) * cw - r) / a0;
                c.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cw) / a0;
                c.a2 = ((A + 1.0) - (A - 1.0) * cw - r) / a0;
            }
            break;
        }
        default:
            // A type without a design keeps the coefficients it had.
            return;
    }

    b0 = c.b0;
    b1 = c.b1;
    b2 = c.b2;
    a1 = c.a1;
    a2 = c.a2;
}

void BiquadFilter::initialize (const juce::dsp::ProcessSpec& spec)
{
    // The rate has to be stored first, because the coefficients are computed from it.
    sampleRate = spec.sampleRate;
    setFrequency ((float) frequency);
    updateCoefficients();

    // Samples remembered from an earlier run would otherwise ring into the new one.
    for (int c = 0; c < maxChannels; ++c)
        inputHistory[c][0] = inputHistory[c][1] = outputHistory[c][0] = outputHistory[c][1] = 0.0;
}

// The block paths below do the arithmetic of filterSample, term for term and in its order, with
// the state held in registers for the block. Two channels run packed into the two lanes of one
// SSE2 register (baseline on x86-64): each lane rounds exactly as the scalar code does.
template <bool bandAddedType>
void BiquadFilter::filterMono (float* data, int numSamples) noexcept
{
    const double cb0 = b0, cb1 = b1, cb2 = b2, ca1 = a1, ca2 = a2, wet = wetFactor;
    double x1 = inputHistory[0][0], x2 = inputHistory[0][1];
    double y1 = outputHistory[0][0], y2 = outputHistory[0][1];
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = data[i];
        // The band-added type rounds y to single precision before it enters the history, so the
        // feedback itself runs on rounded values. The packed step does the same.
        double y = cb0 * x + cb1 * x1 + cb2 * x2 - ca1 * y1 - ca2 * y2;
        if constexpr (bandAddedType)
            y = (float) y;
        // The older value has to move first, or x1 would be lost before x2 takes it.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        if constexpr (bandAddedType)
            data[i] = (float) (x + wet * y);
        else
            data[i] = (float) y;
    }
    // Stored back so that the next block, on whichever path, continues from here.
    inputHistory[0][0] = x1;
    inputHistory[0][1] = x2;
    outputHistory[0][0] = y1;
    outputHistory[0][1] = y2;
}

namespace
{
#if defined(__SSE2__) || defined(_M_X64)
using Pair = __m128d; // channel 0 in the low lane, channel 1 in the high lane

// One section's coefficients and both channels' history, loaded for a block.
struct PackedSection
{
    Pair b0, b1, b2, a1, a2, wet;
    Pair x1, x2, y1, y2;

    template <bool bandAddedType>
    Pair step (Pair x) noexcept
    {
        // The additions and subtractions follow the scalar order, since another grouping could
        // round differently.
        Pair y = _mm_add_pd (_mm_add_pd (_mm_mul_pd (b0, x), _mm_mul_pd (b1, x1)), _mm_mul_pd (b2, x2));
        y = _mm_sub_pd (_mm_sub_pd (y, _mm_mul_pd (a1, y1)), _mm_mul_pd (a2, y2));
        if constexpr (bandAddedType)
            y = _mm_cvtps_pd (_mm_cvtpd_ps (y));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        if constexpr (bandAddedType)
            return _mm_add_pd (x, _mm_mul_pd (wet, y));
        else
            return y;
    }
};

// The output of a section rounded to single precision and widened again: what the next
// section of a series reads.
inline Pair roundToFloat (Pair v) noexcept { return _mm_cvtps_pd (_mm_cvtpd_ps (v)); }

// Sample i of both channels through sections k to count - 1 of a series; every section but the
// last hands the next its output rounded to single precision, as the samples between two
// filters are.
template <unsigned bandMask, int k, int count>
inline Pair through (PackedSection* f, Pair x) noexcept
{
    // The recursion is unrolled at compile time, with the mask bit picking the form of each step.
    // The last section returns its value unrounded, and the caller narrows it.
    const Pair y = f[k].template step<((bandMask >> k) & 1u) != 0> (x);
    if constexpr (k + 1 < count)
        return through<bandMask, k + 1, count> (f, roundToFloat (y));
    else
        return y;
}

// Runs count sections in series over both channels, one sample of every section per step: their
// recursions are independent from one sample to the next, so the processor overlaps them. Bit k
// of bandMask marks section k as a band added to its input.
template <int count, unsigned bandMask>
void runPacked (PackedSection* s, float* left, float* right, int numSamples) noexcept
{
    // Works on a local copy of the sections and writes it back after the last sample; without that
    // write the history would be lost.
    PackedSection f[count];
    for (int k = 0; k < count; ++k)
        f[k] = s[k];
    auto run = [&f] (Pair x) noexcept { return _mm_cvtpd_ps (through<bandMask, 0, count> (f, x)); };

    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        const __m128 l = _mm_loadu_ps (left + i);
        const __m128 r = _mm_loadu_ps (right + i);
        const __m128 lo = _mm_unpacklo_ps (l, r); // l0 r0 l1 r1
        const __m128 hi = _mm_unpackhi_ps (l, r); // l2 r2 l3 r3
        // Each call advances the history by one sample, so these four must stay in time order.
        // movehl brings the upper two floats down, where the widening to double reads them.
        const __m128 o0 = run (_mm_cvtps_pd (lo));
        const __m128 o1 = run (_mm_cvtps_pd (_mm_movehl_ps (lo, lo)));
        const __m128 o2 = run (_mm_cvtps_pd (hi));
        const __m128 o3 = run (_mm_cvtps_pd (_mm_movehl_ps (hi, hi)));
        const __m128 a = _mm_movelh_ps (o0, o1); // l0 r0 l1 r1
        const __m128 b = _mm_movelh_ps (o2, o3); // l2 r2 l3 r3
        _mm_storeu_ps (left + i, _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (right + i, _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
    }
    // The remaining up to three samples: a block of 10 takes two groups of four and two single
    // steps.
    for (; i < numSamples; ++i)
    {
        // The first argument fills the high lane, so the right channel comes first.
        const __m128 o = run (_mm_set_pd ((double) right[i], (double) left[i]));
        _mm_store_ss (left + i, o);
        _mm_store_ss (right + i, _mm_shuffle_ps (o, o, _MM_SHUFFLE (1, 1, 1, 1)));
    }
    for (int k = 0; k < count; ++k)
        s[k] = f[k];
}

using PackedRunner = void (*) (PackedSection*, float*, float*, int) noexcept;

// Builds a table whose entry m is the runner compiled for mask m. The form of each section is thus
// chosen once per block instead of once per sample.
template <int count, unsigned... masks>
constexpr std::array<PackedRunner, sizeof...(masks)> packedRunners (std::integer_sequence<unsigned, masks...>)
{
    return { &runPacked<count, masks>... };
}

// By the number of sections and their band-added mask.
const std::array<PackedRunner, 2> runners1 = packedRunners<1> (std::make_integer_sequence<unsigned, 2> {});
const std::array<PackedRunner, 4> runners2 = packedRunners<2> (std::make_integer_sequence<unsigned, 4> {});
const std::array<PackedRunner, 8> runners3 = packedRunners<3> (std::make_integer_sequence<unsigned, 8> {});
const std::array<PackedRunner, 16> runners4 = packedRunners<4> (std::make_integer_sequence<unsigned, 16> {});
#endif
} // namespace

// Each filter may appear only once in a run: the histories are loaded together at the start and
// stored together at the end, so a second entry would not see what the first did.
void BiquadFilter::filterStereo (BiquadFilter* const* filters, int count, float* left, float* right, int numSamples) noexcept
{
    // The switch below handles up to four sections, its default being four, so a larger maxFused
    // needs more tables.
    static_assert (maxFused == 4);
    jassert (count >= 1 && count <= maxFused);
#if defined(__SSE2__) || defined(_M_X64)
    PackedSection sections[maxFused];
    unsigned bandMask = 0;
    for (int k = 0; k < count; ++k)
    {
        const auto& f = *filters[k];
        sections[k] = { _mm_set1_pd (f.b0), _mm_set1_pd (f.b1), _mm_set1_pd (f.b2), _mm_set1_pd (f.a1), _mm_set1_pd (f.a2),
                        _mm_set1_pd (f.wetFactor),
                        _mm_set_pd (f.inputHistory[1][0], f.inputHistory[0][0]),
                        _mm_set_pd (f.inputHistory[1][1], f.inputHistory[0][1]),
                        _mm_set_pd (f.outputHistory[1][0], f.outputHistory[0][0]),
                        _mm_set_pd (f.outputHistory[1][1], f.outputHistory[0][1]) };
        // Band-added filters at positions 0 and 2 of three give binary 101, entry 5 of the table
        // for three.
        if (f.type == bandAdded)
            bandMask |= 1u << k;
    }
    switch (count)
    {
        case 1: runners1[bandMask](sections, left, right, numSamples); break;
        case 2: runners2[bandMask](sections, left, right, numSamples); break;
        case 3: runners3[bandMask](sections, left, right, numSamples); break;
        default: runners4[bandMask](sections, left, right, numSamples); break;
    }
    for (int k = 0; k < count; ++k)
    {
        auto& f = *filters[k];
        const auto& s = sections[k];
        // The low lane goes back to channel 0 and the high lane to channel 1, the reverse of the
        // loading above.
        _mm_storel_pd (&f.inputHistory[0][0], s.x1);
        _mm_storeh_pd (&f.inputHistory[1][0], s.x1);
        _mm_storel_pd (&f.inputHistory[0][1], s.x2);
        _mm_storeh_pd (&f.inputHistory[1][1], s.x2);
        _mm_storel_pd (&f.outputHistory[0][0], s.y1);
        _mm_storeh_pd (&f.outputHistory[1][0], s.y1);
        _mm_storel_pd (&f.outputHistory[0][1], s.y2);
        _mm_storeh_pd (&f.outputHistory[1][1], s.y2);
    }
#else
    // Without SSE2 each filter runs over the whole block before the next. The order does not
    // matter to the result, as a section only needs the output of the one before it.
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = filters[k]->filterSample (left[i], 0);
            right[i] = filters[k]->filterSample (right[i], 1);
        }
#endif
}

void BiquadFilter::filterBlock (float* const* data, int numChannels, int numSamples) noexcept
{
    // Filters the block fully wet, without looking at the mix. Beyond the first two channels
    // nothing is touched, and with none nothing happens.
    if (numChannels >= 2)
    {
        BiquadFilter* self[] = { this };
        filterStereo (self, 1, data[0], data[1], numSamples);
    }
    else if (numChannels == 1)
    {
        if (type == bandAdded)
            filterMono<true> (data[0], numSamples);
        else
            filterMono<false> (data[0], numSamples);
    }
}

void BiquadFilter::processBuffer (juce::AudioBuffer<float>& buffer)
{
    filterBlock (buffer.getArrayOfWritePointers(), std::min (buffer.getNumChannels(), maxChannels), buffer.getNumSamples());
}

bool BiquadFilter::settledWet (int numChannels) const noexcept
{
    // A mix value of 0 stands for fully wet here. Each channel must be at rest on it; no channels,
    // or more than there are smoothers, count as not settled.
    bool settled = numChannels > 0 && (size_t) numChannels <= mixSmoothers.size();
    for (int c = 0; settled && c < numChannels; ++c)
    {
        const auto& s = mixSmoothers[(size_t) c];
        settled = ! s.isSmoothing() && s.getCurrentValue() == 0.0f;
    }
    return settled;
}

void BiquadFilter::processInline (float* const* data, int numChannels, int numSamples) noexcept
{
    numChannels = std::min (numChannels, maxChannels);
    // The quick block path is right only while the mix rests at fully wet. Otherwise each sample
    // takes the path through processSampleInline.
    if (settledWet (numChannels))
        filterBlock (data, numChannels, numSamples);
    else
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                data[c][i] = processSampleInline (data[c][i], c);
}

void BiquadFilter::processSeries (BiquadFilter* const* filters, int count, float* const* data, int numChannels, int numSamples)
{
    // Fully wet filters of a stereo block gather into runs that share one pass.
    BiquadFilter* run[maxFused];
    int runLength = 0;
    auto flush = [&]
    {
        // An empty run is skipped because filterStereo needs at least one filter.
        if (runLength > 0)
            filterStereo (run, runLength, data[0], data[1], numSamples);
        runLength = 0;
    };
    for (int k = 0; k < count; ++k)
    {
        BiquadFilter& f = *filters[k];
        if (f.isFullyDry())
            continue; // the dry path of a filter leaves the block as it is
        if (! f.isFullyWet())
        {
            // The gathered filters come earlier in the series, so they must change the block
            // before this one reads it.
            flush();
            f.process (data, numChannels, numSamples);
        }
        else if (numChannels < maxChannels)
        {
            // No run is ever gathered for such a block, so nothing has to be flushed first.
            f.filterBlock (data, numChannels, numSamples);
        }
        else
        {
            run[runLength++] = &f;
            // Five fully wet filters on a stereo block make one pass of four here and a pass of
            // one from the last flush.
            if (runLength == maxFused)
                flush();
        }
    }
    // Runs what is still gathered; without it the last filters of the series would be skipped.
    flush();
}

float BiquadFilter::processSample (float sample, int channel)
{
    // There is history for maxChannels channels only, so a sample of another channel comes back
    // unchanged.
    if (channel < 0 || channel >= maxChannels)
        return sample;
    return filterSample (sample, channel);
}
