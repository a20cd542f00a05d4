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

void Stage::readAhead (double* out, int n, const bool* moved, const double* scales) noexcept
{
    // The filters run on local copies, so their state stays in registers.
    ReverbAlgo::OnePoleFilter hp = highPass, lp = lowPass;
    delayLine.readAhead (n, moved, scales, baseDelayMs, [&] (int k, double y) { out[k] = lp.process (hp.process (y)); });
    highPass = hp;
    lowPass = lp;
}

void Stage::takeIn (double* x, int n, const bool* moved, const double* scales, const double* sinesA, const double* sinesB) noexcept
{
    if (moved == nullptr)
    {
        allPassA.processWithSines (x, n, sinesA);
        allPassB.processWithSines (x, n, sinesB);
    }
    else
    {
        allPassA.processWithSinesGliding (x, n, sinesA, baseAllPassAMs, scales, moved);
        allPassB.processWithSinesGliding (x, n, sinesB, baseAllPassBMs, scales, moved);
        for (int k = n - 1; k >= 0; --k)
            if (moved[k])
            {
                scale = scales[k];
                break;
            }
    }
    delayLine.writeAhead (x, n);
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
