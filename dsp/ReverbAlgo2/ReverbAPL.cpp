#include "ReverbAPL.h"

#include "EngineLimits.h"

#include <cmath>

namespace RuduzAvo::ReverbAlgo2
{
ReverbAPL::ReverbAPL()
{
    setDampLo (20.0);
}

void ReverbAPL::init (double sampleRate)
{
    for (size_t i = 0; i < 4; ++i)
    {
        leftStages[i].init (sampleRate);
        rightStages[i].init (sampleRate);
    }
    sizePercentSmoother.init (sampleRate);
    sizeFractionSmoother.init (sampleRate);
    lengthSmoother.init (sampleRate);
}

double ReverbAPL::loopGainFor (double lengthSeconds, double sizeFraction)
{
    const double lengthMs = lengthSeconds * 1000.0;
    if (lengthMs == 0.0)
        return 0.0;
    // 0.001^(25^f x 40 / length) by exp, the same to rounding: it runs every sample of a glide.
    return std::exp (EngineLimits::lnThousandth * (std::exp (EngineLimits::lnTwentyFive * sizeFraction) * 0.2 * 200.0 / lengthMs));
}

void ReverbAPL::process (double& left, double& right)
{
    const double fraction = roomSize / 100.0;
    if (sizeFractionSmoother.step (fraction))
        loopGain = loopGainFor (length, sizeFractionSmoother.getCurrent());
    else if (lengthSmoother.step (length))
        loopGain = loopGainFor (lengthSmoother.getCurrent(), fraction);

    if (sizePercentSmoother.step (roomSize))
    {
        const double h = EngineLimits::sizeScale (sizePercentSmoother.getCurrent());
        forEachStage ([h] (Stage& s) { s.setScale (h); });
    }

    std::array<double, 4> outL {}, outR {};
    double sumL = 0.0, sumR = 0.0;
    for (size_t i = 0; i < 4; ++i)
    {
        const double inL = inputEnabled[i] ? left : 0.0;
        const double inR = inputEnabled[i] ? right : 0.0;
        double pL, pR;
        if (i == 0)
        {
            pL = crossFeedback[1];
            pR = crossFeedback[0];
        }
        else if (i == 2)
        {
            pL = outR[1];
            pR = outL[1];
        }
        else
        {
            pL = outL[i - 1];
            pR = outR[i - 1];
        }
        outL[i] = leftStages[i].process (inL + loopGain * pL);
        outR[i] = rightStages[i].process (inR + loopGain * pR);
        if (outputEnabled[i])
        {
            sumL += outL[i];
            sumR += outR[i];
        }
    }
    crossFeedback = { outL[3], outR[3] };
    left = 0.5 * sumL;
    right = 0.5 * sumR;
}

void ReverbAPL::setRoomSizeLimit (double percent)
{
    roomSizeLimit = EngineLimits::clampRoomSize (percent);
    const double h = EngineLimits::sizeScale (roomSizeLimit);
    forEachStage ([h] (Stage& s) { s.setCapacityScale (h); });
    roomSize = std::min (roomSize, roomSizeLimit);
}

void ReverbAPL::setDampHi (double hertz)
{
    forEachStage ([hertz] (Stage& s) { s.lowPass.setFrequency (hertz); });
}

void ReverbAPL::setDampLo (double hertz)
{
    forEachStage ([hertz] (Stage& s) { s.highPass.setFrequency (hertz); });
}

void ReverbAPL::setDetuneDepth (double ms)
{
    const double depth = EngineLimits::clampDetuneDepth (ms);
    forEachStage ([depth] (Stage& s) { s.allPassA.depthMs = s.allPassB.depthMs = depth; });
}

void ReverbAPL::setDetuneSpeed (double hertz)
{
    forEachStage ([hertz] (Stage& s) {
        s.allPassA.lfo.setFrequency (hertz);
        s.allPassB.lfo.setFrequency (hertz);
    });
}

void ReverbAPL::clearTail() noexcept
{
    forEachStage ([] (Stage& s) { s.clear(); });
    crossFeedback = { 0.0, 0.0 };
}
} // namespace RuduzAvo::ReverbAlgo2
