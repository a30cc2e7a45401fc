#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zamo::DocumentMemory {

// What an open document costs, estimated from its header before any pixel is
// allocated: each layer's pixels and their tile mirror, and, per canvas, the
// composite, the presentation's frame and the bitmap the screen shows.
// `layerPixels` counts the pixels of all layers together.
uint64_t EstimateBytes(uint64_t width, uint64_t height, uint64_t layerPixels);

// What a document being opened may take: the physical memory available now,
// less a margin kept for the rest of the system. An override, when set,
// stands in for the machine's figure.
uint64_t BudgetBytes();
// The machine's budget from its physical memory and what is available now:
// what is available less the margin, but never below 256 MiB (or a sixteenth
// of a smaller machine), so a small document opens on a busy machine.
uint64_t BudgetFromMachine(uint64_t total, uint64_t available);
void SetBudgetOverride(std::optional<uint64_t> bytes);

// Refuses a document whose canvas needs a buffer larger than one layer may
// hold, or whose estimate exceeds the budget, with a ZamoException naming
// `what` ("PSD document", …) and its size. Readers call it from the header,
// the presentation before it allocates its buffers.
void Require(std::string_view what, uint64_t width, uint64_t height, uint64_t layerPixels);

// Sets the budget override for a scope, restoring the one before.
class ScopedBudget {
public:
    explicit ScopedBudget(uint64_t bytes);
    ~ScopedBudget();
    ScopedBudget(const ScopedBudget&) = delete;
    ScopedBudget& operator=(const ScopedBudget&) = delete;

private:
    std::optional<uint64_t> previous_;
};

}  // namespace zamo::DocumentMemory
