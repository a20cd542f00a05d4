#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace ondrix
{
/** A queue of parameter ids with 2048 slots, of which at most 2047 hold waiting ids.

    Any number of threads may append at once and one thread reads; neither side takes a lock or
    allocates (a slot only takes a reference to an id string). An id that finds no room is dropped.
*/
class UpdateFifo
{
public:
    static constexpr int numSlots = 2048;
    static constexpr int capacity = numSlots - 1;

    UpdateFifo();

    /** Appends the given ids as far as there is room; the rest are dropped. Returns how many
        were appended. */
    int addToFIFO (const juce::String* idsToAdd, int numIds);

    /** Moves up to numWanted of the oldest waiting ids into dest; returns how many were moved. */
    int readFromFIFO (juce::String* dest, int numWanted);

    /** The number of ids waiting to be read (ids still being written may not count yet). */
    int getNumReady() const;

private:
    struct Slot
    {
        std::atomic<juce::uint32> sequence { 0 };
        juce::String id;
    };

    bool push (const juce::String& id);
    bool pop (juce::String& dest);

    std::unique_ptr<std::array<Slot, numSlots>> slots;
    std::atomic<int> reserved { 0 };
    std::atomic<juce::uint32> writePosition { 0 };
    juce::uint32 readPosition = 0;
};
} // namespace ondrix
