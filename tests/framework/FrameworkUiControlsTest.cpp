#include "ControlTestSupport.h"
#include "FrameworkUiPaint.h"
#include "OndrixLookAndFeel.h"
#include "TestSupport.h"
#include "ui/HorizontalSlider.h"
#include "ui/SliderAttachedLabel.h"
#include "ui/TextToggleButton.h"

#include <gtest/gtest.h>

namespace
{
using Lnf = ondrix::OndrixLookAndFeel;

// The parent's colours and the control's own ones all differ, so a single pixel tells whose colour
// was used.
const juce::Colour trackColour { 0xFFFF0000 };
const juce::Colour valueColour { 0xFF00FF00 };
const juce::Colour ownTrackColour { 0xFF0000FF };
const juce::Colour ownValueColour { 0xFFFFFF00 };

struct ControlsFixture : ::testing::Test
{
    ControlsFixture()
    {
        processor.registerRecords ({ makeFloat ("gain", -60.0f, 0.0f, -6.0f, "dB"),
                                     makeChoice ("mode", { "Plate", "Hall", "Spring" }, 1.0f),
                                     makeBool ("switch", false) });
        parent.setBounds (0, 0, 400, 100);
        // Set on the parent alone; a test that needs colours on the control sets them itself.
        parent.setColour (Lnf::labelDimTextColourId, trackColour);
        parent.setColour (Lnf::labelTextColourId, valueColour);
    }

    RegistryProcessor processor;
    ondrix::ParameterManager& manager = processor.manager;
    juce::Component parent;
};

// Records what an emitter sends.
struct TextRecorder : ondrix::ControlAttachedLabelEmitter::Listener
{
    void textChanged (const juce::String& t) override { texts.add (t); }
    juce::StringArray texts;
};

// juce::Slider has an addListener() of its own, so going through the emitter type selects the text
// listeners.
ondrix::ControlAttachedLabelEmitter& emitterOf (ondrix::HorizontalSlider& slider)
{
    return slider;
}

using HorizontalSliderTest = ControlsFixture;

TEST_F (HorizontalSliderTest, HoverPublishesTheParameterTextOfEachKind)
{
    struct Case
    {
        const char* id;
        float value;
    };
    // One continuous and one choice parameter, since their texts come from different conversions:
    // stringFromValue for gain and stringFromInt for mode.
    for (const auto& c : { Case { "gain", -12.5f }, Case { "mode", 2.0f } })
    {
        SCOPED_TRACE (c.id);
        ondrix::HorizontalSlider slider (manager, c.id, "Name");
        TextRecorder recorder;
        emitterOf (slider).addListener (&recorder);
        slider.setBounds (0, 0, 200, 24);

        // The value changes before the pointer enters, so the text sent on hover has to be the
        // current one and not one kept from construction.
        manager.setValue (c.id, c.value);
        EXPECT_TRUE (recorder.texts.isEmpty()); // not hovered: nothing shown

        slider.mouseEnter (mouseAt (slider, { 50.0f, 12.0f }, { 50.0f, 12.0f }));
        const auto& record = manager.parameters.at (c.id);
        const auto expected = record.type == ondrix::ParamData::choiceType ? record.stringFromInt ((int) c.value, 100)
                                                                           : record.stringFromValue (c.value, 100);
        // Exactly one text: entering sends the value once and does not send the name as well.
        ASSERT_EQ (recorder.texts.size(), 1);
        EXPECT_EQ (recorder.texts[0], expected);
        EXPECT_TRUE (slider.isHovered());

        // The exit position x = 250 lies outside the 200 pixel wide slider.
        slider.mouseExit (mouseAt (slider, { 250.0f, 12.0f }, { 250.0f, 12.0f }));
        EXPECT_FALSE (slider.isHovered());
        EXPECT_TRUE (slider.isTimerRunning()); // the name returns at the next tick
        // The recorder is declared after the slider and so destroyed first; it must not stay
        // registered until then.
        emitterOf (slider).removeListener (&recorder);
    }
}

TEST_F (HorizontalSliderTest, EmptyIdHasNoValueText)
{
    ondrix::HorizontalSlider slider (manager, {}, "Plain");
    // Without a parameter nothing supplies a range, so the slider gets one of its own that
    // contains 7.
    slider.setRange (0.0, 10.0);
    TextRecorder recorder;
    emitterOf (slider).addListener (&recorder);

    slider.setValue (7.0, juce::sendNotificationSync);
    slider.mouseEnter (mouseAt (slider, {}, {}));

    // With no parameter to format the 7, hovering sends the name, and the change before it sent
    // nothing.
    EXPECT_EQ (recorder.texts, juce::StringArray ("Plain"));
    emitterOf (slider).removeListener (&recorder);
}

TEST_F (HorizontalSliderTest, DisabledSliderPaintsDimAndIgnoresHover)
{
    ondrix::HorizontalSlider slider (manager, "gain", "Gain");
    parent.addAndMakeVisible (slider);
    slider.setBounds (0, 0, 216, 24);
    TextRecorder recorder;
    emitterOf (slider).addListener (&recorder);

    // Disables the parent and not the slider: in JUCE a component counts as disabled when its
    // parent is.
    parent.setEnabled (false);
    // The alpha is read after a paint, because painting is what brings it in line with the enabled
    // state. The same holds after enabling again below.
    paintToImage (slider);
    // JUCE stores a component's alpha in 8 bits, so one half reads back as 128 / 255, about 0.502.
    EXPECT_FLOAT_EQ (slider.getAlpha(), 128.0f / 255.0f);

    slider.mouseEnter (mouseAt (slider, {}, {}));
    EXPECT_FALSE (slider.isHovered());
    EXPECT_TRUE (recorder.texts.isEmpty());

    parent.setEnabled (true);
    paintToImage (slider);
    EXPECT_FLOAT_EQ (slider.getAlpha(), 1.0f);
    emitterOf (slider).removeListener (&recorder);
}

TEST_F (HorizontalSliderTest, LayoutKeepsTheThumbRadiusClearOfEveryEdge)
{
    ondrix::HorizontalSlider::HorizontalSliderLnf lnf;
    juce::Slider slider;
    struct Case
    {
        int width, height;
        juce::Rectangle<int> expected;
    };
    // The thumb radius of 8 is taken off every side. 216 - 16 = 200 and 24 - 16 = 8 give the first
    // case. A width of 15 or a height of 10 would come out negative and is held at 0.
    for (const auto& c : { Case { 216, 24, { 8, 8, 200, 8 } }, Case { 15, 24, { 8, 8, 0, 8 } }, Case { 100, 10, { 8, 8, 84, 0 } } })
    {
        slider.setSize (c.width, c.height);
        EXPECT_EQ (lnf.getSliderLayout (slider).sliderBounds, c.expected) << c.width << " x " << c.height;
        EXPECT_TRUE (lnf.getSliderLayout (slider).textBoxBounds.isEmpty());
    }
    EXPECT_EQ (lnf.getSliderThumbRadius (slider), 8);
}

// Track and value line are drawn in the parent's colours; a slider without a parent uses its own.
TEST_F (HorizontalSliderTest, PaintsTrackAndValueInTheParentsColours)
{
    for (const bool withParent : { true, false })
    {
        SCOPED_TRACE (withParent ? "in a parent" : "without a parent");
        ondrix::HorizontalSlider slider (manager, "gain", "Gain");
        slider.setColour (Lnf::labelDimTextColourId, ownTrackColour);
        slider.setColour (Lnf::labelTextColourId, ownValueColour);
        if (withParent)
            parent.addAndMakeVisible (slider);
        slider.setBounds (0, 0, 216, 24);
        // The track runs from x = 8 to x = 208 and -30 is halfway from -60 to 0. That puts x = 60
        // on the value line and x = 160 on the bare track.
        slider.setValue (-30.0, juce::sendNotificationSync); // the middle: the value line ends at x = 108

        const auto image = paintToImage (slider);

        EXPECT_TRUE (pixelIs (image, 60, 12, withParent ? valueColour : ownValueColour));
        EXPECT_TRUE (pixelIs (image, 160, 12, withParent ? trackColour : ownTrackColour));
        EXPECT_TRUE (pixelIs (image, 160, 2, juce::Colours::transparentBlack)); // the line is 8 thick around y = 12
        EXPECT_TRUE (pixelIs (image, 100, 21, juce::Colours::transparentBlack)); // no thumb
    }
}

using ValueLabelTest = ControlsFixture;

TEST_F (ValueLabelTest, ShowsWhatTheEmitterSendsInItsOwnColour)
{
    ondrix::HorizontalSlider slider (manager, "gain", "Gain");
    ondrix::SliderAttachedLabel label (slider, 12.0f);
    label.setBounds (0, 0, 80, 20);
    label.setColour (Lnf::attachedLabelColourId, juce::Colours::red);

    // The label is empty until the emitter sends something; attaching it does not fetch the name.
    EXPECT_TRUE (label.getShownText().isEmpty());
    EXPECT_TRUE (isBlank (paintToImage (label)));
    // Both start as true, so the false checked below must have been written by the label.
    bool clicks = true, childClicks = true;
    label.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    manager.setValue ("gain", -3.0f);
    slider.mouseEnter (mouseAt (slider, {}, {}));
    EXPECT_EQ (label.getShownText(), manager.parameters.at ("gain").stringFromValue (-3.0f, 100));
    // Glyph edges are blended with the background, so only a modest number of pure red pixels is
    // asked for and no exact shape.
    EXPECT_GT (countPixels (paintToImage (label), juce::Colours::red), 10);

    slider.mouseExit (mouseAt (slider, {}, {}));
    // Stands in for the running timer, so the test does not have to wait for the tick.
    slider.timerCallback(); // the revert tick brings the name back
    EXPECT_EQ (label.getShownText(), "Gain");
}

TEST_F (ValueLabelTest, LabelLeavesItsEmitterWhenDestroyed)
{
    ondrix::HorizontalSlider slider (manager, "gain", "Gain");
    ondrix::SliderAttachedLabel survivor (slider);
    {
        ondrix::SliderAttachedLabel label (slider);
    }
    manager.setValue ("gain", -3.0f);
    slider.showValue(); // would reach the destroyed label otherwise
    EXPECT_FALSE (slider.getText().isEmpty());
    EXPECT_EQ (survivor.getShownText(), slider.getText()); // the emitter still tells the others
}

struct TextToggleTest : ControlsFixture
{
    TextToggleTest()
    {
        parent.setColour (Lnf::textToggleOnFillColourId, fillColour);
        parent.setColour (Lnf::textToggleOutlineColourId, outlineColour);
        parent.setColour (Lnf::textToggleTextColourId, textColour);
    }

    // These members are initialised before the constructor body runs, so it can use them even
    // though they are declared below it.
    const juce::Colour fillColour { 0xFF2040C0 };
    const juce::Colour outlineColour { 0xFFFF0000 };
    const juce::Colour textColour { 0xFF00FF00 };
};

TEST_F (TextToggleTest, OnIsAFilledPillOffAnOutline)
{
    ondrix::TextToggleButton button ("Toggle", "x");
    parent.addAndMakeVisible (button);
    button.setBounds (0, 0, 80, 22);

    // No notification is sent, since only the painted state matters here.
    button.setToggleState (true, juce::dontSendNotification);
    auto image = paintToImage (button);
    // Half the height of 22 and left of the centred caption, so this pixel shows the fill or its
    // absence and no text.
    EXPECT_TRUE (pixelIs (image, 20, 11, fillColour));
    EXPECT_TRUE (pixelIs (image, 0, 0, juce::Colours::transparentBlack)); // the pill's rounded corner
    EXPECT_GT (countPixels (image, textColour), 0);

    button.setToggleState (false, juce::dontSendNotification);
    image = paintToImage (button);
    EXPECT_TRUE (pixelIs (image, 20, 11, juce::Colours::transparentBlack));
    EXPECT_EQ (image.getPixelAt (40, 1).getRed(), 255);   // the outline along the top
    EXPECT_EQ (image.getPixelAt (40, 1).getGreen(), 0);
    // The outline may cover this pixel only in part. Its colour must therefore be pure red, while
    // the alpha just has to be clearly visible.
    EXPECT_GT (image.getPixelAt (40, 1).getAlpha(), 64);
    EXPECT_GT (countPixels (image, textColour), 0);
}

TEST_F (TextToggleTest, WithoutAParentTheButtonsOwnColoursAreUsed)
{
    // The button is never added to the parent, so its own yellow must be used and not the parent's
    // fill.
    ondrix::TextToggleButton button ("Toggle", "x");
    button.setColour (Lnf::textToggleOnFillColourId, juce::Colours::yellow);
    button.setBounds (0, 0, 80, 22);
    button.setToggleState (true, juce::dontSendNotification);

    EXPECT_TRUE (pixelIs (paintToImage (button), 20, 11, juce::Colours::yellow));
}

TEST_F (TextToggleTest, TwoPixelsHighDrawsNothing)
{
    ondrix::TextToggleButton button ("Toggle", "caption");
    parent.addAndMakeVisible (button);
    for (const bool on : { true, false })
    {
        button.setToggleState (on, juce::dontSendNotification);
        // At this height there is no room for a pill or a caption. Both states are tried because
        // one paints a fill and the other an outline.
        button.setBounds (0, 0, 80, 2);
        EXPECT_TRUE (isBlank (paintToImage (button))) << on;
    }
}

TEST_F (TextToggleTest, ClickTogglesAndFollowsItsParameter)
{
    ondrix::TextToggleButton button (manager, "switch", "on");
    HostRecorder host (processor);

    button.triggerClick();
    // The click arrives through the message loop, so messages are pumped until the state flips.
    testing_support::pumpUntil ([&] { return button.getToggleState(); }, 1000);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (manager.getValue ("switch"), 1.0f);
    EXPECT_EQ (host.sequence(), "begin change end");

    // Set on the message thread, so the button follows within the call and nothing has to be
    // pumped.
    manager.setValue ("switch", 0.0f);
    EXPECT_FALSE (button.getToggleState());
    // The constructor also leaves the parameter id in the component's properties, where other code
    // can read which parameter the button controls.
    EXPECT_EQ (button.getProperties()[ondrix::ParameterManager::COMPONENT_PARAM_ID].toString(), "switch");
}
} // namespace
