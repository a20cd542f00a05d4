// The preset buttons of the editor: stepping through the library, and the reset to defaults.
#include "EditorTestSupport.h"

#include <map>
#include <thread>
#include <set>

namespace
{
using editor_test::DesktopClicker;
using editor_test::EditorFixture;
using editor_test::GestureRecorder;

struct EditorPresets : EditorFixture
{
    void SetUp() override
    {
        openAt (1.0);
        clicker = std::make_unique<DesktopClicker> (*editor);
    }

    void TearDown() override { clicker.reset(); }

    ondrix::PresetManager& presets() { return *processor.presetManager; }
    juce::String currentName() { return presets().getCurrentPreset().name.toString(); }

    // A value away from the default, inside the range.
    float awayFromDefault (const juce::String& id)
    {
        if (auto* p = processor.parameterManager.getParam (id))
            return p->convertFrom0to1 (p->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
        const auto& record = processor.parameterManager.getParameters().at (id);
        return record.defaultValue == record.range.end ? record.range.start : record.range.end;
    }

    float defaultOf (const juce::String& id)
    {
        if (auto* p = processor.parameterManager.getParam (id))
            return p->convertFrom0to1 (p->getDefaultValue());
        return processor.parameterManager.getParameters().at (id).defaultValue;
    }

    std::unique_ptr<DesktopClicker> clicker;
};
} // namespace

TEST_F (EditorPresets, TheStepButtonsLoadTheNeighbouringPresets)
{
    set ("reverb_time", 1.0f);
    processor.savePreset ("Stepping 1");
    set ("reverb_time", 2.0f);
    processor.savePreset ("Stepping 2");
    ASSERT_EQ (currentName(), "Stepping 2");

    clicker->click (content().prevPresetButton);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return currentName() == "Stepping 1"; }, 2000));
    EXPECT_NEAR (value ("reverb_time"), 1.0f, 0.01f);
    EXPECT_EQ (content().presetCombo.getShownName(), "stepping 1");

    clicker->click (content().nextPresetButton);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return currentName() == "Stepping 2"; }, 2000));
    EXPECT_NEAR (value ("reverb_time"), 2.0f, 0.01f);
    EXPECT_EQ (content().presetCombo.getShownName(), "stepping 2");
}

TEST_F (EditorPresets, ResetRestoresEveryDefaultInsideGesturesButLeavesTheHostBypass)
{
    processor.savePreset ("Reset Source");
    ASSERT_EQ (currentName(), "Reset Source");
    const auto userFiles = processor.getPresetRootDirectory().getChildFile ("User").getNumberOfChildFiles (juce::File::findFiles);

    const auto& parameters = processor.parameterManager.getParameters();
    for (const auto& [id, record] : parameters)
        set (id, awayFromDefault (id));
    ASSERT_EQ (value ("host_bypass"), 1.0f);
    ASSERT_EQ (value ("mix_lock"), 1.0f);

    GestureRecorder recorder;
    processor.addListener (&recorder);
    // Power is off now, and the overlay lies over the reset button: press it programmatically.
    content().resetButton.triggerClick();
    testing_support::pumpUntil ([&] { return value ("power") == 1.0f; }, 1000);
    processor.removeListener (&recorder);

    for (const auto& [id, record] : parameters)
    {
        SCOPED_TRACE (id);
        if (id == "host_bypass")
            EXPECT_EQ (value (id), 1.0f); // still bypassed
        else
            EXPECT_NEAR (value (id), defaultOf (id), 1.0e-4f);
    }
    EXPECT_EQ (value ("Mix"), 100.0f); // even though the lock was on
    EXPECT_EQ (value ("mix_lock"), 0.0f);

    // Every host parameter that moved did so inside its own gesture, opened and closed once.
    EXPECT_TRUE (recorder.ungestured.empty());
    EXPECT_TRUE (recorder.open.empty());
    EXPECT_EQ (recorder.changed.size(), 45u); // the host parameters but the bypass
    for (const auto index : recorder.changed)
    {
        EXPECT_EQ (recorder.begun[index], 1) << index;
        EXPECT_EQ (recorder.ended[index], 1) << index;
    }
    EXPECT_EQ (recorder.begun.count (processor.getBypassParameter()->getParameterIndex()), 0u);

    // No file was read or written.
    EXPECT_EQ (processor.getPresetRootDirectory().getChildFile ("User").getNumberOfChildFiles (juce::File::findFiles),
               userFiles);
}

TEST_F (EditorPresets, AfterAResetTheBarAndTheSessionBothNameTheDefaultPreset)
{
    processor.savePreset ("Reset Named");
    ASSERT_EQ (content().presetCombo.getShownName(), "reset named");

    clicker->click (content().resetButton);
    EXPECT_EQ (content().presetCombo.getShownName(), "default preset");
    EXPECT_EQ (presets().getCurrentPreset().name, ondrix::PresetManager::Invalid);
    const auto record = state().getChildWithName (ondrix::PresetManager::CurrentPresetTreeId);
    EXPECT_EQ (juce::File (record[ondrix::PresetManager::CurrentPresetFileId].toString()).getFileNameWithoutExtension(),
               "Default Preset");
    ASSERT_TRUE (testing_support::deliverPostedMessages()); // nothing still on its way overrides it
    EXPECT_EQ (content().presetCombo.getShownName(), "default preset");

    // The session says the same when it is opened again.
    juce::MemoryBlock session;
    processor.getStateInformation (session);
    OndrixAudioProcessor restored;
    restored.setStateInformation (session.getData(), (int) session.getSize());
    ASSERT_TRUE (testing_support::deliverPostedMessages());
    OndrixAudioProcessorEditor reopened (restored);
    EXPECT_EQ (reopened.getEditorComponent().presetCombo.getShownName(), "default preset");
    EXPECT_EQ (restored.presetManager->getCurrentPreset().name, ondrix::PresetManager::Invalid);
}

TEST_F (EditorPresets, ClosingTheEditorWithEverythingOpenAndUpdatesPendingIsSafe)
{
    auto& c = content();
    c.presetCombo.setBrowserShown (true);
    clicker->click (c.saveButton);
    clicker->click (c.positionButtons[1]); // selects asynchronously
    std::thread host ([this] { set ("power_amp", 0.0f); });
    host.join(); // the power update is pending
    clicker.reset();
    editor.reset();

    // What was on its way to the closed editor arrives and is dropped.
    ASSERT_TRUE (testing_support::deliverPostedMessages());
    set ("power_amp", 1.0f);
    set ("power", 0.0f);
    ASSERT_TRUE (testing_support::deliverPostedMessages());
    EXPECT_EQ (value ("power"), 0.0f);

    // A second editor on the same processor starts from the current state.
    auto& again = open().getEditorComponent();
    EXPECT_TRUE (again.bypassComponent.isVisible());
    EXPECT_TRUE (again.amp.knob.isEnabled());
}
