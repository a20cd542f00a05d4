/*
 * Gives tests a do-nothing audio processor that holds a parameter registry, and free functions
 * that build the records to fill it with. A test makes records with the helpers, gathers them in a
 * juce::Array and hands them to registerRecords, then looks at the public manager directly. The
 * helpers use the id as the display name too, and a field they don't set keeps its ParamData
 * default.
 */
#pragma once

#include "ParameterManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A bare processor that owns a parameter registry, as the plug-in's processor does.
class RegistryProcessor : public juce::AudioProcessor
{
public:
    RegistryProcessor() : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}

    // Takes the array by value and moves it on, so a caller that passes a temporary or std::move
    // avoids a copy. The processor hands itself over as the owner of the parameters.
    void registerRecords (juce::Array<ondrix::ParamData> records)
    {
        manager.registerParameters (std::move (records), *this, "Test_state");
    }

    const juce::String getName() const override { return "Registry"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    ondrix::ParameterManager manager;
};

// With the default arguments the range is continuous (interval 0) and linear (skew 1).
inline ondrix::ParamData makeFloat (const juce::String& id, float start, float end, float def,
                                    const juce::String& label = {}, float interval = 0.0f, float skew = 1.0f)
{
    ondrix::ParamData p;
    p.type = ondrix::ParamData::floatType;
    p.id = id;
    p.name = id;
    p.label = label;
    p.range = juce::NormalisableRange<float> (start, end, interval, skew);
    p.defaultValue = def;
    return p;
}

inline ondrix::ParamData makeBool (const juce::String& id, bool def)
{
    ondrix::ParamData p;
    p.type = ondrix::ParamData::boolType;
    p.id = id;
    p.name = id;
    p.defaultValue = def ? 1.0f : 0.0f;
    return p;
}

// The range stays 0 to 100 however many choices are given, so it says nothing about how long the
// list is.
inline ondrix::ParamData makeChoice (const juce::String& id, juce::StringArray choices, float def)
{
    ondrix::ParamData p;
    p.type = ondrix::ParamData::choiceType;
    p.id = id;
    p.name = id;
    p.choices = std::move (choices);
    p.range = juce::NormalisableRange<float> (0.0f, 100.0f);
    p.defaultValue = def;
    return p;
}

// The interval of 1 snaps to whole steps from start: with start 0, a value of 3.4 becomes 3.
inline ondrix::ParamData makeInt (const juce::String& id, float start, float end, float def)
{
    ondrix::ParamData p;
    p.type = ondrix::ParamData::intType;
    p.id = id;
    p.name = id;
    p.range = juce::NormalisableRange<float> (start, end, 1.0f);
    p.defaultValue = def;
    return p;
}

// A hidden parameter is a choice record with the host flag cleared; everything else matches
// makeChoice.
inline ondrix::ParamData makeHidden (const juce::String& id, juce::StringArray choices, float def)
{
    auto p = makeChoice (id, std::move (choices), def);
    p.exposedToHost = false;
    return p;
}
