#pragma once

#include <atomic>
#include <cstddef>

// Counts heap allocations made on the calling thread while armed (global operator new is
// replaced in AllocationCounter.cpp for this test executable).
namespace allocation_counter
{
void arm();
std::size_t disarm();
} // namespace allocation_counter
