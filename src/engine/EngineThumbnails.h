#pragma once

#include <cstdint>
#include <optional>

#include "document/LayerThumbnail.h"

namespace zamo {

class Engine;

// The small pictures of one engine's layers that the layers panel shows,
// each tagged with the generation it was made from so that a panel redraws
// only what changed.
class EngineThumbnails {
public:
    explicit EngineThumbnails(Engine& engine) : engine_(engine) {}
    EngineThumbnails(const EngineThumbnails&) = delete;
    EngineThumbnails& operator=(const EngineThumbnails&) = delete;

    // The layer's own pixels scaled so that the larger side is
    // largestDimension; none for an unknown or empty layer.
    std::optional<LayerThumbnailInfo> GetLayerThumbnail(uint64_t layerId, uint32_t largestDimension);
    // The layer's mask as grey pixels over the mask bounds.
    std::optional<LayerThumbnailInfo> GetLayerMaskThumbnail(uint64_t layerId, uint32_t largestDimension) const;

private:
    Engine& engine_;
};

}  // namespace zamo
