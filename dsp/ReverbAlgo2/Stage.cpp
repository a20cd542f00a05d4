#include "Stage.h"

#include "EngineLimits.h"

namespace RuduzAvo::ReverbAlgo2
{
Stage::Stage()
{
    for (auto* ap : { &allPassA, &allPassB })
    {
        ap->gain = -0.71;
        ap->lfo.lfoFrequency = 1.0;
        ap->depthMs = 0.0;
        ap->lfo.phaseOffset = 0.0;
    }
}

void Stage::configure (double allPassAMs, double allPassBMs, double delayMs, double phaseOffset)
{
    baseAllPassAMs = allPassAMs;
    baseAllPassBMs = allPassBMs;
    baseDelayMs = delayMs;
    setCapacityScale (capacityScale);
    allPassA.lfo.phaseOffset = phaseOffset;
    allPassB.lfo.phaseOffset = phaseOffset;
    setScale (1.0);
}

void Stage::setCapacityScale (double h) noexcept
{
    capacityScale = h;
    const double swing = 0.5 * EngineLimits::maxDetuneDepthMs;
    allPassA.capacityMs = baseAllPassAMs * h + swing;
    allPassB.capacityMs = baseAllPassBMs * h + swing;
    delayLine.capacityMs = baseDelayMs * h;
}

void Stage::init (double sampleRate)
{
    allPassA.init (sampleRate);
    allPassB.init (sampleRate);
    delayLine.allocate (sampleRate);
    highPass.prepare (sampleRate);
    lowPass.prepare (sampleRate);
}

void Stage::setScale (double h) noexcept
{
    allPassA.centreMs = baseAllPassAMs * h;
    allPassB.centreMs = baseAllPassBMs * h;
    delayLine.setDelayMs (baseDelayMs * h);
    scale = h;
}

double Stage::process (double x) noexcept
{
    allPassA.process (x);
    allPassB.process (x);
    x = delayLine.processPlain (x);
    x = highPass.process (x);
    return lowPass.process (x);
}

void Stage::clear() noexcept
{
    allPassA.clearMemory();
    allPassB.clearMemory();
    delayLine.clearMemory();
    lowPass.reset();
    highPass.reset();
}
} // namespace RuduzAvo::ReverbAlgo2
