/*
 * Pins down the default text conversions of ondrix::ParamData, what a copy keeps of its source,
 * and the logarithmic frequency range. The conversions read the object's label and choices, but a
 * copy goes on using the label it was copied with. The tests use plain values and share no state.
 */
#include "ParamData.h"

#include <gtest/gtest.h>

using ondrix::ParamData;

TEST (ParamData, DefaultConversions)
{
    ParamData p;
    p.label = "dB";
    // One decimal place, then the label without a space.
    EXPECT_EQ (p.stringFromValue (0.04f, 10), "0.0dB");
    p.label = {};
    EXPECT_EQ (p.stringFromValue (12.0f, 10), "12.0");
    p.label = "ms";
    EXPECT_EQ (p.stringFromValue (2.5f, 0), "2.5ms");

    EXPECT_FLOAT_EQ (p.valueFromString ("2.5ms"), 2.5f);
    // Text without a leading number reads as 0.
    EXPECT_FLOAT_EQ (p.valueFromString ("abc"), 0.0f);

    struct BoolCase { const char* text; bool expected; };
    for (auto c : { BoolCase { "y", true }, BoolCase { "ON", true }, BoolCase { "on", true }, BoolCase { "Y", true },
                    BoolCase { "Yes", false }, BoolCase { "", false }, BoolCase { "1", false }, BoolCase { "true", false } })
        EXPECT_EQ (p.boolFromString (c.text), c.expected) << c.text;
    EXPECT_EQ (p.stringFromBool (true, 0), "On");
    EXPECT_EQ (p.stringFromBool (false, 0), "Off");

    p.choices = { "1x", "2x", "4x", "8x" };
    // An index past the last choice falls back to its number; a negative one gives empty text.
    EXPECT_EQ (p.stringFromInt (2, 0), "4x");
    EXPECT_EQ (p.stringFromInt (4, 0), "4");
    EXPECT_EQ (p.stringFromInt (-1, 0), "");
    // A choice match ignores case and comes before number parsing, so "8X" is index 3, not 8.
    EXPECT_EQ (p.intFromString ("8X"), 3);
    EXPECT_EQ (p.intFromString ("16"), 16);
    EXPECT_EQ (p.intFromString ("abc"), 0);
    EXPECT_EQ (p.intFromString ("  -7x"), -7);

    p.choices.clear();
    EXPECT_EQ (p.stringFromInt (7, 0), "7");
    EXPECT_EQ (p.stringFromInt (-7, 0), "");
}

TEST (ParamData, CopyKeepsLabelOfItsSourceAndOutlivesIt)
{
    std::unique_ptr<ParamData> copy;
    {
        ParamData temporary;
        temporary.label = "Hz";
        temporary.choices = { "a", "b" };
        copy = std::make_unique<ParamData> (temporary);
    } // the source is gone: a copy must not refer to it

    EXPECT_EQ (copy->stringFromValue (440.0f, 0), "440.0Hz");
    // Clearing the copy's label changes nothing: its conversion kept "Hz".
    copy->label = {};
    EXPECT_EQ (copy->stringFromValue (440.0f, 0), "440.0Hz");
    EXPECT_EQ (copy->stringFromInt (1, 0), "b");
    EXPECT_EQ (copy->intFromString ("A"), 0);

    ParamData assigned;
    assigned = *copy;
    EXPECT_EQ (assigned.stringFromValue (1.0f, 0), "1.0Hz");
}

TEST (ParamData, OriginalReadsItsOwnLabelWhenCalled)
{
    ParamData p;
    EXPECT_EQ (p.stringFromValue (1.0f, 0), "1.0");
    p.label = "%";
    EXPECT_EQ (p.stringFromValue (1.0f, 0), "1.0%");
}

TEST (ParamData, FrequencyRange)
{
    const auto range = ParamData::generateFrequencyRange (20.0f, 20000.0f, 0.0f, 1.0f);
    // Halfway is the geometric mean: 20 * sqrt(1000) = 632.46.
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), 632.46f, 0.1f);
    EXPECT_NEAR (range.convertTo0to1 (632.46f), 0.5f, 1e-4f);
    EXPECT_NEAR (range.convertFrom0to1 (0.0f), 20.0f, 1e-3f);
    EXPECT_NEAR (range.convertFrom0to1 (1.0f), 20000.0f, 0.5f);
    EXPECT_NEAR (range.snapToLegalValue (10.0f), 20.0f, 1e-3f);
    EXPECT_NEAR (range.snapToLegalValue (30000.0f), 20000.0f, 0.5f);

    // A narrower proportion window clamps the snapped value.
    const auto narrow = ParamData::generateFrequencyRange (20.0f, 20000.0f, 0.25f, 0.75f);
    // The lower limit is proportion 0.25, about 112.5, so 20 is raised to it.
    EXPECT_NEAR (narrow.snapToLegalValue (20.0f), 20.0f * std::pow (1000.0f, 0.25f), 0.05f);
}
