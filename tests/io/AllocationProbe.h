#pragma once

#include <cstddef>

namespace zamo::test {

// Records the largest single request to the global operator new and to the
// C allocator (which the image libraries use) while it lives, so a test can
// show that a decoder never asked for a buffer sized by a header its data
// cannot back, and the most bytes held at once beyond what was held when it
// started, so a test can show that many buffers together stay within what a
// document needs. One probe at a time.
class AllocationProbe {
public:
    // What a reader may allocate beyond what its data justifies: tables,
    // a band of rows, a library's fixed working buffers.
    static constexpr size_t Slack = size_t{16} << 20;

    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    size_t Largest() const;
    // The peak of the bytes allocated less the bytes freed since the probe
    // started.
    size_t PeakHeld() const;
    // No single request exceeded `justified` bytes by more than the slack.
    bool Within(size_t justified) const { return Largest() <= justified + Slack; }
};

}  // namespace zamo::test
