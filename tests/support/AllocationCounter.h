#pragma once

#include <cstddef>

namespace testing_support
{
// Counts the heap allocations the calling thread makes while an AllocationScope is alive:
// operator new, and, where the test executable can replace the C allocator (glibc, no
// sanitizer), malloc, calloc and realloc too, which JUCE's buffers use (memalign and
// posix_memalign are not replaced). A new counts once. Every test executable links the replaced
// functions; they only count while a scope is open.
class AllocationScope
{
public:
    AllocationScope();
    ~AllocationScope();
    std::size_t count() const;

    // False where the sanitizer owns malloc: then only operator new and delete are counted.
    static bool countsMalloc() noexcept;
};
} // namespace testing_support
