#pragma once

#include <cstdint>
#include <cstring>

namespace ondrix
{
// 10^(y) for a level already scaled to y = dB / 20 in single precision, as
// std::pow (10.0f, y) gives it but without a library call: 2^(y log2 10) in double, the
// exponent's integer part put into the result's exponent field and its fraction (|f| <= 0.5)
// by a Taylor series accurate to about 1e-13. Rounded to float it differs from std::pow by at
// most one unit in the last place. Levels are held to 10^(+-300).
inline float tenToThe (float y) noexcept
{
    double x = (double) y * 3.321928094887362; // log2 (10)
    x = x < -990.0 ? -990.0 : (x > 990.0 ? 990.0 : x);
    const auto n = (std::int64_t) (x + (x >= 0.0 ? 0.5 : -0.5));
    const double t = (x - (double) n) * 0.6931471805599453; // ln 2
    double p = 1.0 / 3628800.0;
    p = p * t + 1.0 / 362880.0;
    p = p * t + 1.0 / 40320.0;
    p = p * t + 1.0 / 5040.0;
    p = p * t + 1.0 / 720.0;
    p = p * t + 1.0 / 120.0;
    p = p * t + 1.0 / 24.0;
    p = p * t + 1.0 / 6.0;
    p = p * t + 0.5;
    p = p * t + 1.0;
    p = p * t + 1.0;
    const std::uint64_t bits = (std::uint64_t) (n + 1023) << 52;
    double scale;
    std::memcpy (&scale, &bits, sizeof scale);
    return (float) (p * scale);
}
} // namespace ondrix
