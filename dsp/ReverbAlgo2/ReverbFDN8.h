#pragma once

#include "../FractionalDelay.h"
#include "../OnePoleFilter.h"
#include "../ReverbGlide.h"
#include "Detune.h"
#include "EngineLimits.h"
#include "ReverbApi.h"

#include <array>

namespace RuduzAvo::ReverbAlgo2
{
// Plate engine: two eight-line feedback delay networks, one per side, mixed back through
// normalised Hadamard matrices that interleave the sides.
class ReverbFDN8 : public ReverbApi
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
    std::array<double, 8> leftBaseMs { 29.7, 37.1, 41.1, 43.7, 49.1, 53.3, 61.1, 67.7 };
    std::array<double, 8> rightBaseMs { 31.7, 33.9, 39.1, 47.7, 51.9, 51.1, 57.1, 69.3 };

    ReverbFDN8();

    void init (double sampleRate) override;
    void process (double& left, double& right) override;
    void setLength (double seconds) override { lengthMs = seconds * 1000.0; }
    void setRoomSize (double percent) override;
    void setRoomSizeSmoothing (double ms) override { sizeSmoother.setTime (ms); }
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

private:
    static Filters makeFilters (ReverbAlgo::OnePoleFilter::Kind kind, double hz);
    void updateLines (double scale, double lengthMsNow) noexcept;
};
} // namespace RuduzAvo::ReverbAlgo2
