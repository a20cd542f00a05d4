#pragma once

#include <cmath>

namespace RuduzAvo
{
// A value below the smallest normal double (in magnitude, 2.22507e-308) becomes zero, so that a
// decaying recursion stops instead of crawling through denormals. The test is on the magnitude
// first: it almost never holds, so the branch is predicted whatever the signal's sign does.
inline double flushDenormal (double x) noexcept
{
    return (std::abs (x) < 2.22507e-308 && x != 0.0) ? 0.0 : x;
}
} // namespace RuduzAvo
