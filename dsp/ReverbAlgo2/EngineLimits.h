#pragma once

#include <algorithm>
#include <cmath>

namespace RuduzAvo::ReverbAlgo2
{
// The engines' settings are held in these ranges, and their memories are sized for the
// longest delays the ranges allow at the prepared rate.
namespace EngineLimits
{
constexpr double maxRoomSizePercent = 100.0;
constexpr double maxDetuneDepthMs = 10.0;

// Delay scale of a room size: 0.2 at 0 %, 1 at 50 %, 5 at 100 %, as 0.2 x 25^(percent / 100)
// (by exp: it runs every sample while the size glides).
constexpr double lnTwentyFive = 3.2188758248682006;
inline double sizeScale (double percent) { return 0.2 * std::exp (lnTwentyFive * (percent / 100.0)); }

// ln 0.001, for loop gains that fall by 60 dB over the decay time.
constexpr double lnThousandth = -6.907755278982137;

inline double clampRoomSize (double percent) { return std::clamp (percent, 0.0, maxRoomSizePercent); }
inline double clampDetuneDepth (double ms) { return std::clamp (ms, 0.0, maxDetuneDepthMs); }

inline const double maxSizeScale = sizeScale (maxRoomSizePercent);
} // namespace EngineLimits
} // namespace RuduzAvo::ReverbAlgo2
