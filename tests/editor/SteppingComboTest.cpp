/*
 * Checks a combo box whose two arrow buttons step a parameter round its choices, and a control
 * that shows the chosen item as a picture. The index arithmetic is tested first as a plain
 * function, then through real controls bound to the fixture's parameter manager. Changes run both
 * ways: an arrow changes the parameter and the box follows, or the parameter is set and the box
 * must show it. Arrow clicks arrive through the message loop, so that test pumps it before reading
 * the result.
 */
#include "PresetUiTestSupport.h"

#include "ClickThroughCombo.h"
#include "DistortionPositionControl.h"

#include <gtest/gtest.h>

namespace
{
using presetui_test::UiTestProcessor;

TEST (ClickThroughComboStep, WrapsRoundAndGuardsAnEmptyBox)
{
    struct Case
    {
        int selected, items, direction, expected;
    };
    // Worked example: from 0 of 3, one step back is -1, which wraps to 2. Nothing selected (-1)
    // needs a case of its own going back, since plain modulo arithmetic, (-1 - 1 + 3) % 3, would
    // land on 1 and not on the last item.
    const Case cases[] = {
        { 0, 3, 1, 1 },   { 1, 3, 1, 2 },  { 2, 3, 1, 0 },  // forward, last wraps to first
        { 2, 3, -1, 1 },  { 0, 3, -1, 2 },                  // back, first wraps to last
        { -1, 3, 1, 0 },  { -1, 3, -1, 2 },                 // nothing selected: first / last
        { -1, 2, -1, 1 }, { 0, 1, 1, 0 }, { 0, 1, -1, 0 },  // small boxes
        { -1, 0, 1, -1 }, { -1, 0, -1, -1 },                // no items: no step (no division by 0)
    };

    for (const auto& c : cases)
        EXPECT_EQ (ClickThroughCombo::steppedIndex (c.selected, c.items, c.direction), c.expected)
            << "selected " << c.selected << " of " << c.items << " step " << c.direction;
}

class ComboFixture : public testing::Test
{
protected:
    // Built anew for each test, so a value set in one test does not reach the next.
    UiTestProcessor processor { presetui_test::freshFolder ("combos") };
};

TEST_F (ComboFixture, ArrowsStepTheParameterRoundItsChoices)
{
    ClickThroughCombo combo (processor.manager, "reverb_type");
    combo.setBounds (0, 0, 120, 20);
    ASSERT_EQ (combo.getNumItems(), 3);
    EXPECT_EQ (combo.getProperties()[ondrix::ParameterManager::COMPONENT_PARAM_ID].toString(), "reverb_type");
    EXPECT_EQ (combo.getText(), "plate");

    struct Step
    {
        IconButton& button;
        float expectedValue;
    };
    // The steps depend on each other: starting at 0, the value goes 2, 1, 2, 0.
    const Step steps[] = {
        { combo.getPrevButton(), 2.0f }, // from the first back to the last
        { combo.getPrevButton(), 1.0f },
        { combo.getNextButton(), 2.0f },
        { combo.getNextButton(), 0.0f }, // from the last forward to the first
    };

    for (const auto& step : steps)
    {
        // triggerClick posts the click as a message, so the parameter has not changed yet when it
        // returns.
        step.button.triggerClick();
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return processor.manager.getValue ("reverb_type") == step.expectedValue; }, 2000))
            << "expected " << step.expectedValue << ", got " << processor.manager.getValue ("reverb_type");
        EXPECT_EQ (combo.getSelectedItemIndex(), (int) step.expectedValue);
    }

    // No pump follows here: the box must have taken the new value by the time setValue returns.
    processor.manager.setValue ("reverb_type", 1.0f);
    EXPECT_EQ (combo.getText(), "hall");
}

TEST_F (ComboFixture, ArrowsSitAtTheEndsAndTheMiddleOpensNothing)
{
    ClickThroughCombo combo (processor.manager, "reverb_type");
    combo.setBounds (0, 0, 120, 20);
    // Each arrow is a square as high as the box, so the right one starts at 120 - 20 = 100.
    EXPECT_EQ (combo.getPrevButton().getBounds(), juce::Rectangle<int> (0, 0, 20, 20));
    EXPECT_EQ (combo.getNextButton().getBounds(), juce::Rectangle<int> (100, 0, 20, 20));

    combo.showPopup();
    EXPECT_FALSE (combo.isPopupActive());
    EXPECT_FLOAT_EQ (processor.manager.getValue ("reverb_type"), 0.0f);
}

TEST_F (ComboFixture, AnEmptyBoxIgnoresItsArrows)
{
    ClickThroughCombo combo (processor.manager, {});
    combo.setBounds (0, 0, 120, 20);
    ASSERT_EQ (combo.getNumItems(), 0);

    // Called directly, not through the buttons, so no message loop is needed before the check.
    combo.step (1);
    combo.step (-1);
    EXPECT_EQ (combo.getSelectedItemIndex(), -1);
}

TEST_F (ComboFixture, PositionPictureFollowsTheParameterAndIgnoresClicks)
{
    DistortionPositionControl control (processor.manager, "reverb_position");
    control.setBounds (0, 0, 60, 40);
    ASSERT_EQ (control.getNumItems(), 4);

    for (const auto value : { 3.0f, 1.0f })
    {
        processor.manager.setValue ("reverb_position", value);
        EXPECT_EQ (control.getSelectedItemIndex(), (int) value);
    }

    const auto snapshot = control.createComponentSnapshot (control.getLocalBounds());
    bool drewSomething = false;
    // Both loop conditions test the flag, so the scan ends at the first pixel that is not
    // transparent.
    for (int y = 0; y < snapshot.getHeight() && ! drewSomething; ++y)
        for (int x = 0; x < snapshot.getWidth() && ! drewSomething; ++x)
            drewSomething = snapshot.getPixelAt (x, y).getAlpha() > 0;
    EXPECT_TRUE (drewSomething);

    // A press in the middle of the 60 by 40 control. The index must still be 1, the last value set
    // by the loop above.
    control.mouseDown (presetui_test::mouseEventAt (control, { 30.0f, 20.0f }));
    EXPECT_FALSE (control.isPopupActive());
    EXPECT_EQ (control.getSelectedItemIndex(), 1);
}

TEST_F (ComboFixture, PositionPictureWithoutSelectionDrawsNothing)
{
    DistortionPositionControl::ClickThroughComboLnf lnf;
    for (int i = 0; i < DistortionPositionControl::numPictures; ++i)
        EXPECT_NE (lnf.getPicture (i), nullptr) << i;
    // -1 is the index of a control with nothing selected, so the lookup must accept it and the
    // index one past the end.
    EXPECT_EQ (lnf.getPicture (-1), nullptr);
    EXPECT_EQ (lnf.getPicture (DistortionPositionControl::numPictures), nullptr);

    DistortionPositionControl control (processor.manager, {});
    control.setBounds (0, 0, 60, 40);
    ASSERT_EQ (control.getSelectedItemIndex(), -1);

    const auto snapshot = control.createComponentSnapshot (control.getLocalBounds());
    for (int y = 0; y < snapshot.getHeight(); ++y)
        for (int x = 0; x < snapshot.getWidth(); ++x)
            ASSERT_EQ (snapshot.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}
} // namespace
