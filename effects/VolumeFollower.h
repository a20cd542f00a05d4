#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// Mean (or root-mean-square) level of the last few milliseconds of one channel, over a sliding
// window of fixed-point entries whose running sum stays exact.
class VolumeFollower
{
public:
    enum Mode
    {
        meanMagnitude = 0,
        rootMeanSquare = 1
    };

    void prepare (double newSampleRate);
    void setRollingTime (float ms);

    void setMode (int newMode) noexcept
    {
        if (newMode != mode)
            mode = newMode;
    }

    double process (float x) noexcept
    {
        double v = std::abs ((double) x);
        if (mode == rootMeanSquare)
            v *= v;

        // Entries are 64-bit and capped so that a full window of them cannot overflow the sum;
        // NaN counts as silence.
        std::uint64_t entry = 0;
        if (v > 0.0)
        {
            const double scaled = std::ceil (v * (double) scale);
            entry = scaled < (double) maxEntry ? (std::uint64_t) scaled : maxEntry;
        }

        const auto length = (std::uint32_t) window.size();
        if (length == 0)
            return 0.0;
        const std::uint32_t i = writeIndex + 1 < length ? writeIndex + 1 : 0;
        runningSum = runningSum + entry - window[i];
        window[i] = entry;
        writeIndex = i;

        // The sum over the window length and the fixed-point scale, in double: the stages
        // that follow use the level in single precision.
        const double level = (double) runningSum * levelPerUnit;
        return mode == rootMeanSquare ? std::sqrt (level) : level;
    }

    int getMode() const noexcept { return mode; }
    int getWindowLength() const noexcept { return (int) window.size(); }
    float getRollingTime() const noexcept { return rollingTime; }

private:
    void updateEntryLimit() noexcept;

    std::uint64_t scale = 2147483648ull;
    int mode = rootMeanSquare;
    double sampleRate = 44100.0;
    float maximumTime = 100.0f;
    float rollingTime = 1.0f;
    std::uint64_t runningSum = 0;
    std::vector<std::uint64_t> window;
    std::uint32_t writeIndex = 0;
    std::uint64_t maxEntry = 0;
    double levelPerUnit = 0.0; // 1 / (window length x scale)
};
