#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zamo {

// One pointer sample of a stroke in document pixels, numbered by arrival
// within the current batch window.
struct PendingStrokeSample {
    int64_t Sequence = 0;
    float X = 0;
    float Y = 0;
    float Pressure = 0;

    friend bool operator==(const PendingStrokeSample&, const PendingStrokeSample&) = default;
};

inline constexpr size_t MaxPendingStrokeSamples = 16;

// Appends the sample to the real-time queue; a full queue is thinned back to
// MaxPendingStrokeSamples, keeping the first and the newest sample and the
// pressure extremes and decimating the middle evenly.
void AddPendingStrokeSample(std::vector<PendingStrokeSample>& queue, const PendingStrokeSample& sample);

}  // namespace zamo
