/*
 * Replaces the global allocation functions so that heap calls can be counted per thread. An
 * AllocationScope zeroes the calling thread's counters and turns counting on, the replaced
 * functions add to them, and the scope's destructor turns counting off. Where malloc is replaced,
 * operator new and delete leave the counting to it; elsewhere they count for themselves. Scopes on
 * one thread share the counters, so an inner scope would reset the outer one's and end its
 * counting.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// malloc is replaced on Linux (glibc), outside the sanitizers, whose runtimes own it.
#if defined(__linux__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
 #define EMBERWICK_COUNT_MALLOC 1
#else
 #define EMBERWICK_COUNT_MALLOC 0
#endif

// The replacements must be seen from the shared objects the process loads.
#if defined(__linux__)
 #define EMBERWICK_EXPORT __attribute__ ((visibility ("default")))
#else
 #define EMBERWICK_EXPORT
#endif

namespace
{
// Thread-local, so allocations on other threads neither disturb the counts nor need a lock.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t frees = 0;

// Called by operator new and delete where malloc itself is not counted.
inline void noteNew()
{
    // Where malloc is counted the macro is 1 and this never adds: the malloc call behind new is
    // counted there, once.
    if (! EMBERWICK_COUNT_MALLOC && counting)
        ++allocations;
}

inline void noteDelete (void* p)
{
    if (! EMBERWICK_COUNT_MALLOC && counting && p != nullptr)
        ++frees;
}

void* allocate (std::size_t size)
{
    noteNew();
    // malloc may return null for size 0, which would look like a failure here, while operator new
    // must return a real pointer; hence at least one byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    noteDelete (p);
    std::free (p);
}
} // namespace

#if EMBERWICK_COUNT_MALLOC
// The test executable's malloc family comes before the C library's in the lookup order, so every
// allocation of the process (a dlopen'ed plug-in's included) passes through here.
extern "C"
{
// The C library's own entry points. Calling malloc from the replacement below would only call the
// replacement again.
void* __libc_malloc (std::size_t) noexcept;
void* __libc_calloc (std::size_t, std::size_t) noexcept;
void* __libc_realloc (void*, std::size_t) noexcept;
void* __libc_memalign (std::size_t, std::size_t) noexcept;
void __libc_free (void*) noexcept;

EMBERWICK_EXPORT void* malloc (std::size_t size) noexcept
{
    if (counting)
        ++allocations;
    return __libc_malloc (size);
}

EMBERWICK_EXPORT void* calloc (std::size_t count, std::size_t size) noexcept
{
    if (counting)
        ++allocations;
    return __libc_calloc (count, size);
}

EMBERWICK_EXPORT void* realloc (void* p, std::size_t size) noexcept
{
    // A realloc counts as one allocation and never as a release, even if the block moves.
    if (counting)
        ++allocations;
    return __libc_realloc (p, size);
}

EMBERWICK_EXPORT void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    if (counting)
        ++allocations;
    return __libc_memalign (alignment, size);
}

EMBERWICK_EXPORT void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    // Not counted here, because memalign already does it.
    return memalign (alignment, size);
}

EMBERWICK_EXPORT int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    // The second test finds powers of two: 24 is a multiple of 8, but 24 & 23 = 16, so it is
    // refused.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    void* p = memalign (alignment, size);
    // The error is the return value, and *result is left as it was.
    if (p == nullptr)
        return 12; // ENOMEM
    *result = p;
    return 0;
}

EMBERWICK_EXPORT void free (void* p) noexcept
{
    if (counting && p != nullptr)
        ++frees;
    __libc_free (p);
}
}
#endif

EMBERWICK_EXPORT void* operator new (std::size_t size) { return allocate (size); }
EMBERWICK_EXPORT void* operator new[] (std::size_t size) { return allocate (size); }
EMBERWICK_EXPORT void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // Cannot go through allocate(), which throws: this form reports failure by returning null.
    noteNew();
    return std::malloc (size == 0 ? 1 : size);
}
EMBERWICK_EXPORT void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteNew();
    return std::malloc (size == 0 ? 1 : size);
}
EMBERWICK_EXPORT void operator delete (void* p) noexcept { release (p); }
EMBERWICK_EXPORT void operator delete[] (void* p) noexcept { release (p); }
// The size is not needed, as free finds the block by its pointer alone.
EMBERWICK_EXPORT void operator delete (void* p, std::size_t) noexcept { release (p); }
EMBERWICK_EXPORT void operator delete[] (void* p, std::size_t) noexcept { release (p); }
EMBERWICK_EXPORT void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
EMBERWICK_EXPORT void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }

namespace testing_support
{
AllocationScope::AllocationScope()
{
    // Zeroed before counting starts, so the counts cover this scope only.
    allocations = 0;
    frees = 0;
    counting = true;
}

AllocationScope::~AllocationScope() { counting = false; }

// Reads the calling thread's counter, so ask on the thread that opened the scope.
std::size_t AllocationScope::count() const { return allocations; }
std::size_t AllocationScope::releases() const { return frees; }

bool countsMalloc() { return EMBERWICK_COUNT_MALLOC != 0; }
} // namespace testing_support
