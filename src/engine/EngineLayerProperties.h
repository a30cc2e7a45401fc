#pragma once

#include <cstdint>
#include <optional>

#include "document/BlendMode.h"
#include "document/Layer.h"

namespace zamo {

class Document;
class Engine;

// How a layer is drawn into the composite without touching its pixels:
// opacity, fill opacity, blend mode, clipping, blend-if, the colour label the
// layers panel shows, and the document's global light. An unknown id changes
// nothing; none of these records history.
class EngineLayerProperties {
public:
    explicit EngineLayerProperties(Engine& engine) : engine_(engine) {}
    EngineLayerProperties(const EngineLayerProperties&) = delete;
    EngineLayerProperties& operator=(const EngineLayerProperties&) = delete;

    // Clamped to 0..1; NaN leaves the value as it was.
    void SetLayerOpacity(uint64_t id, float opacity);
    // As opacity; a vector layer is redrawn from its shapes.
    void SetLayerFillOpacity(uint64_t id, float fillOpacity);
    void SetLayerBlendMode(uint64_t id, BlendMode mode);
    void SetLayerClippingMask(uint64_t id, bool enabled);
    // The label colour the layers panel shows; the pixels do not change.
    void SetLayerColorLabel(uint64_t id, LayerColorLabel label);
    // The document's global light (reduced into [0, 360)) and a layer's
    // blend-if ranges (none: always blends). Either changes how layers render
    // beyond their own pixels: the whole canvas is composited again.
    void SetGlobalLightAngle(float degrees);
    // False for an unknown id.
    bool SetLayerBlendIf(uint64_t id, std::optional<BlendIfRanges> ranges);

private:
    // How the layer renders changed (its blending or lighting): its effect
    // cache dropped, the whole canvas recomposited, the document modified.
    void MarkLayerRenderingChanged(Layer& layer);

    Document& Doc() const;

    Engine& engine_;
};

}  // namespace zamo
