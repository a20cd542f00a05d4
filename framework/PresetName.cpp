#include "PresetName.h"

namespace ondrix
{
namespace
{
// C0 and C1 controls, DEL, and the Unicode line and paragraph separators.
bool isControlOrBreak (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

bool hasControlOrBreak (const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (isControlOrBreak (*p))
            return true;
    return false;
}

// Windows opens a device instead of a file for these, with any extension and with blanks
// before the extension.
bool isReservedDeviceName (const juce::String& name)
{
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    static const juce::StringArray devices { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };
    if (devices.contains (stem))
        return true;

    static const juce::String portNumbers (juce::CharPointer_UTF8 ("0123456789\xc2\xb9\xc2\xb2\xc2\xb3"));
    return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
        && portNumbers.containsChar (stem.getLastCharacter());
}
} // namespace

PresetName::Result PresetName::check (const juce::String& typed)
{
    const auto refuse = [] (const juce::String& why) { return Result { {}, why }; };

    auto name = typed.trim();
    if (name.isEmpty())
        return refuse ("please type a name");
    if (name.containsOnly ("."))
        return refuse ("a name cannot be only dots");

    // A leading dot would hide the file.
    while (name.startsWithChar ('.'))
        name = name.substring (1).trimStart();
    if (name.isEmpty())
        return refuse ("a name cannot be only dots");

    if (name.containsAnyOf ("/\\"))
        return refuse ("a name cannot contain / or \\");
    if (hasControlOrBreak (name))
        return refuse ("a name cannot contain line breaks or control characters");
    if (name.containsAnyOf ("<>:\"|?*"))
        return refuse ("a name cannot contain < > : \" | ? *");
    if (name.endsWithChar ('.'))
        return refuse ("a name cannot end with a dot");
    // JUCE and the shells read a leading ~ as someone's home folder.
    if (name.startsWithChar ('~'))
        return refuse ("a name cannot start with ~");
    if (isReservedDeviceName (name))
        return refuse ("that name is reserved by the system");
    if (name.length() > maxCharacters || (int) name.getNumBytesAsUTF8() > maxUtf8Bytes)
        return refuse ("a name can have at most " + juce::String (maxCharacters) + " characters");

    return { name, {} };
}
} // namespace ondrix
