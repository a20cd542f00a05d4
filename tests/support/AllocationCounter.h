#pragma once

#include <cstddef>

namespace testing_support
{
// Counts operator new calls made on the calling thread while an AllocationScope is alive. Every
// test executable links the replaced allocation functions; they only count while a scope is open.
class AllocationScope
{
public:
    AllocationScope();
    ~AllocationScope();
    std::size_t count() const;
};
} // namespace testing_support
