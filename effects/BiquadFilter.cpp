#include "BiquadFilter.h"

#include <cmath>
#include <complex>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double lnTwoOverTwo = (double) 0.3465735912322998f;

struct Coefficients
{
    double b0, b1, b2, a1, a2;
};

// Peak gain g at w, unity far from it; magnitude matched to the analog prototype.
Coefficients designMatchedPeaking (double w, double q, double g)
{
    const double v = g > -100.0 ? std::pow (10.0, g * 0.05) : 0.0;
    const double qp = v > 1.0 ? q : q * v;
    const double zeta = 1.0 / (2.0 * qp);

    Coefficients c {};
    c.a1 = zeta <= 1.0 ? -2.0 * std::exp (-zeta * w) * std::cos (w * std::sqrt (1.0 - zeta * zeta))
                       : -2.0 * std::exp (-zeta * w) * std::cosh (w * std::sqrt (zeta * zeta - 1.0));
    c.a2 = std::exp (-2.0 * zeta * w);

    const double s = std::pow (std::sin (w / 2.0), 2.0);
    const double p0 = 1.0 - s, p1 = s, p2 = 4.0 * p0 * p1;
    const double A0 = std::pow (1.0 + c.a1 + c.a2, 2.0);
    const double A1 = std::pow (1.0 - c.a1 + c.a2, 2.0);
    const double A2 = -4.0 * c.a2;

    const double R1 = (A0 * p0 + A1 * p1 + A2 * p2) * v * v;
    const double R2 = (-A0 + A1 + 4.0 * (p0 - p1) * A2) * v * v;

    const double B0 = A0;
    const double B2 = (R1 - R2 * p1 - B0) / (4.0 * p1 * p1);
    const double B1 = R2 + B0 + 4.0 * (p1 - p0) * B2;

    c.b1 = (std::sqrt (B0) - std::sqrt (B1)) / 2.0;
    const double W = (std::sqrt (B0) + std::sqrt (B1)) / 2.0;
    c.b0 = (W + std::sqrt (W * W + B2)) / 2.0;
    c.b2 = -B2 / (4.0 * c.b0);
    return c;
}

// Unity at DC, -3 dB at the corner, the analog one-pole's magnitude at Nyquist.
Coefficients designMatchedFirstOrderLowPass (double w)
{
    const double p = 2.0 / std::sqrt (std::pow (2.0 * pi / w, 2.0) + 4.0);
    const double m = std::max (std::sqrt (p), 0.7071067811865476);
    const double T = std::tan (w * std::sqrt (1.0 - m * m) / (2.0 * m));
    const double K = T * std::sqrt ((m * m - p * p) * (1.0 - m * m)) / (1.0 - m * m);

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
    const auto H1 = std::complex<double> (w2, 0.0) / std::complex<double> (w2 - piSqOver9, piOver3 * w / q);
    const auto H2 = std::complex<double> (w2, 0.0) / std::complex<double> (w2 - fourPiSqOver9, twoPiOver3 * w / q);

    const double a1 = c.a1, a2 = c.a2;
    const double D1 = std::sqrt (1.0 + a1 - a2 + a1 * a1 + a1 * a2 + a2 * a2);
    const double D2 = std::sqrt (1.0 - a1 - a2 + a1 * a1 - a1 * a2 + a2 * a2);
    const double m1 = std::hypot (H1.real(), H1.imag()) * D1;
    const double m2 = std::hypot (H2.real(), H2.imag()) * D2;

    const double A0 = 1.0 + a1 + a2;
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
    const double x = 2.0 * std::sinh (lnTwoOverTwo / q);
    const double S = 1.0 / (1.0 + (x * x - 2.0) / (A + 1.0 / A));
    return std::sin (w) / 2.0 * std::sqrt ((A + 1.0 / A) * (1.0 / S - 1.0) + 2.0);
}
} // namespace

void BiquadFilter::updateCoefficients()
{
    const double f = frequency, fs = sampleRate, Q = q, G = gainDb;
    const double w = 2.0 * pi * f / fs;
    const float wf = (float) w;

    Coefficients c { b0, b1, b2, a1, a2 };

    switch (type)
    {
        case firstOrderLowPass:
        case firstOrderHighPass:
        {
            const float a = std::cos (wf) / (1.0f + std::sin (wf));
            if (type == firstOrderLowPass)
            {
                const float b = (1.0f - a) / 2.0f;
                c = { b, b, 0.0, -a, 0.0 };
            }
            else
            {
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
            const float beta = (1.0f - t) / (2.0f * (1.0f + t));
            const float gamma = (0.5f + beta) * std::cos (wf);
            if (type == secondOrderLowPass)
            {
                const float b = 0.5f + beta - gamma;
                c = { b / 2.0f, b, b / 2.0f, -2.0f * gamma, 2.0f * beta };
            }
            else
            {
                const float b = -(0.5f + beta + gamma);
                c = { -b / 2.0f, b, -b / 2.0f, -2.0f * gamma, 2.0f * beta };
            }
            break;
        }
        case peaking:
        {
            const double K = std::tan (pi * f / fs);
            const double V = std::pow (10.0, G / 20.0);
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
            const float zeta = 4.0f / (mu + 1.0f);
            const float t = std::tan (wf / (2.0f * (float) Q)) * zeta;
            const float beta = (float) ((1.0 - (double) t) / (2.0 * (1.0 + (double) t)));
            const float gamma = (beta + 0.5f) * std::cos (wf);
            c = { 0.5f - beta, 0.0, -(0.5f - beta), -2.0f * gamma, 2.0f * beta };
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
            c = { K / D, 0.0, -K / D, 2.0 * Q * (K * K - 1.0) / D, (K * K * Q - K + Q) / D };
            break;
        }
        case bandPassBandwidth:
        {
            const double cot = 1.0 / std::tan (pi * Q / fs);
            const double g = 1.0 / (1.0 + cot);
            c = { g, 0.0, -g, -2.0 * std::cos (w) * cot * g, (cot - 1.0) * g };
            break;
        }
        case allPass:
        {
            const double T = std::tan (pi * (f / Q) / fs);
            const double alpha = (T - 1.0) / (T + 1.0);
            const double b = -std::cos (w) * (1.0 - alpha);
            c = { -alpha, b, 1.0, b, -alpha };
            break;
        }
        case lowShelf:
        case highShelf:
        {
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
    sampleRate = spec.sampleRate;
    setFrequency ((float) frequency);
    updateCoefficients();

    for (int c = 0; c < maxChannels; ++c)
        inputHistory[c][0] = inputHistory[c][1] = outputHistory[c][0] = outputHistory[c][1] = 0.0;
}

// The same arithmetic as filterSample, in order, with the state held in locals for the block.
// Up to two channels run in one loop: their recursions are independent, so the processor
// overlaps them.
template <bool bandAddedType, int numChannels>
void BiquadFilter::filterBlock (float* const* data, int numSamples) noexcept
{
    const double cb0 = b0, cb1 = b1, cb2 = b2, ca1 = a1, ca2 = a2, wet = wetFactor;
    double x1[numChannels], x2[numChannels], y1[numChannels], y2[numChannels];
    for (int c = 0; c < numChannels; ++c)
    {
        x1[c] = inputHistory[c][0];
        x2[c] = inputHistory[c][1];
        y1[c] = outputHistory[c][0];
        y2[c] = outputHistory[c][1];
    }

    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const double x = data[c][i];
            double y = cb0 * x + cb1 * x1[c] + cb2 * x2[c] - ca1 * y1[c] - ca2 * y2[c];
            if constexpr (bandAddedType)
                y = (float) y;
            x2[c] = x1[c];
            x1[c] = x;
            y2[c] = y1[c];
            y1[c] = y;
            if constexpr (bandAddedType)
                data[c][i] = (float) (x + wet * y);
            else
                data[c][i] = (float) y;
        }
    }

    for (int c = 0; c < numChannels; ++c)
    {
        inputHistory[c][0] = x1[c];
        inputHistory[c][1] = x2[c];
        outputHistory[c][0] = y1[c];
        outputHistory[c][1] = y2[c];
    }
}

void BiquadFilter::processBuffer (juce::AudioBuffer<float>& buffer)
{
    const int numChannels = std::min (buffer.getNumChannels(), maxChannels);
    const int numSamples = buffer.getNumSamples();
    float* const* data = buffer.getArrayOfWritePointers();

    if (numChannels == 2)
    {
        if (type == bandAdded)
            filterBlock<true, 2> (data, numSamples);
        else
            filterBlock<false, 2> (data, numSamples);
    }
    else if (numChannels == 1)
    {
        if (type == bandAdded)
            filterBlock<true, 1> (data, numSamples);
        else
            filterBlock<false, 1> (data, numSamples);
    }
}

void BiquadFilter::processInline (float* const* data, int numChannels, int numSamples) noexcept
{
    numChannels = std::min (numChannels, maxChannels);
    bool settled = numChannels > 0 && (size_t) numChannels <= mixSmoothers.size();
    for (int c = 0; settled && c < numChannels; ++c)
    {
        const auto& s = mixSmoothers[(size_t) c];
        settled = ! s.isSmoothing() && s.getCurrentValue() == 0.0f;
    }

    if (settled && numChannels == 2)
        type == bandAdded ? filterBlock<true, 2> (data, numSamples) : filterBlock<false, 2> (data, numSamples);
    else if (settled && numChannels == 1)
        type == bandAdded ? filterBlock<true, 1> (data, numSamples) : filterBlock<false, 1> (data, numSamples);
    else
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                data[c][i] = processSampleInline (data[c][i], c);
}

float BiquadFilter::processSample (float sample, int channel)
{
    if (channel < 0 || channel >= maxChannels)
        return sample;
    return filterSample (sample, channel);
}
