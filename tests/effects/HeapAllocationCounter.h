#pragma once

#include <cstddef>

// Counts the C heap allocations (malloc, calloc, realloc) that the calling thread makes while
// armed; this test executable replaces those functions. JUCE's buffers allocate through them,
// and operator new ends in malloc too, so this sees what testing_support::AllocationScope (operator new only)
// misses. AddressSanitizer owns malloc, so there nothing is replaced and countsMalloc() is false.
namespace heap_allocations
{
void arm() noexcept;
std::size_t disarm() noexcept;
bool countsMalloc() noexcept;
} // namespace heap_allocations
