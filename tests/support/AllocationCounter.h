#pragma once

#include <cstddef>

namespace testing_support
{
// Counts the heap allocations and releases made on the calling thread while an AllocationScope is
// alive. Every test executable links the replaced allocation functions: operator new and delete
// and, on Linux outside sanitizer builds (whose runtimes own them), malloc and its relatives too,
// so code in a loaded plug-in is counted as well. They only count while a scope is open.
class AllocationScope
{
public:
    AllocationScope();
    ~AllocationScope();
    std::size_t count() const;    // allocations
    std::size_t releases() const; // frees and deletes
};

// False where only operator new and delete are counted (sanitizer and Windows builds).
bool countsMalloc();
} // namespace testing_support
