#include "StateBlobReader.h"

#include <cstdint>
#include <cstring>

namespace ondrix
{
namespace
{
// Type markers of juce::var's binary form.
enum VarMarker : uint8_t
{
    intMarker = 1,
    boolTrueMarker = 2,
    boolFalseMarker = 3,
    doubleMarker = 4,
    stringMarker = 5,
    int64Marker = 6,
    arrayMarker = 7,
    binaryMarker = 8,
    undefinedMarker = 9
};

// Walks the stream the way juce::ValueTree::readFromStream reads it, without building
// anything. Every accepted count fits in the bytes that follow it, so JUCE's reservations are
// bounded by the blob's size.
class StreamWalker
{
public:
    StreamWalker (const uint8_t* start, size_t size) : pos (start), end (start + size) {}

    // On success, rootType points at the root's type name (a zero-terminated string).
    bool walkTree (const char*& rootType) { return tree (0, &rootType); }

private:
    const uint8_t* pos;
    const uint8_t* end;
    size_t numProperties = 0, numTrees = 0;

    size_t bytesLeft() const { return (size_t) (end - pos); }

    // OutputStream::writeCompressedInt: a size byte (low 7 bits: number of little-endian value
    // bytes, at most 4; top bit: negative), then the value bytes. Only counts of 0 or more that
    // fit in what is left are accepted.
    bool count (size_t& result)
    {
        if (pos == end)
            return false;

        const auto sizeByte = *pos++;
        const auto numBytes = (size_t) (sizeByte & 0x7f);

        if (numBytes > 4 || numBytes > bytesLeft())
            return false;

        uint32_t value = 0;
        for (size_t i = 0; i < numBytes; ++i)
            value |= (uint32_t) pos[i] << (8 * i);
        pos += numBytes;

        if ((sizeByte & 0x80) != 0 && value != 0)
            return false;

        if (value > (uint32_t) INT32_MAX || value > bytesLeft())
            return false;

        result = value;
        return true;
    }

    // A zero-terminated UTF-8 string; the terminator must lie inside the blob.
    bool string (bool mustBeNonEmpty, const char** text = nullptr)
    {
        const auto* terminator = static_cast<const uint8_t*> (std::memchr (pos, 0, bytesLeft()));

        if (terminator == nullptr)
            return false;

        const auto length = (size_t) (terminator - pos);

        if ((mustBeNonEmpty && length == 0) || ! isValidUtf8 (pos, length))
            return false;

        if (text != nullptr)
            *text = reinterpret_cast<const char*> (pos);

        pos = terminator + 1;
        return true;
    }

    static bool isValidUtf8 (const uint8_t* text, size_t length)
    {
        return length == 0
            || juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (text), (int) length);
    }

    // var::writeToStream: a count of the bytes that follow (0 for a void var), a marker, the
    // payload. JUCE reads fixed-size payloads whatever the count says, so the count must match.
    bool var (int depth)
    {
        size_t numBytes = 0;

        if (! count (numBytes))
            return false;

        if (numBytes == 0)
            return true;

        const auto* payloadEnd = pos + numBytes;
        const auto marker = *pos++;
        const auto payloadSize = numBytes - 1;

        switch (marker)
        {
            case intMarker:
                if (payloadSize != 4)
                    return false;
                break;

            case int64Marker:
            case doubleMarker:
                if (payloadSize != 8)
                    return false;
                break;

            case boolTrueMarker:
            case boolFalseMarker:
            case undefinedMarker:
                if (payloadSize != 0)
                    return false;
                break;

            case stringMarker:
                if (! isValidUtf8 (pos, payloadSize))
                    return false;
                break;

            case binaryMarker:
                break;

            case arrayMarker:
            {
                if (depth >= StateBlobReader::maxDepth)
                    return false;

                StreamWalker inner (pos, payloadSize);
                size_t numElements = 0;

                if (! inner.count (numElements))
                    return false;

                for (size_t i = 0; i < numElements; ++i)
                    if (! inner.var (depth + 1))
                        return false;

                // JUCE reads the elements, not the count, so both must end at the same byte.
                if (inner.pos != inner.end)
                    return false;
                break;
            }

            default:
                return false;
        }

        pos = payloadEnd;
        return true;
    }

    // ValueTree's SharedObject::writeToStream: type name, property count, (name, var) pairs,
    // child count, children.
    bool tree (int depth, const char** type)
    {
        if (depth > StateBlobReader::maxDepth)
            return false;

        if (++numTrees > StateBlobReader::maxTrees || ! string (true, type))
            return false;

        size_t numOwnProperties = 0;

        if (! count (numOwnProperties) || numOwnProperties > StateBlobReader::maxProperties - numProperties)
            return false;

        numProperties += numOwnProperties;

        for (size_t i = 0; i < numOwnProperties; ++i)
            if (! string (true) || ! var (depth))
                return false;

        size_t numChildren = 0;

        if (! count (numChildren) || numChildren > StateBlobReader::maxTrees - numTrees)
            return false;

        for (size_t i = 0; i < numChildren; ++i)
            if (! tree (depth + 1, nullptr))
                return false;

        return true;
    }
};

bool check (const void* data, size_t numBytes, const juce::Identifier& expectedRootType)
{
    if (data == nullptr || numBytes == 0 || numBytes > StateBlobReader::maxBytes)
        return false;

    const char* rootType = nullptr;
    StreamWalker walker (static_cast<const uint8_t*> (data), numBytes);

    return walker.walkTree (rootType)
        && (expectedRootType.isNull() || expectedRootType.toString() == juce::String::fromUTF8 (rootType));
}
} // namespace

juce::ValueTree StateBlobReader::read (const void* data, size_t numBytes, const juce::Identifier& expectedRootType)
{
    if (expectedRootType.isNull() || ! check (data, numBytes, expectedRootType))
        return {};

    return juce::ValueTree::readFromData (data, numBytes);
}

bool StateBlobReader::isWellFormed (const void* data, size_t numBytes, const juce::Identifier& expectedRootType)
{
    return check (data, numBytes, expectedRootType);
}
} // namespace ondrix
