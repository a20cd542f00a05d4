/*
 * Checks the parameters and fixed properties that the processor shows to a host, without
 * processing any audio. Values pass through three forms here: the host's 0 to 1, real units by way
 * of convertFrom0to1, and text by way of getText and getValueForText. The tests compare these with
 * the expected rows and with each other, in both directions. The last test asks which bus layouts
 * are accepted.
 */
#include "ParameterExpectations.h"
#include "PluginProcessor.h"
#include "ParameterText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The index must be within the host's list, and the parameter there must be a
// RangedAudioParameter, as the cast's result is dereferenced directly. The type is needed for the
// conversion to real units.
juce::RangedAudioParameter& hostParameter (OndrixAudioProcessor& p, int index)
{
    return *dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index]);
}

struct ParameterTableTest : ::testing::Test
{
    OndrixAudioProcessor processor;
};
} // namespace

TEST_F (ParameterTableTest, HostSeesTheTableInOrderWithoutTheInternalValue)
{
    const auto& params = processor.getParameters();
    // Fatal on purpose: the loop below uses the same index for both lists and would read past the
    // table if the processor had more parameters.
    ASSERT_EQ (params.size(), (int) expected_parameters::hostParameters.size());

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = expected_parameters::hostParameters[(size_t) i];
        auto& p = hostParameter (processor, i);
        SCOPED_TRACE (row.id);
        EXPECT_EQ (p.getParameterID(), row.id);
        EXPECT_EQ (p.getName (100), row.name);
        // JUCE gives the default as 0 to 1, so it is converted before being compared with the
        // row's real units.
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getDefaultValue()), row.defaultValue);
        EXPECT_EQ (p.getText (p.getDefaultValue(), 100), row.defaultText);
        EXPECT_EQ (p.getText (0.0f, 100), row.startText);
        EXPECT_EQ (p.getText (1.0f, 100), row.endText);
        EXPECT_FLOAT_EQ (processor.parameterManager.getValue (row.id), row.defaultValue);
    }

    // The internal value has no host parameter, yet the manager still answers for it by id.
    EXPECT_EQ (processor.parameterManager.getParam ("oversampling"), nullptr);
    EXPECT_FLOAT_EQ (processor.parameterManager.getValue ("oversampling"), 0.0f);
    EXPECT_EQ (processor.getBypassParameter(), processor.parameterManager.getParam ("host_bypass"));
    EXPECT_NE (processor.getBypassParameter(), nullptr);
}

TEST_F (ParameterTableTest, RangesStepAndSkewAsDeclared)
{
    struct Case
    {
        const char* id;
        float start, end, interval;
    };
    const Case cases[] = {
        { "input_gain", -24.0f, 24.0f, 0.1f },  { "Color Hi Shelve", -12.0f, 12.0f, 0.1f },
        { "lo_gain_desk", -15.0f, 15.0f, 0.1f }, { "reverb_size", 0.0f, 100.0f, 10.0f },
        { "reverb_time", 0.1f, 25.0f, 0.01f },  { "Mix", 0.0f, 100.0f, 1.0f },
        { "reverb_predelay", 0.0f, 100.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto& range = processor.parameterManager.getParam (c.id)->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.start);
        EXPECT_FLOAT_EQ (range.end, c.end);
        EXPECT_FLOAT_EQ (range.interval, c.interval);
    }

    auto* size = processor.parameterManager.getParam ("reverb_size");
    // 0.33 of 0 to 100 is 33, which the interval of 10 snaps to 30.
    EXPECT_FLOAT_EQ (size->convertFrom0to1 (0.33f), 30.0f);
    auto* time = processor.parameterManager.getParam ("reverb_time");
    EXPECT_NEAR (time->convertFrom0to1 (0.5f), 5.0f, 0.005f);
    // The skew that puts 5 s at the middle of 0.1 to 25 s: log (0.5) / log (4.9 / 24.9) = 0.4264.
    EXPECT_NEAR (time->getNormalisableRange().skew, 0.4264f, 1.0e-4f);
    // Rounding the result to hundredths must change nothing, which shows it is already on the 0.01
    // s grid.
    EXPECT_FLOAT_EQ (time->convertFrom0to1 (0.2345f), std::round (time->convertFrom0to1 (0.2345f) * 100.0f) / 100.0f);

    // Frequencies move logarithmically and are not snapped.
    auto* lowCut = processor.parameterManager.getParam ("Filter Lo Cut");
    // Halfway on a logarithmic scale is the geometric mean, about 632.5 Hz. In general the value
    // is 20 * 1000^position, as 20000 / 20 = 1000.
    EXPECT_NEAR (lowCut->convertFrom0to1 (0.5f), std::sqrt (20.0f * 20000.0f), 0.01f);
    EXPECT_NEAR (lowCut->convertFrom0to1 (0.123f), 20.0f * std::pow (1000.0f, 0.123f), 0.01f);
}

TEST (ParameterText, ShowsEachFormat)
{
    struct Case
    {
        ParameterText::ToText format;
        float value;
        const char* text;
    };
    // Whole numbers are cut, not rounded: 999.9 shows "999hz" and 99.9 shows "99%". A value just
    // short of a whole number through float error still shows that number, as 479.99997 does with
    // "480hz". Gains that display as zero carry no sign, whichever side they lie on.
    const Case cases[] = {
        { ParameterText::gain, 3.0f, "+3.0dB" },        { ParameterText::gain, 0.0f, "0.0dB" },
        { ParameterText::gain, -6.0f, "-6.0dB" },        { ParameterText::gain, -12.5f, "-12.5dB" },
        { ParameterText::gain, 1.0e-6f, "0.0dB" },       { ParameterText::gain, -1.0e-6f, "0.0dB" },
        { ParameterText::frequency, 20.0f, "20hz" },     { ParameterText::frequency, 999.9f, "999hz" },
        { ParameterText::frequency, 1000.0f, "1.0khz" }, { ParameterText::frequency, 20000.0f, "20.0khz" },
        { ParameterText::wholeNumber ("%"), 99.9f, "99%" }, { ParameterText::wholeNumber ("ms"), 10.0f, "10ms" },
        { ParameterText::frequency, 479.99997f, "480hz" }, { ParameterText::wholeNumber ("%"), 49.99999f, "50%" },
        { ParameterText::seconds, 0.1f, "0.1s" },        { ParameterText::seconds, 5.0f, "5.0s" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value, 0), c.text) << c.value;
}

// Compares texts, not positions, because a text has already lost digits. The middle of Filter Lo
// Cut is about 632.5 Hz and shows "632hz"; reading that back gives 632 Hz, a different position
// that must show the same text, even if float error puts it slightly below 632.
TEST_F (ParameterTableTest, EveryShownTextReadsBackAsTheValueItShows)
{
    for (auto* base : processor.getParameters())
    {
        auto& p = *dynamic_cast<juce::RangedAudioParameter*> (base);
        SCOPED_TRACE (p.getParameterID());
        for (const auto position : { 0.0f, 0.1f, 0.37f, 0.5f, 0.68f, 0.9f, 1.0f })
        {
            const auto shown = p.getText (position, 100);
            const auto readBack = p.getValueForText (shown);
            EXPECT_EQ (p.getText (readBack, 100), shown) << position;
        }
    }
}

TEST_F (ParameterTableTest, KilohertzTextReadsBackInHertz)
{
    auto* lowCut = processor.parameterManager.getParam ("Filter Lo Cut");
    // A space, the letter case and a missing "hz" make no difference: the k alone multiplies by
    // 1000. A bare number, as in "480" below, is hertz.
    for (const auto* text : { "2.5khz", "2.5 kHz", "2.5k" })
        EXPECT_NEAR (lowCut->convertFrom0to1 (lowCut->getValueForText (text)), 2500.0f, 0.05f) << text;
    EXPECT_NEAR (lowCut->convertFrom0to1 (lowCut->getValueForText ("480hz")), 480.0f, 0.01f);
    EXPECT_NEAR (lowCut->convertFrom0to1 (lowCut->getValueForText ("480")), 480.0f, 0.01f);

    auto* gain = processor.parameterManager.getParam ("input_gain");
    EXPECT_FLOAT_EQ (gain->convertFrom0to1 (gain->getValueForText ("+3.0dB")), 3.0f);
}

TEST_F (ParameterTableTest, ChoicesShowTheirNames)
{
    auto* position = processor.parameterManager.getParam ("distortion_pos");
    EXPECT_EQ (position->getText (position->getDefaultValue(), 100), "Position 4");
    EXPECT_FLOAT_EQ (position->convertFrom0to1 (position->getValueForText ("Position 2")), 1.0f);
    // Taken from the manager's own table, since getParam returns null for this id.
    const auto& oversampling = processor.parameterManager.getParameters().at ("oversampling");
    EXPECT_EQ (oversampling.choices, juce::StringArray ({ "1x", "2x", "4x", "8x" }));
    EXPECT_FALSE (oversampling.exposedToHost);
    EXPECT_FALSE (processor.parameterManager.getParameters().at ("mix_lock").followsPresets);
}

TEST_F (ParameterTableTest, FixedAnswersToTheHost)
{
    EXPECT_EQ (processor.getName(), "Emberwick");
    EXPECT_EQ (OndrixAudioProcessor::k_stateId, "Emberwick_state");
    // The saved state's tree must carry the same name as k_stateId.
    EXPECT_EQ (processor.parameterManager.getValueTreeState()->state.getType().toString(), "Emberwick_state");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.acceptsMidi());
}

TEST_F (ParameterTableTest, LayoutRule)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },          { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },   { Set::disabled(), Set::mono(), false },
        { Set::stereo(), Set::disabled(), false },   { Set::create5point1(), Set::create5point1(), false },
        { Set::createLCR(), Set::createLCR(), false }, { Set::mono(), Set::createLCR(), false },
    };
    // Every main layout is tried with four side-chain layouts, 40 combinations in all, and the
    // expected answer depends on the main buses alone. Mono may widen to stereo, but stereo may
    // not fold to mono. checkBusesLayoutSupported only asks and applies nothing, so one processor
    // serves for all of them.
    for (const auto& c : cases)
        for (const auto& sidechain : { Set::disabled(), Set::mono(), Set::stereo(), Set::create5point1() })
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses = { c.in, sidechain };
            layout.outputBuses = { c.out };
            EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
                << c.in.getDescription() << " -> " << c.out.getDescription() << " with " << sidechain.getDescription();
        }
}
