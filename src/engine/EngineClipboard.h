#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ClipboardRegion.h"
#include "engine/LayerPixelOps.h"

namespace zamo {

class Engine;

// Copy, cut and paste of layer pixels in one document. Cut records one
// entry; paste none.
class EngineClipboard {
public:
    explicit EngineClipboard(Engine& engine) : engine_(engine) {}
    EngineClipboard(const EngineClipboard&) = delete;
    EngineClipboard& operator=(const EngineClipboard&) = delete;

    // The selected part of the active layer (its bounding box, unselected
    // pixels transparent), or the whole layer without a selection.
    std::optional<ClipboardRegion> CopyActiveLayerRegion() const;
    // The copy; an editable layer also loses the copied pixels ("Cut"). A
    // transparency-locked one keeps their coverage: they take lockedColour.
    std::optional<ClipboardRegion> CutActiveLayerRegion(
        const Rgba& lockedColour = LayerPixelOps::DefaultLockedClearColour);
    // A new raster layer above the active one ("Paste"); ArgumentError
    // ("pixels") unless the buffer holds width x height x 4 bytes.
    uint64_t AddLayerFromPixels(std::string name, std::vector<uint8_t> pixels, uint32_t width, uint32_t height,
                                float offsetX, float offsetY);
    // Directly above the top-level group that holds the active layer.
    int32_t TopLevelInsertIndexAboveActive() const;

private:
    Engine& engine_;
};

}  // namespace zamo
