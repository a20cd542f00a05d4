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
        const std::uint64_t entry = mode == rootMeanSquare ? quantiser().entry<true> (x) : quantiser().entry<false> (x);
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

    // process over a block, each sample's level rounded to float as the stages use it.
    void process (const float* input, float* levels, int numSamples) noexcept
    {
        if (mode == rootMeanSquare)
            processBlock<true> (input, levels, numSamples);
        else
            processBlock<false> (input, levels, numSamples);
    }

    int getMode() const noexcept { return mode; }
    int getWindowLength() const noexcept { return (int) window.size(); }
    float getRollingTime() const noexcept { return rollingTime; }

private:
    void updateEntryLimit() noexcept;

    // Turns a sample into a window entry: ceil (v x scale) for v = |x| (or x^2), capped so that
    // a full window of entries cannot overflow the sum; NaN counts as silence.
    struct Quantiser
    {
        double scale;
        std::uint64_t cap;
        double capAsDouble;
        std::uint64_t wholeBelowCap; // a whole number up to 2^52 is below the cap when below this

        template <bool rms>
        std::uint64_t entry (float x) const noexcept
        {
            double v = std::abs ((double) x);
            if (rms)
                v *= v;
            const double scaled = v * scale;

            // Below 2^52 the ceiling comes from the truncated whole number, without a library call.
            if (scaled < 4503599627370496.0)
            {
                const auto whole = (std::int64_t) scaled;
                const auto ceiling = (std::uint64_t) (whole + ((double) whole < scaled ? 1 : 0));
                return ceiling < wholeBelowCap ? ceiling : cap;
            }

            std::uint64_t e = 0;
            if (v > 0.0)
            {
                const double ceiling = std::ceil (scaled);
                e = ceiling < capAsDouble ? (std::uint64_t) ceiling : cap;
            }
            return e;
        }
    };

    Quantiser quantiser() const noexcept { return { (double) scale, maxEntry, maxEntryAsDouble, wholeBelowCap }; }

    template <bool rms>
    void processBlock (const float* input, float* levels, int numSamples) noexcept;

    std::uint64_t scale = 2147483648ull;
    int mode = rootMeanSquare;
    double sampleRate = 44100.0;
    float maximumTime = 100.0f;
    float rollingTime = 1.0f;
    std::uint64_t runningSum = 0;
    std::vector<std::uint64_t> window;
    std::uint32_t writeIndex = 0;
    std::uint64_t maxEntry = 0;
    double maxEntryAsDouble = 0.0;
    std::uint64_t wholeBelowCap = 0;
    double levelPerUnit = 0.0; // 1 / (window length x scale)
};
