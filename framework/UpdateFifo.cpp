#include "UpdateFifo.h"

#include <thread>

namespace ondrix
{
// A bounded multi-producer ring: each slot's sequence number says whether it is free for the
// writer of a given position or full for the reader. Writers first reserve room, so a reserved
// writer always finds its slot free.
UpdateFifo::UpdateFifo() : slots (std::make_unique<std::array<Slot, numSlots>>())
{
    for (juce::uint32 i = 0; i < (juce::uint32) numSlots; ++i)
        (*slots)[i].sequence.store (i, std::memory_order_relaxed);
}

int UpdateFifo::addToFIFO (const juce::String* idsToAdd, int numIds)
{
    for (int i = 0; i < numIds; ++i)
        if (! push (idsToAdd[i]))
            return i;
    return numIds;
}

int UpdateFifo::readFromFIFO (juce::String* dest, int numWanted)
{
    int n = 0;
    while (n < numWanted && pop (dest[n]))
        ++n;
    return n;
}

int UpdateFifo::getNumReady() const
{
    const auto& slot = (*slots)[readPosition % numSlots];
    return slot.sequence.load (std::memory_order_acquire) == readPosition + 1
               ? juce::jmax (1, reserved.load (std::memory_order_relaxed))
               : 0;
}

bool UpdateFifo::push (const juce::String& id)
{
    auto count = reserved.load (std::memory_order_relaxed);
    do
    {
        if (count >= capacity)
            return false;
    } while (! reserved.compare_exchange_weak (count, count + 1, std::memory_order_acq_rel));

    const auto position = writePosition.fetch_add (1, std::memory_order_relaxed);
    auto& slot = (*slots)[position % numSlots];

    // The reservation guarantees the slot has been released by the reader (or soon will be, if the
    // reader is between releasing the slot and the count): wait for its sequence.
    while (slot.sequence.load (std::memory_order_acquire) != position)
        std::this_thread::yield();

    slot.id = id;
    slot.sequence.store (position + 1, std::memory_order_release);
    return true;
}

bool UpdateFifo::pop (juce::String& dest)
{
    auto& slot = (*slots)[readPosition % numSlots];
    if (slot.sequence.load (std::memory_order_acquire) != readPosition + 1)
        return false;

    dest = std::move (slot.id);
    slot.sequence.store (readPosition + (juce::uint32) numSlots, std::memory_order_release);
    ++readPosition;
    reserved.fetch_sub (1, std::memory_order_acq_rel);
    return true;
}
} // namespace ondrix
