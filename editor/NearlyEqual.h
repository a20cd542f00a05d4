#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

// True when two floats differ by no more than the smallest normal float or by float epsilon
// relative to the larger magnitude.
inline bool nearlyEqual (float a, float b) noexcept
{
    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}
