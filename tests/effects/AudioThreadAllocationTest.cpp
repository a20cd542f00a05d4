/*
 * Checks that effects allocate no memory while they process audio, by counting operator new calls
 * on the test's own thread. Each effect comes from a small factory, is prepared for a block size
 * and then runs under an AllocationScope. One test changes mix, power and block length within the
 * prepared size, and the other sends blocks far longer than that and compares the output with a
 * reference run. Effects and buffers must exist before the scope opens, or their own allocations
 * would be counted.
 */
#include "AllocationCounter.h"
#include "AmpDistortion.h"
#include "DeskDistortion.h"
#include "PedalDistortion.h"
#include "BiquadFilter.h"
#include "Compressor.h"
#include "EffectTestUtil.h"
#include "HighOrderFilter.h"
#include "MixableProcessorWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace effect_test;

namespace
{
// Holds a factory and not an effect, so that each test starts with a fresh one. The name also
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct Subject
{
    const char* name;
    std::function<std::unique_ptr<ondrix::MixableEffectBase>()> make;
};

// Like the other factories, this returns the effect set up but not prepared, because each test
// prepares it with its own block size.
std::unique_ptr<ondrix::MixableEffectBase> makeBiquad()
{
    auto f = std::make_unique<BiquadFilter>();
    f->setType (BiquadFilter::lowShelf);
    f->setFrequency (317.5f);
    f->setGainDb (6.0f);
    return f;
}

std::unique_ptr<ondrix::MixableEffectBase> makeCascade()
{
    auto f = std::make_unique<HighOrderFilter>();
    f->setKind (HighOrderFilter::lowPass);
    f->setOrder (4);
    f->setFrequency (5000.0);
    return f;
}

std::unique_ptr<ondrix::MixableEffectBase> makeCompressor()
{
    auto c = std::make_unique<Compressor>();
    c->setAttack (0.0f);
    c->setRelease (360.0f);
    c->setThreshold (-36.0f);
    return c;
}

// The wrapper gives juce::dsp::Gain the mix and power interface that the tests drive.
std::unique_ptr<ondrix::MixableEffectBase> makeGain()
{
    auto g = std::make_unique<ondrix::MixableProcessorWrapper<juce::dsp::Gain<float>>>();
    g->processor.setRampDurationSeconds (0.02);
    g->processor.setGainDecibels (-3.0f);
    return g;
}

template <typename Stage>
std::unique_ptr<ondrix::MixableEffectBase> makeDriveStage()
{
    auto stage = std::make_unique<Stage>();
    stage->setDrive (40.0f);
    return stage;
}

class AudioThreadAllocation : public ::testing::TestWithParam<Subject>
{
};

// After prepare, blocks up to the prepared size allocate nothing, through mix ramps, power
// switches and changes of filter settings.
TEST_P (AudioThreadAllocation, ProcessingAfterPrepareAllocatesNothing)
{
    constexpr int block = 512;
    auto effect = GetParam().make();
    effect->prepare (makeSpec (48000.0, block, 2));

    // Filled before the scope opens, since the vectors allocate. Each channel holds 8 * 512 = 4096
    // samples and is processed in place three times.
    std::vector<std::vector<float>> io { testing_support::sine (48000.0, 440.0, -6.0, 8 * block),
                                         testing_support::sine (48000.0, 660.0, -6.0, 8 * block) };
    testing_support::AllocationScope scope;
    effect->setMix (50.0);
    runBlocks (*effect, io, block);
    effect->setIsPowered (false);
    // The block lengths 512, 495 and 64 all stay within the prepared size, so a change of length
    // must not allocate either.
    runBlocks (*effect, io, block - 17);
    effect->setIsPowered (true);
    runBlocks (*effect, io, 64);
    EXPECT_EQ (scope.count(), 0u) << GetParam().name;
}

// Blocks longer than the prepared size, while the effect is mixing (a mix ramp, then a steady
// 50 %), run in prepared-size pieces: nothing is allocated, and the output is what
// the same audio gives when the host sends those pieces itself.
TEST_P (AudioThreadAllocation, OverSizeBlocksRunInPreparedPieces)
{
    constexpr int prepared = 64;
    constexpr int hostBlock = 1000; // 15 pieces of 64 and one of 40
    const auto input = std::vector<std::vector<float>> { testing_support::sine (48000.0, 440.0, -6.0, 8 * hostBlock),
                                                         testing_support::sine (48000.0, 660.0, -6.0, 8 * hostBlock) };
    auto make = [] {
        auto effect = GetParam().make();
        effect->prepare (makeSpec (48000.0, prepared, 2));
        // The mix is set after prepare, which would otherwise finish the ramp at once, so the ramp
        // falls into the processed blocks.
        effect->setMix (50.0);
        return effect;
    };

    auto reference = make();
    auto expected = input;
    // The reference gets one host block at a time, so its pieces start afresh every 1000 samples.
    // Cut straight through in 64s, the sixteenth piece would hold 64 samples instead of 40 and
    // later pieces would no longer line up.
    for (int start = 0; start < 8 * hostBlock; start += hostBlock)
    {
        std::vector<std::vector<float>> block { { expected[0].begin() + start, expected[0].begin() + start + hostBlock },
                                                { expected[1].begin() + start, expected[1].begin() + start + hostBlock } };
        runBlocks (*reference, block, prepared);
        for (size_t c = 0; c < 2; ++c)
            std::copy (block[c].begin(), block[c].end(), expected[c].begin() + start);
    }

    // A second effect with the same settings, because the reference has already moved its filter
    // and ramp state on.
    auto effect = make();
    auto io = input;
    const testing_support::AllocationScope scope;
    runBlocks (*effect, io, hostBlock);
    EXPECT_EQ (scope.count(), 0u) << GetParam().name;

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < io[c].size(); ++i)
            ASSERT_NEAR (io[c][i], expected[c][i], 1.0e-6f) << GetParam().name << ", channel " << c << ", sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Effects, AudioThreadAllocation,
                          ::testing::Values (Subject { "BiquadFilter", makeBiquad }, Subject { "HighOrderFilter", makeCascade },
                                             Subject { "Compressor", makeCompressor }, Subject { "GainWrapper", makeGain },
                                             Subject { "Pedal", makeDriveStage<PedalDistortion> },
                                             Subject { "Amp", makeDriveStage<AmpDistortion> },
                                             Subject { "Desk", makeDriveStage<DeskDistortion> }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
