#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace ondrix
{
/**
    File-system work of the preset library. Preset folders and files belong to the user and are
    treated as untrusted: the walk survives link loops and lists regular files only, reads are
    capped and never block on special files, and writes never leave a half-written preset behind.
*/
class PresetFiles
{
public:
    /** Folders visited by one walk at most, so a link to a huge tree cannot stall a scan. */
    static constexpr int maxFolders = 10000;

    /** Every regular file below root (followed links included, hidden files included) whose
        name matches "*" + extension, each folder visited once however links lead back to it.
        Within a folder its files come first, in name order, then its subfolders in name order. */
    static juce::Array<juce::File> findFiles (const juce::File& root, const juce::String& extension);

    /** True when the file (after following links) is a regular file. */
    static bool isRegularFile (const juce::File& file);

    /** Reads a whole regular file of 1 to maxBytes bytes into memory; false for anything else
        (missing, empty, too large, a folder, a pipe or device, unreadable). */
    static bool readFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& result);

    /** What writeFile does when no temporary file can be made beside the target (a folder the
        user may not add files to): give up, or rewrite an existing regular target in place. */
    enum class WithoutTemporary { fail, writeInPlace };

    /** Writes the bytes to a temporary file beside the target, checks that all of them reached
        the disk and then puts the temporary file in the target's place, so the target holds
        either its old content or the new one. Creates missing parent folders. Written in place,
        the size on disk is checked the same way, but a failed write leaves the target damaged.
        When given, writtenTime receives the modification time of the file written, taken
        before it replaced the target, so a later write by someone else cannot hide behind it. */
    static bool writeFile (const juce::File& target, const void* data, size_t numBytes,
                           WithoutTemporary withoutTemporary = WithoutTemporary::fail, juce::Time* writtenTime = nullptr);
};
} // namespace ondrix
