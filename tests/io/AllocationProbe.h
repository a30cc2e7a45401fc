#pragma once

#include <cstddef>

namespace zamo::test {

// Records the largest single request to the global operator new while it
// lives, so a test can show that a decoder never asked for a buffer sized by
// a header its data cannot back. One probe at a time.
class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    size_t Largest() const;
};

}  // namespace zamo::test
