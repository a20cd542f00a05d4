#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace ondrix
{
// Tolerant equality of two values: exact when either is infinite or NaN, otherwise equal
// within the type's smallest normal value or its epsilon relative to the larger magnitude.
template <typename T>
bool approximatelyEqual (T a, T b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const T diff = std::abs (a - b);
    return diff <= std::numeric_limits<T>::min()
        || diff <= std::numeric_limits<T>::epsilon() * std::max (std::abs (a), std::abs (b));
}

// True when the value is within the type's tolerance of zero.
template <typename T>
bool approximatelyZero (T a) noexcept
{
    return approximatelyEqual (a, T (0));
}
} // namespace ondrix
