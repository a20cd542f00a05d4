#pragma once

#include "PresetName.h"

#include <vector>

// Typed preset names and the file the plug-in saves for each in the "User" folder (empty when
// the name is refused), for the processor and for both save dialogs.
namespace preset_name_cases
{
struct Case
{
    juce::String typed;
    juce::String file;
};

inline juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

inline std::vector<Case> cases()
{
    const auto longest = juce::String::repeatedString ("n", ondrix::PresetName::maxCharacters);
    const auto euros = juce::String::repeatedString (utf8 ("\xe2\x82\xac"), 70); // 70 characters, 210 bytes
    return {
        { "Warm", "Warm.ond" },
        { "  Warm Pad\t ", "Warm Pad.ond" }, // trimmed
        { "a.b", "a.b.ond" },                 // a dot inside stays part of the name
        { "Lead, warm", "Lead, warm.ond" },
        { utf8 ("Caf\xc3\xa9 \xc3\xbc"), utf8 ("Caf\xc3\xa9 \xc3\xbc.ond") },
        { ".hidden", "hidden.ond" },          // leading dots would hide the file
        { ". .x", "x.ond" },
        { "mid~tilde", "mid~tilde.ond" },
        { "CONSOLE", "CONSOLE.ond" },         // not a device name
        { "COM10", "COM10.ond" },
        { longest, longest + ".ond" },

        { "", {} },
        { "    ", {} },
        { "\n\t\r", {} },
        { ".", {} },
        { "...", {} },
        { " .. ", {} },
        { "  . . ", {} },
        { "../escape", {} },
        { "../../x", {} },
        { "/tmp/x", {} },
        { "sub/dir", {} },
        { "back\\slash", {} },
        { "C:drive", {} },
        { "name:stream", {} },                // a second data stream on Windows
        { "what?", {} },
        { "star*", {} },
        { "pipe|", {} },
        { "quote\"", {} },
        { "<angle>", {} },
        { "line\nbreak", {} },
        { "bell\x07", {} },
        { "del\x7f", {} },
        { utf8 ("next\xc2\x85line"), {} },     // U+0085
        { utf8 ("line\xe2\x80\xa8sep"), {} },  // U+2028
        { utf8 ("para\xe2\x80\xa9sep"), {} },  // U+2029
        { "trailing.", {} },
        { "~home", {} },
        { "~", {} },
        { ".~x", {} },
        { "con", {} },
        { "NUL", {} },
        { "nul.txt", {} },
        { "Aux .backup", {} },
        { "COM1", {} },
        { "lpt9.x", {} },
        { utf8 ("COM\xc2\xb9"), {} },
        { "CONOUT$", {} },
        { longest + "n", {} },
        { euros, {} },
    };
}
} // namespace preset_name_cases
