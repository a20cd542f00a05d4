#include "ReverbSpring.h"

#include "FastExp.h"
#include "ReverbAlgo2/EngineLimits.h"
#include "SwingingDelay.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

using RuduzAvo::ReverbAlgo2::EngineLimits::maxDetuneDepthMs;

ReverbSpring::ReverbSpring()
{
    for (size_t i = 0; i < combs.size(); ++i)
    {
        combs[i].capacityMs = baseDelayMs[i] * RuduzAvo::ReverbAlgo2::EngineLimits::sizeScale ((double) maxSizePercent);
        combs[i].lowPass.setFrequency (7500.0);
        combs[i].highPass.setFrequency (20.0);
        combs[i].delayMs = baseDelayMs[i];

        auto& d = detunes[i];
        d.line.capacityMs = maxDetuneDepthMs;
        d.lfo.lfoFrequency = 1.0;
        d.lfo.phaseOffset = (double) (i % 3) * d.lfo.period / 3.0;
    }

    const double delays[4] = { 5.0, 1.7, 5.0, 1.7 };
    for (size_t i = 0; i < allPasses.size(); ++i)
    {
        auto& ap = allPasses[i];
        ap.gain = 0.2;
        ap.delayMs = delays[i];
        ap.lowPass.setFrequency (5000.0);
        ap.depthMs = 5.0;
        ap.innerDelay.capacityMs = ap.depthMs;
        ap.lfo.lfoFrequency = 0.25;
    }
}

void ReverbSpring::init (float sampleRate)
{
    const double r = (double) sampleRate;
    inputHighPass.prepare (r);
    inputLowPass.prepare (r);
    for (size_t i = 0; i < 3; ++i)
    {
        combs[i].init (r);
        detunes[i].prepare (r);
        combs[i + 3].init (r);
        detunes[i + 3].prepare (r);
    }
    for (int i = 0; i < numSections; ++i)
    {
        leftSections[(size_t) i].prepare (r);
        rightSections[(size_t) i].prepare (r);
    }
    for (auto& ap : allPasses)
        ap.init (r);
    sizeSmoother.init (r);
}

namespace
{
using RuduzAvo::ReverbAlgo2::Detune;

constexpr int most = ReverbSpring::chunkSize;

// A detune LFO's phase before each of the next n steps; returns the phase after them.
double stepPhases (const RuduzAvo::ReverbAlgo::ModulationLfo& lfo, int n, double* phases) noexcept
{
    const double period = lfo.period, half = 0.5 * period, step = lfo.phaseIncrement;
    double phase = lfo.phase;
    for (int k = 0; k < n; ++k)
    {
        phases[k] = phase;
        phase += step;
        while (phase > half)
            phase -= period;
    }
    return phase;
}

bool sameSteps (const RuduzAvo::ReverbAlgo::ModulationLfo& a, const RuduzAvo::ReverbAlgo::ModulationLfo& b) noexcept
{
    return a.phase == b.phase && a.phaseIncrement == b.phaseIncrement && a.period == b.period;
}

// Detune::process derives its read distance from its LFO alone, so the distances of a piece come
// first: the LFO's phases one after the other (or those of a detune stepping alike, with the
// phase they end on), then the angles, the parabolic sine (in single precision) and the read
// positions, two samples at a time.
bool readDistances (Detune& detune, int n, const double* sharedPhases, double sharedEnd, int* distance,
                    double* fraction) noexcept
{
    auto& lfo = detune.lfo;
    const double period = lfo.period, half = 0.5 * period, offset = lfo.phaseOffset;
    alignas (16) double angle[most + 2];
    double ownPhases[most];
    const double* phases = sharedPhases;
    double end = sharedEnd;
    if (phases == nullptr)
    {
        end = stepPhases (lfo, n, ownPhases);
        phases = ownPhases;
    }

    // Every phase after the first is at most half a period, so with the offset within a period
    // one subtraction brings each angle there.
    if (lfo.phase <= half && offset <= period)
    {
        const __m128d halfV = _mm_set1_pd (half), periodV = _mm_set1_pd (period), offsetV = _mm_set1_pd (offset);
        int k = 0;
        for (; k + 2 <= n; k += 2)
        {
            const __m128d c = _mm_add_pd (_mm_loadu_pd (phases + k), offsetV);
            _mm_store_pd (angle + k, _mm_sub_pd (c, _mm_and_pd (_mm_cmpgt_pd (c, halfV), periodV)));
        }
        for (; k < n; ++k)
        {
            const double c = phases[k] + offset;
            angle[k] = c > half ? c - period : c;
        }
    }
    else
    {
        for (int k = 0; k < n; ++k)
        {
            double c = phases[k] + offset;
            while (c > half)
                c -= period;
            angle[k] = c;
        }
    }
    lfo.phase = end;
    angle[n] = angle[n + 1] = 0.0;

    alignas (16) double sines[most + 2];
    const __m128 a1 = _mm_set1_ps (1.312236f), a2 = _mm_set1_ps (0.417698f), a3 = _mm_set1_ps (0.96525097f);
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128d sign = _mm_set1_pd (-0.0), zero = _mm_setzero_pd();
    for (int k = 0; k < n; k += 2)
    {
        const __m128d c = _mm_load_pd (angle + k);
        const __m128 a = _mm_and_ps (_mm_cvtpd_ps (c), magnitude);
        const __m128 s = _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (a1, a), _mm_mul_ps (_mm_mul_ps (a2, a), a)), a3);
        _mm_store_pd (sines + k, _mm_xor_pd (_mm_cvtps_pd (s), _mm_and_pd (_mm_cmplt_pd (c, zero), sign)));
    }
    bool reachesEnd = false;
    detune.line.delayMs = RuduzAvo::ReverbAlgo::swingDistances (sines, n, detune.depthMs, detune.line, distance, fraction, reachesEnd);
    detune.line.frac = fraction[n - 1];
    return reachesEnd;
}

// The delay steps of processMoving over n samples (out may be in), at the given distances.
void delayBlock (RuduzAvo::ReverbAlgo::FractionalDelay& line, const double* in, double* out, int n, const int* distance,
                 const double* fraction, bool reachesEnd) noexcept
{
    RuduzAvo::ReverbAlgo::SwingingLine swinging (line);
    if (line.fresh < line.size)
    {
        for (int k = 0; k < n; ++k) // shortly after a clear
            out[k] = swinging.step<true> (in[k], distance[k], fraction[k]);
    }
    else if (reachesEnd)
    {
        for (int k = 0; k < n; ++k)
            out[k] = swinging.step<false> (in[k], distance[k], fraction[k]);
    }
    else
    {
        for (int k = 0; k < n; ++k)
            out[k] = swinging.step<false, true> (in[k], distance[k], fraction[k]);
    }
    swinging.storeTo (line);
}

// Two detunes whose LFOs, depths and memories agree swing alike: one set of distances serves both.
bool swingAlike (const Detune& a, const Detune& b) noexcept
{
    return a.lfo.phase == b.lfo.phase && a.lfo.phaseIncrement == b.lfo.phaseIncrement && a.lfo.period == b.lfo.period
           && a.lfo.phaseOffset == b.lfo.phaseOffset && a.depthMs == b.depthMs && a.line.sampleRate == b.line.sampleRate
           && a.line.size == b.line.size;
}

// Detune::process over n samples for two detunes, each in place on its own data; phases and
// end as for readDistances (null: their own).
void detunePair (Detune& a, double* x, Detune& b, double* y, int n, const double* phases, double end) noexcept
{
    int distance[most];
    double fraction[most];
    const bool alike = swingAlike (a, b);
    bool reachesEnd = readDistances (a, n, phases, end, distance, fraction);
    delayBlock (a.line, x, x, n, distance, fraction, reachesEnd);
    if (alike)
    {
        b.lfo.phase = a.lfo.phase;
        b.line.delayMs = a.line.delayMs;
        b.line.frac = a.line.frac;
    }
    else
    {
        reachesEnd = readDistances (b, n, nullptr, 0.0, distance, fraction);
    }
    delayBlock (b.line, y, y, n, distance, fraction, reachesEnd);
}
} // namespace

void ReverbSpring::processBlock (double* left, double* right, int numSamples)
{
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int n = std::min (chunkSize, numSamples - start);
        double* const l = left + start;
        double* const r = right + start;

        SpringInputFilter::processCascade (inputHighPass, inputLowPass, l, r, n);

        disperse (leftSections, l, n);
        disperse (rightSections, r, n);

        // The four all-passes share their swing settings and run side by side: the first
        // one's swing serves every one still in step with it.
        bool inStep[4] {}, reachesEnd[4] {};
        for (size_t i = 1; i < allPasses.size(); ++i)
            inStep[i] = allPasses[0].swingsLike (allPasses[i]);
        reachesEnd[0] = allPasses[0].swing (n, swingDistance[0], swingFraction[0]);
        for (size_t i = 0; i < allPasses.size(); ++i)
        {
            const size_t from = inStep[i] ? 0 : i;
            if (inStep[i])
                allPasses[i].followSwing (allPasses[0]);
            else if (i > 0)
                reachesEnd[i] = allPasses[i].swing (n, swingDistance[i], swingFraction[i]);
            allPasses[i].runPiece (i < 2 ? l : r, n, swingDistance[from], swingFraction[from], reachesEnd[from]);
        }

        runCombs (l, r, n);
    }
}

void ReverbSpring::runCombs (double* left, double* right, int numSamples) noexcept
{
    const bool gliding = dirty;
    if (gliding)
        glideCombs (numSamples);

    for (size_t j = 0; j < combs.size(); ++j)
    {
        const double* in = j < 3 ? left : right;
        double* out = combOut[j].data();
        if (gliding)
            combs[j].processBlockMoving (in, out, numSamples, glideRead[j].data(), glideFraction[j].data(), glideFeedback[j].data());
        else if (j < 3) // comb j + 3 beside comb j
            RuduzAvo::ReverbAlgo::CombDampLoHi<1000>::processBlockPair (combs[j], left, out, combs[j + 3], right,
                                                                        combOut[j + 3].data(), numSamples);
    }
    // Detunes j and j + 3 share their settings, so they usually share their swing; all six
    // step the same phase, each from its own offset.
    double phases[most];
    const RuduzAvo::ReverbAlgo::ModulationLfo start = detunes[0].lfo;
    const double end = stepPhases (start, numSamples, phases);
    for (size_t j = 0; j < 3; ++j)
    {
        const bool shared = sameSteps (detunes[j].lfo, start);
        detunePair (detunes[j], combOut[j].data(), detunes[j + 3], combOut[j + 3].data(), numSamples, shared ? phases : nullptr, end);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        double sumL = 0.0, sumR = 0.0;
        for (size_t j = 0; j < 3; ++j)
        {
            sumL += combOut[j][(size_t) i];
            sumR += combOut[j + 3][(size_t) i];
        }
        left[i] = sumL / 3.0 * 1.5;
        right[i] = sumR / 3.0 * 1.5;
    }
}

namespace
{
// FractionalDelay::positionFor at ms = base * scales[i] for each of n samples, the write
// position advancing by one per sample from the comb's: read positions and fractions, two
// samples at a time.
void glidePositions (const RuduzAvo::ReverbAlgo::FractionalDelay& c, double base, const double* scales, int n, int* read,
                     double* fraction) noexcept
{
    const int size = c.size;
    int w = c.writeIndex;
    int i = 0;
    if (n >= 2)
    {
        const __m128d baseV = _mm_set1_pd (base), milli = _mm_set1_pd (0.001), rate = _mm_set1_pd (c.sampleRate),
                      longest = _mm_set1_pd ((double) std::max (0, size - 1)), zero = _mm_setzero_pd();
        const __m128i sizeV = _mm_set1_epi32 (size), lastV = _mm_set1_epi32 (size - 1), two = _mm_set1_epi32 (2);
        const int w1 = w + 1 < size ? w + 1 : 0;
        __m128i wV = _mm_unpacklo_epi32 (_mm_cvtsi32_si128 (w), _mm_cvtsi32_si128 (w1));
        for (; i + 2 <= n; i += 2)
        {
            __m128d d = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (baseV, _mm_loadu_pd (scales + i)), milli), rate);
            d = _mm_min_pd (_mm_and_pd (_mm_cmpgt_pd (d, zero), d), longest); // NaN and d <= 0 to 0
            const __m128i di = _mm_cvttpd_epi32 (d);
            _mm_storeu_pd (fraction + i, _mm_sub_pd (d, _mm_cvtepi32_pd (di)));
            __m128i r = _mm_sub_epi32 (wV, di);
            r = _mm_add_epi32 (r, _mm_and_si128 (_mm_srai_epi32 (r, 31), sizeV));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (read + i), r);
            wV = _mm_add_epi32 (wV, two);
            wV = _mm_sub_epi32 (wV, _mm_and_si128 (_mm_cmpgt_epi32 (wV, lastV), sizeV));
        }
        w = _mm_cvtsi128_si32 (wV);
    }
    for (; i < n; ++i)
    {
        read[i] = c.positionFor (base * scales[i], w, fraction[i]);
        w = w + 1 < size ? w + 1 : 0;
    }
}
} // namespace

void ReverbSpring::glideCombs (int numSamples) noexcept
{
    // The glide's scale before each refresh: the steps while it moves, and the one on which it
    // settles. After that the combs hold their last read distance and feedback.
    double scale[most];
    int steps = 0;
    while (steps < numSamples && dirty)
    {
        dirty = sizeSmoother.step (sizeScale);
        scale[steps++] = sizeSmoother.getCurrent();
    }

    using RuduzAvo::ReverbAlgo2::EngineLimits::lnThousandth;
    for (size_t j = 0; j < combs.size(); ++j)
    {
        auto& c = combs[j];
        int* const read = glideRead[j].data();
        double* const fraction = glideFraction[j].data();
        double* const feedback = glideFeedback[j].data();
        const int size = c.size;
        if (steps > 0)
        {
            c.decayMs = decayTimeMs;
            const double base = baseDelayMs[j], decay = c.decayMs;
            glidePositions (c, base, scale, steps, read, fraction);
            if (decay > 0.0)
            {
                // The feedbacks by the two-at-a-time exp: lane by lane what fastExp gives.
                const __m128d baseV = _mm_set1_pd (base), decayV = _mm_set1_pd (decay), lnV = _mm_set1_pd (lnThousandth);
                int i = 0;
                for (; i + 2 <= steps; i += 2)
                    _mm_storeu_pd (feedback + i,
                                   RuduzAvo::expPair (_mm_mul_pd (lnV, _mm_div_pd (_mm_mul_pd (baseV, _mm_loadu_pd (scale + i)), decayV))));
                for (; i < steps; ++i)
                    feedback[i] = RuduzAvo::fastExp (lnThousandth * ((base * scale[i]) / decay));
            }
            else
            {
                std::fill (feedback, feedback + steps, 0.0);
            }
            c.delayMs = base * scale[steps - 1];
            c.frac = fraction[steps - 1];
            c.feedback = feedback[steps - 1];
        }
        // Past the last refresh the read position advances with the write position.
        int r = steps > 0 ? read[steps - 1] : c.readIndex;
        for (int i = steps; i < numSamples; ++i)
        {
            if (i > 0)
                r = r + 1 < size ? r + 1 : 0;
            read[i] = r;
            fraction[i] = c.frac;
            feedback[i] = c.feedback;
        }
        c.readIndex = read[0];
    }
}

namespace
{
// Sections first .. first + count - 1 of the cascade over n (a multiple of 4) samples in place,
// four samples at a time: y = a (x - y[-4]) + x[-4], the operations of DispersionSection::process.
// inputHistory holds the first section's last four inputs before the sweep (a section's inputs
// are the outputs of the one before it).
template <int count>
void sweep (ReverbSpring::Sections& sections, int first, double* data, int n, const double* inputHistory) noexcept
{
    __m128d a[count], old0[count], old1[count];
    for (int k = 0; k < count; ++k)
    {
        const auto& section = sections[(size_t) (first + k)];
        a[k] = _mm_set1_pd (section.coefficient);
        old0[k] = _mm_loadu_pd (section.outputs.data());
        old1[k] = _mm_loadu_pd (section.outputs.data() + 2);
    }
    __m128d in0 = _mm_loadu_pd (inputHistory), in1 = _mm_loadu_pd (inputHistory + 2);

    for (int i = 0; i < n; i += 4)
    {
        __m128d x0 = _mm_loadu_pd (data + i), x1 = _mm_loadu_pd (data + i + 2);
        __m128d before0 = in0, before1 = in1;
        in0 = x0;
        in1 = x1;
        for (int k = 0; k < count; ++k)
        {
            const __m128d y0 = _mm_add_pd (_mm_mul_pd (a[k], _mm_sub_pd (x0, old0[k])), before0);
            const __m128d y1 = _mm_add_pd (_mm_mul_pd (a[k], _mm_sub_pd (x1, old1[k])), before1);
            before0 = old0[k];
            before1 = old1[k];
            old0[k] = x0 = y0;
            old1[k] = x1 = y1;
        }
        _mm_storeu_pd (data + i, x0);
        _mm_storeu_pd (data + i + 2, x1);
    }

    for (int k = 0; k < count; ++k)
    {
        auto& section = sections[(size_t) (first + k)];
        _mm_storeu_pd (section.inputs.data(), k == 0 ? in0 : old0[k - 1]);
        _mm_storeu_pd (section.inputs.data() + 2, k == 0 ? in1 : old1[k - 1]);
        _mm_storeu_pd (section.outputs.data(), old0[k]);
        _mm_storeu_pd (section.outputs.data() + 2, old1[k]);
    }
}
} // namespace

void ReverbSpring::disperse (Sections& sections, double* data, int numSamples) noexcept
{
    const int whole = numSamples & ~3;
    if (whole > 0)
    {
        auto inputHistory = sections[0].inputs;
        constexpr int perSweep = 4;
        for (int first = 0; first < numSections; first += perSweep)
        {
            // The next sweep starts from this sweep's last section's outputs before the chunk.
            const int count = std::min (perSweep, numSections - first);
            const auto nextInputHistory = sections[(size_t) (first + count - 1)].outputs;
            switch (count)
            {
                case 4: sweep<4> (sections, first, data, whole, inputHistory.data()); break;
                case 3: sweep<3> (sections, first, data, whole, inputHistory.data()); break;
                case 2: sweep<2> (sections, first, data, whole, inputHistory.data()); break;
                default: sweep<1> (sections, first, data, whole, inputHistory.data()); break;
            }
            inputHistory = nextInputHistory;
        }
    }

    // The last samples of a chunk that is not a multiple of four, one at a time.
    for (int i = whole; i < numSamples; ++i)
        for (auto& section : sections)
            data[i] = section.process (data[i]);
}

void ReverbSpring::setTime (float seconds)
{
    decayTimeMs = 1000.0 * (double) seconds;
    dirty = true;
}

void ReverbSpring::setSize (float percent)
{
    sizeScale = RuduzAvo::ReverbAlgo2::EngineLimits::sizeScale (std::clamp ((double) percent, 0.0, (double) maxSizePercent));
    dirty = true;
}

void ReverbSpring::setDamp (float hertz)
{
    for (auto& c : combs)
        c.lowPass.setFrequency ((double) hertz);
}

void ReverbSpring::setDetune (float percent)
{
    for (auto& d : detunes)
    {
        d.lfo.setFrequency (10.0);
        d.depthMs = (double) percent / 100.0 * 1.5;
    }
}

void ReverbSpring::clear()
{
    inputHighPass.clear();
    inputLowPass.clear();
    for (auto& c : combs)
        c.clear();
    for (auto& d : detunes)
        d.clear();
    for (int i = 0; i < numSections; ++i)
    {
        leftSections[(size_t) i].clear();
        rightSections[(size_t) i].clear();
    }
    for (auto& ap : allPasses)
        ap.clear();
}
