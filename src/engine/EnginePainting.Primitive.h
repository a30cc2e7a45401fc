#pragma once

// The frame that the whole strokes and primitives share (EnginePainting.Draw.cpp
// and the painted shapes of EnginePainting.Symmetry.cpp); internal to the engine.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Assert.h"
#include "engine/Engine.h"
#include "engine/EnginePainting.h"
#include "engine/LayerPixelOps.h"
#include "engine/SelectionOps.h"

namespace zamo {

// The frame every primitive shares: the active editable raster layer, grown
// to hold the shape when growBounds are given; the pixels the shape may
// change (those under growBounds, or the whole layer without them or when
// it grew) kept for the transparency lock and the history entry, which holds
// that region alone. draw(layer, mask, ox, oy) paints in layer pixels
// (canvas minus ox, oy) and returns the layer pixels it may have changed.
// A shape that changes no pixel of a layer it did not grow leaves the
// document as it was: not modified, no history entry; false then.
template <typename Draw>
bool EnginePainting::DrawPrimitive(const std::string& label, const std::optional<std::array<float, 4>>& growBounds,
                                   Draw&& draw) {
    Layer* layer = engine_.EditableActiveLayer();
    if (!layer) return false;
    const int32_t index = Doc().ActiveLayerIndex;
    std::optional<LayerGeometryState> grown;
    if (growBounds) {
        const std::array<float, 4>& b = *growBounds;
        grown = GrowLayerToIncludeCanvasRect(*layer, b[0], b[1], b[2], b[3]);
    }
    const PixelRect whole = LayerPixelOps::WholeLayerRect(*layer);
    const PixelRect region = growBounds && !grown
                                 ? LayerPixelOps::LayerRectOfCanvasBox(*layer, (*growBounds)[0], (*growBounds)[1],
                                                                       (*growBounds)[2], (*growBounds)[3])
                                 : whole;
    std::vector<uint8_t> before = LayerPixelOps::ExtractSubRect(layer->Pixels, layer->Width, region);
    const uint64_t generation = layer->ContentGeneration();
    const auto ox = static_cast<float>(Layer::WholePixels(layer->OffsetX));
    const auto oy = static_cast<float>(Layer::WholePixels(layer->OffsetY));
    const std::optional<std::span<const uint8_t>> mask = engine_.Selection().LayerLocalSelectionMask(*layer);
    const PixelRect changed = draw(*layer, mask, ox, oy);
    ZAMO_ASSERT(changed.IsEmpty() || changed.Intersect(region) == changed);
    std::vector<uint8_t> after = LayerPixelOps::ExtractSubRect(layer->Pixels, layer->Width, region);
    const bool locked = LayerPixelOps::IsTransparencyLocked(*layer);
    // The drawing routines treat the mask as on or off; a soft edge weights the result.
    if (mask)
        SelectionOps::WeightBySelection(after, before, LayerPixelOps::ExtractMaskSubRect(*mask, layer->Width, region));
    if (locked) LayerPixelOps::ApplyTransparencyLock(after, before);
    if (mask || locked) LayerOps::RestoreSubrectInto(layer->Pixels, after, region, layer->Width);
    if (!grown && after == before) return false;
    engine_.MarkPaintedRegion(*layer, grown ? whole : changed);
    engine_.MarkDocumentChanged();
    Document& document = engine_.RecordingDocument();
    if (grown) {
        document.PushLayerGeometrySnapshot(index, std::move(*grown), LayerPixelOps::CaptureLayerGeometryState(*layer),
                                           label);
    } else if (region == whole) {
        document.PushDrawSnapshotFull(index, std::move(before), std::move(after), label, generation);
    } else {
        document.PushDrawSnapshotSubRect(index, std::move(before), std::move(after), region, label, std::nullopt,
                                         std::nullopt, std::nullopt, std::nullopt, generation);
    }
    return true;
}

}  // namespace zamo
