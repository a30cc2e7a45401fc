#pragma once

#include <cstdint>

namespace zamo {

// What applying a layer comp did: the entries applied per property, and the
// distinct layer ids of the comp that no layer has any more.
struct LayerCompApplyReport {
    int32_t AppliedVisibility = 0;
    int32_t AppliedOpacity = 0;
    int32_t AppliedPositions = 0;
    int32_t SkippedUnknownLayers = 0;

    int32_t Applied() const { return AppliedVisibility + AppliedOpacity + AppliedPositions; }
    int32_t Skipped() const { return SkippedUnknownLayers; }

    friend bool operator==(const LayerCompApplyReport&, const LayerCompApplyReport&) = default;
};

}  // namespace zamo
