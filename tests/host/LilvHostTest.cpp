// The LV2 bundle run through lilv, a host not made with JUCE that reads the plug-in's output
// sequence: the messages the plug-in sends the host, what its run() allocates, and instances made
// and freed in quick succession while the plug-in's own message thread runs.
#if EMBERWICK_HAS_LV2
#include "AllocationCounter.h"
#include "LilvHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>

namespace
{
constexpr double rate = 48000.0;

struct LilvFixture : ::testing::Test
{
    void SetUp() override { ASSERT_NE (world.plugin(), nullptr) << "the built bundle is not found by lilv"; }

    // Fills the main inputs with a -12 dBFS 1 kHz sine continuing from the samples sent so far.
    void fillInput (lilv_host::Instance& plugin, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i, ++samplesSent)
        {
            const auto value = (float) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) samplesSent / rate));
            for (int ch = 0; ch < plugin.numAudioInputs(); ++ch)
                plugin.audioInput (ch)[i] = ch < 2 ? value : 0.0f;
        }
    }

    lilv_host::World world;
    long samplesSent = 0;
};

using Lv2UnderLilv = LilvFixture;

// The bypass parameter follows the lv2:enabled port: set when the port changes, never otherwise,
// so that a steady port costs the host no messages.
TEST_F (Lv2UnderLilv, TheEnabledPortSendsAMessageOnlyWhenItChanges)
{
    constexpr int block = 64;
    lilv_host::Instance plugin (world, rate, block);
    ASSERT_TRUE (plugin.valid());
    ASSERT_GE (plugin.numAudioInputs(), 2);
    ASSERT_EQ (plugin.numAudioOutputs(), 2);
    const auto bypassUri = std::string (EMBERWICK_LV2_URI) + ":host_bypass";

    // +12 dB of input gain tells processing from bypass.
    plugin.sendParameter ("input_gain", 12.0f);
    auto runBlocks = [&] (int blocks)
    {
        std::vector<std::string> sent;
        for (int b = 0; b < blocks; ++b)
        {
            fillInput (plugin, block);
            plugin.run (block);
            for (const auto property : plugin.sentProperties())
                sent.push_back (world.unmap (property));
        }
        return sent;
    };
    auto outputPeakDb = [&] { return testing_support::peakDb (plugin.audioOutput (0), block); };

    runBlocks (50);
    const auto blocksPerSecond = (int) rate / block;
    EXPECT_EQ (runBlocks (blocksPerSecond).size(), 0u) << "messages in one second with the port steady";
    const auto processedDb = outputPeakDb();
    ASSERT_GT (processedDb, -6.0);

    struct Step
    {
        bool enabled;
        const char* what;
    };
    for (const auto step : { Step { false, "bypassed" }, Step { true, "enabled again" } })
    {
        SCOPED_TRACE (step.what);
        plugin.setEnabled (step.enabled);
        EXPECT_EQ (runBlocks (1), std::vector<std::string> { bypassUri });
        EXPECT_EQ (runBlocks (blocksPerSecond).size(), 0u) << "messages in the second after";
        const auto expectedDb = step.enabled ? processedDb : -12.0;
        EXPECT_NEAR (outputPeakDb(), expectedDb, 0.5) << "processed at " << processedDb << " dBFS";
    }
}

// The wrapper's buffer was sized for the largest block when the plug-in was made: blocks of any
// length up to it, in any order, allocate nothing.
TEST_F (Lv2UnderLilv, RandomBlockSizesAllocateNothing)
{
    if (! testing_support::countsMalloc())
        GTEST_LOG_ (INFO) << "this build counts operator new and delete only";

    constexpr int maxBlock = 4096;
    lilv_host::Instance plugin (world, rate, maxBlock);
    ASSERT_TRUE (plugin.valid());
    std::mt19937 random (26);
    std::uniform_int_distribution<int> sizes (1, maxBlock);

    // The first blocks may settle what the plug-in prepared lazily.
    for (const int size : { 64, 1, maxBlock })
    {
        fillInput (plugin, size);
        plugin.run (size);
    }

    int allocatingBlocks = 0, blocks = 0;
    for (int total = 0; total < (int) rate * 20; ++blocks)
    {
        const int size = sizes (random);
        fillInput (plugin, size);
        testing_support::AllocationScope scope;
        plugin.run (size);
        if (scope.count() > 0 || scope.releases() > 0)
            ++allocatingBlocks;
        total += size;
    }
    EXPECT_EQ (allocatingBlocks, 0) << "of " << blocks << " blocks";
}

// Hosts make and free instances on their own thread while the plug-in's private message thread
// runs its timers (kept running by an instance that stays, as in a session with others): the
// parameter tree's flush timer has work from every block's parameter change, and every other
// instance is freed right after a state restore. Run under the sanitizers, any teardown racing
// the message thread shows up as a report.
TEST_F (Lv2UnderLilv, InstancesMadeRunAndFreedInQuickSuccession)
{
    constexpr int block = 256, cycles = 3000;
    lilv_host::Instance resident (world, rate, block);
    ASSERT_TRUE (resident.valid());
    // Restored into every instance just before it is freed: the restore hands the message
    // thread a tree to swap in, which it may be doing while the instance goes.
    resident.sendParameter ("reverb_blend", 40.0f);
    resident.run (block);
    const std::unique_ptr<LilvState, decltype (&lilv_state_free)> saved (resident.saveState(), &lilv_state_free);
    ASSERT_NE (saved, nullptr);
    std::mt19937 random (1200);
    std::uniform_int_distribution<int> blocks (1, 4), pauseUs (0, 3000);
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        resident.sendParameter ("output_gain", (float) (cycle % 7));
        fillInput (resident, block);
        resident.run (block);

        lilv_host::Instance plugin (world, rate, block);
        ASSERT_TRUE (plugin.valid());
        for (int b = 0, n = blocks (random); b < n; ++b)
        {
            plugin.sendParameter ("input_gain", (float) (cycle % 13 + b));
            plugin.sendParameter ("reverb_blend", (float) ((cycle + b) % 100));
            plugin.setEnabled ((cycle + b) % 3 != 0);
            fillInput (plugin, block);
            plugin.run (block);
        }
        if (cycle % 2 == 1)
            plugin.restoreState (saved.get());
        // Free at a different point of the message thread's timer period each time.
        std::this_thread::sleep_for (std::chrono::microseconds (pauseUs (random)));
    }
}
} // namespace
#endif
