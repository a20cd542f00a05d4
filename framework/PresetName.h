#pragma once

#include <juce_core/juce_core.h>

namespace ondrix
{
/** The rule for a typed preset name, which becomes a file name in the user's preset folder. The
    folder is shared with every platform the plug-in runs on, so the name must be one plain file
    name on all of them: it can never point outside the folder, open a device or a second data
    stream on Windows, or hide the file.

    The name is trimmed and leading dots are dropped (".warm" is saved as "warm"); everything else
    that the rule does not accept refuses the name with a reason for the user. The save dialogs
    show the reason; the processor saves nothing for a refused name. */
class PresetName
{
public:
    static constexpr int maxCharacters = 100;
    // With the extension and an appended number the file name stays below the 255-byte limit.
    static constexpr int maxUtf8Bytes = 200;

    struct Result
    {
        juce::String name;  // the cleaned name, empty when refused
        juce::String error; // why the name was refused, empty when accepted

        bool isValid() const { return error.isEmpty(); }
    };

    static Result check (const juce::String& typed);
};
} // namespace ondrix
