#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/BlendMode.h"
#include "document/Layer.h"

namespace zamo {

// A row of the layers panel: what the engine tells about one layer.
struct LayerInfo {
    uint64_t Id = 0;
    std::string Name;
    LayerType Kind = LayerType::Raster;
    uint32_t Width = 0;
    uint32_t Height = 0;
    float Opacity = 1;
    float FillOpacity = 1;
    ::zamo::BlendMode BlendMode = ::zamo::BlendMode::Normal;
    bool Visible = true;
    // The older whole-layer lock.
    bool Locked = false;
    std::optional<uint64_t> ParentId;
    bool ClippingMask = false;
    bool Collapsed = false;
    bool IsVector = false;
    // Shapes of a vector payload, 0 for other payloads.
    int32_t ShapeCount = 0;
    // At least one layer effect or style record.
    bool HasEffects = false;
    bool HasAdjustment = false;
    LayerColorLabel ColorLabel = LayerColorLabel::None;

    friend bool operator==(const LayerInfo&, const LayerInfo&) = default;
};

}  // namespace zamo
