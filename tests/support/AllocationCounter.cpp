#include "AllocationCounter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__GLIBC__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
 #define EMBERWICK_REPLACE_MALLOC 1
#else
 #define EMBERWICK_REPLACE_MALLOC 0
#endif

#if EMBERWICK_REPLACE_MALLOC
// glibc's own entry points; the replacements below count and forward to them.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
#endif

namespace
{
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

void countAllocation() noexcept
{
    if (counting)
        ++allocations;
}

// The allocator behind operator new, uncounted, so one new counts once.
void* rawAllocate (std::size_t size) noexcept
{
#if EMBERWICK_REPLACE_MALLOC
    return __libc_malloc (size == 0 ? 1 : size);
#else
    return std::malloc (size == 0 ? 1 : size);
#endif
}

void* allocate (std::size_t size)
{
    countAllocation();
    if (void* p = rawAllocate (size))
        return p;
    throw std::bad_alloc();
}

#if EMBERWICK_REPLACE_MALLOC
void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    countAllocation();
    const auto a = std::max ((std::size_t) alignment, sizeof (void*));
    if (void* p = __libc_memalign (a, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
#endif

void release (void* p) noexcept { std::free (p); }
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return rawAllocate (size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return rawAllocate (size);
}
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }

#if EMBERWICK_REPLACE_MALLOC
// The aligned forms come from the same C heap as the rest, so they are replaced only with it.
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

extern "C" void* malloc (std::size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    countAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    countAllocation();
    return __libc_realloc (p, size);
}
#endif

namespace testing_support
{
AllocationScope::AllocationScope()
{
    allocations = 0;
    counting = true;
}

AllocationScope::~AllocationScope() { counting = false; }

std::size_t AllocationScope::count() const { return allocations; }

bool AllocationScope::countsMalloc() noexcept { return EMBERWICK_REPLACE_MALLOC != 0; }
} // namespace testing_support
