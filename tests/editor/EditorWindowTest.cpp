// The editor window: the stored scale, resizing by the corner and by the host at the fixed
// aspect ratio, the corner's place, and the scale's way through the session state.
#include "EditorTestSupport.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
using editor_test::EditorFixture;

// Held in double. The float quotient 830.0f / 429.0f differs from it in the low digits, which
// matters wherever a value is compared exactly.
constexpr double aspect = 830.0 / 429.0;

struct OpeningCase
{
    const char* name;
    juce::var stored; // void: no stored scale
    int width, height;
};

// Finite scales are limited to 1.0 to 2.0, so 0.3 opens at 830 and 5.0 at 1660. NaN and the
// infinities count as no stored scale and give the default size. The text "big" converts to 0.0, a
// finite number, and so ends at the lower limit instead of the default.
const OpeningCase openingCases[] = {
    { "none stored", juce::var(), 1245, 644 },
    { "1.0", 1.0, 830, 429 },
    { "2.0", 2.0, 1660, 858 },
    { "below the range", 0.3, 830, 429 },
    { "above the range", 5.0, 1660, 858 },
    { "NaN", std::numeric_limits<double>::quiet_NaN(), 1245, 644 },
    { "infinity", std::numeric_limits<double>::infinity(), 1245, 644 },
    { "minus infinity", -std::numeric_limits<double>::infinity(), 1245, 644 },
    { "not a number at all", "big", 830, 429 },
};

struct EditorWindow : EditorFixture
{
    // A missing property reads as a void var, which converts to 0.0; that lies outside the valid
    // scales, so a scale that was never written shows up as a failure.
    double storedScale() { return (double) state()[OndrixAudioProcessorEditor::scaleProperty]; }

    // What a host does with a size it wants: ask the editor's constrainer, then resize.
    void hostResize (int width, int height)
    {
        auto bounds = juce::Rectangle<int> (editor->getX(), editor->getY(), width, height);
        // The flags say that the bottom and right edges are moving, so the top-left corner stays
        // put. checkBounds corrects the rectangle in place, and the resize below has to use that
        // corrected size.
        editor->getConstrainer()->checkBounds (bounds, editor->getBounds(), {}, false, false, true, true);
        editor->setSize (bounds.getWidth(), bounds.getHeight());
    }

    // Performs one complete drag from the corner's centre. The offset applies to the size the
    // editor has when the drag begins, so successive calls build on each other. The editor must be
    // open, because the corner is dereferenced without a check.
    void dragCorner (juce::Point<float> offset)
    {
        // Through the Component interface, where the mouse callbacks are public.
        juce::Component& corner = *editor->getResizeCorner();
        const auto start = corner.getLocalBounds().toFloat().getCentre();
        const auto now = juce::Time::getCurrentTime();
        const auto event = [&] (juce::Point<float> at)
        {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, &corner, &corner, now, start, now, 1, false);
        };
        // JUCE's corner component notes the original bounds on mouseDown and measures the drag
        // against them, so the press has to come first.
        corner.mouseDown (event (start));
        corner.mouseDrag (event (start + offset));
        corner.mouseUp (event (start + offset));
    }

    // The height is the leading dimension: the scale is the height over 429, and the width follows
    // with up to a pixel of rounding. At a height of 644 the ratio asks for 1245.97, so a width of
    // 1245 passes, being 0.97 away.
    void expectWithinLimitsAtTheAspectRatio()
    {
        const auto w = editor->getWidth(), h = editor->getHeight();
        EXPECT_GE (w, 830);
        EXPECT_LE (w, 1660);
        EXPECT_GE (h, 429);
        EXPECT_LE (h, 858);
        // Whole pixels: the width is within one pixel of the height times the ratio.
        EXPECT_NEAR (w, h * aspect, 1.0) << w << " x " << h;
        EXPECT_NEAR (storedScale(), h / 429.0, 1.0e-6);
        // The transform stores floats, hence a wider tolerance than for the stored scale.
        EXPECT_NEAR (content().getTransform().getScaleFactor(), h / 429.0, 1.0e-5);
    }
};

struct EditorOpening : EditorWindow, ::testing::WithParamInterface<OpeningCase>
{
};
} // namespace

TEST_P (EditorOpening, OpensAtTheStoredScaleWithinTheLimits)
{
    const auto& c = GetParam();
    // The property has to be in the tree before the editor opens. The void case leaves it absent
    // instead of writing an empty value.
    if (! c.stored.isVoid())
        state().setProperty (OndrixAudioProcessorEditor::scaleProperty, c.stored, nullptr);

    auto& window = open();
    EXPECT_EQ (window.getWidth(), c.width);
    EXPECT_EQ (window.getHeight(), c.height);

    // The first layout writes the scale the height gives: 644 / 429 for the default.
    EXPECT_TRUE (std::isfinite (storedScale()));
    EXPECT_FLOAT_EQ ((float) storedScale(), (float) c.height / 429.0f);
    // The content keeps its unscaled bounds at every window size; the transform alone enlarges it.
    EXPECT_EQ (content().getBounds(), juce::Rectangle<int> (0, 0, 830, 429));

    auto* constrainer = window.getConstrainer();
    EXPECT_EQ (constrainer->getMinimumWidth(), 830);
    EXPECT_EQ (constrainer->getMinimumHeight(), 429);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1660);
    EXPECT_EQ (constrainer->getMaximumHeight(), 858);
    // The expected value is divided in float and then widened, as the constrainer holds that float
    // quotient; the double constant above would not compare equal.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), (double) (830.0f / 429.0f));
    EXPECT_TRUE (window.isResizable());
}

INSTANTIATE_TEST_SUITE_P (StoredScales, EditorOpening, ::testing::ValuesIn (openingCases),
                          [] (const auto& info)
                          {
                              // GoogleTest accepts letters, digits and underscores in these names,
                              // so "below the range" becomes below_the_range and "1.0" becomes
                              // 1_0.
                              auto name = juce::String (info.param.name).replaceCharacters (" .", "__");
                              return name.toStdString();
                          });

TEST_F (EditorWindow, TheDefaultScaleIsStoredAsTheHeightGivesIt)
{
    open();
    // A scale of 1.5 would need a height of 643.5 pixels. The window gets 644, and 644 / 429 =
    // 1.5011655 is what is stored.
    EXPECT_FLOAT_EQ ((float) storedScale(), 1.5011655f);
}

TEST_F (EditorWindow, TheHostResizeKeepsTheAspectRatioAndTheLimits)
{
    open();
    const std::pair<int, int> requests[] = { { 1000, 517 }, { 900, 900 }, { 2000, 300 }, { 400, 200 },
                                             { 3000, 3000 }, { 1245, 700 }, { 831, 430 }, { 1660, 858 } };
    // The requests share one window, so each is constrained against the size left by the one
    // before.
    for (const auto& [w, h] : requests)
    {
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));
        hostResize (w, h);
        expectWithinLimitsAtTheAspectRatio();
    }

    hostResize (5000, 5000);
    EXPECT_EQ (editor->getBounds().getWidth(), 1660);
    EXPECT_EQ (editor->getBounds().getHeight(), 858);
    hostResize (1, 1);
    EXPECT_EQ (editor->getBounds().getWidth(), 830);
    EXPECT_EQ (editor->getBounds().getHeight(), 429);
}

TEST_F (EditorWindow, TheCornerDragKeepsTheAspectRatioAndTheLimits)
{
    openAt (1.0);
    const juce::Point<float> drags[] = { { 400.0f, 0.0f }, { 0.0f, 200.0f }, { 300.0f, 300.0f }, { -100.0f, 20.0f },
                                         { 3000.0f, 3000.0f }, { -3000.0f, -3000.0f }, { 123.0f, 45.0f } };
    for (const auto& drag : drags)
    {
        SCOPED_TRACE (drag.toString());
        dragCorner (drag);
        expectWithinLimitsAtTheAspectRatio();
    }

    // The limits are 830 pixels of width apart, so a drag of 3000 reaches one of them from any
    // starting size.
    dragCorner ({ 3000.0f, 3000.0f });
    EXPECT_EQ (editor->getWidth(), 1660);
    EXPECT_EQ (editor->getHeight(), 858);
    dragCorner ({ -3000.0f, -3000.0f });
    EXPECT_EQ (editor->getWidth(), 830);
    EXPECT_EQ (editor->getHeight(), 429);
    // From the smallest size, a purely vertical drag must still enlarge the window.
    dragCorner ({ 0.0f, 200.0f });
    EXPECT_GT (editor->getHeight(), 429);
}

TEST_F (EditorWindow, TheCornerIsASquareThatFollowsTheWidth)
{
    struct CornerCase
    {
        double scale;
        juce::Rectangle<int> bounds;
    };
    // The sides fit three per cent of the width cut to whole pixels: 24.9 gives 24, 37.35 gives 37
    // and 49.8 gives 49. One pixel stays free at the right and bottom: 805 + 24 = 829 in a window
    // 830 wide.
    const CornerCase cases[] = { { 1.0, { 805, 404, 24, 24 } }, { 1.5, { 1207, 606, 37, 37 } }, { 2.0, { 1610, 808, 49, 49 } } };

    for (const auto& c : cases)
    {
        editor.reset();
        openAt (c.scale);
        auto* corner = editor->getResizeCorner();
        ASSERT_NE (corner, nullptr);
        EXPECT_EQ (corner->getBounds(), c.bounds);
        // It lies over the content.
        EXPECT_GT (editor->getIndexOfChildComponent (corner), editor->getIndexOfChildComponent (&content()));
    }
}

TEST_F (EditorWindow, AHeightBeyondTheLimitsStillGivesTheLargestScale)
{
    openAt (2.0);
    // Calling setSize directly passes by the constrainer. The height alone would give 1000 / 429 =
    // 2.33, so the layout itself has to hold the scale at 2.0.
    editor->setSize (1660, 1000);
    EXPECT_DOUBLE_EQ (storedScale(), 2.0);
    EXPECT_FLOAT_EQ (content().getTransform().getScaleFactor(), 2.0f);

    // The picture fills the scaled layout only; below it the ground stays black.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    // The scaled layout ends at y = 858, so 990 falls in the strip beneath it and 30 falls inside
    // the picture.
    EXPECT_EQ (image.getPixelAt (830, 990), juce::Colours::black);
    EXPECT_GT (image.getPixelAt (830, 30).getPerceivedBrightness(), 0.05f);
}

TEST_F (EditorWindow, TheScaleSurvivesASessionRoundTrip)
{
    openAt (1.0);
    hostResize (1500, 776);
    // Read before the editor is destroyed; the session is then saved with no window open, so the
    // scale must come from the state.
    const auto height = editor->getHeight();
    editor.reset();

    juce::MemoryBlock session;
    processor.getStateInformation (session);

    OndrixAudioProcessor restored;
    restored.setStateInformation (session.getData(), (int) session.getSize());
    // Whatever the restore posted is delivered before the second editor opens and reads its scale.
    ASSERT_TRUE (testing_support::deliverPostedMessages());
    OndrixAudioProcessorEditor reopened (restored);
    EXPECT_EQ (reopened.getHeight(), height);
    EXPECT_NEAR (reopened.getWidth(), height * aspect, 1.0);
}

TEST_F (EditorWindow, ThePictureIsDrawnAtTheWindowSize)
{
    for (const double scale : { 1.0, 2.0 })
    {
        editor.reset();
        openAt (scale);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        // The preset bar's dark slot of the picture sits behind the preset combo at every scale.
        const auto slot = editor->getLocalPoint (&content(), juce::Point<int> (300, 50));
        // getLocalPoint applies the content's transform: at scale 2.0 this point becomes (600, 40)
        // and the slot (600, 100). The brightnesses are compared with each other, so no exact
        // colour is assumed.
        const auto frame = editor->getLocalPoint (&content(), juce::Point<int> (300, 20));
        EXPECT_LT (image.getPixelAt (slot.x, slot.y).getPerceivedBrightness(),
                   image.getPixelAt (frame.x, frame.y).getPerceivedBrightness())
            << scale;
    }
}

//==============================================================================
// The host saves and restores the session on its own thread while the window is resized on the
// message thread: the scale is written to the tree on the message thread only, and the host's
// blobs always carry a usable scale. Run under ThreadSanitizer in CI.
TEST (EditorScaleConcurrent, HostStateCallsOverlapResizing)
{
    OndrixAudioProcessor processor;
    OndrixAudioProcessorEditor window (processor);

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    std::atomic<bool> stop { false };
    std::atomic<int> badScales { 0 }, rounds { 0 };
    std::thread host ([&]
    {
        while (! stop)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
            const auto scale = (double) tree[OndrixAudioProcessorEditor::scaleProperty];
            // NaN fails both range comparisons and needs the separate check. A blob without the
            // property reads as 0.0 and is counted as bad too.
            if (! std::isfinite (scale) || scale < 1.0 || scale > 2.0)
                ++badScales;
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
            ++rounds;
        }
    });

    for (int i = 0; i < 12; ++i)
    {
        // With i up to 11 the heights run from 429 to 836, inside the limits, so the scale differs
        // on each pass.
        const auto height = 429 + (i * 37) % 430;
        window.setSize (juce::roundToInt (height * aspect), height);
        testing_support::pumpMessages (1);
    }
    // Messages keep being handled while the host thread completes its rounds. The result is kept
    // and checked after the join, since leaving the test with a joinable thread would end the
    // process.
    const bool hostRan = testing_support::pumpUntil ([&] { return rounds.load() > 8; }, 5000);
    stop = true;
    host.join();
    // Restores still queued are applied here, before the last resize, so that they cannot replace
    // its scale afterwards.
    ASSERT_TRUE (testing_support::deliverPostedMessages());

    EXPECT_EQ (badScales.load(), 0);
    EXPECT_TRUE (hostRan) << rounds.load() << " restores";

    // A resize after the host's restores lands in the tree and in the next blob.
    window.setSize (1660, 858);
    juce::MemoryBlock last;
    processor.getStateInformation (last);
    const auto tree = juce::ValueTree::readFromData (last.getData(), last.getSize());
    EXPECT_DOUBLE_EQ ((double) tree[OndrixAudioProcessorEditor::scaleProperty], 2.0);
}
