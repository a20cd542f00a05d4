#include "ReverbSpring.h"

#include "ReverbAlgo2/EngineLimits.h"

#include <algorithm>
#include <cmath>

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

void ReverbSpring::processBlock (double* left, double* right, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = inputLowPass.process (0, inputHighPass.process (0, left[i]));
        right[i] = inputLowPass.process (1, inputHighPass.process (1, right[i]));
    }

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int n = std::min (chunkSize, numSamples - start);
        disperse (leftSections, left + start, n);
        disperse (rightSections, right + start, n);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        allPasses[0].process (left[i]);
        allPasses[1].process (left[i]);
        allPasses[2].process (right[i]);
        allPasses[3].process (right[i]);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (dirty)
        {
            dirty = sizeSmoother.step (sizeScale);
            const double s = sizeSmoother.getCurrent();
            for (size_t j = 0; j < combs.size(); ++j)
            {
                auto& c = combs[j];
                c.decayMs = decayTimeMs;
                c.setDelayMs (baseDelayMs[j] * s);
                c.feedback = c.decayMs > 0.0 ? std::exp (RuduzAvo::ReverbAlgo2::EngineLimits::lnThousandth * (c.delayMs / c.decayMs)) : 0.0;
            }
        }

        double sumL = 0.0, sumR = 0.0;
        for (size_t j = 0; j < 3; ++j)
        {
            double cl = left[i];
            combs[j].process (cl);
            sumL += detunes[j].process (cl);
            double cr = right[i];
            combs[j + 3].process (cr);
            sumR += detunes[j + 3].process (cr);
        }
        left[i] = sumL / 3.0 * 1.5;
        right[i] = sumR / 3.0 * 1.5;
    }
}

void ReverbSpring::disperse (Sections& sections, double* data, int numSamples) noexcept
{
    double* x = stageA.data();
    double* y = stageB.data();
    std::copy (data, data + numSamples, x + 4);

    for (auto& s : sections)
    {
        // The same step as DispersionSection::process, in the same order of operations.
        for (int j = 0; j < 4; ++j)
        {
            x[j] = s.inputs[(size_t) ((s.oldest + j) & 3)];
            y[j] = s.outputs[(size_t) ((s.oldest + j) & 3)];
        }
        const double c = s.coefficient;
        for (int i = 0; i < numSamples; ++i)
            y[i + 4] = c * x[i + 4] + x[i] - c * y[i];

        s.oldest = (s.oldest + numSamples) & 3;
        for (int j = 0; j < 4; ++j)
        {
            s.inputs[(size_t) ((s.oldest + j) & 3)] = x[numSamples + j];
            s.outputs[(size_t) ((s.oldest + j) & 3)] = y[numSamples + j];
        }
        std::swap (x, y);
    }

    std::copy (x + 4, x + 4 + numSamples, data);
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
