#include "ReverbFDN8.h"

#include "EngineLimits.h"

#include <algorithm>
#include <cmath>

namespace RuduzAvo::ReverbAlgo2
{
namespace
{
// In-place 8-point Walsh-Hadamard transform in Sylvester order, scaled by 1 / sqrt(8).
void hadamard8 (std::array<double, 8>& u) noexcept
{
    for (size_t h = 1; h < 8; h <<= 1)
        for (size_t i = 0; i < 8; i += h << 1)
            for (size_t j = i; j < i + h; ++j)
            {
                const double a = u[j], b = u[j + h];
                u[j] = a + b;
                u[j + h] = a - b;
            }
    for (auto& v : u)
        v /= 2.8284271247461903;
}
} // namespace

ReverbFDN8::Filters ReverbFDN8::makeFilters (ReverbAlgo::OnePoleFilter::Kind kind, double hz)
{
    return { ReverbAlgo::OnePoleFilter { kind, hz }, { kind, hz }, { kind, hz }, { kind, hz },
             { kind, hz }, { kind, hz }, { kind, hz }, { kind, hz } };
}

ReverbFDN8::ReverbFDN8()
{
    setRoomSizeLimit (EngineLimits::maxRoomSizePercent);
    for (size_t k = 0; k < 8; ++k)
    {
        for (auto* d : { &leftDetune[k], &rightDetune[k] })
        {
            d->line.capacityMs = EngineLimits::maxDetuneDepthMs;
            d->lfo.lfoFrequency = 1.0;
            d->lfo.phaseOffset = (double) k * d->lfo.period / 8.0;
        }
    }
    setDampLo (20.0);
}

void ReverbFDN8::init (double sampleRate)
{
    sizeSmoother.init (sampleRate);
    lengthSmoother.init (sampleRate);
    for (size_t k = 0; k < 8; ++k)
    {
        leftLines[k].allocate (sampleRate);
        rightLines[k].allocate (sampleRate);
        for (auto* f : { &leftLowPass[k], &rightLowPass[k], &leftHighPass[k], &rightHighPass[k] })
            f->prepare (sampleRate);
        leftDetune[k].prepare (sampleRate);
        rightDetune[k].prepare (sampleRate);
    }
}

void ReverbFDN8::setRoomSizeLimit (double percent)
{
    roomSizeLimit = EngineLimits::clampRoomSize (percent);
    const double scale = EngineLimits::sizeScale (roomSizeLimit);
    for (size_t k = 0; k < 8; ++k)
    {
        leftLines[k].capacityMs = leftBaseMs[k] * scale;
        rightLines[k].capacityMs = rightBaseMs[k] * scale;
    }
    roomSizeScale = std::min (roomSizeScale, scale);
}

void ReverbFDN8::setRoomSize (double percent)
{
    roomSizeScale = EngineLimits::sizeScale (std::clamp (percent, 0.0, roomSizeLimit));
}

void ReverbFDN8::updateLines (double s, double lengthMsNow) noexcept
{
    for (size_t k = 0; k < 8; ++k)
    {
        leftLines[k].setDelayMs (leftBaseMs[k] * s);
        rightLines[k].setDelayMs (rightBaseMs[k] * s);
        if (lengthMsNow <= 0.0)
        {
            leftGains[k] = rightGains[k] = 0.0;
        }
        else
        {
            // 0.001^x as exp (x ln 0.001): the same to rounding, at half a power's cost, and
            // this runs every sample while the size or length glides.
            leftGains[k] = std::exp (EngineLimits::lnThousandth * (leftBaseMs[k] * s / lengthMsNow));
            rightGains[k] = std::exp (EngineLimits::lnThousandth * (rightBaseMs[k] * s / lengthMsNow));
        }
    }
}

void ReverbFDN8::process (double& left, double& right)
{
    if (sizeSmoother.step (roomSizeScale))
        updateLines (sizeSmoother.getCurrent(), lengthMs);
    else if (lengthSmoother.step (lengthMs))
        updateLines (roomSizeScale, lengthSmoother.getCurrent());

    std::array<double, 8> a {}, b {};
    for (size_t k = 0; k < 8; ++k)
    {
        a[k] = leftLines[k].read (leftLines[k].readIndex, left);
        b[k] = rightLines[k].read (rightLines[k].readIndex, right);
        a[k] = leftDetune[k].process (a[k]);
        b[k] = rightDetune[k].process (b[k]);
        a[k] = leftHighPass[k].process (leftLowPass[k].process (a[k]));
        b[k] = rightHighPass[k].process (rightLowPass[k].process (b[k]));
    }

    std::array<double, 8> mL {}, mR {};
    for (size_t k = 0; k < 8; ++k)
    {
        const bool even = (k & 1) == 0;
        mL[k] = even ? a[k] : b[k];
        mR[k] = even ? b[k] : a[k];
    }
    hadamard8 (mL);
    hadamard8 (mR);

    double sumL = 0.0, sumR = 0.0;
    for (size_t j = 0; j < 8; ++j)
    {
        leftLines[j].write (leftGains[j] * mL[j] + left);
        leftLines[j].advance();
        rightLines[j].write (rightGains[j] * mR[j] + right);
        rightLines[j].advance();
        sumL += a[j];
        sumR += b[j];
    }
    left = 0.2 * sumL;
    right = 0.2 * sumR;
}

void ReverbFDN8::setDampHi (double hertz)
{
    for (size_t k = 0; k < 8; ++k)
    {
        leftLowPass[k].setFrequency (hertz);
        rightLowPass[k].setFrequency (hertz);
    }
}

void ReverbFDN8::setDampLo (double hertz)
{
    for (size_t k = 0; k < 8; ++k)
    {
        leftHighPass[k].setFrequency (hertz);
        rightHighPass[k].setFrequency (hertz);
    }
}

void ReverbFDN8::setDetuneDepth (double ms)
{
    const double depth = EngineLimits::clampDetuneDepth (ms);
    for (size_t k = 0; k < 8; ++k)
        leftDetune[k].depthMs = rightDetune[k].depthMs = depth;
}

void ReverbFDN8::setDetuneSpeed (double hertz)
{
    for (size_t k = 0; k < 8; ++k)
    {
        leftDetune[k].lfo.setFrequency (hertz);
        rightDetune[k].lfo.setFrequency (hertz);
    }
}

void ReverbFDN8::clearTail() noexcept
{
    for (size_t k = 0; k < 8; ++k)
    {
        leftLines[k].clearMemory();
        rightLines[k].clearMemory();
        leftDetune[k].clear();
        rightDetune[k].clear();
        for (auto* f : { &leftLowPass[k], &rightLowPass[k], &leftHighPass[k], &rightHighPass[k] })
            f->reset();
    }
    sizeSmoother.restartFrom (0.0);
}
} // namespace RuduzAvo::ReverbAlgo2
