/*
 * Checks that a slider bound through ondrix::LinkedSliderAttachment stays in step with the value
 * the manager holds, and that linked pairs keep their gap. The fixture registers a fresh set of
 * parameters for each test and owns the slider; a test adds the link it needs, then builds an
 * attachment on one id. A table of rows drives the snapping checks, while several gesture tests
 * use HostRecorder to see what the host is told. Slider moves use synchronous notification, so
 * results can be read straight after the call.
 */
#include "ControlTestSupport.h"
#include "TestSupport.h"
#include "ui/LinkedSliderAttachment.h"

#include <gtest/gtest.h>

namespace
{
using LinkInfo = ondrix::ParameterManager::LinkInfo;

// The order of the ids matters: the gap holds back the first two, while the third may use its full
// range, as the link_switch rows of the table show.
LinkInfo makeLink (int kind, int mode, float gap)
{
    LinkInfo link;
    link.ids[0] = "low";
    link.ids[1] = "high";
    link.ids[2] = "link_switch";
    link.kind = kind;
    link.mode = mode;
    link.gap = gap;
    return link;
}

struct LinkedFixture : ::testing::Test
{
    LinkedFixture()
    {
        processor.registerRecords ({ makeFloat ("low", 0.0f, 100.0f, 20.0f),
                                     makeFloat ("high", 0.0f, 100.0f, 80.0f),
                                     makeFloat ("link_switch", 0.0f, 100.0f, 0.0f),
                                     makeFloat ("curved", 0.0f, 100.0f, 20.0f, {}, 0.0f, 0.5f),
                                     makeFloat ("curved_high", 0.0f, 100.0f, 80.0f, {}, 0.0f, 0.5f),
                                     makeChoice ("mode", { "Plate", "Hall", "Spring" }, 0.0f),
                                     makeHidden ("internal", { "Off", "2x", "4x" }, 0.0f) });
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setBounds (0, 0, 200, 20);
    }

    // Only for ids that have a host parameter: getParam returns null for "internal", and this
    // would dereference it.
    juce::RangedAudioParameter& param (const juce::String& id) { return *manager.getParam (id); }

    // manager is a reference into processor, so processor has to be declared first.
    RegistryProcessor processor;
    ondrix::ParameterManager& manager = processor.manager;
    juce::Slider slider;
};

// In mode 0 the gap is in real units (100 - 10 gives 90); in mode 1 it is a share of the
// normalised range (1 - 0.1 gives 0.9, which is 81 under skew 0.5). The partner's current value
// plays no part: low may reach 90 although high rests at 80.
struct SnapCase
{
    int kind, mode;
    float gap;
    const char* id;
    double input, expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a row, so it must stay in the
// namespace of SnapCase.
void PrintTo (const SnapCase& c, std::ostream* os)
{
    *os << "kind " << c.kind << " mode " << c.mode << " " << c.id << " " << c.input;
}

// Ranges 0..100; "curved" pairs have skew 0.5, where normalised and real limits differ:
// proportion 0.9 is 81 and proportion 0.1 is 1.
const SnapCase snapCases[] = {
    { 3, 0, 10.0f, "low", 95.0, 90.0 },
    { 3, 0, 10.0f, "low", 50.0, 50.0 },
    { 3, 0, 10.0f, "high", 5.0, 10.0 },
    { 3, 0, 10.0f, "high", 90.0, 90.0 },
    { 3, 0, 10.0f, "high", 100.0, 100.0 },
    { 3, 0, 10.0f, "link_switch", 100.0, 100.0 },
    { 3, 0, 10.0f, "link_switch", 0.0, 0.0 },
    { 3, 1, 0.1f, "low", 95.0, 90.0 },
    { 3, 1, 0.1f, "high", 5.0, 10.0 },
    { 3, 1, 0.1f, "link_switch", 100.0, 100.0 },
    { 3, 1, 0.1f, "curved", 95.0, 81.0 },
    { 3, 1, 0.1f, "curved_high", 0.5, 1.0 },
    { 3, 0, 10.0f, "curved", 95.0, 90.0 },
    { 2, 0, 10.0f, "low", 95.0, 95.0 },  // other kinds do not separate
    { 2, 1, 0.1f, "high", 5.0, 5.0 },
};

struct LinkedSnapTest : LinkedFixture, ::testing::WithParamInterface<SnapCase>
{
};

TEST_P (LinkedSnapTest, SliderAndParameterKeepTheLinkedPairApart)
{
    const auto& c = GetParam();
    auto link = makeLink (c.kind, c.mode, c.gap);
    // The curved rows need the link on the skewed pair; otherwise their ids would belong to no
    // link.
    if (juce::String (c.id).startsWith ("curved"))
    {
        link.ids[0] = "curved";
        link.ids[1] = "curved_high";
    }
    manager.links.add (link);

    ondrix::LinkedSliderAttachment attachment (manager, c.id, slider);
    slider.setValue (c.input, juce::sendNotificationSync);

    EXPECT_NEAR (slider.getValue(), c.expected, 1.0e-3);
    EXPECT_NEAR (manager.getValue (c.id), c.expected, 1.0e-3);
    EXPECT_NEAR (ondrix::LinkedSliderAttachment::snapLinked (manager, c.id, 0.0, 100.0, c.input), c.expected, 1.0e-3);
}

INSTANTIATE_TEST_SUITE_P (Links, LinkedSnapTest, ::testing::ValuesIn (snapCases));

TEST_F (LinkedFixture, UnlinkedIdsSnapByTheirRangeOnly)
{
    manager.links.add (makeLink (3, 0, 10.0f));
    // The link covers low and high only, so "curved" keeps 99 instead of stopping at 90. The
    // choice still rounds to a whole index, 1.4 to 1.
    EXPECT_FLOAT_EQ (ondrix::LinkedSliderAttachment::snapLinked (manager, "curved", 0.0, 100.0, 99.0), 99.0f);
    EXPECT_FLOAT_EQ (ondrix::LinkedSliderAttachment::snapLinked (manager, "mode", 0.0, 2.0, 1.4), 1.0f);
}

using LinkedGestureTest = LinkedFixture;

TEST_F (LinkedGestureTest, ChangeOutsideADragIsOneCompleteGesture)
{
    ondrix::LinkedSliderAttachment attachment (manager, "low", slider);
    HostRecorder host (processor);

    slider.setValue (42.0, juce::sendNotificationSync);

    EXPECT_EQ (host.sequence(), "begin change end");
    EXPECT_NEAR (param ("low").convertFrom0to1 (param ("low").getValue()), 42.0f, 1.0e-3);
}

TEST_F (LinkedGestureTest, DragIsOneGestureAroundAllItsValues)
{
    ondrix::LinkedSliderAttachment attachment (manager, "low", slider);
    // Moves the slider off its default of 20 before the recorder exists, so this gesture is not
    // part of the recording.
    slider.setValue (0.0, juce::sendNotificationSync);
    HostRecorder host (processor);

    dragComponent (slider, { 10.0f, 10.0f }, { 150.0f, 10.0f });

    EXPECT_EQ (host.sequence(), "begin change end");
    // sequence() shows a run of changes as one word, so the count is what proves that several
    // values were sent.
    EXPECT_GT (host.count ("change"), 1);
}

TEST_F (LinkedGestureTest, HostChangesMoveTheSliderWithoutEchoingBack)
{
    manager.links.add (makeLink (3, 0, 10.0f));
    ondrix::LinkedSliderAttachment attachment (manager, "low", slider);
    HostRecorder host (processor);

    for (const float value : { 30.0f, 95.0f }) // 95 shows as 90 on the slider, the host keeps 95
    {
        host.clear();
        param ("low").setValueNotifyingHost (param ("low").convertTo0to1 (value));

        EXPECT_NEAR (slider.getValue(), juce::jmin (value, 90.0f), 1.0e-3);
        // A lone "change" means the slider's update, even when limited to 90, opened no gesture
        // and sent nothing back.
        EXPECT_EQ (host.sequence(), "change") << value;
        EXPECT_NEAR (manager.getValue ("low"), value, 1.0e-3);
    }
}

TEST_F (LinkedGestureTest, DestroyedAttachmentLeavesTheSlider)
{
    // On the heap, so that a listener left behind is a use after free the sanitizer reports.
    auto attachment = std::make_unique<ondrix::LinkedSliderAttachment> (manager, "low", slider);
    attachment.reset();
    slider.setValue (55.0, juce::sendNotificationSync);

    // 20 is the registered default, so the move to 55 never reached the manager.
    EXPECT_FLOAT_EQ (manager.getValue ("low"), 20.0f);
}

TEST_F (LinkedGestureTest, SliderShowsAndReadsTheHostParametersText)
{
    ondrix::LinkedSliderAttachment attachment (manager, "mode", slider);

    EXPECT_EQ (slider.getTextFromValue (2.0), "Spring");
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("Hall"), 1.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 2.0);

    // Normalised 1.0 is the last of three choices, index 2.
    param ("mode").setValueNotifyingHost (1.0f);
    EXPECT_DOUBLE_EQ (slider.getValue(), 2.0);
}

TEST_F (LinkedGestureTest, InternalValueGoesThroughTheRegistry)
{
    // Without a host parameter, the value has to travel through the manager in both directions.
    ASSERT_EQ (manager.getParam ("internal"), nullptr);
    ondrix::LinkedSliderAttachment attachment (manager, "internal", slider);

    slider.setValue (2.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (manager.getValue ("internal"), 2.0f);

    manager.setValue ("internal", 1.0f);
    EXPECT_DOUBLE_EQ (slider.getValue(), 1.0);
}
} // namespace
