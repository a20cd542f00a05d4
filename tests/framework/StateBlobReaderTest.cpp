/*
 * Tests StateBlobReader against streams that JUCE writes and against streams put together byte by
 * byte. Trees from richState and nestedTree go through toBytes and must come back equivalent,
 * while damaged, oversized or too deeply nested blobs must be refused. isWellFormed judges the
 * bytes alone; the read helper also demands the root type in stateType. The hand-made streams
 * follow JUCE's layout: a type name, a property count with the properties, then a child count with
 * the children.
 */
#include "StateBlobReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ondrix::StateBlobReader;

namespace
{
const juce::Identifier stateType ("Emberwick_state");

using Bytes = std::vector<uint8_t>;

// Serialises with JUCE's own writer, so these bytes are the reference for the format. They are
// copied because the stream's buffer dies with it.
Bytes toBytes (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    const auto* data = static_cast<const uint8_t*> (out.getData());
    return Bytes (data, data + out.getDataSize());
}

Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes result;
    for (const auto& part : parts)
        result.insert (result.end(), part.begin(), part.end());
    return result;
}

// Strings in the stream end with a zero byte, which std::string's iterators leave out.
Bytes text (const std::string& s)
{
    Bytes b (s.begin(), s.end());
    b.push_back (0);
    return b;
}

// A state tree of the usual shape with a property of every kind the stream format knows.
juce::ValueTree richState()
{
    juce::ValueTree state (stateType);
    state.setProperty ("scale_fac_id", 1.5, nullptr);
    state.setProperty ("int", 42, nullptr);
    // The cast applies before the shift, so the shift is done in 64 bits; the result,
    // 1099511627776, does not fit an int.
    state.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
    state.setProperty ("yes", true, nullptr);
    state.setProperty ("no", false, nullptr);
    state.setProperty ("name", juce::String (juce::CharPointer_UTF8 ("Warm \xc3\xa9t\xc3\xa9")), nullptr);
    state.setProperty ("void", juce::var(), nullptr);
    // The length is given explicitly because the data starts with a zero byte and would count as
    // an empty C string.
    state.setProperty ("blob", juce::var (juce::MemoryBlock ("\x00\x01\x02", 3)), nullptr);
    juce::Array<juce::var> inner { 1, "two" };
    state.setProperty ("list", juce::Array<juce::var> { 3.0, juce::var (inner), juce::var() }, nullptr);

    for (auto id : { "drive_amp", "Mix", "reverb_type" })
    {
        juce::ValueTree param ("PARAM");
        param.setProperty ("id", id, nullptr);
        param.setProperty ("value", 0.25, nullptr);
        state.appendChild (param, nullptr);
    }

    juce::ValueTree current ("Curr_Preset");
    current.setProperty ("Curr_File", "/presets/User/Warm.ond", nullptr);
    current.setProperty ("Curr_Cat", "User", nullptr);
    state.appendChild (current, nullptr);
    return state;
}

// Builds a single chain: 2 gives a root, a node below it and a node below that. ValueTree copies
// share the same underlying tree, so appending through the moving handle extends the tree that
// root refers to.
juce::ValueTree nestedTree (int levelsBelowRoot)
{
    juce::ValueTree root (stateType);
    auto node = root;
    for (int i = 0; i < levelsBelowRoot; ++i)
    {
        juce::ValueTree child ("node");
        node.appendChild (child, nullptr);
        node = child;
    }
    return root;
}

juce::ValueTree read (const Bytes& bytes)
{
    return StateBlobReader::read (bytes.data(), bytes.size(), stateType);
}
} // namespace

TEST (StateBlobReader, ReadsWhatJuceWrites)
{
    const auto state = richState();
    const auto result = read (toBytes (state));

    ASSERT_TRUE (result.isValid());
    EXPECT_TRUE (result.isEquivalentTo (state));
}

TEST (StateBlobReader, IgnoresBytesAfterTheTree)
{
    const auto state = richState();
    const auto result = read (concat ({ toBytes (state), Bytes (64, 0xab) }));

    ASSERT_TRUE (result.isValid());
    EXPECT_TRUE (result.isEquivalentTo (state));
}

// The same bytes are well formed, refused under the usual type and accepted under their own, which
// shows that the type check belongs to read and not to isWellFormed.
TEST (StateBlobReader, RequiresTheExpectedRootType)
{
    const auto bytes = toBytes (juce::ValueTree ("Other_state"));

    EXPECT_TRUE (StateBlobReader::isWellFormed (bytes.data(), bytes.size()));
    EXPECT_FALSE (read (bytes).isValid());
    EXPECT_TRUE (StateBlobReader::read (bytes.data(), bytes.size(), "Other_state").isValid());
}

// The limit counts levels below the root: a chain of maxDepth nodes under it passes and one more
// fails.
TEST (StateBlobReader, AcceptsNestingUpToTheLimitOnly)
{
    EXPECT_TRUE (read (toBytes (nestedTree (StateBlobReader::maxDepth))).isValid());
    EXPECT_FALSE (read (toBytes (nestedTree (StateBlobReader::maxDepth + 1))).isValid());
}

// Tries each proper prefix, from zero bytes to one byte short. Even the last byte matters, since
// it is the child count of the last node.
TEST (StateBlobReader, RefusesEveryTruncation)
{
    const auto bytes = toBytes (richState());

    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE (StateBlobReader::isWellFormed (bytes.data(), length)) << "length " << length;
}

TEST (StateBlobReader, SurvivesRandomBytes)
{
    // The fixed seed makes a failing round repeatable.
    juce::Random random (1234);
    const auto valid = toBytes (richState());

    for (int round = 0; round < 2000; ++round)
    {
        // Half the rounds flip bytes of a valid blob, the others are noise.
        auto bytes = valid;
        if (round % 2 == 0)
        {
            // Runs one to four times: the count starts at 1 to 4 and is lowered before each test.
            // A replacement may equal the old byte.
            for (int flips = 1 + random.nextInt (4); --flips >= 0;)
                bytes[(size_t) random.nextInt ((int) bytes.size())] = (uint8_t) random.nextInt (256);
        }
        else
        {
            bytes.resize ((size_t) random.nextInt (200));
            for (auto& b : bytes)
                b = (uint8_t) random.nextInt (256);
        }

        // Damaged bytes may still form a valid tree, for instance when a flip lands inside a
        // string, so the check accepts either outcome but never a valid tree of another type.
        const auto tree = read (bytes);
        EXPECT_TRUE (! tree.isValid() || tree.hasType (stateType));
    }
}

// One refused stream. The name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct BadBlob
{
    const char* name;
    Bytes bytes;
};

class StateBlobReaderBadBlob : public ::testing::TestWithParam<BadBlob> {};

TEST_P (StateBlobReaderBadBlob, GivesAnInvalidTree)
{
    const auto& bytes = GetParam().bytes;
    EXPECT_FALSE (StateBlobReader::isWellFormed (bytes.data(), bytes.size()));
    EXPECT_FALSE (read (bytes).isValid());
}

namespace
{
const Bytes root = text ("Emberwick_state");
// A lone zero byte serves in several roles: a count of zero, a void value, or an empty string made
// of just its terminator.
const Bytes none { 0x00 };
// A size byte of 4, then the value in little-endian order: 0x7fffffff, or 2147483647, the largest
// positive int. A reader that reserved memory for it before checking what is left would ask for
// gigabytes.
const Bytes hugeCount { 0x04, 0xff, 0xff, 0xff, 0x7f };

const Bytes one { 0x01, 0x01 }; // a count of one: size byte, then the value byte

// Wraps one encoded value in an otherwise correct tree: the usual root type, one property "p", no
// children. A refusal then comes from the value itself.
Bytes oneProperty (const Bytes& var) { return concat ({ root, one, text ("p"), var, none }); }

// Makes levels + 1 nodes in a chain, 5 bytes for each level and 4 for the leaf. The root type is
// "a", so read refuses the result at any depth; test the depth limit through isWellFormed.
Bytes deeplyNested (int levels)
{
    Bytes bytes;
    for (int i = 0; i < levels; ++i)
        bytes.insert (bytes.end(), { 'a', 0x00, 0x00, 0x01, 0x01 }); // type "a", no properties, one child
    bytes.insert (bytes.end(), { 'a', 0x00, 0x00, 0x00 });
    return bytes;
}

Bytes deeplyNestedArrays (int levels)
{
    // Each level is a var holding an array of one element: the level below.
    // Built back to front, then reversed, to stay linear in the number of levels.
    Bytes reversed { 0x00 };
    // Each level adds 6 bytes. The first wraps the single void byte: 1 + 3 = 4, so the finished
    // order is 02 04 00 07 01 01 00. The second has a length of 7 + 3 = 10. The length at level n
    // is 6n - 2 and must fit two bytes, which holds up to 10922 levels.
    for (int i = 0; i < levels; ++i)
    {
        const auto numBytes = reversed.size() + 3; // marker, element count (2 bytes), element
        reversed.insert (reversed.end(), { 0x01, 0x01, 0x07, (uint8_t) (numBytes >> 8), (uint8_t) (numBytes & 0xff), 0x02 });
    }
    return oneProperty (Bytes (reversed.rbegin(), reversed.rend()));
}

// Uses four value bytes even for small numbers, lowest first: 300 is 04 2c 01 00 00. JUCE's writer
// would use fewer bytes, but its reader accepts both forms.
Bytes countOf (size_t n)
{
    return { 0x04, (uint8_t) n, (uint8_t) (n >> 8), (uint8_t) (n >> 16), (uint8_t) (n >> 24) };
}

// A tree of the given type with properties named prefix0, prefix1, ... (each a void value) and
// the given children.
Bytes treeOf (const std::string& type, size_t numProperties, const std::string& prefix = "p", const std::vector<Bytes>& children = {})
{
    // The prefix and running index keep the names within one node distinct.
    auto bytes = concat ({ text (type), countOf (numProperties) });
    for (size_t i = 0; i < numProperties; ++i)
        bytes = concat ({ bytes, text (prefix + std::to_string (i)), none });
    bytes = concat ({ bytes, countOf (children.size()) });
    for (const auto& child : children)
        bytes = concat ({ bytes, child });
    return bytes;
}

// Each child takes four bytes: type "c" with its terminator, no properties, no children. With the
// root, the stream holds numChildren + 1 trees.
Bytes withChildren (size_t numChildren)
{
    auto bytes = concat ({ root, none, countOf (numChildren) });
    for (size_t i = 0; i < numChildren; ++i)
        bytes.insert (bytes.end(), { 'c', 0x00, 0x00, 0x00 });
    return bytes;
}

// Built directly: making such a tree with JUCE would itself take seconds.
Bytes distinctRootProperties (size_t n)
{
    auto bytes = concat ({ root, countOf (n) });
    // Nine bytes cover the longest entry for up to a million names: "p", six digits, the
    // terminator and the void value.
    bytes.reserve (n * 9);
    for (size_t i = 0; i < n; ++i)
    {
        const auto name = text ("p" + std::to_string (i));
        bytes.insert (bytes.end(), name.begin(), name.end());
        bytes.push_back (0x00);
    }
    bytes.push_back (0x00);
    return bytes;
}

// The property's data alone is maxBytes long, so the type, names and counts around it push the
// stream over the limit.
Bytes oversized()
{
    juce::ValueTree state (stateType);
    state.setProperty ("blob", juce::var (juce::MemoryBlock (StateBlobReader::maxBytes, true)), nullptr);
    return toBytes (state);
}

std::vector<BadBlob> badBlobs()
{
    // Most rows break one rule of the format. In NegativeChildCount the top bit of the size byte
    // 0x81 is the sign, so the count is -1. CountOfFiveBytes claims more bytes than an int has.
    // IntWithWrongSize has a length of 3, which leaves two bytes after the marker where an int
    // needs four. ArrayShorterThanItsElements also has a length of 3, used up by the marker and
    // the element count, with no room for its two elements.
    return {
        { "Empty", {} },
        { "Text", Bytes { 'h', 'e', 'l', 'l', 'o' } },
        { "EmptyRootType", concat ({ none, none, none }) },
        { "RootTypeNotTerminated", Bytes (root.begin(), root.end() - 1) },
        { "ChildCountBomb", concat ({ root, none, hugeCount }) },
        { "PropertyCountBomb", concat ({ root, hugeCount }) },
        { "CountOneMoreThanBytesLeft", concat ({ root, none, { 0x01, 0x05 }, text ("a"), none }) },
        { "NegativeChildCount", concat ({ root, none, { 0x81, 0x01 } }) },
        { "CountOfFiveBytes", concat ({ root, none, { 0x05, 0x01, 0x00, 0x00, 0x00, 0x00 } }) },
        { "BinaryBomb", oneProperty (concat ({ { 0x04, 0xff, 0xff, 0xff, 0x7f, 0x08 } })) },
        { "StringBomb", oneProperty (concat ({ { 0x04, 0xff, 0xff, 0xff, 0x7f, 0x05 } })) },
        { "ArrayElementCountBomb", oneProperty (concat ({ { 0x01, 0x06, 0x07 }, hugeCount })) },
        { "ArrayShorterThanItsElements", oneProperty (concat ({ { 0x01, 0x03, 0x07, 0x01, 0x02 }, { 0x01, 0x02 } })) },
        { "IntWithWrongSize", oneProperty ({ 0x01, 0x03, 0x01, 0x00, 0x00 }) },
        { "UnknownMarker", oneProperty ({ 0x01, 0x01, 0x2a }) },
        { "EmptyPropertyName", concat ({ root, one, none, { 0x01, 0x02 }, none }) },
        { "InvalidUtf8Name", concat ({ text ("Emberwick_state\xff"), none, none }) },
        { "EmptyChildType", concat ({ root, none, one, none, none, none }) },
        { "DeepNesting", deeplyNested (100000) },
        { "DeepArrays", deeplyNestedArrays (5000) },
        { "Oversized", oversized() },
        { "HundredThousandRootProperties", distinctRootProperties (110000) },
        { "HundredThousandChildren", withChildren (100000) },
    };
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Blobs, StateBlobReaderBadBlob, ::testing::ValuesIn (badBlobs()),
                          [] (const auto& info) { return std::string (info.param.name); });

// The nesting builders above make well-formed streams: only their depth is refused.
TEST (StateBlobReader, HandBuiltNestingIsRefusedForItsDepthOnly)
{
    // Passing at the limit shows that the builders' bytes are correct, so the DeepNesting and
    // DeepArrays rows cannot owe their refusal by isWellFormed to a malformed stream. Nested trees
    // and nested arrays reach the same limit.
    for (const auto& bytes : { deeplyNested (StateBlobReader::maxDepth), deeplyNestedArrays (StateBlobReader::maxDepth) })
        EXPECT_TRUE (StateBlobReader::isWellFormed (bytes.data(), bytes.size()));
    for (const auto& bytes : { deeplyNested (StateBlobReader::maxDepth + 1), deeplyNestedArrays (StateBlobReader::maxDepth + 1) })
        EXPECT_FALSE (StateBlobReader::isWellFormed (bytes.data(), bytes.size()));
}

TEST (StateBlobReader, AcceptsPropertiesAndTreesUpToTheLimitsOnly)
{
    // The property limit covers the whole stream, not one node. The two split cases rely on
    // maxProperties being even: with 5, the halves would be 2 and 2 + 1, which is still within the
    // limit, and the row that expects a refusal would fail.
    constexpr auto maxProperties = StateBlobReader::maxProperties;
    constexpr auto maxTrees = StateBlobReader::maxTrees;
    const auto childWith = [] (size_t n) { return treeOf ("child", n, "q"); };

    struct Case
    {
        const char* what;
        Bytes bytes;
        bool accepted;
    };
    // The root counts as a tree, so maxTrees - 1 children reach the tree limit exactly. Each row
    // uses the usual root type, so isWellFormed and read must agree.
    const Case cases[] = {
        { "all properties on the root", treeOf ("Emberwick_state", maxProperties), true },
        { "one property more", treeOf ("Emberwick_state", maxProperties + 1), false },
        { "properties shared with a child", treeOf ("Emberwick_state", maxProperties / 2, "p", { childWith (maxProperties / 2) }), true },
        { "one more in the child", treeOf ("Emberwick_state", maxProperties / 2, "p", { childWith (maxProperties / 2 + 1) }), false },
        { "all trees", withChildren (maxTrees - 1), true },
        { "one tree more", withChildren (maxTrees), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (StateBlobReader::isWellFormed (c.bytes.data(), c.bytes.size()), c.accepted);
        EXPECT_EQ (read (c.bytes).isValid(), c.accepted);
    }
}
