#pragma once

#include "Effect.h"
#include "ChainScenes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace chain_test
{
using Channels = std::vector<std::vector<float>>;

inline Channels noise (int numChannels, int numSamples, float peak, unsigned seed = 1)
{
    std::minstd_rand rng (seed);
    std::uniform_real_distribution<float> dist (-peak, peak);
    Channels out ((size_t) numChannels, std::vector<float> ((size_t) numSamples));
    for (auto& channel : out)
        for (auto& x : channel)
            x = dist (rng);
    return out;
}

inline Channels silence (int numChannels, int numSamples)
{
    return Channels ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f));
}

// A chain prepared and set to the parameter defaults, processed the way the processor does it:
// the side-chain view (no channels when none is given) is set before every block.
class ChainFixture
{
public:
    void prepare (double rate, int maxBlock, int numChannels)
    {
        sampleRate = rate;
        maximumBlock = maxBlock;
        effect->prepare ({ rate, (juce::uint32) maxBlock, (juce::uint32) numChannels });
        const int rebuilds = effect->reverb.getDiffusionRebuildCount();
        chain_scenes::applyDefaults (controls);
        // The defaults ask for a diffusion rebuild; waiting for it keeps every run alike.
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return effect->reverb.getDiffusionRebuildCount() > rebuilds; }, 5000));
    }

    // Processes io in place in blocks of the given size (the prepared maximum when 0).
    void run (Channels& io, int block = 0, Channels* sidechain = nullptr)
    {
        block = block > 0 ? block : maximumBlock;
        const int total = io.empty() ? 0 : (int) io[0].size();
        std::vector<float*> pointers (io.size() + 1);
        std::vector<float*> sidePointers (sidechain != nullptr ? sidechain->size() + 1 : 1);

        for (int start = 0; start < total; start += block)
        {
            const int n = std::min (block, total - start);
            for (size_t c = 0; c < io.size(); ++c)
                pointers[c] = io[c].data() + start;

            int sideChannels = 0;
            if (sidechain != nullptr)
            {
                sideChannels = (int) sidechain->size();
                for (size_t c = 0; c < sidechain->size(); ++c)
                    sidePointers[c] = (*sidechain)[c].data() + start;
            }
            juce::AudioBuffer<float> sideView (sidePointers.data(), sideChannels, n);
            effect->sidechainBuffer = &sideView;
            effect->process (pointers.data(), (int) io.size(), n);
            effect->sidechainBuffer = nullptr;
        }
    }

    // Lets the diffusion convolution take up the response of the defaults' full diffusion (JUCE
    // loads it on its own thread once a block has handed it over; a dry reverb never does),
    // then lets the settings' ramps and JUCE's crossfade end. The silence has a fixed length,
    // so chains settled alike end in the same state (the reverb's modulation runs on silence
    // too); until the response is taken up the message loop runs between its blocks.
    void settle (int numChannels)
    {
        auto& reverb = effect->reverb;
        const int fullDiffusion = (int) std::ceil (sampleRate);
        auto taken = [&] {
            const bool dry = (! reverb.getIsPowered() || reverb.getMixPercent() == 0.0) && ! reverb.isMixRamping (0);
            return dry || reverb.getDiffusionIrSize() == fullDiffusion;
        };

        for (int done = 0; done < (int) sampleRate; done += maximumBlock)
        {
            auto quiet = silence (numChannels, maximumBlock);
            run (quiet);
            if (! taken())
                testing_support::pumpMessages (20);
        }
        EXPECT_TRUE (taken()) << "the diffusion response was not taken up within the settling silence";
        auto quiet = silence (numChannels, (int) (0.2 * sampleRate));
        run (quiet);
    }

    // The pending diffusion rebuild must not outlive the chain.
    ~ChainFixture() { testing_support::pumpMessages (20); }

    // Reads all four levels as a meter tick does, so the next reads see only later blocks.
    void takeLevels() const
    {
        for (int c = 0; c < 2; ++c)
        {
            inputLevel (c);
            outputLevel (c);
        }
    }

    float inputLevel (int channel) const
    {
        float level = -1000.0f;
        effect->getInputLevelLinear (level, channel);
        return level;
    }

    float outputLevel (int channel) const
    {
        float level = -1000.0f;
        effect->getOutputLevelLinear (level, channel);
        return level;
    }

    double sampleRate = 48000.0;
    int maximumBlock = 512;
    std::unique_ptr<Effect> effect = std::make_unique<Effect>();
    ChainControls controls { *effect };
};
} // namespace chain_test
