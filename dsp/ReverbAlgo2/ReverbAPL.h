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

    // process() on each pair of samples in turn, in place, computed in runs of samples.
    void processBlock (double* left, double* right, int numSamples) noexcept;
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

    // The stages' scale at a size percent: EngineLimits::sizeScale with the exp of loopGainFor.
    static double scaleFor (double percent);

private:
    // Longest run: the stages' scratch holds this many samples.
    static constexpr int maxRun = 128;

    // One sample's glide steps; true when the size percent moved, with the stages' new scale.
    bool stepGlides (double& scale);
    // stepGlides() on the n samples of a run, the exps of the new loop gains and scales taken
    // several at a time after the steps; the gains into runGain, the moves and scales into
    // runMoved and runScale. Returns at how many samples the size moved.
    int stepGlidesOverRun (int n, double& lowest, double& highest) noexcept;
    // True when the last glide steps all settled and the targets are those they settled on:
    // further steps would change nothing.
    bool glidesAtRest() const noexcept;
    // How many of the next samples can run at once: at most each stage's look-ahead.
    int runLength (int remaining) const noexcept;
    void processRun (double* left, double* right, int n) noexcept;

    bool glidesSettled = false;
    double settledRoomSize = 0.0;
    double settledLength = 0.0;

    // Per run: each stage's outputs and inputs (left 0..3, right 0..3), the loop gain and
    // the size glide of each sample.
    std::array<std::array<double, maxRun>, 8> runOutput {};
    std::array<std::array<double, maxRun>, 8> runInput {};
    std::array<double, maxRun> runGain {};
    std::array<double, maxRun> runScale {};
    std::array<bool, maxRun> runMoved {};
    // Within a run's glide steps: where the loop gain moved, its length (seconds) and size fraction;
    // the samples where the scale moved and their size percents.
    std::array<double, maxRun> gainLength {};
    std::array<double, maxRun> gainFraction {};
    std::array<int, maxRun> gainAt {};
    std::array<double, maxRun> scalePercent {};
    std::array<int, maxRun> scaleAt {};
    // The all-passes' LFO sines: allPassA, allPassB of left stage i, then of right stage i,
    // at 4 i .. 4 i + 3.
    std::array<std::array<double, maxRun>, 16> runSines {};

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
