/*
 * Routes the replaced global operator new forms through one function that counts allocations per
 * thread between arm() and disarm(). The matching deletes hand the memory back to std::free,
 * because it comes from std::malloc.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool armed = false;
thread_local std::size_t count = 0;

void* allocate (std::size_t size)
{
    if (armed)
    {
        ++count;
        // Aborting at the counted allocation itself leaves its call stack for a debugger to show.
        if (std::getenv ("EMBERWICK_TRAP_ALLOCATION") != nullptr)
            std::abort();
    }
    // std::malloc may return null for zero bytes, which would read as a failure, so one byte is
    // requested instead.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace allocation_counter
{
void arm()
{
    count = 0;
    armed = true;
}

std::size_t disarm()
{
    armed = false;
    return count;
}
} // namespace allocation_counter

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
