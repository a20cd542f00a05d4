/*
 * Runs a stereo reverb one sample at a time: eight delay lines a side, whose outputs are detuned,
 * damped, mixed across the sides by an orthogonal matrix and written back with the new input. Most
 * setters store a target or hand a value to the filters and oscillators; process moves size and
 * length towards their targets and has updateLines turn them into delays and feedback gains. Set
 * the room size limit before init, which allocates the lines, and call init before process.
 */
#pragma once

// The plate engine as it was written first, one sample at a time through the shared building
// blocks: the reference that the block-wise engine is measured against.

#include "FractionalDelay.h"
#include "OnePoleFilter.h"
#include "ReverbAlgo2/Detune.h"
#include "ReverbAlgo2/EngineLimits.h"
#include "ReverbGlide.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace plate_reference
{
using namespace RuduzAvo;
using namespace RuduzAvo::ReverbAlgo2;

class PlateReference
{
public:
    using Lines = std::array<ReverbAlgo::FractionalDelay, 8>;
    using Filters = std::array<ReverbAlgo::OnePoleFilter, 8>;

    double roomSizeScale = 1.0;
    Lines leftLines;
    Lines rightLines;
    Filters leftLowPass = makeFilters (ReverbAlgo::OnePoleFilter::Kind::lowPass, 1000.0);
    Filters rightLowPass = makeFilters (ReverbAlgo::OnePoleFilter::Kind::lowPass, 1000.0);
    Filters leftHighPass = makeFilters (ReverbAlgo::OnePoleFilter::Kind::highPass, 20.0);
    Filters rightHighPass = makeFilters (ReverbAlgo::OnePoleFilter::Kind::highPass, 20.0);
    Smoothing::ReverbGlide sizeSmoother { 100.0, 1.0, -1.0 };
    Smoothing::ReverbGlide lengthSmoother { 10.0, 0.0, 1.0 };
    std::array<Detune, 8> leftDetune;
    std::array<Detune, 8> rightDetune;
    std::array<double, 8> leftGains {};
    std::array<double, 8> rightGains {};
    double lengthMs = 1000.0;
    double roomSizeLimit = EngineLimits::maxRoomSizePercent;
    // Delays in milliseconds at scale 1.0, a room size of 50 %. All sixteen differ, so no two
    // lines echo at the same time. The index also fixes a line's place in the matrix and its
    // detune phase.
    std::array<double, 8> leftBaseMs { 29.7, 37.1, 41.1, 43.7, 49.1, 53.3, 61.1, 67.7 };
    std::array<double, 8> rightBaseMs { 31.7, 33.9, 39.1, 47.7, 51.9, 51.1, 57.1, 69.3 };

    PlateReference();

    void init (double sampleRate);
    void process (double& left, double& right);
    void setLength (double seconds) { lengthMs = seconds * 1000.0; }
    void setRoomSize (double percent);
    void setRoomSizeSmoothing (double ms) { sizeSmoother.setTime (ms); }
    void setDampHi (double hertz);
    void setDampLo (double hertz);
    void setDetuneDepth (double ms);
    void setDetuneSpeed (double hertz);
    void setDrive (double) {}

    // Largest room size the owner will set (held to 0 .. 100 %): the lines are sized for it at
    // the next init, and larger sizes are held to it.
    void setRoomSizeLimit (double percent);

    // Silences the tail and restarts the size glide from zero.
    void clearTail() noexcept;

private:
    static Filters makeFilters (ReverbAlgo::OnePoleFilter::Kind kind, double hz);
    void updateLines (double scale, double lengthMsNow) noexcept;
};
namespace detail
{
// In-place 8-point Walsh-Hadamard transform in Sylvester order, scaled by 1 / sqrt(8).
inline void hadamard8 (std::array<double, 8>& u) noexcept
{
    // Three passes combine pairs 1, 2 and 4 apart. With the final scaling the matrix keeps the sum
    // of squares, so the decay is left to the line gains and filters: a lone 1.0 at index 0
    // becomes eight values of 0.35355, whose squares add up to 1.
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
} // namespace detail

inline PlateReference::Filters PlateReference::makeFilters (ReverbAlgo::OnePoleFilter::Kind kind, double hz)
{
    // The first element names its type so that the inner braces of std::array can be left out; a
    // bare pair there would be taken for the whole array.
    return { ReverbAlgo::OnePoleFilter { kind, hz }, { kind, hz }, { kind, hz }, { kind, hz },
             { kind, hz }, { kind, hz }, { kind, hz }, { kind, hz } };
}

inline PlateReference::PlateReference()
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

inline void PlateReference::init (double sampleRate)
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

inline void PlateReference::setRoomSizeLimit (double percent)
{
    roomSizeLimit = EngineLimits::clampRoomSize (percent);
    const double scale = EngineLimits::sizeScale (roomSizeLimit);
    for (size_t k = 0; k < 8; ++k)
    {
        leftLines[k].capacityMs = leftBaseMs[k] * scale;
        rightLines[k].capacityMs = rightBaseMs[k] * scale;
    }
    // Pulls an earlier, larger target down to the new limit, or process would ask for delays
    // longer than the lines are sized for.
    roomSizeScale = std::min (roomSizeScale, scale);
}

inline void PlateReference::setRoomSize (double percent)
{
    // Sets the target only; the delays follow in process. With a limit of 50, a request for 80
    // gives scale 1.0.
    roomSizeScale = EngineLimits::sizeScale (std::clamp (percent, 0.0, roomSizeLimit));
}

inline void PlateReference::updateLines (double s, double lengthMsNow) noexcept
{
    for (size_t k = 0; k < 8; ++k)
    {
        leftLines[k].setDelayMs (leftBaseMs[k] * s);
        rightLines[k].setDelayMs (rightBaseMs[k] * s);
        // Keeps the division below away from zero, and a negative length from giving gains above
        // 1. With zero gains the input still passes through each line once.
        if (lengthMsNow <= 0.0)
        {
            leftGains[k] = rightGains[k] = 0.0;
        }
        else
        {
            // 0.001^x as exp (x ln 0.001): the same to rounding, at half a power's cost, and
            // this runs every sample while the size or length glides.
            leftGains[k] = std::exp (EngineLimits::lnThousandth * (leftBaseMs[k] * s / lengthMsNow));
            // A line falls to 0.001, or -60 dB, once its trips add up to the length: 29.7 ms
            // against 1000 ms gives 0.001^0.0297, about 0.8145.
            rightGains[k] = std::exp (EngineLimits::lnThousandth * (rightBaseMs[k] * s / lengthMsNow));
        }
    }
}

inline void PlateReference::process (double& left, double& right)
{
    // Size goes first: while it glides, the length smoother is not stepped and the gains use the
    // target length at once. When neither moves, the delays and gains stay as they are.
    if (sizeSmoother.step (roomSizeScale))
        updateLines (sizeSmoother.getCurrent(), lengthMs);
    else if (lengthSmoother.step (lengthMs))
        updateLines (roomSizeScale, lengthSmoother.getCurrent());

    std::array<double, 8> a {}, b {};
    for (size_t k = 0; k < 8; ++k)
    {
        // The line is read before this sample is written to it, so the current input is handed
        // over separately.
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
        // Odd lines swap sides: mL takes a0, b1, a2, b3 and so on, mR the others. Without this
        // swap left and right would run as two separate reverbs.
        const bool even = (k & 1) == 0;
        mL[k] = even ? a[k] : b[k];
        mR[k] = even ? b[k] : a[k];
    }
    detail::hadamard8 (mL);
    detail::hadamard8 (mR);

    double sumL = 0.0, sumR = 0.0;
    for (size_t j = 0; j < 8; ++j)
    {
        // left and right must still hold the input here, so the outputs are stored after the loop.
        // The sums use a and b from before the matrix and leave out the direct input.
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

inline void PlateReference::setDampHi (double hertz)
{
    for (size_t k = 0; k < 8; ++k)
    {
        leftLowPass[k].setFrequency (hertz);
        rightLowPass[k].setFrequency (hertz);
    }
}

inline void PlateReference::setDampLo (double hertz)
{
    for (size_t k = 0; k < 8; ++k)
    {
        leftHighPass[k].setFrequency (hertz);
        rightHighPass[k].setFrequency (hertz);
    }
}

inline void PlateReference::setDetuneDepth (double ms)
{
    const double depth = EngineLimits::clampDetuneDepth (ms);
    for (size_t k = 0; k < 8; ++k)
        leftDetune[k].depthMs = rightDetune[k].depthMs = depth;
}

inline void PlateReference::setDetuneSpeed (double hertz)
{
    for (size_t k = 0; k < 8; ++k)
    {
        leftDetune[k].lfo.setFrequency (hertz);
        rightDetune[k].lfo.setFrequency (hertz);
    }
}

inline void PlateReference::clearTail() noexcept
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
    // The length smoother keeps its place; the following process calls lengthen the delays from
    // zero and recompute the gains with them.
    sizeSmoother.restartFrom (0.0);
}
} // namespace plate_reference
