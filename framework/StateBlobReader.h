#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace ondrix
{
/**
    Reads a binary value-tree stream (the format of juce::ValueTree::writeToStream) that comes
    from outside: a host's session blob or a preset file.

    JUCE's reader trusts the counts it finds in the stream (a few bytes can make it reserve
    gigabytes) and recurses once per nesting level. This reader walks the stream first with
    every count checked against the bytes that are left, the nesting depth capped and the
    numbers of properties and trees bounded, and only hands bytes that pass to JUCE.
*/
class StateBlobReader
{
public:
    /** Larger blobs are refused; a plug-in state is a few kilobytes. */
    static constexpr size_t maxBytes = size_t { 1 } << 20;

    /** Deepest nesting of child trees and arrays accepted below the root. */
    static constexpr int maxDepth = 32;

    /** Most properties, and most trees (the root included), accepted in one blob. A plug-in
        state holds about a hundred properties in about fifty trees. JUCE finds a property by
        walking its tree's list and keeps every distinct name in a global pool, so a blob within
        the size cap but with a hundred thousand names would take seconds to parse. */
    static constexpr size_t maxProperties = 4096;
    static constexpr size_t maxTrees = 4096;

    /** The tree the bytes hold when they are one complete, well-formed stream of at most
        maxBytes whose root has the given type; otherwise an invalid tree. Bytes after the end
        of the tree are ignored, as JUCE ignores them. */
    static juce::ValueTree read (const void* data, size_t numBytes, const juce::Identifier& expectedRootType);

    /** True when the bytes hold one complete, well-formed stream of at most maxBytes whose root
        has the given type (any type when it is null). Nothing is parsed into a tree. */
    static bool isWellFormed (const void* data, size_t numBytes, const juce::Identifier& expectedRootType = {});
};
} // namespace ondrix
