#include "MeterSource.h"

#include <cstddef>

namespace
{
void read (const std::array<std::atomic<float>, 2>& levels, float& level, int channel)
{
    if (channel == 0 || channel == 1)
        level = levels[(std::size_t) channel].load (std::memory_order_relaxed);
}
} // namespace

void MeterSource::getInputLevelLinear (float& level, int channel) const
{
    read (inputLevels, level, channel);
}

void MeterSource::getOutputLevelLinear (float& level, int channel) const
{
    read (outputLevels, level, channel);
}
