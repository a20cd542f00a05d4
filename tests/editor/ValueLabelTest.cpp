/*
 * Checks the labels that show a control's name or value and let the user type a new one. Hovering
 * a knob or fader swaps the name for the value, and a timer tick after the mouse has left brings
 * the name back. A double click opens an editor with the bare number, and Return sends it to the
 * parameter, whose own text is then shown. Most tests call the mouse and timer handlers directly
 * so that they need not wait, while closing an editor and one revert test run the message loop.
 */
#include "ControlFixture.h"
#include "EditBoxSlider.h"
#include "PluginLookAndFeel.h"
#include "RotarySlider.h"
#include "SliderAttachedLabel.h"
#include "TestSupport.h"
#include "ValueLabelStyle.h"
#include "VerticalSlider.h"

namespace
{
// Presses Return or Escape in the editor a label has open.
void pressInEditor (juce::Label& label, bool escape)
{
    auto* editor = label.getCurrentTextEditor();
    // A failed ASSERT leaves just this helper, not the test that called it. It still keeps the
    // null editor from being used below.
    ASSERT_NE (editor, nullptr);
    editor->keyPressed (juce::KeyPress (escape ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey));
    // The editor hands the key to its label through a posted message.
    EXPECT_TRUE (testing_support::pumpUntil ([&label] { return label.getCurrentTextEditor() == nullptr; }, 2000));
}

// The text has to be in the editor before Return is pressed, because Return is what makes the
// label take it.
void typeAndReturn (juce::Label& label, const juce::String& text)
{
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText (text, false); // a notifying change would read as a focus loss off screen
    pressInEditor (label, false);
}

// Name and value use different typefaces, so the typeface name tells which of the two styles the
// label is in.
bool showsNameFont (const juce::Label& label) { return label.getFont().getTypefaceName() == "Runic Font"; }
bool showsValueFont (const juce::Label& label) { return label.getFont().getTypefaceName() == "Montserrat"; }

// A knob and its label under the plug-in's palette, as the editor lays them out.
struct LabelledKnob : ControlFixture
{
    // The default id lets the plain fixture be built without arguments, while a derived fixture
    // can pass another parameter.
    explicit LabelledKnob (const juce::String& id = "gain")
        : knob (manager, id, "Drive", RotarySlider::FillFromStart), label (knob)
    {
        parent.setLookAndFeel (&lnf);
        parent.setBounds (0, 0, 100, 100);
        parent.addAndMakeVisible (knob);
        parent.addAndMakeVisible (label);
        knob.setBounds (0, 0, 48, 48);
        label.setBounds (0, 48, 48, 14);
    }

    // The component does not own its look and feel, so it is detached here, before the members are
    // destroyed.
    ~LabelledKnob() override { parent.setLookAndFeel (nullptr); }

    juce::MouseEvent at (juce::Component& c) { return mouseAt (c, { 5.0f, 5.0f }, { 5.0f, 5.0f }); }
    juce::String shown() { return label.getLabel().getText(); }

    // The order of these members matters: the label is built from the knob, so the knob must come
    // before it and outlive it. The look and feel comes first and so is destroyed last.
    PluginLookAndFeel lnf;
    juce::Component parent;
    RotarySlider knob;
    SliderAttachedLabel label;
};

TEST_F (LabelledKnob, NewLabelShowsTheNameInTheNameFont)
{
    EXPECT_EQ (shown(), "Drive");
    EXPECT_TRUE (showsNameFont (label.getLabel()));
    EXPECT_FLOAT_EQ (label.getLabel().getFont().getHeight(), ValueLabelStyle::nameFont().getHeight());
    EXPECT_FALSE (knob.isTimerRunning());
}

TEST_F (LabelledKnob, HoverShowsTheValueAndTheNameReturnsAtTheFirstTickAfterLeaving)
{
    // Set before the hover, so the label must fetch the current value on entry and not wait for a
    // change.
    manager.setValue ("gain", 3.5f);
    knob.mouseEnter (at (knob));
    EXPECT_EQ (shown(), "3.5dB");
    EXPECT_TRUE (showsValueFont (label.getLabel()));
    EXPECT_TRUE (knob.isTimerRunning());
    EXPECT_EQ (knob.getTimerInterval(), 500);

    knob.timerCallback(); // ticks while hovered keep the value
    EXPECT_EQ (shown(), "3.5dB");

    manager.setValue ("gain", -1.5f); // the value follows while on show
    EXPECT_EQ (shown(), "-1.5dB");

    // Leaving does not change the text by itself. The timer keeps running, and its next tick
    // restores the name and stops it, so the value stays for at most one 500 ms interval.
    knob.mouseExit (at (knob));
    EXPECT_EQ (shown(), "-1.5dB");
    EXPECT_TRUE (knob.isTimerRunning());

    knob.timerCallback();
    EXPECT_EQ (shown(), "Drive");
    EXPECT_TRUE (showsNameFont (label.getLabel()));
    EXPECT_FALSE (knob.isTimerRunning());
}

TEST_F (LabelledKnob, NameReturnsWithinTheRevertDelayOnTheMessageLoop)
{
    // Here the tick comes from the running timer. With an interval of 500 ms, the 2000 ms limit
    // leaves room for a slow machine.
    knob.mouseEnter (at (knob));
    knob.mouseExit (at (knob));
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return shown() == "Drive"; }, 2000));
}

TEST_F (LabelledKnob, ChangesWhileNotHoveredShowNothing)
{
    manager.setValue ("gain", 12.0f);
    EXPECT_EQ (shown(), "Drive");
    EXPECT_FALSE (knob.isTimerRunning());
}

TEST_F (LabelledKnob, DisabledControlShowsNoValueAndItsLabelIsDimAndNotEditable)
{
    // Disabling the parent disables its children too, so the knob and the label are both reached
    // without being touched themselves.
    parent.setEnabled (false);
    knob.mouseEnter (at (knob));
    EXPECT_EQ (shown(), "Drive");

    // The same grey with alpha 0x80, 128 of 255, about half. Once the parent is enabled again the
    // alpha must be back at 0xFF.
    EXPECT_EQ (label.getLabel().findColour (juce::Label::textColourId).getARGB(), 0x80C1C1C1u);
    label.mouseDoubleClick (at (label));
    EXPECT_EQ (label.getLabel().getCurrentTextEditor(), nullptr);

    parent.setEnabled (true);
    EXPECT_EQ (label.getLabel().findColour (juce::Label::textColourId).getARGB(), 0xFFC1C1C1u);
}

TEST_F (LabelledKnob, TypedValueIsSetThroughTheParameterTextInOneGesture)
{
    manager.setValue ("gain", 3.5f);
    label.mouseDoubleClick (at (label));
    auto* editor = label.getLabel().getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // The unit is left out of "3.5dB", and all three remaining characters are selected, so typing
    // replaces the old number.
    EXPECT_EQ (editor->getText(), "3.5");
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 3));
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId).getARGB(), 0xFFC1C1C1u);

    // Created after the value was set and the editor opened, so the recorded sequence holds just
    // what the typed text causes.
    HostRecorder host (processor);
    typeAndReturn (label.getLabel(), "-12.5");

    EXPECT_FLOAT_EQ (manager.getValue ("gain"), -12.5f);
    EXPECT_EQ (host.sequence(), "begin change end");
    EXPECT_EQ (shown(), "-12.5dB"); // the parameter's text, not what was typed
    EXPECT_TRUE (showsValueFont (label.getLabel()));

    // The mouse never entered the knob, so the typed value stays on show until the first tick and
    // then gives way to the name.
    knob.timerCallback();
    EXPECT_EQ (shown(), "Drive");
}

TEST_F (LabelledKnob, EscapeSetsTheValueAgainFromTheShownText)
{
    manager.setValue ("gain", 3.5f);
    label.mouseDoubleClick (at (label));
    // "20" is in the editor when Escape arrives but must not reach the parameter, which keeps 3.5.
    label.getLabel().getCurrentTextEditor()->setText ("20", false);
    pressInEditor (label.getLabel(), true);

    EXPECT_FLOAT_EQ (manager.getValue ("gain"), 3.5f);
    EXPECT_EQ (shown(), "3.5dB");
}

struct FrequencyKnob : LabelledKnob
{
    FrequencyKnob() : LabelledKnob ("freq") {}
};

TEST_F (FrequencyKnob, KiloHertzOpenInHertzAndTypedHertzComeBackInTheParameterText)
{
    // The parameter's text switches to kHz for large values, but the editor opens in hertz, so a
    // typed number needs no unit: 1200 opens as "1200", and typing 3100 shows "3.10 kHz".
    manager.setValue ("freq", 1200.0f);
    label.mouseDoubleClick (at (label));
    ASSERT_NE (label.getLabel().getCurrentTextEditor(), nullptr);
    EXPECT_EQ (label.getLabel().getCurrentTextEditor()->getText(), "1200");

    typeAndReturn (label.getLabel(), "3100");
    EXPECT_NEAR (manager.getValue ("freq"), 3100.0f, 0.5f);
    EXPECT_EQ (shown(), "3.10 kHz");
}

TEST (ValueLabelStyle, EditableTextFollowsUnitsAndTheParameterStep)
{
    ondrix::ParamData fractional, stepped;
    // The stepped record has a third number, a step of 1, so its values are whole. The fractional
    // one sets no step.
    fractional.range = { -24.0f, 24.0f };
    stepped.range = { 0.0f, 10.0f, 1.0f };

    struct Case { const char* shown; const ondrix::ParamData* record; const char* expected; };
    // Units decide first: hertz lose their decimals (12.5 gives 12) and kHz in upper or lower case
    // is multiplied by 1000 (1.20 gives 1200). Other numbers keep one decimal at most (4.25 gives
    // 4.2, 4.0 gives 4), or none with a whole step (-0.5 gives 0). Text without a number gives 0,
    // and a null record is allowed.
    const Case cases[] = {
        { "12.5 Hz", &fractional, "12" },
        { "1.20 kHz", &fractional, "1200" },
        { "2.5KHZ", nullptr, "2500" },
        { "-3.5dB", &fractional, "-3.5" },
        { "-0.5", &stepped, "0" },
        { "7", &stepped, "7" },
        { "4.0", nullptr, "4" },
        { "4.25", nullptr, "4.2" },
        { "-2.0 %", nullptr, "-2" },
        { "Hall", &stepped, "0" },
        { "abc", nullptr, "0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ValueLabelStyle::editableText (c.shown, c.record), c.expected) << c.shown;
}

//==============================================================================
struct EditBox : ControlFixture
{
    EditBox() : box (manager, "freq", "Frequency")
    {
        // Unlike the knob's fixture, the parent gets no look and feel here, so the colours and
        // font that the tests find do not come from it.
        parent.setBounds (0, 0, 100, 100);
        parent.addAndMakeVisible (box);
        box.setBounds (0, 0, 38, 16);
    }

    juce::String shown() { return box.getValueLabel().getText(); }
    void doubleClick() { box.mouseDoubleClick (mouseAt (box, { 5.0f, 5.0f }, { 5.0f, 5.0f }, {}, 2)); }

    juce::Component parent;
    EditBoxSlider box;
};

TEST_F (EditBox, ShowsTheParameterTextInItsOwnPalette)
{
    manager.setValue ("freq", 2500.0f);
    EXPECT_EQ (shown(), "2.50 kHz");
    EXPECT_EQ (box.getValueLabel().findColour (juce::Label::textColourId).getARGB(), 0xFFC1C1C1u);
    EXPECT_TRUE (showsValueFont (box.getValueLabel()));
}

TEST_F (EditBox, TypedHertzAreSetInOneGestureAndShownInTheParameterText)
{
    manager.setValue ("freq", 2500.0f);
    doubleClick();
    ASSERT_NE (box.getValueLabel().getCurrentTextEditor(), nullptr);
    EXPECT_EQ (box.getValueLabel().getCurrentTextEditor()->getText(), "2500");

    HostRecorder host (processor);
    typeAndReturn (box.getValueLabel(), "3100");

    EXPECT_NEAR (manager.getValue ("freq"), 3100.0f, 0.5f);
    EXPECT_EQ (host.sequence(), "begin change end");
    EXPECT_EQ (shown(), "3.10 kHz");
}

TEST_F (EditBox, ReturnWithoutAChangeStillRefreshesTheText)
{
    manager.setValue ("freq", 2500.0f);
    doubleClick();
    HostRecorder host (processor);
    pressInEditor (box.getValueLabel(), false);

    // The editor held "2500", so the label has to go back to the parameter's text even though the
    // number is the same.
    EXPECT_EQ (shown(), "2.50 kHz");
    // Just the change is counted: the host must not hear of a new value when there is none.
    EXPECT_EQ (host.count ("change"), 0);
}

TEST_F (EditBox, DisabledBoxIsDimButStillOpensItsEditor)
{
    parent.setEnabled (false);
    // The box is painted once before its alpha is read, so dimming that is applied while painting
    // counts as well.
    snapshot (box);
    EXPECT_NEAR (box.getAlpha(), 0.5f, 0.01f);
    EXPECT_EQ (box.getValueLabel().findColour (juce::Label::textColourId).getAlpha(), 0x80);

    // This differs from the knob's label, which opens no editor while disabled.
    doubleClick();
    EXPECT_NE (box.getValueLabel().getCurrentTextEditor(), nullptr);
}

using FaderLabel = ControlFixture;

TEST_F (FaderLabel, FaderFeedsItsLabelLikeTheKnob)
{
    VerticalSlider fader (manager, "pan", "Input");
    SliderAttachedLabel label (fader);
    fader.setBounds (0, 0, 10, 165);

    fader.mouseEnter (mouseAt (fader, { 5.0f, 80.0f }, { 5.0f, 80.0f }));
    EXPECT_EQ (label.getLabel().getText(), "0.0%");
    fader.mouseExit (mouseAt (fader, { 5.0f, 80.0f }, { 5.0f, 80.0f }));
    fader.timerCallback();
    EXPECT_EQ (label.getLabel().getText(), "Input");

    // The value is shown although the mouse has left. Setting it from text does this, whereas a
    // plain parameter change without hover leaves the name in place.
    fader.setValueFromText ("25");
    EXPECT_FLOAT_EQ (manager.getValue ("pan"), 25.0f);
    EXPECT_EQ (label.getLabel().getText(), "25.0%");
}
} // namespace
