/*
 * Checks the knob, the fader and the edit box from two sides: how mouse travel becomes a parameter
 * value, and what they paint for a given value. The interaction tests send mouse events to a
 * control built on the fixture's parameter manager, then compare the control's value, the
 * manager's value and the gestures a recorder saw on the processor. The drawing tests render into
 * an image and search its pixels by colour, with angles and rows worked out from the value. Sizes
 * are part of the expectations, since the drag distance of the fader and edit box depends on their
 * height.
 */
#include "ControlFixture.h"
#include "EditBoxSlider.h"
#include "RotarySlider.h"
#include "VerticalSlider.h"

#include <cmath>
#include <memory>

namespace
{
enum class Kind { knob, fader, editBox };

// Builds a control at the size the drag table and the drawing tests count on, and hands it to the
// caller. An empty id gives a control without a parameter behind it.
std::unique_ptr<ParameterSlider> makeControl (Kind kind, ondrix::ParameterManager& manager, const juce::String& id)
{
    std::unique_ptr<ParameterSlider> control;
    switch (kind)
    {
        case Kind::knob:
            control = std::make_unique<RotarySlider> (manager, id, "Knob", RotarySlider::FillFromStart);
            control->setBounds (0, 0, 48, 48);
            break;
        case Kind::fader:
            control = std::make_unique<VerticalSlider> (manager, id, "Fader");
            control->setBounds (0, 0, 10, 165);
            break;
        case Kind::editBox:
            control = std::make_unique<EditBoxSlider> (manager, id, "Box");
            control->setBounds (0, 0, 38, 16);
            break;
    }
    return control;
}

// One drag from the minimum: the mouse travel, the modifiers and where the value must land.
struct DragCase
{
    const char* name;
    Kind kind;
    const char* id;
    // In pixels, with y pointing down as on screen, so an upward drag has a negative y.
    juce::Point<float> travel;
    juce::ModifierKeys mods;
    // In the parameter's own units, not as a proportion.
    double expectedValue;
};

// Each expected value is the minimum plus travel / extent of the range. "pan" runs from -50 to 50,
// so 375 px with shift gives 375 / 750 = 0.5 and lands on 0, and 516 px on the edit box with shift
// gives a third, about -16.67. Without the alt reset, 50 px would end at -30 and not at 0.
const DragCase dragCases[] = {
    // Knob: (dx - dy) / 250, or / 750 with shift.
    { "knobRightFullRange",        Kind::knob, "pan", { 250.0f, 0.0f }, {}, 50.0 },
    { "knobUpHalf",                Kind::knob, "pan", { 0.0f, -125.0f }, {}, 0.0 },
    { "knobDiagonalFullRange",     Kind::knob, "pan", { 125.0f, -125.0f }, {}, 50.0 },
    { "knobLeftStaysAtMinimum",    Kind::knob, "pan", { -100.0f, 0.0f }, {}, -50.0 },
    { "knobBeyondStopsAtMaximum",  Kind::knob, "pan", { 400.0f, 0.0f }, {}, 50.0 },
    { "knobShiftIsFine",           Kind::knob, "pan", { 375.0f, 0.0f }, juce::ModifierKeys::shiftModifier, 0.0 },
    // JUCE would switch to its velocity drag while a command key is held; these controls do not.
    { "knobCommandDragIsTheSame",  Kind::knob, "pan", { 125.0f, 0.0f }, juce::ModifierKeys::commandModifier, 0.0 },
    { "knobAltClickResetsNoDrag",  Kind::knob, "pan", { 50.0f, 0.0f }, juce::ModifierKeys::altModifier, 0.0 },
    { "knobChoiceStepsByTravel",   Kind::knob, "mode", { 125.0f, 0.0f }, {}, 2.0 },   // 1.5 snaps to 2
    { "knobIntStepsByTravel",      Kind::knob, "steps", { 75.0f, 0.0f }, {}, 3.0 },
    // Fader 165 px: the track (height - 10 = 155 px) covers the range, three times that with shift.
    { "faderTrackLengthFullRange", Kind::fader, "pan", { 0.0f, -155.0f }, {}, 50.0 },
    { "faderShiftThreeTracks",     Kind::fader, "pan", { 0.0f, -465.0f }, juce::ModifierKeys::shiftModifier, 50.0 },
    { "faderSidewaysDoesNothing",  Kind::fader, "pan", { 100.0f, 0.0f }, {}, -50.0 },
    { "faderCommandDragIsTheSame", Kind::fader, "pan", { 0.0f, -77.5f }, juce::ModifierKeys::commandModifier, 0.0 },
    // Edit box 16 px: height + 500 = 516 px, three times that with shift.
    { "editBoxFullRange",          Kind::editBox, "pan", { 0.0f, -516.0f }, {}, 50.0 },
    { "editBoxShiftThird",         Kind::editBox, "pan", { 0.0f, -516.0f }, juce::ModifierKeys::shiftModifier, -50.0 + 100.0 / 3.0 },
    { "editBoxChoiceStepsByTravel", Kind::editBox, "mode", { 0.0f, -172.0f }, {}, 1.0 },
};

// GoogleTest finds this by argument lookup and prints the case name in place of the struct's raw
// bytes, so it has to stay in the namespace of DragCase.
void PrintTo (const DragCase& c, std::ostream* os) { *os << c.name; }

// The fixture is already a test class, so only the parameter interface is added to it.
struct DragExtent : ControlFixture, ::testing::WithParamInterface<DragCase> {};

TEST_P (DragExtent, TravelMapsOntoTheRange)
{
    const auto& c = GetParam();
    auto control = makeControl (c.kind, manager, c.id);
    // The table counts travel from the minimum. The synchronous notification brings the parameter
    // there before the drag begins.
    control->setValue (control->getMinimum(), juce::sendNotificationSync);

    const juce::Point<float> start (5.0f, 8.0f);
    // Created after the starting value is set, which keeps that change out of the recording.
    HostRecorder host (processor);
    dragComponent (*control, start, start + c.travel, c.mods, 8);

    EXPECT_NEAR (control->getValue(), c.expectedValue, 1.0e-3);
    EXPECT_NEAR (manager.getValue (c.id), c.expectedValue, 1.0e-3);
    // Only begin and end are counted, because some cases, such as the sideways fader drag, never
    // move the value. They must still open and close exactly one gesture.
    EXPECT_EQ (host.count ("begin"), 1);
    EXPECT_EQ (host.count ("end"), 1);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Controls, DragExtent, ::testing::ValuesIn (dragCases),
                          [] (const auto& info) { return std::string (info.param.name); });

using SliderControls = ControlFixture;

TEST_F (SliderControls, ShiftChangeMidDragStartsANewGestureWithoutAJump)
{
    for (const auto kind : { Kind::knob, Kind::fader, Kind::editBox })
    {
        auto control = makeControl (kind, manager, "pan");
        control->setValue (-50.0, juce::sendNotificationSync);
        // Read before shift is pressed, so it stays the normal extent for all the positions below.
        const auto extent = (float) control->getMouseDragSensitivity();
        // Turns a distance into the direction that raises the value: right for the knob, up for
        // the other two.
        const auto along = [&] (float px) { return kind == Kind::knob ? juce::Point<float> (px, 0.0f) : juce::Point<float> (0.0f, -px); };
        const juce::Point<float> start (5.0f, 8.0f);
        HostRecorder host (processor);

        control->mouseDown (mouseAt (*control, start, start));
        // A quarter of the extent is a quarter of the 100 units: -50 + 25 = -25.
        control->mouseDrag (mouseAt (*control, start + along (0.25f * extent), start));
        EXPECT_NEAR (control->getValue(), -25.0, 1.0e-3);

        const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
        // Same position as the last event, with only the modifier changed, so a movement of the
        // value here could come from nothing but the restart.
        control->mouseDrag (mouseAt (*control, start + along (0.25f * extent), start, shift));
        EXPECT_NEAR (control->getValue(), -25.0, 1.0e-3); // no jump when the gesture restarts
        EXPECT_TRUE (control->isFineDrag());

        // The fine extent is three times the normal one.
        control->mouseDrag (mouseAt (*control, start + along (1.0f * extent), start, shift));
        // The mouse went from 0.25 to 1.0 of the extent since the restart. That 0.75 divided by
        // three is a quarter of the range, or 25 units.
        EXPECT_NEAR (control->getValue(), -25.0 + 25.0, 1.0e-3);
        control->mouseUp (mouseAt (*control, start + along (1.0f * extent), start, shift));

        // The restart closes the first gesture before it opens the second, and adds no change of
        // its own.
        EXPECT_EQ (host.sequence(), "begin change end begin change end");
        EXPECT_FALSE (control->isFineDrag());
    }
}

TEST_F (SliderControls, CommandClickOnAKnobCallsItsPowerCallbackAndStillDrags)
{
    RotarySlider knob (manager, "pan", "Pan", RotarySlider::FillFromCentre);
    knob.setBounds (0, 0, 48, 48);
    int powerClicks = 0;
    knob.onPowerClick = [&] { ++powerClicks; };
    knob.setValue (-50.0, juce::sendNotificationSync);
    HostRecorder host (processor);

    // JUCE's command key: Cmd on macOS, Ctrl on Windows and Linux.
    dragComponent (knob, { 24.0f, 24.0f }, { 149.0f, 24.0f }, juce::ModifierKeys::commandModifier);

    EXPECT_EQ (powerClicks, 1);
    EXPECT_NEAR (knob.getValue(), 0.0, 1.0e-3);
    EXPECT_EQ (host.sequence(), "begin change end");

    knob.mouseDown (mouseAt (knob, { 24.0f, 24.0f }, { 24.0f, 24.0f }));
    knob.mouseUp (mouseAt (knob, { 24.0f, 24.0f }, { 24.0f, 24.0f }));
    EXPECT_EQ (powerClicks, 1); // a plain click is only a click
}

// The link is tested both ways: with an id the control carries it as a component property and has
// an attachment, with an empty id it has neither.
TEST_F (SliderControls, ControlsWithAnIdPublishItAndFollowTheirParameter)
{
    for (const auto kind : { Kind::knob, Kind::fader, Kind::editBox })
    {
        auto control = makeControl (kind, manager, "gain");
        EXPECT_EQ (control->getProperties()[ondrix::ParameterManager::COMPONENT_PARAM_ID].toString(), "gain");
        EXPECT_TRUE (control->hasAttachment());

        // Set on the manager and not on the control, so the new value can reach the control only
        // through its attachment.
        manager.setValue ("gain", 12.0f);
        EXPECT_DOUBLE_EQ (control->getValue(), 12.0);
        // The manager is shared by all three rounds. Left at 12, the next control could start
        // there and pass without following anything.
        manager.setValue ("gain", 0.0f);

        auto bare = makeControl (kind, manager, {});
        EXPECT_FALSE (bare->getProperties().contains (ondrix::ParameterManager::COMPONENT_PARAM_ID));
        EXPECT_FALSE (bare->hasAttachment());
        EXPECT_EQ (bare->findParamData(), nullptr);
    }
}

TEST_F (SliderControls, EachSliderOwnsItsLookAndFeelAndIsOpaqueWhileEnabled)
{
    for (const auto kind : { Kind::knob, Kind::fader, Kind::editBox })
    {
        auto control = makeControl (kind, manager, "gain");
        auto& lnf = control->getLookAndFeel();
        // The control has no parent to inherit from, so a look-and-feel other than the default
        // must have been set on the control itself.
        EXPECT_NE (&lnf, &juce::LookAndFeel::getDefaultLookAndFeel());
        EXPECT_EQ (dynamic_cast<PluginLookAndFeel*> (&lnf) != nullptr, kind != Kind::fader); // the fader draws with literals
        EXPECT_FLOAT_EQ (control->getAlpha(), 1.0f);
    }
}

TEST_F (SliderControls, DisabledControlDrawsAtHalfAlphaAndIgnoresDrags)
{
    for (const auto kind : { Kind::knob, Kind::fader, Kind::editBox })
    {
        juce::Component parent;
        auto control = makeControl (kind, manager, "pan");
        parent.addAndMakeVisible (*control);
        // At the minimum there is room for the upward drag below to show.
        control->setValue (-50.0, juce::sendNotificationSync);

        parent.setEnabled (false); // a disabled parent disables the control too
        snapshot (*control);
        // JUCE keeps a component's alpha in 8 bits, so 0.5 does not come back exactly; 1.0 does.
        EXPECT_NEAR (control->getAlpha(), 0.5f, 0.01f);

        // Goes 200 px right and 208 px up, a direction that would raise the value of any of the
        // three kinds if they were enabled.
        dragComponent (*control, { 5.0f, 8.0f }, { 205.0f, -200.0f });
        EXPECT_DOUBLE_EQ (control->getValue(), -50.0);

        parent.setEnabled (true);
        EXPECT_FLOAT_EQ (control->getAlpha(), 1.0f);
    }
}

//==============================================================================
// Drawing. Angles are JUCE's: 0 at 12 o'clock, clockwise.
struct Pixels
{
    // Grey here means neighbouring channels less than 12 apart, with red from 80 to 176. (128,
    // 128, 128) passes, while black and white fall outside the range.
    static bool isPointerGrey (juce::Colour c)
    {
        const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
        return c.getAlpha() > 96 && std::abs (r - g) < 12 && std::abs (g - b) < 12 && r >= 0x50 && r <= 0xB0;
    }

    // Compares red with green only. The gap must be over 60 here and under 30 in isWhite, so no
    // colour can count as both, and one in between is neither.
    static bool isRed (juce::Colour c) { return c.getAlpha() > 64 && c.getRed() - c.getGreen() > 60; }
    static bool isWhite (juce::Colour c) { return c.getAlpha() > 64 && std::abs (c.getRed() - c.getGreen()) < 30 && c.getGreen() > 100; }

    // The mean angle of the pointer's pixels, between 4 and 12 px from the centre.
    static double pointerAngle (const juce::Image& image, juce::Point<float> centre)
    {
        // Offsets are added up instead of angles, because angles wrap: pixels at 359 and 1 degrees
        // would average to 180, while their summed offsets point to 0.
        double sx = 0.0, sy = 0.0;
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // Half a pixel is added to measure from the pixel's middle and not its corner.
                const juce::Point<float> p ((float) x + 0.5f - centre.x, (float) y + 0.5f - centre.y);
                const auto d = p.getDistanceFromOrigin();
                if (d >= 4.0f && d <= 12.0f && isPointerGrey (image.getPixelAt (x, y)))
                {
                    sx += p.x;
                    sy += p.y;
                    ++n;
                }
            }
        // With no matching pixels atan2 (0, 0) returns 0, which would look like a pointer at 12
        // o'clock; this count exposes that.
        EXPECT_GT (n, 4);
        // Swapping the arguments and negating y puts 0 at the top and runs clockwise: an offset to
        // the right gives pi / 2. One to the left gives -pi / 2, which the next line turns into 3
        // pi / 2.
        auto angle = std::atan2 (sx, -sy);
        return angle < 0.0 ? angle + juce::MathConstants<double>::twoPi : angle;
    }

    // The colour of the strongest pixel along a ray between two radii.
    static juce::Colour alongRay (const juce::Image& image, juce::Point<float> centre, double angle, float from, float to)
    {
        // Starts fully transparent, and the strongest pixel is the one with the highest alpha, not
        // the brightest. Among equals the first one found is kept.
        juce::Colour best;
        for (float r = from; r <= to; r += 0.5f)
            for (const float side : { -0.5f, 0.0f, 0.5f })
            {
                // (sin, -cos) points along the ray and (cos, sin) across it, so each radius is
                // sampled on the line and half a pixel to both sides. At angle 0 and radius 17
                // around (24, 24) that reads columns 23 and 24 of row 7.
                const auto x = centre.x + r * (float) std::sin (angle) + side * (float) std::cos (angle);
                const auto y = centre.y - r * (float) std::cos (angle) + side * (float) std::sin (angle);
                const auto c = image.getPixelAt ((int) std::floor (x), (int) std::floor (y));
                if (c.getAlpha() > best.getAlpha())
                    best = c;
            }
        return best;
    }
};

TEST_F (SliderControls, KnobPointerSitsAtTheRotaryAnglesOfItsValue)
{
    struct Case { double proportion; double angle; };
    const Case cases[] = { { 0.0, 1.25 * juce::MathConstants<double>::pi },
                           { 0.5, 0.0 },
                           { 1.0, 0.75 * juce::MathConstants<double>::pi } };

    // The look-and-feel alone, without the knob picture, so only the indicator is grey.
    RotarySlider::RotarySliderLnf lnf (RotarySlider::FillFromStart);
    lnf.knobBaseImage = {};
    juce::Slider slider;
    slider.setBounds (0, 0, 48, 48);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.proportion);
        juce::Image image (juce::Image::ARGB, 48, 48, true);
        juce::Graphics g (image);
        // A 28 px square placed at 10 has its centre at 24, the point the angle is measured from.
        lnf.drawRotarySlider (g, 10, 10, 28, 28, (float) c.proportion, (float) RotarySlider::startAngle,
                              (float) RotarySlider::endAngle, slider);

        // remainder brings the difference into -pi to pi. A pointer a hair left of 12 o'clock
        // measures almost 2 pi, yet differs from 0 by only a small negative angle.
        auto difference = std::remainder (Pixels::pointerAngle (image, { 24.0f, 24.0f }) - c.angle, juce::MathConstants<double>::twoPi);
        EXPECT_NEAR (difference, 0.0, juce::degreesToRadians (3.0));
    }
}

// Covers the whole way from parameter to pixels. The knob's picture is painted here, so the test
// looks at the one expected spot instead of averaging all grey pixels.
TEST_F (SliderControls, KnobOnScreenPaintsItsPointerWhereItsValueIs)
{
    RotarySlider knob (manager, "pan", "Pan", RotarySlider::FillFromStart);
    knob.setBounds (0, 0, 48, 48);
    const auto pi = juce::MathConstants<double>::pi;

    struct Case { float value; double angle; };
    for (const auto& c : { Case { -50.0f, 1.25 * pi }, Case { 0.0f, 0.0 }, Case { 50.0f, 0.75 * pi } })
    {
        manager.setValue ("pan", c.value);
        const auto image = snapshot (knob);
        // The pointer's middle, 8 px from the centre, is the pointer's grey on top of the picture.
        const auto colour = Pixels::alongRay (image, { 24.0f, 24.0f }, c.angle, 7.5f, 8.5f);
        EXPECT_TRUE (Pixels::isPointerGrey (colour)) << c.value << ": " << colour.toDisplayString (true);
    }
}

struct TickCase
{
    const char* name;
    const char* id; // empty: no parameter at all
    RotarySlider::FillType fill;
    double value;
    // True if the tick must be white, false if it must be red.
    bool white;
};

// Each fill type is tried at its origin and away from it. Without an id, 5 is the middle of JUCE's
// default slider range of 0 to 10.
const TickCase tickCases[] = {
    { "centreAtCentre",        "pan", RotarySlider::FillFromCentre, 0.0, true },
    { "centreOneStepAway",     "pan", RotarySlider::FillFromCentre, 0.5, false },
    { "startAtMinimum",        "gain", RotarySlider::FillFromStart, -24.0, true },
    { "startAboveMinimum",     "gain", RotarySlider::FillFromStart, -23.0, false },
    { "endAtMaximum",          "gain", RotarySlider::FillFromEnd, 24.0, true },
    { "endBelowMaximum",       "gain", RotarySlider::FillFromEnd, 0.0, false },
    // No host parameter behind these: the tick follows the knob's own position.
    { "noIdAtOrigin",          "", RotarySlider::FillFromCentre, 5.0, true },
    { "noIdAwayFromOrigin",    "", RotarySlider::FillFromCentre, 2.0, false },
    { "internalValueAtOrigin", "oversampling", RotarySlider::FillFromStart, 0.0, true },
    { "internalValueAway",     "oversampling", RotarySlider::FillFromStart, 2.0, false },
};

void PrintTo (const TickCase& c, std::ostream* os) { *os << c.name; }

struct KnobTick : ControlFixture, ::testing::WithParamInterface<TickCase> {};

TEST_P (KnobTick, IsWhiteOnlyAtTheFillOrigin)
{
    const auto& c = GetParam();
    RotarySlider knob (manager, c.id, "Knob", c.fill);
    knob.setBounds (0, 0, 48, 48);
    // The synchronous notification also updates the parameter, if there is one, before the knob is
    // painted.
    knob.setValue (c.value, juce::sendNotificationSync);

    const auto image = snapshot (knob);
    const auto originAngle = c.fill == RotarySlider::FillFromCentre ? 0.0
                           : (c.fill == RotarySlider::FillFromStart ? RotarySlider::startAngle : RotarySlider::endAngle);
    // These radii lie outside the 12 px within which the pointer is searched for. For a centre
    // fill the ray goes straight up, through rows 6 to 8.
    const auto tick = Pixels::alongRay (image, { 24.0f, 24.0f }, originAngle, 16.0f, 18.0f);

    // Both colours are checked, since a tick that was not drawn at all is neither white nor red.
    EXPECT_EQ (Pixels::isWhite (tick), c.white) << tick.toDisplayString (true);
    EXPECT_EQ (Pixels::isRed (tick), ! c.white) << tick.toDisplayString (true);
}

INSTANTIATE_TEST_SUITE_P (FillTypes, KnobTick, ::testing::ValuesIn (tickCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (SliderControls, FaderValueLineGrowsFromTheTrackMiddle)
{
    VerticalSlider fader (manager, "pan", "Pan");
    fader.setBounds (0, 0, 10, 165);
    // The track is inset by 10 px at both ends: 165 - 20 = 145 px long, with its middle at 82.5.
    const auto middle = 10.0f + 145.0f / 2.0f;

    // Collects the rows with red in one of the two middle columns, from top to bottom, so the
    // first entry is the line's upper end and the last its lower end.
    const auto redRows = [&fader]
    {
        juce::Array<int> rows;
        const auto image = snapshot (fader);
        for (int y = 0; y < image.getHeight(); ++y)
            if (Pixels::isRed (image.getPixelAt (5, y)) || Pixels::isRed (image.getPixelAt (4, y)))
                rows.add (y);
        return rows;
    };

    manager.setValue ("pan", 0.0f);
    for (auto y : redRows())
        EXPECT_NEAR ((float) y, middle, 3.0f) << "only the line's cap, under the dot";

    manager.setValue ("pan", -25.0f); // a quarter up from the bottom: 10 + 0.75 x 145
    const auto below = redRows();
    ASSERT_FALSE (below.isEmpty());
    // Below the centre value the line hangs down from the middle: from about row 82 to 10 + 108.75
    // = 118.75.
    EXPECT_GE (below.getFirst(), (int) middle - 1);
    EXPECT_NEAR (below.getLast(), 10.0f + 0.75f * 145.0f, 3.0f);

    manager.setValue ("pan", 50.0f);
    const auto above = redRows();
    // On an empty juce::Array getLast returns 0, which would pass the bound that follows.
    ASSERT_FALSE (above.isEmpty());
    EXPECT_LE (above.getLast(), (int) middle + 1);
    EXPECT_NEAR (above.getFirst(), 10.0f, 3.0f);
}

TEST_F (SliderControls, KnobAndEditBoxDrawTheirEmbeddedPictures)
{
    RotarySlider::RotarySliderLnf knobLnf (RotarySlider::FillFromStart);
    // An image that failed to load has empty bounds, so the size also shows that the picture was
    // decoded.
    EXPECT_EQ (knobLnf.knobBaseImage.getBounds(), juce::Rectangle<int> (88, 88));

    EditBoxSlider::EditBoxSliderLnf boxLnf;
    EXPECT_EQ (boxLnf.backgroundImage.getBounds(), juce::Rectangle<int> (80, 30));

    // The picture fills the box: its centre is not transparent.
    EditBoxSlider box (manager, "gain", "Gain");
    box.setBounds (0, 0, 38, 16);
    EXPECT_GT (snapshot (box).getPixelAt (3, 8).getAlpha(), 128);
}
} // namespace
