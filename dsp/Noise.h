#pragma once

#include <cstdint>

namespace RuduzAvo::Noise
{
class Interface_Noise
{
public:
    virtual ~Interface_Noise() = default;
    virtual double generate() = 0;
    virtual void applyColoration (double&) = 0;
};

// Noise from a linear congruential generator held by the instance, so no other code (nor
// another plug-in) disturbs its sequence. The constants are those of the Windows C runtime's
// rand(): seeding with 0 reproduces srand(0) there, on every platform.
class Noise : public Interface_Noise
{
public:
    static constexpr int maxRandom = 32767;

    void seed (uint32_t s) noexcept { state = s; }

    int nextRandom() noexcept
    {
        state = state * 214013u + 2531011u;
        return (int) ((state >> 16) & 0x7fffu);
    }

    // Uniform in [-1, 1] before colouring.
    double generate() override
    {
        double v = (double) nextRandom() / (double) maxRandom * 2.0 - 1.0;
        applyColoration (v);
        return v;
    }

private:
    uint32_t state = 1; // the C runtime's state before any seeding
};

class White : public Noise
{
public:
    void applyColoration (double&) override {}
};
} // namespace RuduzAvo::Noise
