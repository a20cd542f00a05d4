// What the editor's controls do when used: clicks go through the window's peer, so hit testing,
// click-through captions, the overlay and the knobs' extra mouse listeners all take part.
#include "EditorTestSupport.h"

#include <thread>

namespace
{
using editor_test::DesktopClicker;
using editor_test::EditorFixture;
using Component = OndrixEditorComponent;

// JUCE maps this modifier to Command on macOS and to Ctrl on the other desktop systems.
const juce::ModifierKeys commandKey { juce::ModifierKeys::commandModifier };

// Opens the editor at scale 1 and keeps a clicker for it. The clicker is built on the editor, so
// it is created after it and has to be reset before the editor goes; tests that reopen the editor
// follow the same order.
struct EditorBehaviour : EditorFixture
{
    void SetUp() override
    {
        openAt (1.0);
        clicker = std::make_unique<DesktopClicker> (*editor);
    }

    void TearDown() override { clicker.reset(); }

    void click (juce::Component& target, juce::ModifierKeys keys = {}) { clicker->click (target, keys); }
    // Takes a point of the 830 x 429 design, for spots that are not the middle of a component:
    // free background, captions and titles.
    void clickAt (float x, float y) { clicker->clickDesign (content(), { x, y }); }

    std::unique_ptr<DesktopClicker> clicker;
};

//==============================================================================
// Drive tabs.
enum class Press
{
    pedalTab,
    ampTab,
    deskTab,
    pedalKnob,
    ampKnob,
    deskKnob,
    freeArea,
    filterCaption,
    driveTitle
};

// The drive tab that should be open at the end. A single value can name no more than one tab,
// which is the rule the test checks.
enum class Open
{
    none,
    pedal,
    amp,
    desk
};

// A sequence of presses on a freshly opened editor. The name becomes part of the test's name, so
// it must be unique and made of letters, digits and underscores.
struct TabCase
{
    const char* name;
    std::vector<Press> presses;
    Open expected;
};

const TabCase tabCases[] = {
    { "AClosedTabOpens", { Press::pedalTab }, Open::pedal },
    { "AnotherTabTakesOver", { Press::pedalTab, Press::ampTab }, Open::amp },
    { "TheOpenTabCloses", { Press::ampTab, Press::ampTab }, Open::none },
    { "AnotherDriveKnobSwitches", { Press::pedalTab, Press::deskKnob }, Open::desk },
    { "TheOpenTabsKnobKeepsIt", { Press::pedalTab, Press::pedalKnob }, Open::pedal },
    { "AFreeSpotCloses", { Press::deskTab, Press::freeArea }, Open::none },
    { "APressThroughACaptionCloses", { Press::ampTab, Press::filterCaption }, Open::none },
    { "ATitleTakesThePress", { Press::ampTab, Press::driveTitle }, Open::amp },
    { "WithNoTabOpenAKnobOpensNothing", { Press::ampKnob, Press::freeArea }, Open::none },
    { "SwitchingTwice", { Press::pedalTab, Press::ampKnob, Press::deskKnob }, Open::desk },
};

// Turns the entries of a case into real clicks. Tabs and knobs are clicked as components, the
// remaining places by design coordinates.
struct DriveTabs : EditorBehaviour, ::testing::WithParamInterface<TabCase>
{
    void press (Press p)
    {
        auto& c = content();
        switch (p)
        {
            case Press::pedalTab:      click (c.pedalTab); break;
            case Press::ampTab:        click (c.ampTab); break;
            case Press::deskTab:       click (c.deskTab); break;
            case Press::pedalKnob:     click (c.pedal.knob); break;
            case Press::ampKnob:       click (c.amp.knob); break;
            case Press::deskKnob:      click (c.desk.knob); break;
            // Lies left of and below the edit boxes' captions, which begin at x = 260 and end at y
            // = 396, so it stays free whichever tab is open.
            case Press::freeArea:      clickAt (250.0f, 400.0f); break;
            // Inside the drive filter's caption, which spans x 264 to 305 and y 262 to 298, but
            // below its switch, which ends at y = 272. The press therefore falls through to the
            // background and not to the switch.
            case Press::filterCaption: clickAt (284.0f, 290.0f); break;
            // Inside the drive section's title, which spans x 391 to 440 and y 260 to 274. Unlike
            // a caption, it does not let the press through to close the tab.
            case Press::driveTitle:    clickAt (415.0f, 267.0f); break;
        }
    }
};
} // namespace

TEST_P (DriveTabs, AtMostOneTabIsOpenAndItsEditBoxesShow)
{
    for (const auto p : GetParam().presses)
        press (p);

    auto& c = content();
    const auto open = GetParam().expected;
    // The buttons' toggle states and the component's own flags record the same fact separately, so
    // both are compared; a path that updates one without the other fails here.
    EXPECT_EQ (c.pedalTab.getToggleState(), open == Open::pedal);
    EXPECT_EQ (c.ampTab.getToggleState(), open == Open::amp);
    EXPECT_EQ (c.deskTab.getToggleState(), open == Open::desk);
    EXPECT_EQ (c.pedalTabOpen, open == Open::pedal);
    EXPECT_EQ (c.ampTabOpen, open == Open::amp);
    EXPECT_EQ (c.deskTabOpen, open == Open::desk);

    int shown = 0;
    for (auto* editBox : c.editBoxes)
    {
        const bool expected = (editBox->stage == Component::Stage::pedal && open == Open::pedal)
                           || (editBox->stage == Component::Stage::amp && open == Open::amp)
                           || (editBox->stage == Component::Stage::desk && open == Open::desk);
        EXPECT_EQ (editBox->box.isVisible(), expected) << editBox->box.getName();
        EXPECT_EQ (editBox->label.isVisible(), expected);
        // Counts the boxes that belong to the open tab, not those seen to be visible. The total
        // below thus proves that the list holds the right number of boxes for the stage.
        shown += expected ? 1 : 0;
    }
    // The pedal has three edit boxes, the amp and the desk five each.
    EXPECT_EQ (shown, open == Open::none ? 0 : open == Open::pedal ? 3 : 5);
}

INSTANTIATE_TEST_SUITE_P (Presses, DriveTabs, ::testing::ValuesIn (tabCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Stage power switches.
namespace
{
// A stage's power parameter and what it switches. The knob is given as a pointer to member, so the
// table can exist before any editor does and is applied to whichever editor is open.
struct PowerCase
{
    const char* powerId;
    Component::LabelledKnob Component::*knob;
    // True where the knob's name is disabled along with it. The three drive stages leave their
    // names enabled.
    bool labelFollows;
    // The stage whose edit boxes follow the switch, or -1 for a switch that has none.
    int stage; // Stage, or -1
};

const PowerCase powerCases[] = {
    { "power_pedal", &Component::pedal, false, (int) Component::Stage::pedal },
    { "power_amp", &Component::amp, false, (int) Component::Stage::amp },
    { "power_desk", &Component::desk, false, (int) Component::Stage::desk },
    { "power_color_lo", &Component::loShelf, true, -1 },
    { "power_color_hi", &Component::hiShelf, true, -1 },
    { "power_verb", &Component::blend, true, -1 },
};

struct StagePower : EditorBehaviour, ::testing::WithParamInterface<PowerCase>
{
    // The controls the switch governs, and a sample of those it must leave alone.
    std::vector<juce::Component*> governed()
    {
        const auto& c = GetParam();
        auto& knob = content().*c.knob;
        std::vector<juce::Component*> result { &knob.knob };
        if (c.labelFollows)
            result.push_back (&knob.label);
        // With a stage of -1 nothing matches and no box is added. So "power_pedal" governs its
        // knob plus three boxes with their labels, seven components, while "power_verb" governs
        // its knob and label.
        for (auto* editBox : content().editBoxes)
            if ((int) editBox->stage == c.stage)
                result.insert (result.end(), { &editBox->box, &editBox->label });
        return result;
    }

    std::vector<juce::Component*> others()
    {
        auto& c = content();
        std::vector<juce::Component*> result { &c.pedal.label, &c.amp.label, &c.desk.label, &c.pedalTab,
                                               &c.inMeterLeft, &c.dryWet.knob, &c.time.knob };
        // Adding the knobs of the five other switches exposes a switch that reaches into a
        // neighbouring stage.
        for (const auto& other : powerCases)
            if (other.knob != GetParam().knob)
                result.push_back (&(c.*other.knob).knob);
        for (auto* editBox : c.editBoxes)
            if ((int) editBox->stage != GetParam().stage)
                result.push_back (&editBox->box);
        return result;
    }

    // Only the governed controls vary with the argument. The others must be enabled in both
    // directions, which holds as long as the remaining power switches are on.
    void expectEnabled (bool governedOn)
    {
        for (auto* g : governed())
            EXPECT_EQ (g->isEnabled(), governedOn);
        for (auto* o : others())
            EXPECT_TRUE (o->isEnabled());
    }
};
} // namespace

TEST_P (StagePower, ACommandClickOnTheKnobTogglesItsStageInsideAGestureAndTheRowFollows)
{
    const auto& c = GetParam();
    auto& knob = (content().*c.knob).knob;
    const auto knobValue = knob.getValue();
    const auto hostIndex = processor.parameterManager.getParam (c.powerId)->getParameterIndex();

    click (knob); // an ordinary click leaves the switch alone
    EXPECT_EQ (value (c.powerId), 1.0f);

    // Attached after the ordinary click, so that it records nothing but the two command clicks.
    editor_test::GestureRecorder recorder;
    processor.addListener (&recorder);
    click (knob, commandKey);
    EXPECT_EQ (value (c.powerId), 0.0f);
    // The parameter has changed already, but the controls may follow through the message loop, so
    // the knob is waited for before the rest of the row is checked.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return ! knob.isEnabled(); }, 1000));
    expectEnabled (false);

    click (knob, commandKey);
    processor.removeListener (&recorder);
    EXPECT_EQ (value (c.powerId), 1.0f);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return knob.isEnabled(); }, 1000));
    expectEnabled (true);

    // Each switch reached the host inside a gesture of its own.
    EXPECT_TRUE (recorder.changed.count (hostIndex) == 1);
    EXPECT_TRUE (recorder.ungestured.empty());
    EXPECT_TRUE (recorder.open.empty());
    // Off and on again are two changes, so two gestures begin and two end. A single gesture around
    // both, or one left open, would fail.
    EXPECT_EQ (recorder.begun[hostIndex], 2);
    EXPECT_EQ (recorder.ended[hostIndex], 2);

    EXPECT_EQ (knob.getValue(), knobValue); // a click without a drag moves no value
}

TEST_P (StagePower, AnEditorOpenedWithTheStageOffShowsItOff)
{
    // Set before the new editor exists. It gets no change to react to and has to read the state
    // while it is being built; nothing is pumped before the check.
    set (GetParam().powerId, 0.0f);
    clicker.reset();
    editor.reset();
    open();
    expectEnabled (false);
}

INSTANTIATE_TEST_SUITE_P (Stages, StagePower, ::testing::ValuesIn (powerCases),
                          [] (const auto& info) { return std::string (info.param.powerId); });

// Runs under ThreadSanitizer in CI.
struct StagePowerConcurrent : StagePower
{
};

TEST_P (StagePowerConcurrent, AHostChangeOnAnotherThreadWaitsForTheMessageThread)
{
    const auto& c = GetParam();
    std::thread host ([&]
    {
        // Several quick changes; the last one counts.
        set (c.powerId, 0.0f);
        set (c.powerId, 1.0f);
        set (c.powerId, 0.0f);
    });
    // The test blocks the message thread until the host thread has finished, so no update can have
    // been delivered when the governed controls are checked next.
    host.join();

    // Nothing touched on the host's thread; the update runs on the message thread.
    for (auto* g : governed())
        EXPECT_TRUE (g->isEnabled());
    auto& knob = (content().*c.knob).knob;
    // The values went 0, 1, 0. The update has to use the value current at delivery, which is off.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return ! knob.isEnabled(); }, 1000));
    expectEnabled (false);
}

INSTANTIATE_TEST_SUITE_P (Stages, StagePowerConcurrent, ::testing::ValuesIn (powerCases),
                          [] (const auto& info) { return std::string (info.param.powerId); });

//==============================================================================
// The main power button and its overlay.
TEST_F (EditorBehaviour, PowerOffFromTheHostShowsTheOverlayDisablesTheMetersAndClosesTheBrowser)
{
    auto& c = content();
    // Opens the browser directly, without a click, so that the power change is the one thing that
    // can close it.
    c.presetCombo.setBrowserShown (true);
    ASSERT_TRUE (c.presetWindow.isVisible());

    set ("power", 0.0f);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return ! c.powerButton.getToggleState(); }, 1000));
    // Waiting for the button is enough: overlay, browser, closer and meters have to change in the
    // same delivery, as nothing more is pumped.
    EXPECT_TRUE (c.bypassComponent.isVisible());
    EXPECT_FALSE (c.presetWindow.isVisible());
    EXPECT_FALSE (c.windowCloser.isVisible());
    for (auto* meter : { &c.inMeterLeft, &c.inMeterRight, &c.outMeterLeft, &c.outMeterRight })
        EXPECT_FALSE (meter->isEnabled());

    set ("power", 1.0f);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return c.powerButton.getToggleState(); }, 1000));
    EXPECT_FALSE (c.bypassComponent.isVisible());
    for (auto* meter : { &c.inMeterLeft, &c.inMeterRight, &c.outMeterLeft, &c.outMeterRight })
        EXPECT_TRUE (meter->isEnabled());

    // No closer is left behind to swallow the next click.
    click (c.duckKey.toggle);
    EXPECT_EQ (value ("duck_key"), 1.0f);
}

TEST_F (EditorBehaviour, UnderTheOverlayOnlyThePowerButtonAndTheSaveDialogTakeClicks)
{
    auto& c = content();
    click (c.powerButton);
    EXPECT_EQ (value ("power"), 0.0f);
    ASSERT_TRUE (c.bypassComponent.isVisible());

    // Three kinds of input aimed below the overlay: a command click on a knob, a switch and a tab.
    // All must leave their state as it was.
    click (c.blend.knob, commandKey);
    click (c.duckKey.toggle);
    click (c.ampTab);
    EXPECT_EQ (value ("power_verb"), 1.0f);
    EXPECT_EQ (value ("duck_key"), 0.0f);
    EXPECT_FALSE (c.ampTab.getToggleState());

    // Shown directly, because the save button itself lies under the overlay and could not open it
    // now.
    c.saveWindow.setVisible (true);
    click (c.saveWindow.getCancelButton());
    EXPECT_FALSE (c.saveWindow.isVisible());

    click (c.powerButton);
    EXPECT_EQ (value ("power"), 1.0f);
    EXPECT_FALSE (c.bypassComponent.isVisible());
    // The same switch that ignored the click above now reacts, which shows that the overlay was
    // what held the click back.
    click (c.duckKey.toggle);
    EXPECT_EQ (value ("duck_key"), 1.0f);
}

TEST_F (EditorBehaviour, AnEditorOpenedWhilePowerIsOffStartsDimmed)
{
    set ("power", 0.0f);
    clicker.reset();
    editor.reset();
    // No messages are pumped after opening, so the overlay and the meters must be right from
    // construction.
    auto& c = open().getEditorComponent();
    EXPECT_FALSE (c.powerButton.getToggleState());
    EXPECT_TRUE (c.bypassComponent.isVisible());
    for (auto* meter : { &c.inMeterLeft, &c.inMeterRight, &c.outMeterLeft, &c.outMeterRight })
        EXPECT_FALSE (meter->isEnabled());
}

//==============================================================================
// Browser, closer, save dialog and the reverb position buttons.
TEST_F (EditorBehaviour, APressOutsideTheBrowserClosesIt)
{
    auto& c = content();
    click (c.presetCombo);
    ASSERT_TRUE (c.presetWindow.isVisible());
    EXPECT_TRUE (c.windowCloser.isVisible());

    // The bar and its buttons lie under the closer: this press only closes.
    click (c.nextPresetButton);
    EXPECT_FALSE (c.presetWindow.isVisible());
    EXPECT_FALSE (c.windowCloser.isVisible());
}

TEST_F (EditorBehaviour, ThePowerButtonClosesTheBrowserTogetherWithItsCloser)
{
    auto& c = content();
    click (c.presetCombo);
    ASSERT_TRUE (c.presetWindow.isVisible());
    ASSERT_TRUE (c.windowCloser.isVisible());

    // The power button lies in front of the closer, so this press never reaches the closer. The
    // power change itself has to hide both the browser and the closer.
    click (c.powerButton);
    EXPECT_EQ (value ("power"), 0.0f);
    EXPECT_FALSE (c.presetWindow.isVisible());
    EXPECT_FALSE (c.windowCloser.isVisible());

    // Back on, the next press reaches the control it was aimed at.
    click (c.powerButton);
    EXPECT_EQ (value ("power"), 1.0f);
    click (c.duckKey.toggle);
    EXPECT_EQ (value ("duck_key"), 1.0f);
}

TEST_F (EditorBehaviour, TheSaveButtonOpensTheSaveDialog)
{
    auto& c = content();
    click (c.saveButton);
    EXPECT_TRUE (c.saveWindow.isVisible());
}

TEST_F (EditorBehaviour, APositionButtonSelectsItsReverbPosition)
{
    auto& c = content();
    // No index follows itself in this order, so after the first click the selection has to move
    // every time.
    for (const int index : { 2, 0, 3, 1 })
    {
        click (c.positionButtons[(size_t) index]);
        EXPECT_EQ (c.distortionPosition.getSelectedItemIndex(), index);
        // The selection is there right after the click, while the parameter is given time to
        // follow through the message loop. Its value is the index itself, not a normalised one.
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return value ("distortion_pos") == (float) index; }, 1000)) << index;
    }
}

TEST_F (EditorBehaviour, ACaptionLetsTheClickThroughToTheSwitchBeneathIt)
{
    // (210, 305) lies on the caption "key" and on the duck key switch below it.
    ASSERT_TRUE (content().duckKey.caption.getBounds().contains (210, 305));
    clickAt (210.0f, 305.0f);
    EXPECT_EQ (value ("duck_key"), 1.0f);
}
