/*
 * Each thread has its own flag and count: arm() zeroes the count and starts it, the replaced
 * allocation functions add to it, and disarm() stops and returns it.
 */
#include "HeapAllocationCounter.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define EMBERWICK_REPLACE_MALLOC 0
#else
 #define EMBERWICK_REPLACE_MALLOC 1
#endif

namespace
{
thread_local bool armed = false;
thread_local std::size_t allocations = 0;
} // namespace

namespace heap_allocations
{
void arm() noexcept
{
    allocations = 0;
    armed = true;
}

// The count stays until the next arm(), so a repeated call returns the same number.
std::size_t disarm() noexcept
{
    armed = false;
    return allocations;
}

bool countsMalloc() noexcept { return EMBERWICK_REPLACE_MALLOC != 0; }
} // namespace heap_allocations

#if EMBERWICK_REPLACE_MALLOC
// glibc's own entry points; the replacements count and forward to them.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void __libc_free (void*);

// Forwarding to malloc itself would recurse without end.
extern "C" void* malloc (std::size_t size)
{
    allocations += armed ? 1 : 0;
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    allocations += armed ? 1 : 0;
    return __libc_calloc (count, size);
}

// A call counts once, even when the block is resized in place or the request fails.
extern "C" void* realloc (void* p, std::size_t size)
{
    allocations += armed ? 1 : 0;
    return __libc_realloc (p, size);
}

extern "C" void free (void* p) { __libc_free (p); }
#endif
