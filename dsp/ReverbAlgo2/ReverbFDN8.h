#pragma once

#include "../OnePoleFilter.h"
#include "../ReverbGlide.h"
#include "EngineLimits.h"
#include "ReverbApi.h"

#include <array>
#include <vector>

namespace RuduzAvo::ReverbAlgo2
{
// Plate engine: two eight-line feedback delay networks, one per side, mixed back through
// normalised Hadamard matrices that interleave the sides.
//
// The sixteen lines, their detuning delays and damping filters are kept as lanes side by side
// (lane k is left line k, lane 8 + k right line k) and run a stretch of samples at a time: every
// line is longer than the distance into the stretch, so its reads come from samples written
// before the stretch began (a glide keeps each sample's read positions and gains for it). The
// sixteen detune LFOs share one frequency and differ by fixed phase offsets, so one phase
// serves them all.
class ReverbFDN8 : public ReverbApi
{
public:
    static constexpr int numLanes = 16;

    double roomSizeScale = 1.0;
    Smoothing::ReverbGlide sizeSmoother { 100.0, 1.0, -1.0 };
    Smoothing::ReverbGlide lengthSmoother { 10.0, 0.0, 1.0 };
    std::array<double, 8> leftGains {};
    std::array<double, 8> rightGains {};
    double lengthMs = 1000.0;
    double roomSizeLimit = EngineLimits::maxRoomSizePercent;
    std::array<double, 8> leftBaseMs { 29.7, 37.1, 41.1, 43.7, 49.1, 53.3, 61.1, 67.7 };
    std::array<double, 8> rightBaseMs { 31.7, 33.9, 39.1, 47.7, 51.9, 51.1, 57.1, 69.3 };

    ReverbFDN8();

    void init (double sampleRate) override;
    void process (double& left, double& right) override { processBlock (&left, &right, 1); }
    // The same as process on each pair of samples in turn, in place.
    void processBlock (double* left, double* right, int numSamples) noexcept;
    void setLength (double seconds) override;
    void setRoomSize (double percent) override;
    void setRoomSizeSmoothing (double ms) override;
    void setDampHi (double hertz) override;
    void setDampLo (double hertz) override;
    void setDetuneDepth (double ms) override;
    void setDetuneSpeed (double hertz) override;
    void setDrive (double) override {}

    // Largest room size the owner will set (held to 0 .. 100 %): the lines are sized for it at
    // the next init, and larger sizes are held to it.
    void setRoomSizeLimit (double percent);

    // Silences the tail and restarts the size glide from zero.
    void clearTail() noexcept;

    // Line k of a side (0 left, 1 right): its present delay and its memory's length in samples.
    double getLineDelayMs (int side, int k) const noexcept { return lineDelayMs[(size_t) lane (side, k)]; }
    int getLineSize (int side, int k) const noexcept { return lineSize[(size_t) lane (side, k)]; }
    double getDetuneDepthMs() const noexcept { return detuneDepthMs; }
    double getDetuneFrequency() const noexcept { return lfoFrequency; }
    double getDampHi() const noexcept { return lowPass.frequency; }

    // e^x of each exponent, as the loop gains are computed: std::exp to rounding.
    static void loopGains (const double* exponents, double* gains, int count) noexcept;

private:
    // Longest stretch run at once; the memories carry this much beyond their longest delay, so
    // the writes of a stretch never reach a sample one of its reads still needs.
    static constexpr int maxChunk = 64;

    static int lane (int side, int k) noexcept { return side * 8 + k; }
    void updateLines (double scale, double lengthMsNow) noexcept;
    void stepGlides() noexcept;
    int chunkLength (int remaining) const noexcept;
    void readLines (int length) noexcept;
    void readLinesOneSample (double left, double right) noexcept;
    void detuneTaps (const double* phases, int count, int* whole, double* frac) const noexcept;
    template <bool partlyCleared>
    void detune (int length) noexcept;
    void damp (int length) noexcept;
    void mixAndWrite (double* left, double* right, int length, const double* gains, size_t gainStride) noexcept;
    int glideStretch (int remaining, bool& stepTaken) noexcept;
    void readLinesGliding (int length) noexcept;
    void advance (int length) noexcept;
    double* detunePair (int k, int slot) noexcept { return detuneMemory.data() + (size_t) (4 * k * detuneRing + 2 * slot); }

    double sampleRate = 44100.0;

    // The lines: one ring per lane, all of lineRing samples behind a common write position,
    // each with a guard sample in front that repeats its last slot. lineSize is the memory the
    // line's longest delay needs; delays are held below it.
    std::vector<double> lineMemory;
    int lineRing = 0;
    int lineWrite = 0;
    int lineFresh = 0; // samples written since the last clear, up to lineRing
    std::array<double, numLanes> lineCapacityMs {};
    std::array<int, numLanes> lineSize {};
    std::array<double, numLanes> lineLongest {}; // the longest delay held, lineSize - 1 samples
    std::array<double, numLanes> lineDelayMs {};
    std::array<int, numLanes> lineDelay {}; // whole samples
    std::array<double, numLanes> lineFrac {};
    alignas (16) std::array<double, numLanes> feedback {}; // the loop gains over sqrt (8), left and right of each line
    int shortestDelay = 0;
    bool glideSettled = false;

    // The detune delays: a ring per lane stored twice over, so any read is contiguous, and left
    // and right line k side by side in mixing order.
    std::vector<double> detuneMemory;
    int detuneRing = 0;
    int detuneSize = 0;
    int detuneWrite = 0;
    int detuneFresh = 0;
    double detuneDepthMs = 0.0;

    // The shared LFO of the detune delays.
    double lfoSampleRate = 44100.0;
    double lfoFrequency = 1.0;
    double phase = 0.0;
    double phaseIncrement = 0.0;
    double period = 6.28318530718;
    alignas (16) std::array<double, 8> phaseOffsets {};

    // The damping: one set of coefficients for the sixteen low-passes and one for the sixteen
    // high-passes; the states are kept per lane in mixing order (see mixAndWrite).
    ReverbAlgo::OnePoleFilter lowPass { ReverbAlgo::OnePoleFilter::Kind::lowPass, 1000.0 };
    ReverbAlgo::OnePoleFilter highPass { ReverbAlgo::OnePoleFilter::Kind::highPass, 20.0 };
    alignas (16) std::array<double, numLanes> lowPassIn {};
    alignas (16) std::array<double, numLanes> lowPassOut {}; // also the high-pass's last input
    alignas (16) std::array<double, numLanes> highPassOut {};

    // Read positions and gains of each sample of a gliding stretch, numLanes per sample.
    std::array<int, (size_t) (maxChunk * numLanes)> glideDelay {};
    std::array<double, (size_t) (maxChunk * numLanes)> glideFrac {};
    alignas (16) std::array<double, (size_t) (maxChunk * numLanes)> glideFeedback {};

    // The LFO phases and detune taps of the present stretch, eight taps per sample.
    alignas (16) std::array<double, (size_t) maxChunk> tapPhase {};
    alignas (16) std::array<int, (size_t) (maxChunk * 8)> tapWhole {};
    alignas (16) std::array<double, (size_t) (maxChunk * 8)> tapFrac {};

    // Detuned line outputs of the present stretch, numLanes per sample in mixing order.
    alignas (16) std::array<double, (size_t) (maxChunk * numLanes)> scratch {};
};
} // namespace RuduzAvo::ReverbAlgo2
