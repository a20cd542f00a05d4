#include "VolumeFollower.h"

#include <algorithm>
#include <limits>

void VolumeFollower::prepare (double newSampleRate)
{
    window.assign ((size_t) std::ceil (0.1f * (float) newSampleRate), 0);
    runningSum = 0;
    writeIndex = 0;
    maximumTime = 100.0f;
    sampleRate = newSampleRate;
    setRollingTime (rollingTime);
}

void VolumeFollower::setRollingTime (float ms)
{
    rollingTime = ms;
    const auto n = (std::uint32_t) std::floor ((double) (ms * 0.001f) * sampleRate);
    const auto length = (std::uint32_t) window.size();

    if (n < length)
    {
        for (auto i = n; i < length; ++i)
            runningSum -= window[i];
        window.resize (n);
        if (writeIndex >= n)
            writeIndex = n > 0 ? n - 1 : 0;
    }
    else if (n > length)
    {
        window.resize (n, 0);
    }

    updateEntryLimit();
}

void VolumeFollower::updateEntryLimit() noexcept
{
    const auto length = (std::uint64_t) std::max<size_t> (window.size(), 1);
    maxEntry = std::numeric_limits<std::uint64_t>::max() / length;
    levelPerUnit = 1.0 / ((double) window.size() * (double) scale);

    // A longer window lowers the cap: clamp what is held so the sum still fits.
    runningSum = 0;
    for (auto& entry : window)
    {
        entry = std::min (entry, maxEntry);
        runningSum += entry;
    }
}
