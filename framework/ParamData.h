#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace ondrix
{
/** The declaration of one parameter: its kind, id, name, unit, range and default, its text
    conversions, how it takes part in presets and in the host's list, and the audio-side callback.

    The default text conversions read the `label` and `choices` of the record they belong to, so a
    record's label can be set after construction. A copy takes the label and choices that its
    source has at the moment of copying, so a copy never refers to another (possibly gone) record.
*/
struct ParamData
{
    enum Type { boolType = 0, intType = 1, floatType = 2, choiceType = 3 };

    ParamData();
    ParamData (const ParamData& other);
    ParamData& operator= (const ParamData& other);
    ParamData (ParamData&& other);
    ParamData& operator= (ParamData&& other);
    ~ParamData() = default;

    int type = floatType;
    juce::String name;
    juce::String id;
    juce::String label;
    juce::StringArray choices;
    juce::NormalisableRange<float> range { 0.0f, 1.0f };
    float defaultValue = 0.0f;
    bool followsPresets = true;
    bool exposedToHost = true;
    std::function<juce::String (float value, int maximumLength)> stringFromValue;
    std::function<float (const juce::String& text)> valueFromString;
    std::function<juce::String (bool value, int maximumLength)> stringFromBool;
    std::function<bool (const juce::String& text)> boolFromString;
    std::function<juce::String (int value, int maximumLength)> stringFromInt;
    std::function<int (const juce::String& text)> intFromString;
    bool meta = false;
    bool automatable = true;
    bool reserved = false;
    int versionHint = 1;
    int category = 0;
    std::function<void (float value)> onChange;
    float currentValue = 0.0f;

    /** A logarithmic range from start to end whose snapping keeps the proportion within
        [lowest, highest]. */
    static juce::NormalisableRange<float> generateFrequencyRange (float start, float end, float lowest, float highest);

    // The default conversions, as standalone functions of the label or the choices.
    static juce::String defaultValueText (float value, const juce::String& label);
    static juce::String defaultIntText (int value, const juce::StringArray& choices);
    static int defaultIntFromText (const juce::String& text, const juce::StringArray& choices);

private:
    // Rebinds this record's default conversions: to itself, or to a fixed label and choices.
    void bindDefaultsToSelf();
    void freezeDefaultsFrom (const ParamData& source);
    void copyFields (const ParamData& other);
};
} // namespace ondrix
