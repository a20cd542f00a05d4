#include "InBetweenValues.h"
#include "PluginProcessor.h"
#include "StateBlobCases.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
juce::MemoryBlock stateOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::ValueTree treeOf (const juce::MemoryBlock& block)
{
    return juce::ValueTree::readFromData (block.getData(), block.getSize());
}

// Returns a reference to the tree in use, not a copy, so a property set through it counts as a
// change by the message thread. Take it afresh when a restore may have come in between.
juce::ValueTree& liveTree (OndrixAudioProcessor& p)
{
    return p.parameterManager.getValueTreeState()->state;
}

// Runs fn on a thread that is not the message thread and waits for it.
void onHostThread (std::function<void()> fn)
{
    std::thread t (std::move (fn));
    t.join();
}

// Runs on the calling thread, and that choice matters: wrap it in onHostThread to leave the
// message thread's share of the work waiting.
void restore (juce::AudioProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

// Runs the message loop until everything posted to it so far has been delivered.
void deliverPostedMessages()
{
    // Shared with the callback, because a wait that times out returns while the message is still
    // queued and would later write to a dead local.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    // Relies on messages being delivered in the order they were posted: when this one arrives, the
    // earlier ones have run.
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return delivered->load(); }, 5000));
}

// Counts differences instead of reporting them one by one, so worker threads can add up the
// result. The tolerance is relative above 1 and absolute below: an expected 140 may be off by
// 0.0014, an expected 0.5 by 0.00001. values needs at least as many entries as expected, in the
// same order; skip receives the index.
int mismatchesWith (const std::vector<float>& expected, const std::vector<float>& values,
                    const std::function<bool (int)>& skip = nullptr)
{
    int count = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if ((skip == nullptr || ! skip ((int) i)) && std::abs (values[i] - expected[i]) > 1.0e-5f * std::max (1.0f, std::abs (expected[i])))
            ++count;
    return count;
}

// In real units: a restore sets a switch's normalised value to exactly 0 or 1, a host may not.
std::vector<float> realValues (juce::AudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        values.push_back (ranged->convertFrom0to1 (ranged->getValue()));
    }
    return values;
}

// Draws one number per parameter in list order, so the same seed gives the same set of values.
void setRandomValues (juce::AudioProcessor& p, juce::Random& random)
{
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

// Stands in for a host: counts the announcements of value changes made on the message thread.
// The host's own writes (made with hostIsWriting set) do not come back to it.
struct HostSide : juce::AudioProcessorListener
{
    // Per thread, because a parameter calls its listeners on the thread that sets it. The flag
    // therefore tells whose write is being announced, even while several threads write at once.
    static inline thread_local bool hostIsWriting = false;

    // Atomic since announcements can arrive from several threads at the same time.
    std::atomic<int> onMessageThread { 0 };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        if (! hostIsWriting && juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++onMessageThread;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// The test framework builds a new fixture for each test, so values set in one do not reach the
// next.
struct SessionStateTest : ::testing::Test
{
    OndrixAudioProcessor processor;
};
} // namespace

TEST_F (SessionStateTest, NewInstanceBlobHoldsEveryValueAndNothingElse)
{
    const auto tree = treeOf (stateOf (processor));
    ASSERT_TRUE (tree.hasType ("Emberwick_state"));

    int params = 0, hidden = 0;
    for (const auto& child : tree)
    {
        params += child.hasType ("PARAM") ? 1 : 0;
        if (child.hasType ("hidden_param"))
        {
            ++hidden;
            EXPECT_EQ (child["param_name"].toString(), "oversampling");
            EXPECT_EQ ((double) child["param_val"], 0.0);
        }
    }
    // Tied to the number of saved parameters: adding or removing one means changing this count,
    // and the same count in RestoredStateTest.
    EXPECT_EQ (params, 46);
    EXPECT_EQ (hidden, 1);
    // Neither exists until something sets it. The round-trip test relies on this when it takes the
    // appearance of scale_fac_id as the sign that the swap has happened.
    EXPECT_FALSE (tree.getChildWithName ("Curr_Preset").isValid());
    EXPECT_FALSE (tree.hasProperty ("scale_fac_id"));
}

TEST_F (SessionStateTest, BlobHoldsTheValuesCurrentAtTheCall)
{
    // No message loop runs between the change and the call.
    processor.parameterManager.setValue ("input_gain", 7.5f);
    processor.parameterManager.setValue ("oversampling", 2.0f);
    const auto tree = treeOf (stateOf (processor));
    EXPECT_FLOAT_EQ ((float) tree.getChildWithProperty ("id", "input_gain")["value"], 7.5f);
    EXPECT_FLOAT_EQ ((float) tree.getChildWithProperty ("param_name", "oversampling")["param_val"], 2.0f);

    juce::MemoryBlock fromHostThread;
    processor.parameterManager.setValue ("Mix", 42.0f);
    // The save runs off the message thread, which is blocked in join meanwhile, so a save that
    // needed the message loop to run could not finish here.
    onHostThread ([&] { processor.getStateInformation (fromHostThread); });
    EXPECT_FLOAT_EQ ((float) treeOf (fromHostThread).getChildWithProperty ("id", "Mix")["value"], 42.0f);
}

TEST_F (SessionStateTest, RoundTripOnANewInstanceGivesTheSameBytes)
{
    processor.parameterManager.setValue ("drive_amp", 61.0f);
    processor.parameterManager.setValue ("Filter Lo Cut", 140.0f);
    processor.parameterManager.setValue ("reverb_type", 2.0f);
    processor.parameterManager.setValue ("oversampling", 3.0f);
    liveTree (processor).setProperty ("scale_fac_id", 1.25, nullptr);
    const auto blob = stateOf (processor);
    // Saving must not alter what the next save writes.
    EXPECT_EQ (stateOf (processor), blob);

    for (const bool fromHostThread : { false, true })
    {
        OndrixAudioProcessor other;
        if (fromHostThread)
            onHostThread ([&] { other.setStateInformation (blob.getData(), (int) blob.getSize()); });
        else
            other.setStateInformation (blob.getData(), (int) blob.getSize());

        SCOPED_TRACE (fromHostThread ? "restored on a host thread" : "restored on the message thread");
        EXPECT_FLOAT_EQ (other.parameterManager.getValue ("drive_amp"), 61.0f);
        EXPECT_NEAR (other.parameterManager.getValue ("Filter Lo Cut"), 140.0f, 1.0e-3f);
        EXPECT_FLOAT_EQ (other.parameterManager.getValue ("reverb_type"), 2.0f);
        EXPECT_FLOAT_EQ (other.parameterManager.getValue ("oversampling"), 3.0f);

        // Saved before the message loop has run. After a host-thread restore the live tree may
        // still be the old one, yet the blob must already hold the restored scale as well as the
        // values.
        juce::MemoryBlock again;
        onHostThread ([&] { other.getStateInformation (again); });
        EXPECT_EQ (again, blob);

        // Once the message thread has swapped the tree in, the live tree is the restored one.
        testing_support::pumpUntil ([&] { return liveTree (other).hasProperty ("scale_fac_id"); }, 2000);
        EXPECT_EQ ((double) liveTree (other)["scale_fac_id"], 1.25);
        EXPECT_EQ (stateOf (other), blob);
    }
}

TEST_F (SessionStateTest, BadBlobsLeaveTheStateAsItWas)
{
    // A new instance has oversampling 0 and no editor scale, so 1 and 1.75 expose a reset to the
    // initial state as well as a partly applied blob.
    processor.parameterManager.setValue ("gain_desk", -3.0f);
    processor.parameterManager.setValue ("oversampling", 1.0f);
    liveTree (processor).setProperty ("scale_fac_id", 1.75, nullptr);
    const auto before = stateOf (processor);

    // One processor goes through all the cases and before is taken once, so damage done by one
    // blob also shows in the cases after it.
    for (const auto& bad : state_blob_cases::badBlobs (before))
    {
        SCOPED_TRACE (bad.name);
        for (const bool fromHostThread : { false, true })
        {
            if (fromHostThread)
                onHostThread ([&] { processor.setStateInformation (bad.bytes.getData(), (int) bad.bytes.getSize()); });
            else
                processor.setStateInformation (bad.bytes.getData(), (int) bad.bytes.getSize());
            // A host-thread restore could leave work behind; running the loop gives a bad blob the
            // chance to do its harm before the comparison.
            testing_support::pumpMessages (5);

            const auto after = stateOf (processor);
            EXPECT_EQ (after, before);
            EXPECT_TRUE (treeOf (after).hasType ("Emberwick_state"));
            for (const auto* id : { "gain_desk", "input_gain", "Mix", "oversampling" })
                EXPECT_TRUE (std::isfinite (processor.parameterManager.getValue (id))) << id;
        }
    }
}

// An older or partial blob: without the internal value's child and without some parameters'.
// The internal value keeps its value, a parameter without a child takes its default, and every
// blob written after it holds every value again: on the host's thread before the message
// thread has taken the restored tree over (the copy it writes from lacks those children) as
// well as after.
TEST (SessionRestore, APartialBlobKeepsTheInternalValueAndTheNextBlobHoldsEveryValue)
{
    for (const bool fromHostThread : { false, true })
    {
        SCOPED_TRACE (fromHostThread ? "restored on a host thread" : "restored on the message thread");
        OndrixAudioProcessor processor;
        auto& pm = processor.parameterManager;
        pm.setValue ("oversampling", 2.0f);
        pm.setValue ("drive_amp", 61.0f);
        auto tree = treeOf (stateOf (processor));
        tree.removeChild (tree.getChildWithName ("hidden_param"), nullptr);
        tree.removeChild (tree.getChildWithProperty ("id", "drive_amp"), nullptr);
        tree.getChildWithProperty ("id", "Mix").setProperty ("value", 12.0, nullptr);
        const auto blob = state_blob_cases::streamOf (tree);

        if (fromHostThread)
            onHostThread ([&] { restore (processor, blob); });
        else
            restore (processor, blob);
        EXPECT_FLOAT_EQ (pm.getValue ("Mix"), 12.0f);
        EXPECT_FLOAT_EQ (pm.getValue ("drive_amp"), 0.0f);
        EXPECT_FLOAT_EQ (pm.getValue ("oversampling"), 2.0f);

        const auto holdsEveryValue = [&] (const juce::MemoryBlock& written) {
            const auto t = treeOf (written);
            int params = 0, hidden = 0;
            for (const auto& child : t)
            {
                params += child.hasType ("PARAM") ? 1 : 0;
                hidden += child.hasType ("hidden_param") ? 1 : 0;
            }
            EXPECT_EQ (params, 46);
            EXPECT_EQ (hidden, 1);
            EXPECT_FLOAT_EQ ((float) t.getChildWithProperty ("param_name", "oversampling")["param_val"], 2.0f);
            EXPECT_TRUE (t.getChildWithProperty ("id", "drive_amp").hasProperty ("value"));
            EXPECT_FLOAT_EQ ((float) t.getChildWithProperty ("id", "drive_amp")["value"], 0.0f);
            EXPECT_FLOAT_EQ ((float) t.getChildWithProperty ("id", "Mix")["value"], 12.0f);
        };

        juce::MemoryBlock beforeSwap;
        onHostThread ([&] { processor.getStateInformation (beforeSwap); });
        holdsEveryValue (beforeSwap);

        deliverPostedMessages();
        holdsEveryValue (stateOf (processor));
        juce::MemoryBlock afterSwap;
        onHostThread ([&] { processor.getStateInformation (afterSwap); });
        holdsEveryValue (afterSwap);
    }
}

// The host saves and restores on its own thread while the message thread changes the preset
// record and the editor scale: run under ThreadSanitizer, any shared access to the tree shows.
TEST (SessionStateConcurrent, HostThreadCallsDoNotOverlapMessageThreadChanges)
{
    OndrixAudioProcessor processor;
    const auto initial = stateOf (processor);
    std::atomic<bool> done { false };
    std::atomic<int> validBlobs { 0 };

    std::thread host ([&]
    {
        for (int i = 0; i < 200; ++i)
        {
            juce::MemoryBlock blob;
            processor.getStateInformation (blob);
            if (treeOf (blob).hasType ("Emberwick_state"))
                ++validBlobs;
            // Even rounds restore the blob just saved, which may hold a preset record and a scale;
            // odd rounds restore the initial one, which has neither. The swapped-in trees thus
            // differ in shape.
            processor.setStateInformation ((i % 2) == 0 ? blob.getData() : initial.getData(),
                                           (int) ((i % 2) == 0 ? blob.getSize() : initial.getSize()));
            processor.parameterManager.setValue ("input_gain", (float) (i % 24));
        }
        done = true;
    });

    for (int i = 0; ! done; ++i)
    {
        auto& tree = liveTree (processor);
        tree.setProperty ("scale_fac_id", 1.0 + (i % 10) * 0.1, nullptr);
        // Looked up again in each pass, since a restore of the initial blob can have removed the
        // record in between.
        auto record = tree.getOrCreateChildWithName ("Curr_Preset", nullptr);
        record.setProperty ("Curr_File", "/nowhere/Preset " + juce::String (i % 7) + ".ond", nullptr);
        record.setProperty ("Curr_Cat", "User", nullptr);
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        testing_support::pumpMessages (1);
    }
    host.join();
    testing_support::pumpMessages (20);

    EXPECT_EQ (validBlobs.load(), 200);
    EXPECT_TRUE (treeOf (stateOf (processor)).hasType ("Emberwick_state"));
}

// pluginval's state check, many times over, with the host's threads and the message thread all
// busy: one host thread automates some parameters throughout, another sets every parameter to a
// random value and then restores an earlier state, while the message thread runs what the
// restores hand it. A host's edit controller is not ready for calls from the plug-in's own
// message thread, so none may come from there.
TEST (SessionRestoreConcurrent, EveryRestoreWinsOverEarlierChangesAndNothingReachesTheHostFromTheMessageThread)
{
    OndrixAudioProcessor processor;
    const auto& parameters = processor.getParameters();

    juce::Random random (20241227);
    std::vector<juce::MemoryBlock> blobs;
    std::vector<std::vector<float>> expected;
    for (int i = 0; i < 2; ++i)
    {
        setRandomValues (processor, random);
        blobs.push_back (stateOf (processor));
    }
    // The expected values are read back after a restore instead of being taken from the random
    // numbers, so any rounding or snapping on the way through a blob is already in them.
    for (const auto& blob : blobs)
    {
        restore (processor, blob);
        expected.push_back (realValues (processor));
    }

    // Added only after the set-up: the writes above are made on this thread without hostIsWriting
    // and would be counted.
    HostSide host;
    processor.addListener (&host);

    // Picks indices 3, 10, 17 and so on. The automation thread may change these between a restore
    // and the reading, so the comparison inside the loop leaves them out.
    const auto automated = [] (int index) { return index % 7 == 3; };
    std::atomic<bool> stop { false }, done { false };
    std::atomic<int> mismatches { 0 };

    std::thread automation ([&]
    {
        HostSide::hostIsWriting = true;
        juce::Random r (7);
        while (! stop)
            for (int i = 0; i < parameters.size(); ++i)
                if (automated (i))
                    parameters[i]->setValueNotifyingHost (r.nextFloat());
    });

    std::thread hostUi ([&]
    {
        for (int round = 0; round < 150; ++round)
        {
            // This thread has ended before the restore starts, so its writes are all earlier than
            // the restore and none may survive it. Work they left for the message thread may still
            // be pending.
            onHostThread ([&]
            {
                HostSide::hostIsWriting = true;
                juce::Random r (round);
                setRandomValues (processor, r);
            });

            // Alternates the two states: round 0 restores the first, round 1 the second. A late
            // leftover from the previous round would bring back a wrong value.
            const auto which = (size_t) round % 2;
            restore (processor, blobs[which]);
            mismatches += mismatchesWith (expected[which], realValues (processor), automated);

            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
        }

        // Automation has to be over before the last restore; only then can the final checks
        // compare all the parameters without skipping any.
        stop = true;
        automation.join();
        restore (processor, blobs[0]);
        done = true;
    });

    // Waiting here also runs the message loop, so the work handed over by the restores is carried
    // out while the host threads are busy.
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return done.load(); }, 120000));
    hostUi.join();

    EXPECT_EQ (mismatches.load(), 0);
    EXPECT_EQ (mismatchesWith (expected[0], realValues (processor)), 0);
    // Whatever the last restore left for this thread changes no value either.
    deliverPostedMessages();
    EXPECT_EQ (mismatchesWith (expected[0], realValues (processor)), 0);
    EXPECT_EQ (host.onMessageThread.load(), 0);
    // host is destroyed before processor, as it was declared later, so it must be taken off the
    // listener list first.
    processor.removeListener (&host);
}

// A host restores on its own thread; before the message thread has taken the restored preset
// record and editor scale in, it changes them itself. Its change is the newer one.
TEST (SessionRestore, AChangeOnTheMessageThreadAfterAWaitingRestoreWins)
{
    const auto user = OndrixAudioProcessor::getPresetRootDirectory().getChildFile ("User");

    struct Case
    {
        const char* name;
        std::function<void (OndrixAudioProcessor&)> change;
        float driveAmp;          // expected afterwards
        const char* presetFile;  // the preset record afterwards, "" for none
        double scale;
    };
    // The waiting session holds drive_amp 10 and scale 1.25; the instance had 40 and 1.5 when
    // "Loud" was saved. Loading "Loud" gives 40 but keeps the session's 1.25, since a preset does
    // not bring a scale. Saving "Saved" stores the session's 10 and adds a record. Setting the
    // scale to 1.75 replaces only that, leaving 10 and no record.
    const Case cases[] = {
        { "preset load",
          [&] (OndrixAudioProcessor& p) { p.presetManager->loadPreset ({ user.getChildFile ("Loud.ond"), "User" }); },
          40.0f, "Loud.ond", 1.25 },
        { "preset save", [] (OndrixAudioProcessor& p) { p.savePreset ("Saved"); }, 10.0f, "Saved.ond", 1.25 },
        { "editor scale",
          [] (OndrixAudioProcessor& p) { p.parameterManager.getValueTreeState()->state.setProperty ("scale_fac_id", 1.75, nullptr); },
          10.0f, "", 1.75 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        user.deleteRecursively();
        OndrixAudioProcessor processor;
        auto& pm = processor.parameterManager;
        auto& live = pm.getValueTreeState()->state;

        pm.setValue ("drive_amp", 10.0f);
        live.setProperty ("scale_fac_id", 1.25, nullptr);
        const auto restored = stateOf (processor);  // no preset record in it

        pm.setValue ("drive_amp", 40.0f);
        live.setProperty ("scale_fac_id", 1.5, nullptr);
        processor.savePreset ("Loud");
        // Saving "Loud" made a record. With it removed, a record found afterwards can only come
        // from the change under test.
        live.removeChild (live.getChildWithName ("Curr_Preset"), nullptr);

        // The message loop is not run between these two calls, so the restore is still waiting
        // when the change is made.
        onHostThread ([&] { restore (processor, restored); });
        c.change (processor);

        const auto tree = treeOf (stateOf (processor));
        EXPECT_FLOAT_EQ (pm.getValue ("drive_amp"), c.driveAmp);
        EXPECT_EQ ((double) tree["scale_fac_id"], c.scale);
        const auto record = tree.getChildWithName ("Curr_Preset");
        if (juce::String (c.presetFile).isEmpty())
        {
            EXPECT_FALSE (record.isValid());
        }
        else
        {
            const auto file = user.getChildFile (c.presetFile);
            EXPECT_EQ (record["Curr_File"].toString(), file.getFullPathName());
            EXPECT_EQ (processor.presetManager->getCurrentPreset().file, file);
            // A preset file names itself.
            juce::MemoryBlock saved;
            ASSERT_TRUE (file.loadFileAsData (saved));
            EXPECT_EQ (treeOf (saved).getChildWithName ("Curr_Preset")["Curr_File"].toString(), file.getFullPathName());
        }

        // Nothing is left waiting that could change it later.
        deliverPostedMessages();
        // A leftover restore would put back the session's scale or drop the new record here, after
        // the checks above had passed.
        EXPECT_EQ (treeOf (stateOf (processor)).toXmlString(), tree.toXmlString());
    }
    user.deleteRecursively();
}

// A value too large for a float is taken as lying past its parameter's range, whichever thread
// restores it and whether it comes in a session or a preset.
TEST (SessionRestore, AFiniteValueBeyondAFloatTakesTheEndOfTheRangeOnEveryPath)
{
    const auto user = OndrixAudioProcessor::getPresetRootDirectory().getChildFile ("User");
    enum class Path { messageThread, hostThread, preset };

    for (const auto path : { Path::messageThread, Path::hostThread, Path::preset })
    {
        // Far past the largest float, about 3.4e38, so a plain conversion would give infinity.
        // Unlike the infinite values in badBlobs, which get the whole blob refused, these are
        // accepted and limited: 1e300 gives the range's end, -1e300 its start.
        for (const double huge : { 1.0e300, -1.0e300 })
        {
            SCOPED_TRACE (juce::String ((int) path) + " " + juce::String (huge));
            OndrixAudioProcessor processor;
            auto& pm = processor.parameterManager;
            // Known starting values, which a refused blob would leave in place.
            pm.setValue ("input_gain", 3.0f);
            pm.setValue ("reverb_type", 1.0f);
            pm.setValue ("oversampling", 1.0f);

            auto tree = treeOf (stateOf (processor));
            for (const auto* id : { "input_gain", "reverb_type" })
                tree.getChildWithProperty ("id", id).setProperty ("value", huge, nullptr);
            tree.getChildWithProperty ("param_name", "oversampling").setProperty ("param_val", huge, nullptr);
            const auto blob = state_blob_cases::streamOf (tree);

            if (path == Path::messageThread)
                restore (processor, blob);
            else if (path == Path::hostThread)
                onHostThread ([&] { restore (processor, blob); });
            else
            {
                const auto file = user.getChildFile ("Huge.ond");
                // The preset folder may not exist yet, and the test before this one deletes it.
                ASSERT_TRUE (user.createDirectory());
                ASSERT_TRUE (file.replaceWithData (blob.getData(), blob.getSize()));
                ASSERT_TRUE (processor.presetManager->loadPreset ({ file, "User" }));
                file.deleteFile();
            }

            for (const auto* id : { "input_gain", "reverb_type" })
            {
                const auto& range = pm.getParam (id)->getNormalisableRange();
                EXPECT_FLOAT_EQ (pm.getValue (id), huge > 0 ? range.end : range.start) << id;
            }
            // The internal value's range comes from the manager's own table, not from a parameter
            // object as above.
            const auto& hiddenRange = pm.getParameters().at ("oversampling").range;
            EXPECT_FLOAT_EQ (pm.getValue ("oversampling"), huge > 0 ? hiddenRange.end : hiddenRange.start);
        }
    }
}

// A host may leave a parameter between the values it can take (an on/off switch at 0.000627,
// a stepped one beside a step). Restoring a blob saved from there, on either thread, leaves
// every host parameter reading exactly what a new instance restored from the blob reads: the
// value-tree state alone would skip a parameter whose rounded value already equals the blob's.
TEST (SessionRestore, EveryPathLeavesTheValuesOfANewInstance)
{
    const auto normalisedValues = [] (juce::AudioProcessor& p) { return testing_support::normalisedValues (p.getParameters()); };
    const auto setAll = [] (juce::AudioProcessor& p, const std::vector<float>& values) {
        for (int i = 0; i < p.getParameters().size(); ++i)
            p.getParameters()[i]->setValueNotifyingHost (values[(size_t) i]);
    };

    juce::Random random (26);
    for (int round = 0; round < 4; ++round)
    {
        OndrixAudioProcessor live;
        const auto hostValues = testing_support::inBetweenValues (live.getParameters(), random);
        setAll (live, hostValues);
        const auto blob = stateOf (live);

        std::vector<float> expected;
        for (const bool fromHostThread : { false, true })
        {
            OndrixAudioProcessor fresh;
            if (fromHostThread)
                onHostThread ([&] { restore (fresh, blob); });
            else
                restore (fresh, blob);
            const auto values = normalisedValues (fresh);
            if (expected.empty())
                expected = values;
            EXPECT_EQ (values, expected) << "new instances restored on different threads differ";
        }

        for (const bool fromHostThread : { false, true })
        {
            SCOPED_TRACE (fromHostThread ? "restored on a host thread" : "restored on the message thread");
            setAll (live, hostValues);
            ASSERT_EQ (stateOf (live), blob);
            if (fromHostThread)
                onHostThread ([&] { restore (live, blob); });
            else
                restore (live, blob);
            const auto values = normalisedValues (live);
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_EQ (values[i], expected[i]) << live.getParameters()[(int) i]->getName (64) << ", set to " << hostValues[i];
            // Taking the rest of the tree over later sets no value.
            deliverPostedMessages();
            EXPECT_EQ (normalisedValues (live), values);
        }
    }
}

// A restore from a host thread hands the rest of the tree to the message thread, which takes it
// over in place in the blob's order: a child the live tree lacks (the preset record, an internal
// value's child naming no value) is added where the blob has it, and a second child for the same
// internal value is dropped, as the first one already holds it.
TEST (SessionRestore, TheTreeTakenOverFromAHostThreadRestoreFollowsTheBlob)
{
    OndrixAudioProcessor processor;
    auto tree = treeOf (stateOf (processor));
    ASSERT_FALSE (liveTree (processor).getChildWithName ("Curr_Preset").isValid());
    juce::ValueTree record ("Curr_Preset");
    record.setProperty ("Curr_File", "/elsewhere/First.ond", nullptr);
    record.setProperty ("Curr_Cat", "User", nullptr);
    tree.addChild (record, 3, nullptr);
    tree.getChildWithName ("hidden_param").setProperty ("param_val", 2.0, nullptr);
    tree.appendChild (juce::ValueTree ("hidden_param", { { "param_name", "oversampling" }, { "param_val", 3.0 } }), nullptr);
    tree.appendChild (juce::ValueTree ("hidden_param", { { "param_name", "retired_value" }, { "param_val", 1.0 } }), nullptr);
    const auto blob = state_blob_cases::streamOf (tree);

    onHostThread ([&] { restore (processor, blob); });
    deliverPostedMessages();

    const auto keyOf = [] (const juce::ValueTree& child) {
        return child.getType().toString() + ":" + child.getProperty ("id", child.getProperty ("param_name")).toString();
    };
    juce::StringArray expected, live;
    bool oversamplingSeen = false;
    for (const auto& child : tree)
    {
        const bool repeat = child.hasType ("hidden_param") && child["param_name"] == "oversampling" && std::exchange (oversamplingSeen, true);
        if (! repeat)
            expected.add (keyOf (child));
    }
    for (const auto& child : liveTree (processor))
        live.add (keyOf (child));
    EXPECT_EQ (live, expected);

    const auto taken = liveTree (processor).getChildWithName ("Curr_Preset");
    EXPECT_EQ (taken["Curr_File"].toString(), "/elsewhere/First.ond");
    EXPECT_EQ (taken["Curr_Cat"].toString(), "User");
    EXPECT_FLOAT_EQ ((float) liveTree (processor).getChildWithProperty ("param_name", "oversampling")["param_val"],
                     processor.parameterManager.getValue ("oversampling"));
}
