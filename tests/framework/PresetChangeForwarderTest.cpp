/*
 * Checks when a forwarded preset reaches its handler: within the call on the message thread if
 * nothing is pending, later and in order for calls from other threads, and not at all once the
 * forwarder is gone. Each test passes a Recorder's handler to the forwarder, then compares the
 * names it collected. The handler keeps a pointer to its Recorder, so the Recorder is declared
 * first and destroyed last.
 */
#include "ui/PresetChangeForwarder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using Preset = ondrix::PresetManager::Preset;

Preset presetNamed (const juce::String& name)
{
    return Preset (juce::File ("/presets/User/" + name + ".ond"), "User");
}

struct Recorder
{
    juce::StringArray handled;
    // Atomic because a misdirected call would count here from another thread; the plain array
    // above relies on the handler running on the message thread.
    std::atomic<int> offMessageThread { 0 };

    std::function<void (const ondrix::PresetManager::Preset&)> handler()
    {
        return [this] (const Preset& p)
        {
            if (! juce::MessageManager::existsAndIsCurrentThread())
                ++offMessageThread;
            handled.add (p.name.toString());
        };
    }
};

TEST (PresetChangeForwarder, HandlesAtOnceOnTheMessageThreadWhenNothingIsPending)
{
    Recorder recorder;
    ondrix::PresetChangeForwarder forwarder (recorder.handler());
    forwarder.forward (presetNamed ("a"));
    EXPECT_EQ (recorder.handled, juce::StringArray ({ "a" }));
}

TEST (PresetChangeForwarder, DropsWhatIsPendingWhenDestroyed)
{
    Recorder recorder;
    {
        ondrix::PresetChangeForwarder forwarder (recorder.handler());
        // Joining here means forward has returned before the scope ends, so "late" is queued when
        // the destructor runs.
        std::thread ([&] { forwarder.forward (presetNamed ("late")); }).join();
    }
    ASSERT_TRUE (testing_support::deliverPostedMessages());
    EXPECT_TRUE (recorder.handled.isEmpty());
}

TEST (PresetChangeForwarderConcurrent, KeepsTheOrderOfEveryNotificationFromAnyThread)
{
    Recorder recorder;
    ondrix::PresetChangeForwarder forwarder (recorder.handler());
    constexpr int count = 200;

    juce::StringArray expected;
    for (int i = 0; i < count; ++i)
        expected.add ("h" + juce::String (i));

    std::atomic<bool> finished { false };
    std::thread host ([&]
    {
        for (int i = 0; i < count; ++i)
            forwarder.forward (presetNamed ("h" + juce::String (i)));
        finished = true;
    });

    // The message thread keeps handling while the host thread sends.
    while (! finished)
        testing_support::pumpMessages (1);
    host.join();

    // A message-thread notification sent after the others comes after them.
    forwarder.forward (presetNamed ("last"));
    // With 200 numbered names before it, "last" must land at index 200, even if some are still
    // queued when it is sent.
    expected.add ("last");

    EXPECT_TRUE (testing_support::pumpUntil ([&] { return recorder.handled.size() == expected.size(); }, 5000));
    EXPECT_EQ (recorder.handled, expected);
    EXPECT_EQ (recorder.offMessageThread.load(), 0);
}
} // namespace
