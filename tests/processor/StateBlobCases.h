/*
 * Builds damaged or hostile-looking variants of a valid state, from cut-off bytes to well-formed
 * trees with unusable numbers. The caller restores each one and expects its state unchanged, so
 * the valid blob should come from the instance under test.
 */
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <limits>
#include <vector>

// Session blobs that must never change a plug-in's state, built from a valid blob of it.
namespace state_blob_cases
{
struct Case
{
    const char* name;
    juce::MemoryBlock bytes;
};

inline juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

inline std::vector<Case> badBlobs (const juce::MemoryBlock& valid)
{
    std::vector<Case> cases;
    const auto validTree = juce::ValueTree::readFromData (valid.getData(), valid.getSize());

    cases.push_back ({ "empty", {} });
    cases.push_back ({ "one byte", juce::MemoryBlock ("E", 1) });

    {
        // The fixed seed gives the same noise in every run, so a failure can be repeated.
        juce::Random random (20240611);
        juce::MemoryBlock noise (4096);
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        cases.push_back ({ "random", noise });
    }

    cases.push_back ({ "truncated", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) });
    // Almost the whole tree can be read before the end is found missing, so values must not be
    // applied while reading.
    cases.push_back ({ "truncated by one byte", juce::MemoryBlock (valid.getData(), valid.getSize() - 1) });

    {
        // Only the root's type differs; the contents would be accepted under the right name.
        juce::ValueTree foreign ("Another_state");
        foreign.copyPropertiesAndChildrenFrom (validTree, nullptr);
        cases.push_back ({ "foreign type", streamOf (foreign) });
    }

    {
        // A root that claims two billion properties: JUCE's reader would reserve for them all.
        juce::MemoryOutputStream out;
        // A stored tree is its type name, a property count, the properties, a child count, then
        // the children.
        out.writeString ("Emberwick_state");
        out.writeCompressedInt (std::numeric_limits<int>::max());
        cases.push_back ({ "count bomb", out.getMemoryBlock() });
    }

    {
        // One child inside another, a hundred thousand deep: JUCE's reader recurses per level.
        juce::MemoryOutputStream out;
        out.writeString ("Emberwick_state");
        out.writeCompressedInt (0);
        for (int level = 0; level < 100000; ++level)
        {
            // Each pass announces one child and opens it with no properties; the zero after the
            // loop closes the innermost.
            out.writeCompressedInt (1);
            out.writeString ("a");
            out.writeCompressedInt (0);
        }
        out.writeCompressedInt (0);
        cases.push_back ({ "deep nesting", out.getMemoryBlock() });
    }

    for (const auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        // Tree handles share their data, so without a copy these writes would go into validTree.
        auto tree = validTree.createCopy();
        for (auto child : tree)
        {
            if (child.hasType ("PARAM"))
                child.setProperty ("value", bad, nullptr);
            else if (child.hasType ("hidden_param"))
                child.setProperty ("param_val", bad, nullptr);
        }
        tree.setProperty ("scale_fac_id", bad, nullptr);
        cases.push_back ({ std::isnan (bad) ? "NaN values" : "infinite values", streamOf (tree) });
    }

    return cases;
}
} // namespace state_blob_cases
