/*
 * Turns parameter values into text and back, and keeps a record's default conversions valid when
 * it is copied. A fresh record gets conversions that point back at it and read its label or
 * choices at call time. Copying and moving both run copyFields and then freezeDefaultsFrom, which
 * swaps those pointers for captured values. The frequency range is separate from this.
 */
#include "ParamData.h"

#include <cmath>
#include <cstdlib>

namespace ondrix
{
namespace
{
// Marker types: a default conversion that still reads its own record's label or choices.
struct OwnValueText
{
    // Valid only while the record stays at this address, so a copy must not keep the marker.
    const ParamData* owner;
    juce::String operator() (float v, int) const { return ParamData::defaultValueText (v, owner->label); }
};

struct OwnIntText
{
    const ParamData* owner;
    juce::String operator() (int v, int) const { return ParamData::defaultIntText (v, owner->choices); }
};

struct OwnIntFromText
{
    const ParamData* owner;
    int operator() (const juce::String& t) const { return ParamData::defaultIntFromText (t, owner->choices); }
};
} // namespace

juce::String ParamData::defaultValueText (float value, const juce::String& label)
{
    return juce::String (value, 1) + label;
}

juce::String ParamData::defaultIntText (int value, const juce::StringArray& choices)
{
    // With three choices, 1 prints the second entry and 3 prints "3".
    if (value < choices.size())
        return value < 0 ? juce::String() : choices[value];
    return juce::String (value);
}

int ParamData::defaultIntFromText (const juce::String& text, const juce::StringArray& choices)
{
    // The first match wins, whatever its case; other text is read as a number, and atoi gives 0
    // when it doesn't start with one.
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].equalsIgnoreCase (text))
            return i;
    return std::atoi (text.toRawUTF8());
}

ParamData::ParamData()
{
    // Reading stops at the unit, so "440.0 Hz" gives 440.
    valueFromString = [] (const juce::String& text) { return text.getFloatValue(); };
    stringFromBool = [] (bool v, int) { return juce::String (v ? "On" : "Off"); };
    boolFromString = [] (const juce::String& text)
    {
        return text.equalsIgnoreCase ("On") || text.equalsIgnoreCase ("Y");
    };
    bindDefaultsToSelf();
}

ParamData::ParamData (const ParamData& other)
{
    copyFields (other);
    freezeDefaultsFrom (other);
}

ParamData& ParamData::operator= (const ParamData& other)
{
    // Assigning a record to itself must change nothing: freezing would end its live reading of
    // label and choices.
    if (this != &other)
    {
        copyFields (other);
        freezeDefaultsFrom (other);
    }
    return *this;
}

// A moved marker would still point at the old record, so a move is a copy and leaves its source
// unchanged.
ParamData::ParamData (ParamData&& other) : ParamData (static_cast<const ParamData&> (other)) {}

ParamData& ParamData::operator= (ParamData&& other)
{
    return *this = static_cast<const ParamData&> (other);
}

void ParamData::copyFields (const ParamData& o)
{
    type = o.type;
    name = o.name;
    id = o.id;
    label = o.label;
    choices = o.choices;
    range = o.range;
    defaultValue = o.defaultValue;
    followsPresets = o.followsPresets;
    exposedToHost = o.exposedToHost;
    stringFromValue = o.stringFromValue;
    valueFromString = o.valueFromString;
    stringFromBool = o.stringFromBool;
    boolFromString = o.boolFromString;
    stringFromInt = o.stringFromInt;
    intFromString = o.intFromString;
    meta = o.meta;
    automatable = o.automatable;
    reserved = o.reserved;
    versionHint = o.versionHint;
    category = o.category;
    onChange = o.onChange;
    currentValue = o.currentValue;
}

void ParamData::bindDefaultsToSelf()
{
    stringFromValue = OwnValueText { this };
    stringFromInt = OwnIntText { this };
    intFromString = OwnIntFromText { this };
}

// Must follow copyFields, which brings over the source's markers. Conversions set by a caller or
// already frozen are of other types and stay as copied.
void ParamData::freezeDefaultsFrom (const ParamData& source)
{
    // A copy keeps what its source prints now: the source's label and choices, by value.
    if (stringFromValue.target<OwnValueText>() != nullptr)
        stringFromValue = [label = source.label] (float v, int) { return defaultValueText (v, label); };
    if (stringFromInt.target<OwnIntText>() != nullptr)
        stringFromInt = [choices = source.choices] (int v, int) { return defaultIntText (v, choices); };
    if (intFromString.target<OwnIntFromText>() != nullptr)
        intFromString = [choices = source.choices] (const juce::String& t) { return defaultIntFromText (t, choices); };
}

juce::NormalisableRange<float> ParamData::generateFrequencyRange (float start, float end, float lowest, float highest)
{
    // Equal steps of x are equal ratios: from 20 to 20480, x = 0.5 gives 20 * 2^5 = 640. Both ends
    // must be positive and differ.
    auto fromProportion = [] (float s, float e, float x) { return s * exp2f (x * log2f (e / s)); };
    auto toProportion = [] (float s, float e, float v)
    {
        v = juce::jlimit (s, e, v);
        return log2f (v / s) / log2f (e / s);
    };
    // The limits are proportions, not frequencies: from 20 to 20480 with lowest 0.1, a value of 20
    // snaps to 20 * 2^1 = 40.
    auto snap = [lowest, highest] (float s, float e, float v)
    {
        v = juce::jlimit (s, e, v);
        auto p = log2f (v / s) / log2f (e / s);
        p = juce::jlimit (lowest, highest, p);
        return s * exp2f (p * log2f (e / s));
    };
    juce::NormalisableRange<float> range (start, end, fromProportion, toProportion, snap);
    range.interval = 0.0f;
    range.skew = 1.0f;
    return range;
}
} // namespace ondrix
