#include "ParameterText.h"

#include <cmath>

namespace
{
// A value a hair below a whole number (float rounding on its way through the normalised range)
// counts as that number, so 480 never shows as "479".
float truncationGuarded (float value)
{
    return value + 1.0e-3f;
}
} // namespace

juce::String ParameterText::gain (float value, int)
{
    // Rounded first, so a value a hair above zero does not show as "+0.0dB".
    const auto shown = std::round (value * 10.0f) / 10.0f + 0.0f;
    return (shown > 0.0f ? "+" : "") + juce::String (shown, 1) + "dB";
}

juce::String ParameterText::frequency (float value, int)
{
    if (truncationGuarded (value) >= 1000.0f)
        return juce::String (value / 1000.0f, 1) + "khz";
    return juce::String ((int) truncationGuarded (value)) + "hz";
}

float ParameterText::frequencyFromText (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    const auto number = trimmed.getFloatValue();
    const auto unit = trimmed.trimCharactersAtStart ("+-0123456789.eE").trimStart();
    return unit.startsWithIgnoreCase ("k") ? number * 1000.0f : number;
}

ParameterText::ToText ParameterText::wholeNumber (const juce::String& label)
{
    return [label] (float value, int) { return juce::String ((int) truncationGuarded (value)) + label; };
}

juce::String ParameterText::seconds (float value, int)
{
    return juce::String (value, 1) + "s";
}
