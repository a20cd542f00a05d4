#include "MeterSource.h"

#include <cstddef>

namespace
{
template <typename Levels>
void read (const Levels& levels, float& level, int channel)
{
    if (channel == 0 || channel == 1)
        level = levels[(std::size_t) channel].take();
}
} // namespace

void MeterSource::PeakLevel::write (float value) noexcept
{
    auto current = pending.load (std::memory_order_relaxed);
    while (value > current && ! pending.compare_exchange_weak (current, value, std::memory_order_relaxed))
    {
    }
}

float MeterSource::PeakLevel::take() const noexcept
{
    const auto value = pending.exchange (nothing, std::memory_order_relaxed);
    // Nothing written since the last read (a block longer than the meter's tick): the meter
    // keeps showing what it had rather than dropping to silence.
    if (value == nothing)
        return lastTaken.load (std::memory_order_relaxed);
    lastTaken.store (value, std::memory_order_relaxed);
    return value;
}

void MeterSource::getInputLevelLinear (float& level, int channel) const
{
    read (inputLevels, level, channel);
}

void MeterSource::getOutputLevelLinear (float& level, int channel) const
{
    read (outputLevels, level, channel);
}
