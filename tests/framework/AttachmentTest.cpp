/*
 * Checks that the slider, button and combo box attachments carry values both ways between a JUCE
 * control and a registry parameter. Each test binds a control to a parameter of the shared
 * fixture, changes one side, then reads the other. A HostRecorder, where used, shows whether the
 * change reached the host bare or wrapped in a gesture. The slider tests run once for each row of
 * a case table, while the text, button and combo box tests pick their parameters by id.
 */
#include "ButtonAttachment.h"
#include "ComboBoxAttachment.h"
#include "ControlTestSupport.h"
#include "SliderAttachment.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
juce::Array<ondrix::ParamData> attachmentRecords()
{
    auto frequency = makeFloat ("freq", 20.0f, 20000.0f, 1000.0f, "Hz");
    // Replaces the range from makeFloat, so that the slider tests also cover a mapping whose
    // middle is the geometric mean and not the arithmetic one.
    frequency.range = ondrix::ParamData::generateFrequencyRange (20.0f, 20000.0f, 0.0f, 1.0f);

    return { makeBool ("switch", false),
             makeInt ("steps", 0.0f, 10.0f, 3.0f),
             makeFloat ("gain", -60.0f, 0.0f, -6.0f, "dB", 0.0f, 2.0f),
             makeChoice ("mode", { "Plate", "Hall", "Spring", "Room" }, 1.0f),
             frequency,
             makeFloat ("level", 0.0f, 1.0f, 0.0f) };
}

struct AttachmentFixture : ::testing::Test
{
    // The records must be registered before a test body runs, since an attachment to an unknown id
    // throws.
    AttachmentFixture() { processor.registerRecords (attachmentRecords()); }

    int indexOf (const juce::String& id) const { return manager.getParam (id)->getParameterIndex(); }

    RegistryProcessor processor;
    // Refers into processor, so it has to stay declared after it: members are initialised in
    // declaration order.
    ondrix::ParameterManager& manager = processor.manager;
};

// One parameter of each kind, with a value to reach from either side and where it sits.
struct SliderCase
{
    const char* id;
    double value;       // real units, a legal value of the parameter
    double proportion;  // where the slider sits for it
    double tolerance;
};

// The proportion is the position within the range after skew. Steps 7 of 0 to 10 gives 0.7, and
// mode 2 of the indices 0 to 3 gives 2/3. Gain -15 lies 45 above -60 in a length of 60, so 0.75,
// which skew 2 turns into 0.5625. For freq, sqrt (20 * 20000) is about 632.456.
const SliderCase sliderCases[] = {
    { "switch", 1.0, 1.0, 1.0e-6 },
    { "steps", 7.0, 0.7, 1.0e-6 },
    { "gain", -15.0, std::pow (0.75, 2.0), 1.0e-4 }, // skew 2: proportion = ((v - start) / length)^2
    { "mode", 2.0, 2.0 / 3.0, 1.0e-6 },
    { "freq", 632.456, 0.5, 1.0e-3 },                // the geometric mean sits in the middle
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SliderCase. Without it a failing case would be printed as raw bytes.
void PrintTo (const SliderCase& c, std::ostream* os) { *os << c.id; }

struct SliderAttachmentTest : AttachmentFixture, ::testing::WithParamInterface<SliderCase>
{
    SliderAttachmentTest()
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        // Without a text box the track can use the width of the slider, which the drag from x = 10
        // to x = 190 relies on.
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setBounds (0, 0, 200, 20);
    }

    // A fixture member outlives the attachments, which are locals of the test bodies and refer to
    // this slider.
    juce::Slider slider;
};

TEST_P (SliderAttachmentTest, ControlFollowsTheParameterWithoutEchoingIt)
{
    const auto& c = GetParam();
    ondrix::SliderAttachment attachment (manager, c.id, slider);
    // Created after the attachment, so that nothing sent while binding is recorded.
    HostRecorder host (processor);

    manager.setValue (c.id, (float) c.value);

    // The tolerance is relative for large values and absolute below 1: at 632.456 with 1.0e-3 it
    // allows about 0.63, at 1.0 with 1.0e-6 just 1.0e-6.
    EXPECT_NEAR (slider.getValue(), c.value, c.tolerance * std::max (1.0, std::abs (c.value)));
    EXPECT_NEAR (slider.valueToProportionOfLength (slider.getValue()), c.proportion, c.tolerance);
    EXPECT_EQ (host.sequence(), "change"); // the registry's own write only: no gesture, no echo
}

TEST_P (SliderAttachmentTest, ControlChangeReachesTheParameterInRealUnits)
{
    const auto& c = GetParam();
    ondrix::SliderAttachment attachment (manager, c.id, slider);

    // Starting from the proportion makes the slider's own mapping part of the test: for freq, 0.5
    // has to come out near 632.456, not near the arithmetic middle of 10010.
    slider.setValue (slider.proportionOfLengthToValue (c.proportion), juce::sendNotificationSync);

    EXPECT_NEAR (manager.getValue (c.id), c.value, c.tolerance * std::max (1.0, std::abs (c.value)));
}

TEST_P (SliderAttachmentTest, ValueSetOutsideADragIsWrappedInItsOwnGesture)
{
    const auto& c = GetParam();
    ondrix::SliderAttachment attachment (manager, c.id, slider);
    HostRecorder host (processor);

    slider.setValue (c.value, juce::sendNotificationSync);

    EXPECT_EQ (host.sequence(), "begin change end");
    for (const auto& e : host.events)
        EXPECT_EQ (e.index, indexOf (c.id));
}

TEST_P (SliderAttachmentTest, DragGivesExactlyOneGesture)
{
    const auto& c = GetParam();
    ondrix::SliderAttachment attachment (manager, c.id, slider);
    // Starts at the bottom of the range, before the recorder exists, so the drag to the right has
    // to raise the value and this write stays out of the sequence.
    slider.setValue (slider.getMinimum(), juce::sendNotificationSync);
    HostRecorder host (processor);

    dragComponent (slider, { 10.0f, 10.0f }, { 190.0f, 10.0f });

    // The drag moves in several steps, and sequence() collapses neighbouring changes into one. A
    // gesture opened per step would still show up as repeated "begin" and "end".
    EXPECT_EQ (host.sequence(), "begin change end");
    EXPECT_GT (manager.getValue (c.id), (float) slider.getMinimum());
}

TEST_P (SliderAttachmentTest, DoubleClickAndAltClickReturnToTheDefault)
{
    const auto& c = GetParam();
    ondrix::SliderAttachment attachment (manager, c.id, slider);
    const auto defaultValue = manager.parameters.at (c.id).defaultValue;

    for (const bool altClick : { false, true })
    {
        SCOPED_TRACE (altClick ? "alt-click" : "double-click");
        // Moves away from the default first, for instance gain to -15 with a default of -6;
        // otherwise the reset would have nothing to change. The recorder is created afterwards and
        // anew for each pass.
        slider.setValue (c.value, juce::sendNotificationSync);
        HostRecorder host (processor);

        const auto e = mouseAt (slider, { 50.0f, 10.0f }, { 50.0f, 10.0f }, altClick ? juce::ModifierKeys::altModifier : 0, 2);
        if (altClick)
        {
            // The alt-click takes effect through the ordinary press and release, so both are sent;
            // the double-click has a callback of its own.
            slider.mouseDown (e);
            slider.mouseUp (e);
        }
        else
        {
            slider.mouseDoubleClick (e);
        }

        EXPECT_NEAR (manager.getValue (c.id), defaultValue, 1.0e-3 * std::max (1.0f, std::abs (defaultValue)));
        EXPECT_EQ (host.sequence(), "begin change end");
        // sequence() would hide a second write next to the first, so the number of changes is
        // checked separately.
        EXPECT_EQ (host.count ("change"), 1);
    }
}

TEST_P (SliderAttachmentTest, HostThreadChangeMovesTheControlOnTheMessageThread)
{
    const auto& c = GetParam();
    ondrix::SliderAttachment attachment (manager, c.id, slider);
    HostRecorder host (processor);

    std::thread hostThread ([&] { manager.setValue (c.id, (float) c.value); });
    // The thread has finished before messages are pumped, so the slider's move has to come from
    // the message loop and not from the thread that set the value.
    hostThread.join();

    EXPECT_TRUE (testing_support::pumpUntil ([&] { return std::abs (slider.getValue() - c.value) < 1.0e-3 * std::max (1.0, c.value); }, 2000));
    EXPECT_EQ (host.sequence(), "change");
}

// The id becomes the suffix of the test name, so ids in the table must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (EveryKind, SliderAttachmentTest, ::testing::ValuesIn (sliderCases),
                          [] (const auto& info) { return std::string (info.param.id); });

using SliderAttachmentText = AttachmentFixture;

TEST_F (SliderAttachmentText, SliderUsesTheParameterTextConversions)
{
    struct Case { const char* id; double value; const char* text; const char* typed; double typedValue; };
    // The first pair checks value to text, the second typed text to value. Typed text may leave
    // out the unit, as in "-12.5", and differ in case: "spring" finds the third choice, index 2.
    const Case cases[] = {
        { "gain", -6.25, "-6.2dB", "-12.5", -12.5 },
        { "mode", 3.0, "Room", "spring", 2.0 },
        { "switch", 1.0, "On", "off", 0.0 },
        { "steps", 4.0, "4", "9", 9.0 }, // int parameters keep JUCE's own text
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        juce::Slider slider;
        ondrix::SliderAttachment attachment (manager, c.id, slider);
        EXPECT_EQ (slider.getTextFromValue (c.value), c.text);
        EXPECT_DOUBLE_EQ (slider.getValueFromText (c.typed), c.typedValue);
    }
}

TEST_F (SliderAttachmentText, ConstructionShowsTheCurrentValueAndUnknownIdThrows)
{
    // Set before the attachment exists, so the slider can show -30 only if construction reads the
    // current value. The double-click value must still be the default of -6.
    manager.setValue ("gain", -30.0f);
    juce::Slider slider;
    ondrix::SliderAttachment attachment (manager, "gain", slider);
    EXPECT_NEAR (slider.getValue(), -30.0, 1.0e-4);
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), -6.0);

    juce::Slider other;
    EXPECT_THROW (ondrix::SliderAttachment (manager, "nothing", other), std::out_of_range);
}

//==============================================================================
struct ButtonAttachmentTest : AttachmentFixture
{
    ButtonAttachmentTest() { button.setClickingTogglesState (true); }
    juce::ToggleButton button;
};

TEST_F (ButtonAttachmentTest, ParameterSwitchesTheButtonAboveOneHalf)
{
    // A continuous parameter is used here, because a bool has no values around the threshold.
    ondrix::ButtonAttachment attachment (manager, "level", button);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    HostRecorder host (processor);

    struct Case { float value; bool on; int clicks; };
    // The clicks are a running total. 0.5 is not above one half, so the button stays off and
    // nothing fires; 0.7 switches it on for the first click, and 0.2 switches it off for the
    // second.
    for (const auto& c : { Case { 0.5f, false, 0 }, Case { 0.7f, true, 1 }, Case { 0.2f, false, 2 } })
    {
        manager.setValue ("level", c.value);
        EXPECT_EQ (button.getToggleState(), c.on) << c.value;
        EXPECT_EQ (clicks, c.clicks) << c.value; // the button's own handlers run as for a click
    }

    // The attachment ignores those clicks: only the registry's own writes reach the host.
    EXPECT_EQ (host.count ("begin"), 0);
    EXPECT_EQ (host.count ("change"), 3);
}

TEST_F (ButtonAttachmentTest, ClickWritesOneOrZeroInsideAGesture)
{
    ondrix::ButtonAttachment attachment (manager, "switch", button);
    HostRecorder host (processor);

    button.triggerClick();
    // triggerClick() delivers the click through the message loop, so the state flips only while
    // messages are pumped.
    testing_support::pumpUntil ([&] { return button.getToggleState(); }, 1000);
    EXPECT_FLOAT_EQ (manager.getValue ("switch"), 1.0f);
    EXPECT_EQ (host.sequence(), "begin change end");

    // Drops the first click's events, so that the next sequence describes the second click alone.
    host.clear();
    button.triggerClick();
    testing_support::pumpUntil ([&] { return ! button.getToggleState(); }, 1000);
    EXPECT_FLOAT_EQ (manager.getValue ("switch"), 0.0f);
    EXPECT_EQ (host.sequence(), "begin change end");
}

//==============================================================================
struct ComboBoxAttachmentTest : AttachmentFixture
{
    // Item ids start at 1 because JUCE reserves id 0 for no selection. The index is what matches
    // the parameter value, so "Hall" has id 2 and value 1.
    ComboBoxAttachmentTest() { combo.addItemList ({ "Plate", "Hall", "Spring", "Room" }, 1); }
    juce::ComboBox combo;
};

TEST_F (ComboBoxAttachmentTest, ParameterSelectsTheItemAtItsIndex)
{
    ondrix::ComboBoxAttachment attachment (manager, "mode", combo);
    EXPECT_EQ (combo.getSelectedItemIndex(), 1); // the default

    HostRecorder host (processor);
    manager.setValue ("mode", 2.0f);
    EXPECT_EQ (combo.getSelectedItemIndex(), 2);
    EXPECT_EQ (host.sequence(), "change");
}

TEST_F (ComboBoxAttachmentTest, SelectionWritesTheChoiceInsideAGesture)
{
    ondrix::ComboBoxAttachment attachment (manager, "mode", combo);
    HostRecorder host (processor);

    combo.setSelectedItemIndex (3, juce::sendNotificationSync);

    EXPECT_FLOAT_EQ (manager.getValue ("mode"), 3.0f);
    EXPECT_EQ (host.sequence(), "begin change end");
}

TEST_F (ComboBoxAttachmentTest, ItemsSpreadOverAContinuousRange)
{
    // Three items sit at 0, 0.5 and 1 of the range. Value 3 gives 0.3 * 2 = 0.6, which rounds to
    // index 1; value 2 gives 0.4, which rounds to index 0; index 2 writes the end, 10.
    juce::ComboBox threeItems;
    threeItems.addItemList ({ "low", "mid", "high" }, 1);
    ondrix::ComboBoxAttachment attachment (manager, "steps", threeItems);

    EXPECT_EQ (threeItems.getSelectedItemIndex(), 1); // 3 of 0..10: nearest is the middle item

    threeItems.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (manager.getValue ("steps"), 10.0f);

    manager.setValue ("steps", 2.0f); // 0.2 of the range: nearest item is the first
    EXPECT_EQ (threeItems.getSelectedItemIndex(), 0);

    juce::ComboBox single;
    single.addItem ("only", 1);
    ondrix::ComboBoxAttachment singleAttachment (manager, "gain", single);
    single.setSelectedItemIndex (0, juce::sendNotificationSync);
    // A combo box notifies only when its selection changes. Clearing it with id 0 makes the next
    // call a real change, whatever item was selected when the attachment was made.
    single.setSelectedId (0, juce::sendNotificationSync);
    single.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (manager.getValue ("gain"), -60.0f); // fewer than two items: the range's start
}
} // namespace
