#pragma once

#include <juce_core/juce_core.h>

/** Checks a typed preset name before it becomes a file name in the user's preset folder. The
    name is trimmed; what is left must be usable as one file name on every platform the preset
    folder is shared with, so it can never point outside the folder. */
class PresetNameValidator
{
public:
    static constexpr int maxCharacters = 100;
    // With the extension and an appended number the file name stays below the 255-byte limit.
    static constexpr int maxUtf8Bytes = 200;

    struct Result
    {
        juce::String name;  // the trimmed name, empty when refused
        juce::String error; // why the name was refused, empty when accepted

        bool isValid() const { return error.isEmpty(); }
    };

    static Result check (const juce::String& typed);
};
