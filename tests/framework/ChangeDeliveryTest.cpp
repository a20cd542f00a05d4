#include "AllocationCounter.h"
#include "ParameterManagerAttachment.h"
#include "RegistryFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Keeps the thread next to each value, so a test can tell the direct call made by setValue() from
// the repeat made by the drain.
struct Recorder : ondrix::ParameterManager::Listener
{
    struct Call
    {
        juce::String id;
        float value;
        juce::Thread::ThreadID thread;
    };

    void parameterChanged (const juce::String& id, float value) override
    {
        // No lock is taken although calls can come from two threads: the tests join the audio
        // thread before they read the list or set another value.
        calls.push_back ({ id, value, juce::Thread::getCurrentThreadId() });
    }

    std::vector<Call> calls;
};

struct DeliveryTest : ::testing::Test
{
    DeliveryTest()
    {
        auto records = juce::Array<ondrix::ParamData> { makeFloat ("gain", -24.0f, 24.0f, 0.0f, "dB"),
                                                        makeFloat ("mix", 0.0f, 100.0f, 100.0f, "%"),
                                                        makeHidden ("oversampling", { "1x", "2x" }, 0.0f) };
        for (auto& r : records)
        {
            // The callback outlives this loop, so it captures a copy of the id and not the record
            // it came from.
            const auto id = r.id;
            r.onChange = [this, id] (float v) { onChanges.push_back ({ id, v }); };
        }
        processor.registerRecords (records);
        // Room for the callbacks' entries up front, so that push_back does not grow the vector
        // inside the drain whose allocations are counted.
        onChanges.reserve (64);
    }

    // Runs the audio side of delivery on a thread of its own, as a host's audio thread would.
    void runBlockOnAudioThread()
    {
        std::thread audio ([this] { manager.dispatchPendingChanges(); });
        // Joining makes the block complete before the test goes on, which lets it read the
        // recorded calls without locks. Every call uses a new thread.
        audio.join();
    }

    RegistryProcessor processor;
    ondrix::ParameterManager& manager = processor.manager;
    std::vector<std::pair<juce::String, float>> onChanges;
};
} // namespace

TEST_F (DeliveryTest, FirstBlockRunsEveryOnChangeOnce)
{
    // Nothing has been set yet, so these calls come from the first block itself. They follow
    // registration order and carry the defaults, such as 100 for mix.
    runBlockOnAudioThread();
    ASSERT_EQ (onChanges.size(), 3u);
    EXPECT_EQ (onChanges[0].first, "gain");
    EXPECT_EQ (onChanges[1].first, "mix");
    EXPECT_FLOAT_EQ (onChanges[1].second, 100.0f);
    EXPECT_EQ (onChanges[2].first, "oversampling");

    onChanges.clear();
    runBlockOnAudioThread();
    EXPECT_TRUE (onChanges.empty());
}

TEST_F (DeliveryTest, ListenersRunOnTheCallingThreadAndAgainInTheDrain)
{
    runBlockOnAudioThread();
    Recorder first, second;
    manager.addParameterListener ("gain", &first);
    manager.addParameterListener ("gain", &second);
    // A repeated registration must not lead to a second call, which the single entry in
    // second.calls confirms below.
    manager.addParameterListener ("gain", &second);

    manager.setValue ("gain", 6.0f);
    ASSERT_EQ (first.calls.size(), 1u);
    EXPECT_EQ (first.calls[0].thread, juce::Thread::getCurrentThreadId());
    EXPECT_FLOAT_EQ (first.calls[0].value, 6.0f);
    EXPECT_EQ (second.calls.size(), 1u);

    manager.setValue ("gain", 9.0f);
    onChanges.clear();
    runBlockOnAudioThread();
    // Each queued change is announced again on the audio thread, with the value current then.
    ASSERT_EQ (first.calls.size(), 4u);
    // Entries 0 and 1 are the direct calls with 6 and 9. Entries 2 and 3 come from the drain and
    // both carry 9, because the queue holds ids and the value is looked up on delivery.
    for (size_t i = 2; i < 4; ++i)
    {
        EXPECT_NE (first.calls[i].thread, juce::Thread::getCurrentThreadId());
        EXPECT_FLOAT_EQ (first.calls[i].value, 9.0f);
    }
    // Two changes, one onChange with the latest value.
    ASSERT_EQ (onChanges.size(), 1u);
    EXPECT_FLOAT_EQ (onChanges[0].second, 9.0f);

    manager.removeParameterListener ("gain", &first);
    // Covers removing a listener that is no longer registered.
    manager.removeParameterListener ("gain", &first);
    manager.removeParameterListener ("gain", &second);
}

TEST_F (DeliveryTest, ListenersAreCalledInRegistrationOrder)
{
    std::vector<int> order;
    struct Tagged : ondrix::ParameterManager::Listener
    {
        Tagged (int t, std::vector<int>& o) : tag (t), out (o) {}
        void parameterChanged (const juce::String&, float) override { out.push_back (tag); }
        int tag;
        std::vector<int>& out;
    };
    Tagged a (1, order), b (2, order), c (3, order);
    manager.addParameterListener ("mix", &a);
    manager.addParameterListener ("mix", &b);
    manager.addParameterListener ("mix", &c);
    manager.setValue ("mix", 10.0f);
    EXPECT_EQ (order, (std::vector<int> { 1, 2, 3 }));
    // The listeners are locals while the manager belongs to the fixture, so they have to leave it
    // before they are destroyed.
    manager.removeParameterListener ("mix", &a);
    manager.removeParameterListener ("mix", &b);
    manager.removeParameterListener ("mix", &c);
}

TEST_F (DeliveryTest, ListenerRemovingItselfDoesNotSkipOthers)
{
    struct SelfRemover : ondrix::ParameterManager::Listener
    {
        explicit SelfRemover (ondrix::ParameterManager& m) : manager (m) {}
        void parameterChanged (const juce::String& id, float) override
        {
            ++calls;
            // Changes the listener list while it is being walked. If the walk went by position in
            // the live list, the next listener would move into the freed place and be skipped.
            manager.removeParameterListener (id, this);
        }
        ondrix::ParameterManager& manager;
        int calls = 0;
    };
    SelfRemover remover (manager);
    Recorder after;
    manager.addParameterListener ("mix", &remover);
    manager.addParameterListener ("mix", &after);
    manager.setValue ("mix", 20.0f);
    // The second change reaches only the remaining listener, hence one call against two.
    manager.setValue ("mix", 30.0f);
    EXPECT_EQ (remover.calls, 1);
    EXPECT_EQ (after.calls.size(), 2u);
    manager.removeParameterListener ("mix", &after);
}

TEST_F (DeliveryTest, QueueIsChosenByThread)
{
    runBlockOnAudioThread();
    manager.setValue ("gain", 3.0f);
    EXPECT_GT (manager.otherThreadFifo.getNumReady(), 0);
    EXPECT_EQ (manager.audioThreadFifo.getNumReady(), 0);

    std::thread audio ([this]
    {
        // The block has to run first on this same thread: it makes the manager treat the thread as
        // the audio thread, and it empties the queue checked below.
        manager.dispatchPendingChanges();
        // A change made on the audio thread goes straight to the second queue.
        manager.setValue ("mix", 50.0f);
        EXPECT_EQ (manager.otherThreadFifo.getNumReady(), 0);
        EXPECT_GT (manager.audioThreadFifo.getNumReady(), 0);
        // A change made on the audio thread shows in the current value straight away, without
        // another block.
        EXPECT_FLOAT_EQ (manager.getCurrentValue ("mix"), 50.0f);
    });
    audio.join();
}

TEST_F (DeliveryTest, CurrentValueStaysWhileAPresetLoads)
{
    runBlockOnAudioThread();
    manager.setValue ("mix", 25.0f);
    manager.loadingPreset = true;
    runBlockOnAudioThread();
    // The block ran with the flag set, so the audio side still reads the default of 100 and not
    // 25.
    EXPECT_FLOAT_EQ (manager.getCurrentValue ("mix"), 100.0f);
    manager.loadingPreset = false;
    // Uses 26 and not 25 again, so that the call is a real change and is queued.
    manager.setValue ("mix", 26.0f);
    runBlockOnAudioThread();
    EXPECT_FLOAT_EQ (manager.getCurrentValue ("mix"), 26.0f);
}

TEST_F (DeliveryTest, FullQueueDropsAndTheFirstBlockDeliversWhatWaits)
{
    runBlockOnAudioThread();
    // Internal values are queued on every call; 3000 calls leave 2047 waiting.
    for (int i = 0; i < 3000; ++i)
        manager.setValue ("oversampling", (float) (i % 2));
    EXPECT_EQ (manager.otherThreadFifo.getNumReady() > 0, true);

    Recorder audioSide;
    // Added only after the 3000 calls, so the listener counts the drain's announcements and none
    // of the direct ones.
    manager.addParameterListener ("oversampling", &audioSide);
    onChanges.clear();
    runBlockOnAudioThread();
    EXPECT_EQ (audioSide.calls.size(), (size_t) ondrix::UpdateFifo::capacity);
    // However many times an id waits in the queue, its onChange runs once per block.
    ASSERT_EQ (onChanges.size(), 1u);
    manager.removeParameterListener ("oversampling", &audioSide);
}

TEST_F (DeliveryTest, MessageThreadDrainHandsOnWhatWaitedAndReturns)
{
    // Each id the drain announces is queued again for the audio thread; the drain must stop at
    // what was waiting when it began. Should it keep going, the listener ends the loop after a
    // while by making this thread look like the audio thread, so the test fails instead of hanging.
    struct Counter : ondrix::ParameterManager::Listener
    {
        explicit Counter (ondrix::ParameterManager& m) : manager (m) {}
        void parameterChanged (const juce::String&, float) override
        {
            if (++calls == 1000)
                manager.audioThreadId = juce::Thread::getCurrentThreadId();
        }
        ondrix::ParameterManager& manager;
        int calls = 0;
    };

    // No block has run yet in this test, so the audio thread id is still null and the first round
    // of onChange calls is still due.
    manager.setValue ("gain", 3.0f);
    manager.setValue ("oversampling", 1.0f);
    Counter gainCalls (manager), oversamplingCalls (manager);
    // Registered after the values are set, so the single call expected of each listener can only
    // come from the drain.
    manager.addParameterListener ("gain", &gainCalls);
    manager.addParameterListener ("oversampling", &oversamplingCalls);

    // Called directly, so the drain runs here and now without a message loop.
    manager.handleAsyncUpdate();
    EXPECT_EQ (gainCalls.calls, 1);
    EXPECT_EQ (oversamplingCalls.calls, 1);
    // Still null, so neither counter reached 1000 and the drain ended by itself.
    EXPECT_EQ (manager.audioThreadId.load(), nullptr);

    // The ids still wait for the audio thread, which applies the changed values.
    onChanges.clear();
    runBlockOnAudioThread();
    // mix appears with its default although it was never set, because the first block runs every
    // onChange.
    const std::vector<std::pair<juce::String, float>> expected { { "gain", 3.0f }, { "mix", 100.0f }, { "oversampling", 1.0f } };
    EXPECT_EQ (onChanges, expected);
    manager.removeParameterListener ("gain", &gainCalls);
    manager.removeParameterListener ("oversampling", &oversamplingCalls);
}

TEST_F (DeliveryTest, DrainAndAttachmentHandOffDoNotAllocate)
{
    runBlockOnAudioThread();
    float delivered = -1.0f;
    ParameterManagerAttachment attachment (manager, "gain", [&] (float v) { delivered = v; });
    manager.setValue ("gain", 4.0f);
    EXPECT_FLOAT_EQ (delivered, 4.0f); // on the message thread: at once

    // Leaves two ids waiting, one with an attachment listening and one internal, so the measured
    // drain goes through both.
    manager.setValue ("gain", 5.0f);
    manager.setValue ("oversampling", 1.0f);
    std::size_t allocations = 0;
    std::thread audio ([&]
    {
        // Opened inside the thread body, so that the cost of starting the thread is not measured.
        // The result is checked after the join, outside the scope, since the assertion itself may
        // allocate.
        testing_support::AllocationScope scope;
        manager.dispatchPendingChanges();
        allocations = scope.count();
    });
    audio.join();
    EXPECT_EQ (allocations, 0u);
}

TEST_F (DeliveryTest, AttachmentCoalescesChangesFromOtherThreads)
{
    int calls = 0;
    float delivered = -1.0f;
    ParameterManagerAttachment attachment (manager, "mix", [&] (float v) { ++calls; delivered = v; });
    std::thread host ([this]
    {
        for (int i = 1; i <= 5; ++i)
            manager.setValue ("mix", (float) (i * 10));
    });
    host.join();
    EXPECT_EQ (calls, 0);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return calls > 0; }, 5000));
    // Nothing is left that could deliver again: no raise waits and no message is posted.
    ASSERT_TRUE (testing_support::deliverPostedMessages());
    EXPECT_EQ (juce::SharedResourcePointer<ondrix::MessageThreadHandOff>()->getPendingCount(), 0);
    EXPECT_EQ (calls, 1);
    EXPECT_FLOAT_EQ (delivered, 50.0f);
}

// Forty-five attachments with no audio share one timer, and it checks only at the slow rate.
// Blocks bring the frame rate back and an audio-thread change (which posts nothing) is
// delivered; when the blocks stop the timer slows again. A host-thread change still arrives
// while the timer is slow, because it posts.
TEST_F (DeliveryTest, IdleAttachmentsShareOneSlowTimerThatAudioWakes)
{
    juce::SharedResourcePointer<ondrix::MessageThreadHandOff> handOff;
    std::vector<std::unique_ptr<ParameterManagerAttachment>> idle;
    for (int i = 0; i < 45; ++i)
        idle.push_back (std::make_unique<ParameterManagerAttachment> (manager, "gain", [] (float) {}));
    std::atomic<float> delivered { -1.0f };
    ParameterManagerAttachment attachment (manager, "mix", [&] (float v) { delivered = v; });

    const auto intervalIs = [&] (int ms) { return [&handOff, ms] { return handOff->getTimerIntervalMs() == ms; }; };
    EXPECT_TRUE (testing_support::pumpUntil (intervalIs (ondrix::MessageThreadHandOff::idleIntervalMs), 2000));

    std::thread host ([this] { manager.setValue ("mix", 20.0f); });
    host.join();
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return std::abs (delivered - 20.0f) < 0.01f; }, 2000));
    EXPECT_EQ (handOff->getTimerIntervalMs(), ondrix::MessageThreadHandOff::idleIntervalMs);

    std::atomic<bool> stop { false }, changed { false };
    std::thread audio ([&]
    {
        while (! stop)
        {
            manager.dispatchPendingChanges();
            if (! changed.exchange (true))
                manager.setValue ("mix", 30.0f);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });
    EXPECT_TRUE (testing_support::pumpUntil (intervalIs (ondrix::MessageThreadHandOff::activeIntervalMs), 2000));
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return std::abs (delivered - 30.0f) < 0.01f; }, 2000));
    EXPECT_EQ (handOff->getPendingCount(), 0);
    stop = true;
    audio.join();
    EXPECT_TRUE (testing_support::pumpUntil (intervalIs (ondrix::MessageThreadHandOff::idleIntervalMs), 2000));
}

TEST (UpdateFifo, HoldsAtMost2047)
{
    ondrix::UpdateFifo fifo;
    const juce::String id ("x");
    // 2100 writes are 53 more than fit; the surplus is dropped and does not overwrite older ids.
    for (int i = 0; i < 2100; ++i)
        fifo.addToFIFO (&id, 1);
    juce::String out;
    int n = 0;
    while (fifo.readFromFIFO (&out, 1) == 1)
        ++n;
    EXPECT_EQ (n, 2047);
    // Once emptied, the queue must accept and return ids again after having been full.
    fifo.addToFIFO (&id, 1);
    EXPECT_EQ (fifo.readFromFIFO (&out, 1), 1);
}

TEST (ConcurrentUpdateFifo, SeveralWritersLoseNothingThatFits)
{
    ondrix::UpdateFifo fifo;
    // 6 * 20000 = 120000 ids pass through a queue that holds 2047, so the writers have to share it
    // while it is read.
    constexpr int writers = 6, perWriter = 20000;
    std::vector<juce::String> ids;
    for (int w = 0; w < writers; ++w)
        ids.push_back ("id" + juce::String (w));

    std::atomic<bool> done { false };
    std::vector<int> received (writers, 0);
    std::vector<int> dropped (writers, 0);
    std::thread reader ([&]
    {
        juce::String out;
        for (;;)
        {
            if (fifo.readFromFIFO (&out, 1) == 1)
                ++received[(size_t) out.getTrailingIntValue()];
            else if (done.load())
            {
                // An id may arrive between the empty read and the check of the flag, so one more
                // read is needed. With the writers finished, an empty result now is final.
                if (fifo.readFromFIFO (&out, 1) == 1)
                    ++received[(size_t) out.getTrailingIntValue()];
                else
                    break;
            }
        }
    });

    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back ([&, w]
        {
            for (int i = 0; i < perWriter; ++i)
                // Retry on a full queue so that every id eventually fits.
                while (fifo.addToFIFO (&ids[(size_t) w], 1) == 0)
                    std::this_thread::yield();
        });
    for (auto& t : threads)
        t.join();
    // Set only after the writers have been joined: the reader takes the flag to mean that nothing
    // more will be written.
    done = true;
    reader.join();

    for (int w = 0; w < writers; ++w)
        EXPECT_EQ (received[(size_t) w], perWriter) << "writer " << w;
}

TEST (ConcurrentDelivery, HostThreadsAndAudioThreadTogether)
{
    RegistryProcessor processor;
    // Incremented on the audio thread, hence atomic.
    std::atomic<int> onChangeCalls { 0 };
    auto gain = makeFloat ("gain", 0.0f, 100.0f, 0.0f);
    gain.onChange = [&] (float) { ++onChangeCalls; };
    processor.registerRecords ({ gain, makeHidden ("oversampling", { "1x", "2x" }, 0.0f) });
    auto& manager = processor.manager;

    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        while (running.load())
            manager.dispatchPendingChanges();
        // Picks up what was queued after the loop's last drain but before the flag was seen, which
        // can include the final 42.
        manager.dispatchPendingChanges();
    });
    std::vector<std::thread> hosts;
    for (int t = 0; t < 4; ++t)
        hosts.emplace_back ([&, t]
        {
            for (int i = 0; i < 2000; ++i)
            {
                manager.setValue ("gain", (float) ((i + t) % 100));
                // Internal values are queued on every call, so this keeps ids coming even when the
                // value is not new.
                manager.setValue ("oversampling", (float) (i % 2));
            }
        });
    for (auto& h : hosts)
        h.join();
    // Written after the host threads have ended, so 42 is certain to be the last value. None of
    // them finishes on it: i = 1999 gives 99, 0, 1 and 2 for t = 0 to 3.
    manager.setValue ("gain", 42.0f);
    running = false;
    audio.join();
    // How many changes merge into one block depends on timing, so only a lower bound can be
    // checked.
    EXPECT_GE (onChangeCalls.load(), 1);
    EXPECT_FLOAT_EQ (manager.getCurrentValue ("gain"), 42.0f);
}
