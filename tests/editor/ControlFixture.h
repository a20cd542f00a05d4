/*
 * Gives control tests a processor whose registry holds float, choice, integer and hidden
 * parameters, and a helper that renders a component to an image for pixel checks.
 */
#pragma once

#include "../framework/ControlTestSupport.h"

#include <gtest/gtest.h>

// A registry with one parameter of each kind the controls meet, on a bare processor.
struct ControlFixture : ::testing::Test
{
    ControlFixture()
    {
        auto frequency = makeFloat ("freq", 20.0f, 20000.0f, 1000.0f);
        // Replaces the range that makeFloat() set up, so this must happen before the record is
        // registered below.
        frequency.range = ondrix::ParamData::generateFrequencyRange (20.0f, 20000.0f, 0.0f, 1.0f);
        frequency.stringFromValue = [] (float v, int)
        { return v < 1000.0f ? juce::String (v, 1) + " Hz" : juce::String (v / 1000.0f, 2) + " kHz"; };
        // Reads back what the function above writes: 1500 becomes "1.50 kHz", and 1.5 times 1000
        // is 1500 again. Text without "khz" is taken as Hz.
        frequency.valueFromString = [] (const juce::String& text)
        { return text.getFloatValue() * (text.containsIgnoreCase ("khz") ? 1000.0f : 1.0f); };

        processor.registerRecords ({ makeFloat ("pan", -50.0f, 50.0f, 0.0f, "%"),
                                     makeFloat ("gain", -24.0f, 24.0f, 0.0f, "dB"),
                                     makeChoice ("mode", { "Plate", "Hall", "Spring", "Room" }, 0.0f),
                                     makeInt ("steps", 0.0f, 10.0f, 3.0f),
                                     frequency,
                                     makeHidden ("oversampling", { "1x", "2x", "4x", "8x" }, 0.0f) });
    }

    RegistryProcessor processor;
    // Refers into the processor, which therefore has to be declared first.
    ondrix::ParameterManager& manager = processor.manager;
};

inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}
