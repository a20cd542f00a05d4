/*
 * Turns typed text into either a trimmed name or a reason for refusing it. The tests run in order
 * and the first one that fails decides the message. No state is kept between calls.
 */
#include "PresetNameValidator.h"

namespace
{
bool isOnlyDots (const juce::String& name)
{
    // Also true for an empty string, so check() has to test for emptiness first.
    return name.containsOnly (".");
}

bool hasControlCharacter (const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return true;
    return false;
}

// Windows opens a device instead of a file for these, whatever the extension.
bool isReservedDeviceName (const juce::String& name)
{
    // Only the part before the first dot counts, without trailing spaces or case: "aux .bak" gives
    // "AUX".
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    static const juce::StringArray devices { "CON", "PRN", "AUX", "NUL" };
    if (devices.contains (stem))
        return true;
    // COM1 to COM9 and LPT1 to LPT9 match; "COM0" fails the digit test and "COM10" the length
    // test.
    return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
        && juce::String ("123456789").containsChar (stem.getLastCharacter());
}
} // namespace

PresetNameValidator::Result PresetNameValidator::check (const juce::String& typed)
{
    const auto name = typed.trim();
    const auto refuse = [] (const juce::String& why) { return Result { {}, why }; };

    if (name.isEmpty())
        return refuse ("please type a name");
    if (isOnlyDots (name))
        return refuse ("a name cannot be only dots");
    if (name.containsAnyOf ("/\\"))
        return refuse ("a name cannot contain / or \\");
    if (name.containsAnyOf ("<>:\"|?*") || hasControlCharacter (name))
        return refuse ("a name cannot contain < > : \" | ? *");
    if (name.endsWithChar ('.'))
        return refuse ("a name cannot end with a dot");
    if (isReservedDeviceName (name))
        return refuse ("that name is reserved by the system");
    // Both limits matter: 67 characters of three bytes each make 201 bytes and are refused
    // although they number fewer than 100.
    if (name.length() > maxCharacters || (int) name.getNumBytesAsUTF8() > maxUtf8Bytes)
        return refuse ("a name can have at most " + juce::String (maxCharacters) + " characters");

    return { name, {} };
}
