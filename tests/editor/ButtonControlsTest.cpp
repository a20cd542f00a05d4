/*
 * Paints the editor's buttons into off-screen images and reads pixels back, so that colour, fade
 * and icon placement are checked without a window. Icons have thin strokes and are judged by their
 * most opaque pixel, filled buttons by their centre pixel. The toggle tests bind buttons to a
 * parameter of a test processor, change either side and read the other. The buttons there are
 * locals of each test, so they are gone before the fixture's processor and its parameter manager.
 */
#include "PresetUiTestSupport.h"

#include "BypassToggleButton.h"
#include "IconButton.h"
#include "ImageToggle.h"
#include "PluginLookAndFeel.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using presetui_test::UiTestProcessor;

// A parent carrying the plug-in palette, as the editor does.
struct PaletteParent : juce::Component
{
    // The look-and-feel is a member, so it exists when this body runs. The destructor has to
    // detach it first, because members are destroyed after the destructor body and the component
    // would otherwise still point at it.
    PaletteParent() { setLookAndFeel (&lnf); }
    ~PaletteParent() override { setLookAndFeel (nullptr); }
    PluginLookAndFeel lnf;
};

// Compares the four channels one by one, so a failure names the channel that is off. The default
// tolerance of 2 levels out of 255 absorbs rounding from blending and brightening.
void expectColourNear (juce::Colour actual, juce::uint32 expected, int tolerance = 2)
{
    const juce::Colour e (expected);
    EXPECT_NEAR (actual.getAlpha(), e.getAlpha(), tolerance) << actual.toString();
    EXPECT_NEAR (actual.getRed(), e.getRed(), tolerance) << actual.toString();
    EXPECT_NEAR (actual.getGreen(), e.getGreen(), tolerance) << actual.toString();
    EXPECT_NEAR (actual.getBlue(), e.getBlue(), tolerance) << actual.toString();
}

template <typename ButtonType>
juce::Colour paintAndSampleCentre (ButtonType& button, bool over, bool down)
{
    // The image starts out cleared to transparent, so a pixel the button leaves untouched reads as
    // alpha 0.
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    {
        // The graphics context gets a scope of its own so that drawing has ended before a pixel is
        // read.
        juce::Graphics g (image);
        button.paintButton (g, over, down);
    }
    return image.getPixelAt (button.getWidth() / 2, button.getHeight() / 2);
}

// The most opaque pixel of an image: an outlined icon has no solid centre.
juce::Colour findStrongest (const juce::Image& image)
{
    // Starting from alpha 0 with a strict comparison, the first of several equally opaque pixels
    // wins, and a blank or empty image gives transparent black.
    juce::Colour strongest (0x00000000);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                strongest = image.getPixelAt (x, y);
    return strongest;
}

// The most opaque pixel a button drew itself.
template <typename ButtonType>
juce::Colour paintAndFindStrongest (ButtonType& button, bool over, bool down)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    {
        juce::Graphics g (image);
        button.paintButton (g, over, down);
    }
    return findStrongest (image);
}

// The most opaque pixel of one frame of a component with its children, alpha included.
juce::Colour paintAndFindStrongest (juce::Component& component)
{
    // A snapshot leaves out the alpha of the component it is taken of but applies that of its
    // children. To see a button's fade, pass its parent.
    return findStrongest (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f));
}

// One mouse and toggle state with the ARGB colour it should give. The icon cases leave the toggle
// flag false, since they vary the mouse state alone.
struct StateCase
{
    bool toggled, over, down;
    juce::uint32 expected;
};

TEST (IconButton, DrawsItsIconInTheColourOfItsMouseState)
{
    // C1 normally; brightened by 0.5 while pressed (255 - 2/3 (255 - 0xC1) = 0xD5); at alpha 0x80
    // while only hovered. Pressed wins over hovered.
    const StateCase cases[] = {
        { false, false, false, 0xFFC1C1C1 },
        { false, true,  false, 0x80C1C1C1 },
        { false, false, true,  0xFFD5D5D5 },
        { false, true,  true,  0xFFD5D5D5 },
    };

    for (const auto type : { IconButton::previous, IconButton::next, IconButton::save, IconButton::reset })
    {
        PaletteParent parent;
        IconButton button (type);
        parent.addAndMakeVisible (button);
        button.setBounds (0, 0, 20, 20);

        const auto fullAlpha = paintAndFindStrongest (button, false, false).getAlpha();
        // The hover check below scales this alpha by about one half. An icon drawn too faintly to
        // begin with would make that comparison meaningless, so the test stops here.
        ASSERT_GT (fullAlpha, 0x80);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "type " << (int) type << " over " << c.over << " down " << c.down);
            const auto drawn = paintAndFindStrongest (button, c.over, c.down);
            const juce::Colour expected (c.expected);
            // The icon's edges are anti-aliased: compare the colour, and the alpha relative to
            // the normal state's.
            expectColourNear (drawn.withAlpha ((juce::uint8) 0xFF), expected.withAlpha ((juce::uint8) 0xFF).getARGB());
            // For a hovered icon the factor is 0x80 / 0xFF, about 0.502: a normal alpha of 255
            // should drop to about 128. The tolerance of 3 covers rounding in both paints.
            EXPECT_NEAR (drawn.getAlpha(), fullAlpha * expected.getFloatAlpha(), 3);
        }
    }
}

TEST (IconButton, DriveTabFadesWhenItsStateChangesSoTheNextFrameShowsIt)
{
    PaletteParent parent;
    parent.setBounds (0, 0, 20, 20);
    IconButton tab (IconButton::driveTab);
    parent.addAndMakeVisible (tab);
    tab.setBounds (0, 0, 20, 20);
    // Without this, the click in the last change below would not flip the toggle state.
    tab.setClickingTogglesState (true);

    // The strongest icon pixel of a frame of the parent, as the screen would get it.
    const auto frameAlpha = [&] { return paintAndFindStrongest (parent).getFloatAlpha(); };

    EXPECT_NEAR (tab.getAlpha(), IconButton::offTabAlpha, 0.01f); // closed from the start
    const auto closedFrame = frameAlpha();

    tab.setToggleState (true, juce::dontSendNotification);
    EXPECT_NEAR (tab.getAlpha(), 1.0f, 0.01f);
    const auto openFrame = frameAlpha();
    // The fade must show once in the finished frame. If it were applied both as component alpha
    // and again while painting, the closed frame would come out at the square of the factor.
    EXPECT_NEAR (closedFrame, openFrame * IconButton::offTabAlpha, 0.02f);

    // A way of changing the tab's state, with the state it should end in. The entries run in order
    // on one tab, which is open at the start, so each of them really flips it.
    struct Change
    {
        const char* how;
        std::function<void()> change;
        bool on;
    };
    const Change changes[] = {
        { "quietly off", [&] { tab.setToggleState (false, juce::dontSendNotification); }, false },
        { "with notification on", [&] { tab.setToggleState (true, juce::sendNotificationSync); }, true },
        { "by a click off", [&] { tab.triggerClick(); }, false },
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.how);
        c.change();
        // triggerClick() delivers its click through the message loop, so the state has to be
        // waited for. The two direct changes have taken effect already and end the wait at once.
        testing_support::pumpUntil ([&] { return tab.getToggleState() == c.on; }, 1000);
        EXPECT_NEAR (frameAlpha(), c.on ? openFrame : closedFrame, 0.02f);
    }
}

TEST (IconButton, IconSitsCentredAtItsFixedSize)
{
    struct SizeCase
    {
        IconButton::Type type;
        float w, h;
    };
    const SizeCase cases[] = { { IconButton::previous, 8, 10 }, { IconButton::next, 8, 10 }, { IconButton::save, 10, 8 },
                               { IconButton::reset, 9, 11 }, { IconButton::driveTab, 10, 8 } };

    for (const auto& c : cases)
    {
        IconButton button (c.type);
        button.setBounds (0, 0, 30, 20);
        // A previous icon of 8 x 10 in the 30 x 20 button sits at (11, 5). The reset icon of 9 x
        // 11 gives (10.5, 4.5), so half pixels must be kept and not rounded.
        EXPECT_EQ (button.getIconBounds(), juce::Rectangle<float> ((30 - c.w) / 2, (20 - c.h) / 2, c.w, c.h));
    }
}

class ToggleFixture : public testing::Test
{
protected:
    UiTestProcessor processor { presetui_test::freshFolder ("toggles") };
    PaletteParent parent;
};

TEST_F (ToggleFixture, PowerButtonFillsWithTheColourOfItsState)
{
    BypassToggleButton power (processor.manager, "power");
    parent.addAndMakeVisible (power);
    power.setBounds (0, 0, 16, 16);

    // On "FF872D2E", off "FF696969"; pressed brightened by 0.5, hovered at alpha 0x80.
    const StateCase cases[] = {
        { true,  false, false, 0xFF872D2E },
        { true,  true,  false, 0x80872D2E },
        { true,  false, true,  0xFFAF7373 },
        { false, false, false, 0xFF696969 },
        { false, true,  false, 0x80696969 },
        { false, false, true,  0xFF9B9B9B },
    };

    // The pressed colours follow from moving each channel to 255 - 2/3 (255 - channel): 0x87 is
    // 135, which gives 175 or 0xAF, and 0x69 is 105, which gives 155 or 0x9B.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "on " << c.toggled << " over " << c.over << " down " << c.down);
        processor.manager.setValue ("power", c.toggled ? 1.0f : 0.0f);
        // The button has to follow within setValue(), as no messages are pumped here. Stopping on
        // a mismatch keeps a binding failure from showing up as a colour failure.
        ASSERT_EQ (power.getToggleState(), c.toggled);
        expectColourNear (paintAndSampleCentre (power, c.over, c.down), c.expected);
    }
}

TEST_F (ToggleFixture, TogglesFollowTheirParameterBothWays)
{
    // Both buttons stay bound to the same parameter throughout, so the one not being checked is
    // also listening and must not push the value back.
    ImageToggle image (processor.manager, "power");
    BypassToggleButton power (processor.manager, "power");
    juce::Button* buttons[] = { &image, &power };

    for (auto* button : buttons)
    {
        EXPECT_EQ (button->getProperties()[ondrix::ParameterManager::COMPONENT_PARAM_ID].toString(), "power");

        processor.manager.setValue ("power", 0.0f);
        EXPECT_FALSE (button->getToggleState());
        processor.manager.setValue ("power", 1.0f);
        EXPECT_TRUE (button->getToggleState());

        // The synchronous notification makes the button's listeners run before this call returns,
        // so the value can be read on the next line.
        button->setToggleState (false, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (processor.manager.getValue ("power"), 0.0f);
        button->setToggleState (true, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (processor.manager.getValue ("power"), 1.0f);
    }
}

TEST_F (ToggleFixture, AnEmptyIdBindsNothing)
{
    ImageToggle image (processor.manager, {});
    BypassToggleButton power (processor.manager, {});

    // The casts give both list elements one type, which a braced list in a range-based for needs.
    for (juce::Button* button : { (juce::Button*) &image, (juce::Button*) &power })
    {
        EXPECT_FALSE (button->getProperties().contains (ondrix::ParameterManager::COMPONENT_PARAM_ID));
        processor.manager.setValue ("power", 0.0f);
        processor.manager.setValue ("power", 1.0f);
        // The parameter was left at 1 and the button goes to off, so a stray binding would show up
        // as a 0 below.
        button->setToggleState (false, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (processor.manager.getValue ("power"), 1.0f);
    }
}

TEST_F (ToggleFixture, DisabledTogglesDrawAtHalfAlpha)
{
    ImageToggle image (processor.manager, "power");
    BypassToggleButton power (processor.manager, "power");
    parent.addAndMakeVisible (image);
    parent.addAndMakeVisible (power);
    image.setBounds (0, 0, 16, 16);
    power.setBounds (20, 0, 16, 16);

    // Disabling the parent is enough, because a component counts as disabled when its parent is.
    // Running disabled first also shows that full alpha comes back.
    for (const auto enabled : { false, true })
    {
        parent.setEnabled (enabled);
        paintAndSampleCentre (image, false, false);
        paintAndSampleCentre (power, false, false);
        EXPECT_NEAR (image.getAlpha(), enabled ? 1.0f : 0.5f, 0.01f);
        EXPECT_NEAR (power.getAlpha(), enabled ? 1.0f : 0.5f, 0.01f);
    }
}

TEST_F (ToggleFixture, ImageToggleShowsTheImageOfItsState)
{
    ImageToggle image (processor.manager, "power");
    parent.addAndMakeVisible (image);
    image.setBounds (0, 0, 40, 20);

    processor.manager.setValue ("power", 0.0f);
    const auto off = paintAndSampleCentre (image, false, false);
    processor.manager.setValue ("power", 1.0f);
    const auto on = paintAndSampleCentre (image, false, false);

    // The two pictures need only differ, so the artwork can change freely. The alpha checks rule
    // out a missing image, which would leave the centre pixel transparent.
    EXPECT_NE (off, on);
    EXPECT_GT (off.getAlpha(), 0);
    EXPECT_GT (on.getAlpha(), 0);
}
} // namespace
