#pragma once

#include <array>
#include <atomic>
#include <limits>

// The input and output levels of the chain, handed to the editor's meters. Each level is the
// largest value the audio thread wrote since the meter last read it, so a peak in a block
// between two meter ticks is not lost. Both sides are lock-free: the audio thread raises the
// level with a compare-exchange loop, a read takes it with one exchange.
class MeterSource
{
public:
    MeterSource() = default;
    virtual ~MeterSource() = default;

    // Level is a linear sample value: the largest written since the previous read of that level
    // (what that read returned when nothing was written since, 0 before the first block). For a
    // channel other than 0 or 1 it is left as it was.
    virtual void getInputLevelLinear (float& level, int channel) const;
    virtual void getOutputLevelLinear (float& level, int channel) const;

protected:
    static constexpr int numMeteredChannels = 2;

    class PeakLevel
    {
    public:
        // Audio thread: raises the pending level to value unless it already holds more.
        void write (float value) noexcept;
        // Reader: the pending level, which starts again from nothing.
        float take() const noexcept;

    private:
        static constexpr float nothing = -std::numeric_limits<float>::infinity();

        mutable std::atomic<float> pending { nothing };
        mutable std::atomic<float> lastTaken { 0.0f };
    };

    std::array<PeakLevel, numMeteredChannels> inputLevels;
    std::array<PeakLevel, numMeteredChannels> outputLevels;
};
