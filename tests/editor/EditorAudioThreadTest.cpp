// With an editor open, the audio thread re-announces every change of "power" and the stage power
// switches to the editor's listeners. There it must neither allocate nor post a message (a post
// locks the message queue and writes to a pipe); the message thread picks the change up.
// Runs under ThreadSanitizer in CI.
#include "AllocationCounter.h"
#include "EditorTestSupport.h"

#include <thread>

namespace
{
using editor_test::EditorFixture;

struct EditorAudioThreadConcurrent : EditorFixture
{
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, blockSize);
        open();
        runBlock(); // the first block runs every parameter's change callback once
    }

    void TearDown() override { processor.releaseResources(); }

    // One block on a thread of its own, which becomes the audio thread; returns its allocations.
    // The message thread waits for it, so nothing is delivered in between.
    size_t runBlock()
    {
        size_t allocations = 0;
        std::thread audio ([&]
        {
            const testing_support::AllocationScope scope;
            processor.processBlock (buffer, midi);
            allocations = scope.count();
        });
        audio.join();
        return allocations;
    }

    static constexpr int blockSize = 64;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};

const char* const switchIds[] = { "power",          "power_pedal",    "power_amp", "power_desk",
                                  "power_color_lo", "power_color_hi", "power_verb" };
} // namespace

TEST_F (EditorAudioThreadConcurrent, PowerChangesReachTheEditorWithoutAllocatingOrPostingThere)
{
    auto& c = content();
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);
        const float v = (float) ((round + 1) % 2);
        for (const auto* id : switchIds)
            set (id, v);
        // Already applied on the message thread, where the changes were made.
        ASSERT_EQ (c.pedal.knob.isEnabled(), v != 0.0f);

        EXPECT_EQ (runBlock(), 0u);
        EXPECT_FALSE (c.isUpdatePending()); // no message posted from the audio thread
    }

    // What the audio thread announces still reaches the controls: put them out of step with
    // the values after the message thread's own delivery, and the audio thread's brings them back.
    set ("power", 1.0f);
    set ("power_verb", 1.0f);
    c.blend.knob.setEnabled (false);
    c.powerButton.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (runBlock(), 0u);
    EXPECT_FALSE (c.isUpdatePending());
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return c.blend.knob.isEnabled() && c.powerButton.getToggleState(); },
                                             2000));
}
