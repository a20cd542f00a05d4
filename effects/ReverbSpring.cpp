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

void ReverbSpring::process (double& left, double& right)
{
    if (dirty)
    {
        dirty = sizeSmoother.step (sizeScale);
        const double s = sizeSmoother.getCurrent();
        for (size_t i = 0; i < combs.size(); ++i)
        {
            auto& c = combs[i];
            c.decayMs = decayTimeMs;
            c.setDelayMs (baseDelayMs[i] * s);
            c.feedback = c.decayMs > 0.0 ? std::pow (0.001, c.delayMs / c.decayMs) : 0.0;
        }
    }

    double l = inputLowPass.process (0, inputHighPass.process (0, left));
    double r = inputLowPass.process (1, inputHighPass.process (1, right));

    for (int i = 0; i < numSections; ++i)
    {
        l = leftSections[(size_t) i].process (l);
        r = rightSections[(size_t) i].process (r);
    }

    allPasses[0].process (l);
    allPasses[1].process (l);
    allPasses[2].process (r);
    allPasses[3].process (r);

    double sumL = 0.0, sumR = 0.0;
    for (size_t i = 0; i < 3; ++i)
    {
        double cl = l;
        combs[i].process (cl);
        sumL += detunes[i].process (cl);
        double cr = r;
        combs[i + 3].process (cr);
        sumR += detunes[i + 3].process (cr);
    }
    left = sumL / 3.0 * 1.5;
    right = sumR / 3.0 * 1.5;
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
