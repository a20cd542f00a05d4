#pragma once

#include <cstddef>

namespace effect_test
{
// Counts operator new calls made on the calling thread while an AllocationScope is alive.
class AllocationScope
{
public:
    AllocationScope();
    ~AllocationScope();
    std::size_t count() const;
};
} // namespace effect_test
