#pragma once

#include "../ReverbGlide.h"
#include "EngineLimits.h"
#include "ReverbApiXXX.h"
#include "Stage.h"

#include <algorithm>
#include <array>

namespace RuduzAvo::ReverbAlgo2
{
// Hall engine: two banks of four stages chained into two loops that cross between the banks,
// with a loop gain that follows the decay time and the room size.
class ReverbAPL : public ReverbApiXXX
{
public:
    std::array<Stage, 4> leftStages;
    std::array<Stage, 4> rightStages;
    std::array<double, 2> crossFeedback { 0.0, 0.0 };
    double length = 0.0;
    double loopGain = 0.0;
    double roomSize = 50.0;
    double roomSizeLimit = EngineLimits::maxRoomSizePercent;
    Smoothing::ReverbGlide sizePercentSmoother { 100.0, 1.0, -1.0 };
    Smoothing::ReverbGlide sizeFractionSmoother { 100.0, 1.0, -1.0 };
    Smoothing::ReverbGlide lengthSmoother { 10.0, 1.0, -1.0 };
    std::array<bool, 4> inputEnabled { true, true, true, true };
    std::array<bool, 4> outputEnabled { true, true, true, true };

    ReverbAPL();

    void init (double sampleRate) override;
    void process (double& left, double& right) override;
    void setLength (double seconds) override { length = seconds; }
    void setRoomSize (double percent) override { roomSize = std::clamp (percent, 0.0, roomSizeLimit); }

    // Largest room size the owner will set (held to 0 .. 100 %): the stages' memories are
    // sized for it at the next init, and larger sizes are held to it.
    void setRoomSizeLimit (double percent);
    void setDampHi (double hertz) override;
    void setDampLo (double hertz) override;
    void setDetuneDepth (double ms) override;
    void setDetuneSpeed (double hertz) override;

    // Silences the tail: stage memories, filter states and the cross feedback.
    void clearTail() noexcept;

    // 0.001 ^ (200 h / Lms) with h = 0.2 * 25^fraction: one stage's share of 60 dB.
    static double loopGainFor (double lengthSeconds, double sizeFraction);

private:
    template <typename Fn>
    void forEachStage (Fn&& fn)
    {
        for (auto& s : leftStages)
            fn (s);
        for (auto& s : rightStages)
            fn (s);
    }
};
} // namespace RuduzAvo::ReverbAlgo2
