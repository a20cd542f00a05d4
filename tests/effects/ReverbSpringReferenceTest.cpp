#include "FastExp.h"
#include "ReverbAlgo2/EngineLimits.h"
#include "ReverbSpring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

// The spring's block processing against the straightforward form: one stereo sample at a time,
// each part through its own one-sample step. They must agree bit for bit.
namespace
{
// exp: the function the combs' feedbacks come from along a size glide.
void referenceSample (ReverbSpring& s, double& left, double& right, double (*exp) (double) = RuduzAvo::fastExp)
{
    if (s.dirty)
    {
        s.dirty = s.sizeSmoother.step (s.sizeScale);
        const double scale = s.sizeSmoother.getCurrent();
        for (size_t j = 0; j < s.combs.size(); ++j)
        {
            auto& c = s.combs[j];
            c.decayMs = s.decayTimeMs;
            c.setDelayMs (ReverbSpring::baseDelayMs[j] * scale);
            c.feedback = c.decayMs > 0.0 ? exp (RuduzAvo::ReverbAlgo2::EngineLimits::lnThousandth * (c.delayMs / c.decayMs)) : 0.0;
        }
    }

    left = s.inputLowPass.process (0, s.inputHighPass.process (0, left));
    right = s.inputLowPass.process (1, s.inputHighPass.process (1, right));
    for (auto& section : s.leftSections)
        left = section.process (left);
    for (auto& section : s.rightSections)
        right = section.process (right);
    s.allPasses[0].process (left);
    s.allPasses[1].process (left);
    s.allPasses[2].process (right);
    s.allPasses[3].process (right);

    double sumL = 0.0, sumR = 0.0;
    for (size_t j = 0; j < 3; ++j)
    {
        double cl = left;
        s.combs[j].process (cl);
        sumL += s.detunes[j].process (cl);
        double cr = right;
        s.combs[j + 3].process (cr);
        sumR += s.detunes[j + 3].process (cr);
    }
    left = sumL / 3.0 * 1.5;
    right = sumR / 3.0 * 1.5;
}

struct Case
{
    double rate;
    float time, size, damp, detune;
};

// Rates from low to high, short and long decays, damping above half the rate, no detune, full
// detune and a detune deeper than the detunes' memories.
const Case cases[] = {
    { 22050.0, 0.3f, 0.0f, 3000.0f, 0.0f },
    { 44100.0, 2.0f, 40.0f, 9000.0f, 5.0f },
    { 48000.0, 5.0f, 50.0f, 10000.0f, 100.0f },
    { 96000.0, 1.0f, 100.0f, 60000.0f, 30.0f },
    { 192000.0, 8.0f, 25.0f, 20000.0f, 100.0f },
    { 44100.0, 1.0f, 60.0f, 5000.0f, 1000.0f },
};

void setUp (ReverbSpring& s, const Case& c)
{
    s.init ((float) c.rate);
    s.setTime (c.time);
    s.setSize (c.size);
    s.setDamp (c.damp);
    s.setDetune (c.detune);
}

// Noise with a few loud clicks, different on the two sides.
void makeInput (std::vector<double>& l, std::vector<double>& r, std::uint32_t seed)
{
    for (size_t i = 0; i < l.size(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        l[i] = (double) (seed >> 8) / 16777216.0 - 0.5;
        r[i] = i % 1777 == 0 ? 0.9 : 0.3 * l[i] - 0.1;
    }
}

bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; }
} // namespace

// Across a run the settings change as the section sends them: a size glide, a new time, a new
// detune and damping, and a clear in the middle of the tail. Blocks come in awkward sizes.
TEST (ReverbSpringReference, BlocksMatchTheOneSampleFormBitForBit)
{
    const int sizes[] = { 1, 3, 64, 257, 512, 4096, 100, 31 };
    for (const auto& c : cases)
    {
        ReverbSpring blocks, reference;
        setUp (blocks, c);
        setUp (reference, c);

        const int length = (int) (1.5 * c.rate);
        std::vector<double> l ((size_t) length), r ((size_t) length);
        makeInput (l, r, (std::uint32_t) c.rate);
        auto refL = l, refR = r;

        const int events[] = { length / 5, 2 * length / 5, 3 * length / 5, 4 * length / 5 };
        auto changeAt = [&] (int position, ReverbSpring& s) {
            if (position == events[0])
                s.setSize (c.size > 50.0f ? 10.0f : 90.0f);
            else if (position == events[1])
                s.setTime (0.5f * c.time);
            else if (position == events[2])
            {
                s.setDetune (100.0f - c.detune);
                s.setDamp (0.5f * c.damp);
            }
            else if (position == events[3])
                s.clear();
        };

        for (int i = 0; i < length; ++i)
        {
            changeAt (i, reference);
            referenceSample (reference, refL[(size_t) i], refR[(size_t) i]);
        }

        // Blocks end at every event, where the section's callbacks would run.
        for (int start = 0, k = 0; start < length; ++k)
        {
            changeAt (start, blocks);
            int n = std::min (sizes[(size_t) k % std::size (sizes)], length - start);
            for (int e : events)
                if (e > start && e < start + n)
                    n = e - start;
            blocks.processBlock (l.data() + start, r.data() + start, n);
            start += n;
        }

        for (int i = 0; i < length; ++i)
        {
            ASSERT_TRUE (sameBits (l[(size_t) i], refL[(size_t) i]) && sameBits (r[(size_t) i], refR[(size_t) i]))
                << "at " << c.rate << " Hz, sample " << i << ": " << l[(size_t) i] << " / " << refL[(size_t) i] << ", "
                << r[(size_t) i] << " / " << refR[(size_t) i];
        }
        EXPECT_EQ (blocks.dirty, reference.dirty);
    }
}

// The feedbacks along a glide come from a series exp; with the library's exp instead the output
// moves by rounding only, through glides at every rate and a decay halved mid-glide.
TEST (ReverbSpringReference, GlideFeedbacksMatchTheLibraryExpToRounding)
{
    for (const auto& c : cases)
    {
        ReverbSpring blocks, reference;
        setUp (blocks, c);
        setUp (reference, c);

        const int length = (int) (1.2 * c.rate);
        std::vector<double> l ((size_t) length), r ((size_t) length);
        makeInput (l, r, (std::uint32_t) c.rate + 7u);
        auto refL = l, refR = r;
        const int glide = length / 3, halve = length / 2;
        for (int i = 0; i < length; ++i)
        {
            if (i == glide)
                reference.setSize (100.0f - c.size);
            if (i == halve)
                reference.setTime (0.5f * c.time);
            referenceSample (reference, refL[(size_t) i], refR[(size_t) i], [] (double x) { return std::exp (x); });
        }
        for (int start = 0; start < length;)
        {
            if (start == glide)
                blocks.setSize (100.0f - c.size);
            if (start == halve)
                blocks.setTime (0.5f * c.time);
            const int next = start < glide ? glide : start < halve ? halve : length;
            const int n = std::min (333, next - start);
            blocks.processBlock (l.data() + start, r.data() + start, n);
            start += n;
        }

        double peak = 0.0, worst = 0.0;
        for (size_t i = 0; i < l.size(); ++i)
        {
            peak = std::max ({ peak, std::abs (refL[i]), std::abs (refR[i]) });
            worst = std::max ({ worst, std::abs (l[i] - refL[i]), std::abs (r[i] - refR[i]) });
        }
        const double db = 20.0 * std::log10 (std::max (worst, 1e-300) / peak);
        EXPECT_LT (db, -250.0) << "at " << c.rate << " Hz";
        std::printf ("glide exp difference at %g Hz: %.1f dB\n", c.rate, db);
    }
}

// The dispersion cascade against the section's textbook difference equation,
// y = a x + x[-4] - a y[-4], kept here sample by sample: rounding apart, the same chirp.
TEST (ReverbSpringReference, DispersionMatchesTheDifferenceEquationToRounding)
{
    for (double rate : { 22050.0, 48000.0, 192000.0 })
    {
        ReverbSpring::Sections sections;
        std::vector<std::array<double, 8>> history (sections.size()); // x[-4..-1], y[-4..-1]
        for (auto& s : sections)
            s.prepare (rate);
        std::vector<double> l (8192), r (8192);
        makeInput (l, r, 11u);
        double peak = 0.0, worst = 0.0;
        for (double x : r)
        {
            double reference = x;
            for (size_t k = 0; k < sections.size(); ++k)
            {
                auto& h = history[k];
                const double a = sections[k].coefficient;
                const double y = a * reference + h[0] - a * h[4];
                std::rotate (h.begin(), h.begin() + 1, h.begin() + 4);
                std::rotate (h.begin() + 4, h.begin() + 5, h.end());
                h[3] = reference;
                h[7] = y;
                reference = y;
            }
            for (auto& s : sections)
                x = s.process (x);
            peak = std::max (peak, std::abs (reference));
            worst = std::max (worst, std::abs (x - reference));
        }
        const double db = 20.0 * std::log10 (std::max (worst, 1e-300) / peak);
        EXPECT_LT (db, -250.0) << "at " << rate << " Hz";
        std::printf ("dispersion difference at %g Hz: %.1f dB\n", rate, db);
    }
}

// Both sides of the input filters at once against each side's own steps, down into the range
// where results are flushed to zero (an impulse near the smallest normal double).
TEST (ReverbSpringReference, InputFiltersOnBothSidesMatchTheirStepsBitForBit)
{
    for (double impulse : { 0.7, 1e-300, -3e-306 })
    {
        SpringInputFilter highStep { 4, 80.0, 0.5, 0.0 }, lowStep { 3, 3800.0, 0.5, 0.0 };
        SpringInputFilter highBoth { 4, 80.0, 0.5, 0.0 }, lowBoth { 3, 3800.0, 0.5, 0.0 };
        for (auto* f : { &highStep, &lowStep, &highBoth, &lowBoth })
            f->prepare (44100.0);
        std::vector<double> l (3000, 0.0), r (3000, 0.0);
        l[0] = impulse;
        r[5] = -impulse;
        auto refL = l, refR = r;
        for (size_t i = 0; i < l.size(); ++i)
        {
            refL[i] = lowStep.process (0, highStep.process (0, refL[i]));
            refR[i] = lowStep.process (1, highStep.process (1, refR[i]));
        }
        for (size_t start = 0; start < l.size(); start += 700)
            SpringInputFilter::processCascade (highBoth, lowBoth, l.data() + start, r.data() + start,
                                               (int) std::min<size_t> (700, l.size() - start));
        bool reachedZero = false;
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_TRUE (sameBits (l[i], refL[i]) && sameBits (r[i], refR[i])) << impulse << ", sample " << i;
            reachedZero = reachedZero || (i > 10 && refL[i] == 0.0);
        }
        if (impulse < 1e-100)
        {
            EXPECT_TRUE (reachedZero) << impulse;
        }
    }
}
