#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The value texts of the plug-in's parameters and their readers. Every text a parameter shows
    reads back as the value it shows. */
struct ParameterText
{
    using ToText = std::function<juce::String (float value, int maximumLength)>;
    using FromText = std::function<float (const juce::String& text)>;

    /** "+3.0dB", "0.0dB", "-12.5dB". */
    static juce::String gain (float value, int maximumLength = 0);

    /** "20hz", "999hz" below 1 kHz (truncated), "1.0khz", "20.0khz" from 1 kHz on. */
    static juce::String frequency (float value, int maximumLength = 0);

    /** The leading number, in kHz when a "k" follows it: "2.5khz" and "2.5 kHz" give 2500. */
    static float frequencyFromText (const juce::String& text);

    /** The value truncated to a whole number, then the label: "50%", "10ms". */
    static ToText wholeNumber (const juce::String& label);

    /** "5.0s", "0.1s". */
    static juce::String seconds (float value, int maximumLength = 0);
};
