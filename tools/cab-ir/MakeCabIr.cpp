// Designs the cabinet impulse response of the amp stage and writes it as a broadcast WAV file.
//
// The response is a 250-sample, 48 kHz FIR with a fixed opening (the negative-going first lobe
// of a close-miked speaker) and a free remainder. The remainder is fitted by Levenberg-Marquardt
// to a cabinet-like magnitude curve in dB (low-end lift, a flat-ish mid band with a presence
// bump, a steep fall above 6.5 kHz), with the DC gain pinned and the tail faded to silence.
//
// Usage: make_cab_ir <output.wav>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int numSamples = 250;
constexpr double sampleRate = 48000.0;
constexpr double pi = 3.14159265358979323846;

// The opening of the response; the fit leaves these alone.
constexpr std::array<double, 12> opening { 0.0,      -0.00822, -0.04489, -0.14845, -0.34435, -0.6108,
                                           -0.85526, -0.99403, -0.92166, -0.60903, -0.18259, 0.19124 };

constexpr double dcGain = 0.972;

struct CurvePoint
{
    double hz, db, weight;
};

// The magnitude curve, interpolated linearly in dB over log frequency.
const std::vector<CurvePoint> curve {
    { 20.0, 2.0, 6.0 },      { 35.0, 5.0, 1.0 },      { 60.0, 8.5, 1.0 },      { 100.0, 11.0, 1.0 },
    { 150.0, 12.6, 2.0 },    { 200.0, 13.0, 6.0 },    { 300.0, 12.6, 2.0 },    { 500.0, 11.5, 2.0 },
    { 800.0, 11.0, 2.0 },    { 1200.0, 11.8, 2.0 },   { 2000.0, 13.5, 2.0 },   { 2800.0, 14.0, 2.0 },
    { 3800.0, 12.8, 2.0 },   { 5000.0, 12.2, 2.0 },   { 6000.0, 11.5, 4.0 },   { 6500.0, 6.0, 1.0 },
    { 7000.0, -14.0, 3.0 },  { 8000.0, -15.5, 3.0 },  { 9000.0, -15.5, 3.0 },  { 10000.0, -18.5, 3.0 },
    { 10600.0, -25.0, 1.0 }, { 11000.0, -31.0, 3.0 }, { 16000.0, -33.0, 3.0 }, { 23900.0, -33.0, 3.0 },
};

CurvePoint curveAt (double hz)
{
    if (hz <= curve.front().hz)
        return curve.front();
    for (size_t i = 1; i < curve.size(); ++i)
    {
        if (hz <= curve[i].hz)
        {
            const auto& a = curve[i - 1];
            const auto& b = curve[i];
            const double t = std::log (hz / a.hz) / std::log (b.hz / a.hz);
            return { hz, a.db + t * (b.db - a.db), a.weight + t * (b.weight - a.weight) };
        }
    }
    return curve.back();
}

// Frequencies at which the fit is evaluated: a uniform grid finer than the response's own
// resolution (192 Hz), so nothing rings between the points, and log-spaced ones below 400 Hz.
std::vector<double> fitFrequencies()
{
    std::vector<double> f;
    for (double hz = 40.0; hz <= 23960.0; hz += 40.0)
        f.push_back (hz);
    for (int i = 0; i < 24; ++i)
        f.push_back (20.0 * std::pow (20.0, i / 24.0));
    std::sort (f.begin(), f.end());
    return f;
}

// Penalty on the size of sample n: nothing in the body, growing through the fade to the end.
double tailWeight (int n)
{
    constexpr int fadeStart = 170;
    if (n < fadeStart)
        return 1.0e-4;
    const double t = (n - fadeStart) / double (numSamples - 1 - fadeStart);
    return 1.0e-4 + 40.0 * std::pow (t, 4.0) + (n >= numSamples - 8 ? 4000.0 : 0.0);
}

// Solves A x = b for a symmetric positive definite A (Cholesky, in place); b becomes x.
void solveSpd (std::vector<double>& a, std::vector<double>& b, int n)
{
    for (int j = 0; j < n; ++j)
    {
        double d = a[(size_t) (j * n + j)];
        for (int k = 0; k < j; ++k)
            d -= a[(size_t) (j * n + k)] * a[(size_t) (j * n + k)];
        d = std::sqrt (d);
        a[(size_t) (j * n + j)] = d;
        for (int i = j + 1; i < n; ++i)
        {
            double s = a[(size_t) (i * n + j)];
            for (int k = 0; k < j; ++k)
                s -= a[(size_t) (i * n + k)] * a[(size_t) (j * n + k)];
            a[(size_t) (i * n + j)] = s / d;
        }
    }
    for (int i = 0; i < n; ++i)
    {
        double s = b[(size_t) i];
        for (int k = 0; k < i; ++k)
            s -= a[(size_t) (i * n + k)] * b[(size_t) k];
        b[(size_t) i] = s / a[(size_t) (i * n + i)];
    }
    for (int i = n - 1; i >= 0; --i)
    {
        double s = b[(size_t) i];
        for (int k = i + 1; k < n; ++k)
            s -= a[(size_t) (k * n + i)] * b[(size_t) k];
        b[(size_t) i] = s / a[(size_t) (i * n + i)];
    }
}

struct FitPoint
{
    double omega;        // radians per sample
    double magnitude;    // target, linear
    double weight;       // of the squared relative error
    bool keepPhase;      // false: the target is real and positive (DC)
};

std::vector<FitPoint> fitPoints()
{
    std::vector<FitPoint> points { { 0.0, dcGain, 50000.0, false } };
    for (double hz : fitFrequencies())
    {
        const auto c = curveAt (hz);
        points.push_back ({ 2.0 * pi * hz / sampleRate, std::pow (10.0, c.db / 20.0), c.weight, true });
    }
    return points;
}

// A starting point: the opening, then a positive, slowly decaying body that brings the DC
// gain near its target.
std::vector<double> initialGuess()
{
    std::vector<double> x ((size_t) numSamples, 0.0);
    std::copy (opening.begin(), opening.end(), x.begin());
    double openingSum = 0.0;
    for (double v : opening)
        openingSum += v;
    std::vector<double> body ((size_t) numSamples, 0.0);
    double bodySum = 0.0;
    for (int n = (int) opening.size(); n < numSamples; ++n)
    {
        const double t = (n - (double) opening.size()) / 30.0;
        body[(size_t) n] = t * std::exp (-t);
        bodySum += body[(size_t) n];
    }
    for (int n = (int) opening.size(); n < numSamples; ++n)
        x[(size_t) n] = body[(size_t) n] * (dcGain - openingSum) / bodySum;
    return x;
}

// Fits the free samples by iterated linear least squares: each round keeps the phase the
// current response has at every frequency and asks for the target magnitude with it, so only
// the magnitude is prescribed. Errors are relative, so the stop band counts as much as the
// pass band, and the tail is held down by a growing penalty.
std::vector<double> design()
{
    const auto points = fitPoints();
    const int first = (int) opening.size();
    const int m = numSamples - first;

    std::vector<double> normal ((size_t) (m * m), 0.0);
    for (const auto& p : points)
    {
        const double w = p.weight / (p.magnitude * p.magnitude);
        for (int i = 0; i < m; ++i)
            for (int j = 0; j <= i; ++j)
                normal[(size_t) (i * m + j)] += w * std::cos (p.omega * (i - j));
    }
    for (int i = 0; i < m; ++i)
    {
        normal[(size_t) (i * m + i)] += tailWeight (first + i);
        for (int j = i + 1; j < m; ++j)
            normal[(size_t) (i * m + j)] = normal[(size_t) (j * m + i)];
    }

    auto response = [] (const std::vector<double>& x, double omega)
    {
        std::complex<double> h;
        for (int n = 0; n < numSamples; ++n)
            h += x[(size_t) n] * std::polar (1.0, -omega * n);
        return h;
    };

    auto x = initialGuess();
    for (int round = 0; round < 300; ++round)
    {
        std::vector<double> rhs ((size_t) m, 0.0);
        for (const auto& p : points)
        {
            const double w = p.weight / (p.magnitude * p.magnitude);
            const auto h = response (x, p.omega);
            const auto wanted = p.keepPhase && std::abs (h) > 0.0 ? p.magnitude * h / std::abs (h)
                                                                   : std::complex<double> (p.magnitude);
            std::complex<double> head;
            for (int n = 0; n < first; ++n)
                head += opening[(size_t) n] * std::polar (1.0, -p.omega * n);
            const auto target = wanted - head;
            for (int i = 0; i < m; ++i)
                rhs[(size_t) i] += w * std::real (std::polar (1.0, p.omega * (first + i)) * target);
        }
        auto a = normal;
        solveSpd (a, rhs, m);
        std::copy (rhs.begin(), rhs.end(), x.begin() + first);
    }
    return x;
}

void putU16 (std::string& out, uint32_t v)
{
    out += (char) (v & 0xff);
    out += (char) ((v >> 8) & 0xff);
}

void putU32 (std::string& out, uint32_t v)
{
    putU16 (out, v & 0xffff);
    putU16 (out, v >> 16);
}

void putText (std::string& out, const std::string& text, size_t width)
{
    std::string field (text.substr (0, width));
    field.resize (width, '\0');
    out += field;
}

void putChunk (std::string& out, const char* id, const std::string& body)
{
    out.append (id, 4);
    putU32 (out, (uint32_t) body.size());
    out += body;
}

std::string makeWav (const std::vector<int32_t>& pcm)
{
    std::string fmt;
    putU16 (fmt, 1); // PCM
    putU16 (fmt, 1); // mono
    putU32 (fmt, (uint32_t) sampleRate);
    putU32 (fmt, (uint32_t) sampleRate * 3);
    putU16 (fmt, 3);
    putU16 (fmt, 24);

    std::string fact;
    putU32 (fact, (uint32_t) pcm.size());

    // Broadcast-wave description, version 1, no coding history (602 bytes).
    std::string bext;
    putText (bext, "Emberwick cabinet: 1x12 closed back, close dynamic mic, designed response", 256);
    putText (bext, "Quorlane", 32);
    putText (bext, "EMWCABIR0001", 32);
    putText (bext, "2024-01-01", 10);
    putText (bext, "00:00:00", 8);
    putU32 (bext, 0);
    putU32 (bext, 0);
    putU16 (bext, 1);
    putText (bext, "", 64 + 10 + 180);

    std::string data;
    for (auto s : pcm)
    {
        const auto u = (uint32_t) s;
        data += (char) (u & 0xff);
        data += (char) ((u >> 8) & 0xff);
        data += (char) ((u >> 16) & 0xff);
    }

    std::string body ("WAVE");
    putChunk (body, "JUNK", std::string (28, '\0'));
    putChunk (body, "fmt ", fmt);
    putChunk (body, "fact", fact);
    putChunk (body, "bext", bext);
    putChunk (body, "data", data);

    std::string file;
    putChunk (file, "RIFF", body);
    return file;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output.wav>\n", argv[0]);
        return 2;
    }

    const auto x = design();

    std::vector<int32_t> pcm;
    std::vector<double> quantised;
    for (double v : x)
    {
        const auto s = (int32_t) std::clamp (std::lround (v * 8388608.0), -8388608L, 8388607L);
        pcm.push_back (s);
        quantised.push_back (s / 8388608.0);
    }

    const auto wav = makeWav (pcm);
    std::ofstream out (argv[1], std::ios::binary | std::ios::trunc);
    out.write (wav.data(), (std::streamsize) wav.size());
    if (! out)
    {
        std::fprintf (stderr, "cannot write %s\n", argv[1]);
        return 1;
    }

    double sum = 0.0, tailPeak = 0.0;
    for (size_t n = 0; n < quantised.size(); ++n)
    {
        sum += quantised[n];
        if (n + 5 >= quantised.size())
            tailPeak = std::max (tailPeak, std::abs (quantised[n]));
    }
    std::printf ("%s: %zu bytes, sum %.5f, last five peak %.6f\n", argv[1], wav.size(), sum, tailPeak);
    for (double hz : { 20.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 3000.0, 4000.0, 5000.0, 6000.0, 6500.0, 7000.0,
                       8000.0, 9000.0, 10000.0, 11000.0, 14000.0, 18000.0, 23000.0 })
    {
        std::complex<double> h;
        for (size_t n = 0; n < quantised.size(); ++n)
            h += quantised[n] * std::polar (1.0, -2.0 * pi * hz * (double) n / sampleRate);
        std::printf ("  %6.0f Hz %7.2f dB\n", hz, 20.0 * std::log10 (std::abs (h)));
    }
    return 0;
}
