#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace testing_support
{
// Every parameter's normalised value, as a host reads it.
inline std::vector<float> normalisedValues (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    std::vector<float> values;
    for (auto* p : parameters)
        values.push_back (p->getValue());
    return values;
}

// For each parameter a normalised value just beside one of its steps, toward the inside of the
// range (an on/off one at 0.000627 or 0.999373; a continuous one beside a random value), as a
// host may leave it: a state saved from there holds the step's value.
inline std::vector<float> inBetweenValues (const juce::Array<juce::AudioProcessorParameter*>& parameters, juce::Random& random)
{
    std::vector<float> values;
    for (auto* p : parameters)
    {
        const auto steps = p->getNumSteps();
        const auto step = steps > 1 && steps < 1000 ? (float) random.nextInt (steps) / (float) (steps - 1) : random.nextFloat();
        const bool up = step < 1.0f && (step == 0.0f || random.nextBool());
        values.push_back (juce::jlimit (0.0f, 1.0f, step + (up ? 6.27e-4f : -6.27e-4f)));
    }
    return values;
}
} // namespace testing_support
