#include "PluginProcessor.h"
#include "PresetNameCases.h"
#include "InBetweenValues.h"
#include "StateBlobCases.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
juce::File presetRoot()
{
    return testing_support::scratchHome().getChildFile (".config/Quorlane/Emberwick/Presets");
}

juce::File userFolder()
{
    return presetRoot().getChildFile ("User");
}

juce::StringArray userFileNames()
{
    juce::StringArray names;
    for (const auto& f : userFolder().findChildFiles (juce::File::findFiles, false, "*"))
        names.add (f.getFileName());
    // Directory order is not defined, so the list is sorted, with case respected: capitals come
    // first, which puts "Warm2.ond" before "a.b.ond" in the expected lists.
    names.sort (false);
    return names;
}

struct UserPresetTest : ::testing::Test
{
    // Only the User folder is cleared; anything else below the preset root stays as it is.
    void SetUp() override { userFolder().deleteRecursively(); }

    // Called by the test rather than from SetUp, so files can be laid out before the constructor
    // scans them. A second call would destroy the earlier processor and leave references to it
    // dangling.
    OndrixAudioProcessor& makeProcessor()
    {
        processor = std::make_unique<OndrixAudioProcessor>();
        return *processor;
    }

    std::unique_ptr<OndrixAudioProcessor> processor;
};
} // namespace

TEST_F (UserPresetTest, ConstructionCreatesTheUserFolderAndScansIt)
{
    presetRoot().getChildFile ("Factory").createDirectory();
    // The content is no preset state, and nothing loads it: the file only gives the scan a
    // category to find.
    ASSERT_TRUE (presetRoot().getChildFile ("Factory/Clean.ond").replaceWithText ("not a state"));

    auto& p = makeProcessor();
    EXPECT_TRUE (userFolder().isDirectory());
    EXPECT_EQ (OndrixAudioProcessor::getPresetRootDirectory(), presetRoot());
    EXPECT_TRUE (p.presetManager->getCategoryNames().contains ("Factory"));

    // A second instance finds everything in place.
    OndrixAudioProcessor second;
    EXPECT_TRUE (userFolder().isDirectory());
}

TEST_F (UserPresetTest, SavingNeverOverwritesAndKeepsTheTypedName)
{
    auto& p = makeProcessor();
    p.savePreset ("Warm");
    p.savePreset ("Warm");
    p.savePreset ("Take 1");
    p.savePreset ("Take 1");
    p.savePreset ("a.b");
    // A repeated name gets a number starting at 2. It follows a letter directly ("Warm2") but a
    // digit only after an underscore ("Take 1_2"), which keeps it apart from "Take 12". The dot in
    // "a.b" is kept and not taken for an extension.
    EXPECT_EQ (userFileNames(), juce::StringArray ({ "Take 1.ond", "Take 1_2.ond", "Warm.ond", "Warm2.ond", "a.b.ond" }));

    // The last save becomes the current preset, and its name loses only the final extension:
    // "a.b.ond" gives "a.b", not "a".
    const auto current = p.presetManager->getCurrentPreset();
    EXPECT_EQ (current.file, userFolder().getChildFile ("a.b.ond"));
    EXPECT_EQ (current.name.toString(), "a.b");

    const auto blob = userFolder().getChildFile ("Warm.ond").loadFileAsString();
    EXPECT_FALSE (blob.isEmpty());
}

TEST_F (UserPresetTest, SavingRecreatesADeletedUserFolder)
{
    auto& p = makeProcessor();
    // Construction has already created the folder, so after this the save itself has to make it
    // again.
    userFolder().deleteRecursively();
    p.savePreset ("Again");
    EXPECT_TRUE (userFolder().getChildFile ("Again.ond").existsAsFile());
}

TEST_F (UserPresetTest, NamesFollowTheRuleAndStayInsideTheUserFolder)
{
    auto& p = makeProcessor();
    for (const auto& c : preset_name_cases::cases())
    {
        SCOPED_TRACE (("typed \"" + c.typed + "\"").toStdString());
        // Each case needs an empty folder: a file left by an earlier case could turn the same name
        // into a numbered copy and would show up in the listing.
        userFolder().deleteRecursively();
        userFolder().createDirectory();
        // An empty expected file stands for a typed name that is refused: the path comes back
        // empty and the save below writes nothing.
        EXPECT_EQ (OndrixAudioProcessor::userPresetFileFor (userFolder(), c.typed).getFullPathName(),
                   c.file.isNotEmpty() ? userFolder().getChildFile (c.file).getFullPathName() : juce::String());

        p.savePreset (c.typed);
        EXPECT_EQ (userFileNames(), c.file.isNotEmpty() ? juce::StringArray (c.file) : juce::StringArray());
    }

    // Nothing was written next to the preset folders or in /tmp.
    EXPECT_FALSE (presetRoot().getParentDirectory().getChildFile ("x.ond").exists());
    EXPECT_FALSE (presetRoot().getChildFile ("x.ond").exists());
    EXPECT_FALSE (juce::File ("/tmp/x.ond").exists());
}

TEST_F (UserPresetTest, LoadingKeepsTheMixLockAndWithItTheMix)
{
    auto& p = makeProcessor();
    auto& pm = p.parameterManager;
    // Bound to the state member itself, so a read after a load sees whatever tree the member then
    // holds.
    auto& tree = pm.getValueTreeState()->state;

    pm.setValue ("Mix", 80.0f);
    pm.setValue ("drive_amp", 40.0f);
    tree.setProperty ("scale_fac_id", 1.9, nullptr);
    p.savePreset ("Source");
    const ondrix::PresetManager::Preset preset (userFolder().getChildFile ("Source.ond"), "User");

    struct Case
    {
        bool lock;
        float mixAfter;
    };
    // With the lock on, the live mix of 30 outlasts the load; with it off, the saved 80 replaces
    // it. The drive goes from 0 to the saved 40 in both passes, which shows that the load took
    // effect.
    for (const auto& c : { Case { true, 30.0f }, Case { false, 80.0f } })
    {
        SCOPED_TRACE (c.lock ? "lock on" : "lock off");
        // No audio runs: the audio thread has only ever seen the lock off.
        pm.setValue ("mix_lock", c.lock ? 1.0f : 0.0f);
        pm.setValue ("Mix", 30.0f);
        pm.setValue ("drive_amp", 0.0f);
        tree.setProperty ("scale_fac_id", 1.3, nullptr);

        ASSERT_TRUE (p.presetManager->loadPreset (preset));
        EXPECT_FLOAT_EQ (pm.getValue ("mix_lock"), c.lock ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ (pm.getValue ("Mix"), c.mixAfter);
        EXPECT_FLOAT_EQ (pm.getValue ("drive_amp"), 40.0f);
        // The live 1.3 stays and the saved 1.9 is ignored, whatever the lock says.
        EXPECT_EQ ((double) tree["scale_fac_id"], 1.3);
        EXPECT_EQ (p.presetManager->getCurrentPreset().file, preset.file);
    }

    // Without a scale before the load, the preset's scale does not come in either.
    tree.removeProperty ("scale_fac_id", nullptr);
    ASSERT_TRUE (p.presetManager->loadPreset (preset));
    EXPECT_FALSE (tree.hasProperty ("scale_fac_id"));
}

// A preset loaded into an instance a host left between steps (a switch at 0.000627, say) leaves
// every host parameter at exactly what a new instance loading the same preset reads.
TEST_F (UserPresetTest, LoadingOverInBetweenValuesGivesWhatANewInstanceReads)
{
    auto& source = makeProcessor();
    source.parameterManager.setValue ("drive_amp", 40.0f);
    source.parameterManager.setValue ("power_pedal", 0.0f);
    source.savePreset ("Source");
    const ondrix::PresetManager::Preset preset (userFolder().getChildFile ("Source.ond"), "User");

    OndrixAudioProcessor fresh;
    ASSERT_TRUE (fresh.presetManager->loadPreset (preset));
    const auto expected = testing_support::normalisedValues (fresh.getParameters());

    juce::Random random (105);
    for (int round = 0; round < 4; ++round)
    {
        OndrixAudioProcessor live;
        auto hostValues = testing_support::inBetweenValues (live.getParameters(), random);
        for (int i = 0; i < live.getParameters().size(); ++i)
        {
            auto* parameter = live.getParameters()[i];
            // The lock is kept through a load; left just off, it lets the preset's mix in.
            if (parameter == live.parameterManager.getParam ("mix_lock"))
                hostValues[(size_t) i] = 6.27e-4f;
            parameter->setValueNotifyingHost (hostValues[(size_t) i]);
        }

        ASSERT_TRUE (live.presetManager->loadPreset (preset));
        const auto values = testing_support::normalisedValues (live.getParameters());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ (values[i], expected[i]) << live.getParameters()[(int) i]->getName (64) << ", set to " << hostValues[i];
    }
}

// Bytes the parameter manager refuses to load, handed to the processor's preset loader, change
// nothing: not the values, not the mix a lock holds, not the editor scale.
TEST_F (UserPresetTest, ARefusedPresetChangesNothing)
{
    auto& p = makeProcessor();
    auto& pm = p.parameterManager;
    pm.setValue ("mix_lock", 1.0f);
    pm.setValue ("Mix", 30.0f);
    pm.setValue ("drive_amp", 40.0f);
    pm.getValueTreeState()->state.setProperty ("scale_fac_id", 1.3, nullptr);
    juce::MemoryBlock before;
    p.getStateInformation (before);

    for (const auto& bad : state_blob_cases::badBlobs (before))
    {
        SCOPED_TRACE (bad.name);
        p.presetManager->presetLoader (bad.bytes.getData(), (int) bad.bytes.getSize());
        juce::MemoryBlock after;
        p.getStateInformation (after);
        EXPECT_EQ (after, before);
    }
}

// The host hears each parameter a preset load changes with its final value only: the values the
// load keeps (the lock, and with it the mix) never pass through the preset's.
TEST_F (UserPresetTest, LoadingAnnouncesNoPassingValueToTheHost)
{
    auto& p = makeProcessor();
    auto& pm = p.parameterManager;

    pm.setValue ("Mix", 80.0f);
    pm.setValue ("drive_amp", 40.0f);
    p.savePreset ("Source");
    const ondrix::PresetManager::Preset preset (userFolder().getChildFile ("Source.ond"), "User");

    struct Announcements : juce::AudioProcessorListener
    {
        std::vector<std::pair<int, float>> heard;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            heard.emplace_back (index, value);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } host;

    for (const bool lock : { true, false })
    {
        SCOPED_TRACE (lock ? "lock on" : "lock off");
        // No audio runs: the audio thread has only ever seen the lock off.
        pm.setValue ("mix_lock", lock ? 1.0f : 0.0f);
        pm.setValue ("Mix", 30.0f);
        pm.setValue ("drive_amp", 0.0f);

        // Attached after the setup writes and removed right after the load, so the values set
        // above are not recorded.
        p.addListener (&host);
        ASSERT_TRUE (p.presetManager->loadPreset (preset));
        p.removeListener (&host);

        EXPECT_FLOAT_EQ (pm.getValue ("Mix"), lock ? 30.0f : 80.0f);
        bool heardDrive = false;
        // Every recorded value is compared, not just the last one for a parameter. With the lock
        // on, a mix that went from 30 to 80 and back would leave the step to 80 in the list and
        // fail here.
        for (const auto& [index, value] : host.heard)
        {
            auto* parameter = p.getParameters()[index];
            EXPECT_FLOAT_EQ (value, parameter->getValue()) << parameter->getName (100);
            heardDrive = heardDrive || parameter == pm.getParam ("drive_amp");
        }
        // Without this the loop above would also pass on an empty list.
        EXPECT_TRUE (heardDrive);
        // One listener serves both passes; entries left from the first would be compared with the
        // parameter values of the second.
        host.heard.clear();
    }
}
