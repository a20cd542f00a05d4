/*
 * Runs an OndrixAudioProcessor through its own processBlock, with no plug-in format in between,
 * and checks what a block does with parameters, buses, the floating-point mode, memory and locks.
 * Fixture tests choose a layout with prepare, change values with set, and call run, because a set
 * value shows in effectChain only once a block has been processed. After run the shared buffer
 * holds the last block's output, which the level checks read. The two concurrent tests build their
 * own processor and threads, and use atomics, events and joins to fix which blocks see which
 * change.
 */
#include "AllocationCounter.h"
#include "PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#if defined(__SSE__)
 #include <xmmintrin.h>
#endif

namespace
{
using Set = juce::AudioChannelSet;

struct ProcessorFixture : ::testing::Test
{
    static constexpr double rate = 48000.0;
    static constexpr int block = 512;

    // The layout has to be accepted before prepareToPlay, and the buffer is sized last because its
    // channel count follows from the layout. Mono in with a stereo side-chain and stereo out gives
    // max (3, 2) = 3 channels. A refused layout ends only this helper, since ASSERT_TRUE returns
    // from the function it stands in; the test is marked failed but its body goes on.
    void prepare (Set in, Set sidechain, Set out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = { in, sidechain };
        layout.outputBuses = { out };
        ASSERT_TRUE (p().setBusesLayout (layout));
        p().prepareToPlay (rate, block);
        buffer.setSize (juce::jmax (p().getTotalNumInputChannels(), p().getTotalNumOutputChannels()), block);
    }

    // Takes real units, such as 140.0f for hertz or 50.0f for percent, not the host's 0 to 1. The
    // chain is expected to follow at the next processed block.
    void set (const char* id, float value) { p().parameterManager.setValue (id, value); }

    // Runs `blocks` blocks; `fill` writes each block's input into the buffer.
    template <typename Fill>
    void run (int blocks, Fill&& fill)
    {
        for (int b = 0; b < blocks; ++b)
        {
            // processBlock works in place, so without clearing, the previous block's output would
            // be fed back in as input, side-chain channels included.
            buffer.clear();
            // The block's index lets the filler continue a signal where the previous block ended.
            fill (b);
            p().processBlock (buffer, midi);
        }
    }

    OndrixAudioProcessor& p() { return *processor; }

    std::unique_ptr<OndrixAudioProcessor> processor = std::make_unique<OndrixAudioProcessor>();
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// Makes the tone from its very start up to the end of this block and copies only the last stretch,
// so consecutive blocks join without a jump. For blockIndex 2 and 512 samples it makes 1536 and
// copies from 1024 on. Starting anew in each block would click: a 1 kHz cycle is 48 samples at 48
// kHz, and 512 is not a multiple of 48.
void writeSine (juce::AudioBuffer<float>& buffer, int channel, int blockIndex, double peakDb)
{
    const auto tone = testing_support::sine (ProcessorFixture::rate, 1000.0, peakDb, (blockIndex + 1) * buffer.getNumSamples());
    buffer.copyFrom (channel, 0, tone.data() + blockIndex * buffer.getNumSamples(), buffer.getNumSamples());
}
} // namespace

TEST_F (ProcessorFixture, CallbacksSetTheEffectsAsDeclared)
{
    prepare (Set::stereo(), Set::disabled(), Set::stereo());
    auto& chain = p().effectChain;
    auto apply = [this] { run (1, [] (int) {}); };

    // Nothing has been set yet, so this block must deliver the declared defaults by itself: the
    // position and type indices 3 and 1 below are the defaults of distortion_pos and reverb_type.
    apply();
    EXPECT_TRUE (chain.getIsPowered());
    EXPECT_DOUBLE_EQ (chain.loCut.getFrequency(), 20.0);
    EXPECT_NEAR (chain.hiCut.getFrequency(), 20000.0, 0.01);
    EXPECT_EQ (chain.reverbPosition, 3);
    EXPECT_EQ (chain.reverb.getReverbType(), 1);
    // A shelf at its default of 0 dB is expected to be switched off, not run as a flat filter;
    // further down, 3 dB turns it on and 0 dB turns it off again.
    EXPECT_FALSE (chain.colorLoShelf.getIsPowered());
    EXPECT_FALSE (chain.reverb.getLoCut().getIsPowered());

    struct Power
    {
        float power, bypass;
        bool powered;
    };
    // Only power on together with bypass off leaves the chain powered. That case comes last, so
    // the checks after the loop run on a powered chain.
    for (const auto& c : { Power { 0, 0, false }, Power { 1, 1, false }, Power { 0, 1, false }, Power { 1, 0, true } })
    {
        set ("power", c.power);
        set ("host_bypass", c.bypass);
        apply();
        EXPECT_EQ (chain.getIsPowered(), c.powered) << c.power << " " << c.bypass;
    }

    set ("sidechain_duck", 50.0f);
    set ("Filter Lo Cut", 140.0f);
    // One switch moves the cut filters between two places: at 0 the chain's own pair goes off and
    // the reverb's pair comes on. The reverb's high cut is expected on although Filter Hi Cut is
    // never touched here.
    set ("drive_filt_active", 0.0f);
    set ("Color Lo Shelve", 3.0f);
    set ("distortion_pos", 0.0f);
    set ("reverb_type", 2.0f);
    set ("duck_key", 1.0f);
    set ("Mix", 40.0f);
    apply();
    EXPECT_FLOAT_EQ (chain.compressor.getThreshold(), -18.0f);
    EXPECT_NEAR (chain.loCut.getFrequency(), 140.0, 1.0e-3);
    EXPECT_NEAR (chain.reverb.getLoCut().getFrequency(), 140.0, 1.0e-3);
    EXPECT_FALSE (chain.loCut.getIsPowered());
    EXPECT_FALSE (chain.hiCut.getIsPowered());
    EXPECT_TRUE (chain.reverb.getLoCut().getIsPowered());
    EXPECT_TRUE (chain.reverb.getHiCut().getIsPowered());
    EXPECT_TRUE (chain.colorLoShelf.getIsPowered());
    EXPECT_NEAR (chain.colorLoShelf.getGainDb(), 3.0, 1.0e-6);
    EXPECT_EQ (chain.reverbPosition, 0);
    EXPECT_EQ (chain.reverb.getReverbType(), 2);
    EXPECT_TRUE (chain.useSidechainKey);
    EXPECT_DOUBLE_EQ (chain.getMixPercent(), 40.0);

    set ("Color Lo Shelve", 0.0f);
    set ("power_color_hi", 0.0f);
    apply();
    EXPECT_FALSE (chain.colorLoShelf.getIsPowered());
    // Switching this shelf off is checked as a mix of 0 percent, not through getIsPowered.
    EXPECT_DOUBLE_EQ (chain.colorHiShelf.getMixPercent(), 0.0);
}

// The diffusion response made in preparation is for the session's amount (the default or a
// restored one), so nothing has to be rebuilt once the first block sets the parameters.
TEST_F (ProcessorFixture, PreparationMakesTheDiffusionForTheSessionsAmount)
{
    for (const float diffuse : { 100.0f, 30.0f })
    {
        // The amount is set before prepare and no block is run before the check, so the size can
        // only come from preparation. The parameter is in percent while diffusionIrLength takes a
        // fraction: 30 becomes 0.3.
        set ("reverb_diffuse", diffuse);
        prepare (Set::stereo(), Set::disabled(), Set::stereo());
        EXPECT_EQ (p().effectChain.reverb.getDiffusionIrSize(), EmberReverb::diffusionIrLength ((float) rate, diffuse / 100.0f));
    }
}

TEST_F (ProcessorFixture, DuckingFollowsTheSideChainInEveryLayout)
{
    struct Case
    {
        Set in, out;
    };
    for (const auto& c : { Case { Set::mono(), Set::stereo() }, Case { Set::stereo(), Set::stereo() }, Case { Set::mono(), Set::mono() } })
    {
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription());
        for (const bool keyPlays : { false, true })
        {
            SCOPED_TRACE (keyPlays ? "side-chain plays" : "side-chain silent");
            // A new processor for each case keeps gain reduction and fades of the previous one out
            // of the measurement. It starts unprepared, so prepare must follow.
            processor = std::make_unique<OndrixAudioProcessor>();
            prepare (c.in, Set::stereo(), c.out);
            set ("duck_key", 1.0f);
            set ("sidechain_duck", 100.0f);

            const int mainIn = c.in.size();
            std::vector<float> out;
            // Side-chain channels follow the main ones in the buffer: with mono in the key is on
            // channels 1 and 2, with stereo in on 2 and 3. Forty blocks of 512 samples are about
            // 0.43 s, and only the last is measured, when the level has settled.
            run (40, [&] (int b)
            {
                writeSine (buffer, 0, b, -6.0);
                if (mainIn == 2)
                    writeSine (buffer, 1, b, -6.0);
                if (keyPlays)
                    for (int ch = mainIn; ch < mainIn + 2; ++ch)
                        writeSine (buffer, ch, b, 0.0);
            });
            // Reads the last output channel. From mono to stereo that is channel 1, which carried
            // the key on the way in, so a key left there at 0 dB would fail the limit of -12 dB,
            // and a main signal not spread to both sides would fail the silent case.
            const auto level = testing_support::magnitudeDb (buffer.getReadPointer (c.out.size() - 1), block, rate, 1000.0);
            if (keyPlays)
                EXPECT_LT (level, -12.0);
            else
                EXPECT_NEAR (level, -6.0, 0.2);
        }
    }
}

TEST_F (ProcessorFixture, BypassedBlocksPassUnchangedAndLeaveChangesWaiting)
{
    prepare (Set::stereo(), Set::disabled(), Set::stereo());
    // Past the stages' first fades to their declared mix.
    run (10, [] (int) {});
    set ("input_gain", 12.0f);

    juce::AudioBuffer<float> copy (2, block);
    writeSine (buffer, 0, 0, -30.0);
    writeSine (buffer, 1, 0, -30.0);
    copy.makeCopyOf (buffer);
    // The samples must come back bit for bit, hence ASSERT_EQ without a tolerance, even though 12
    // dB of input gain is waiting.
    p().processBlockBypassed (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), copy.getSample (ch, i));

    // The waiting change reaches the chain with the next processed block.
    buffer.makeCopyOf (copy);
    p().processBlock (buffer, midi);
    // The full 12 dB is expected over the whole block. A linear ramp from a gain of 1 to about 4
    // across it would measure only some 8.4 dB.
    EXPECT_NEAR (testing_support::rmsDb (buffer.getReadPointer (0), block) - testing_support::rmsDb (copy.getReadPointer (0), block),
                 12.0, 0.1);
}

TEST_F (ProcessorFixture, DenormalModeIsRestoredAfterABlock)
{
    prepare (Set::stereo(), Set::disabled(), Set::stereo());
#if defined(__SSE__)
    // The control register belongs to the thread, and run processes on this same one, so reading
    // it before and after is enough. Comparing the whole value covers the rounding mode and the
    // status flags as well as the denormal bits.
    const auto before = _mm_getcsr();
    run (2, [] (int) {});
    EXPECT_EQ (_mm_getcsr(), before);
#else
    GTEST_SKIP() << "checks the SSE control register";
#endif
}

// The audio thread runs blocks while the message thread automates: after the first blocks,
// processBlock allocates nothing.
TEST (ProcessorConcurrent, BlocksAllocateNothingInSteadyStateOrUnderAutomation)
{
    OndrixAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = { Set::mono(), Set::stereo() };
    layout.outputBuses = { Set::stereo() };
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (48000.0, 256);
    // Turns on the key, reverb and drive before the thread starts, as the reverb blend and the
    // drive are 0 by default.
    processor.parameterManager.setValue ("duck_key", 1.0f);
    processor.parameterManager.setValue ("reverb_blend", 50.0f);
    processor.parameterManager.setValue ("drive_amp", 30.0f);

    std::atomic<int> phase { 0 }; // 0 warm-up, 1 steady, 2 automation, 3 done
    std::atomic<size_t> steadyAllocations { 0 }, automatedAllocations { 0 };
    std::atomic<int> blocksRun { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (3, 256);
        juce::MidiBuffer midi;
        juce::Random random (11);
        while (phase.load() < 3)
        {
            for (int ch = 0; ch < 3; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);
            // Read once per block, so that the decision to count and the choice of counter agree
            // even if the phase changes while the block runs.
            const auto current = phase.load();
            if (current == 0)
            {
                processor.processBlock (buffer, midi);
            }
            else
            {
                // Opened after the buffer is filled, so the count covers processBlock alone.
                const testing_support::AllocationScope scope;
                processor.processBlock (buffer, midi);
                (current == 1 ? steadyAllocations : automatedAllocations) += scope.count();
            }
            // Raised after the counters are updated, so whoever sees the new number also finds
            // that block's allocations added.
            ++blocksRun;
        }
    });

    auto waitForBlocks = [&] (int n)
    {
        // The target is relative to the blocks already run. Messages are pumped while waiting, so
        // work posted to the message thread is not held up.
        const auto target = blocksRun.load() + n;
        while (blocksRun.load() < target)
            testing_support::pumpMessages (1);
    };

    waitForBlocks (40);
    phase = 1;
    waitForBlocks (40);
    phase = 2;
    for (int i = 0; i < 200; ++i)
    {
        auto& pm = processor.parameterManager;
        pm.setValue ("input_gain", (float) (i % 12));
        pm.setValue ("Filter Lo Cut", 20.0f + (float) (i % 50) * 10.0f);
        pm.setValue ("drive_pedal", (float) (i % 100));
        pm.setValue ("reverb_type", (float) (i % 3));
        pm.setValue ("Mix", (float) (i % 100));
        pm.setValue ("sidechain_duck", (float) (i % 100));
        pm.setValue ("Color Hi Shelve", (float) (i % 24) - 12.0f);
        pm.setValue ("power", (float) ((i / 20) % 2));
        // This loop can outrun the audio thread, so it waits for blocks at i = 0, 50, 100 and 150.
        // The power value (i / 20) % 2 is 0 at the first two stops and 1 at the last two, so
        // blocks meet the changes both switched off and switched on.
        if (i % 50 == 0)
            waitForBlocks (2);
        else
            testing_support::pumpMessages (0);
    }
    // Still in phase 2, so blocks that deliver the last changes are counted too. The join that
    // follows must come before the totals are read and the processor is destroyed.
    waitForBlocks (10);
    phase = 3;
    audio.join();

    EXPECT_EQ (steadyAllocations.load(), 0u);
    EXPECT_EQ (automatedAllocations.load(), 0u);
}

// Another thread holds a parameter's listener list (adding a listener, or notifying for its own
// change) while the audio thread delivers a change of that parameter: the block goes on.
TEST (ProcessorConcurrent, BlocksDoNotWaitForAListenerListHeldElsewhere)
{
    OndrixAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    std::thread first ([&] { processor.processBlock (buffer, midi); });
    first.join();
    // Set before the holder thread takes the lock, so the change is already waiting when the block
    // starts.
    processor.parameterManager.setValue ("input_gain", 12.0f);

    juce::WaitableEvent held, blockDone;
    bool waitedInVain = false;
    std::thread holder ([&]
    {
        const juce::ScopedLock sl (processor.parameterManager.parameterListeners.at ("input_gain").getLock());
        held.signal();
        // Bounded only so that a block that does wait fails the test instead of hanging it.
        waitedInVain = ! blockDone.wait (20000);
    });
    // The audio thread must not start until the lock is certainly held, or the block could slip
    // through before it.
    held.wait();

    std::thread audio ([&]
    {
        processor.processBlock (buffer, midi);
        blockDone.signal();
    });
    audio.join();
    // waitedInVain is a plain bool written by the holder; joining that thread is what makes it
    // readable here.
    holder.join();

    EXPECT_FALSE (waitedInVain);
    // Not waiting is only half of it: the same block must still have applied the change, not
    // dropped it because the list was busy.
    EXPECT_NEAR (processor.effectChain.inputGain.processor.getGainDecibels(), 12.0f, 1.0e-4f);
}
