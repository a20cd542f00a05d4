#pragma once

#include <array>
#include <atomic>

// The input and output levels of the last processed block, handed to the editor's meters.
// The audio thread writes each level as a single relaxed atomic float; the meters read them
// on the message thread without a lock.
class MeterSource
{
public:
    MeterSource() = default;
    virtual ~MeterSource() = default;

    // Level is a linear sample value; for a channel other than 0 or 1 it is left as it was.
    virtual void getInputLevelLinear (float& level, int channel) const;
    virtual void getOutputLevelLinear (float& level, int channel) const;

protected:
    static constexpr int numMeteredChannels = 2;

    std::array<std::atomic<float>, numMeteredChannels> inputLevels { { { 0.0f }, { 0.0f } } };
    std::array<std::atomic<float>, numMeteredChannels> outputLevels { { { 0.0f }, { 0.0f } } };
};
