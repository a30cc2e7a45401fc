// Layer moves, linked moves and the transform preview.
#include "engine/EngineTransforms.h"

#include <cmath>
#include <utility>

#include "document/VectorShapeExtensions.h"
#include "engine/Engine.h"
#include "engine/LayerPixelOps.h"

namespace zamo {

bool EngineTransforms::MoveTextLayer(uint64_t layerId, float dx, float dy, std::string description) {
    Layer* layer = Doc().GetLayerByIdMut(layerId);
    const TextData* text = layer ? std::get_if<TextData>(&layer->Data) : nullptr;
    if (!text) return false;
    const std::shared_ptr<const Layer> before = Layer::CloneLayer(*layer);
    // A layout starts the layer at no offset, so one it has goes into the
    // anchor with the move.
    TextData moved = *text;
    moved.X += layer->OffsetX + dx;
    moved.Y += layer->OffsetY + dy;
    if (!engine_.Text().UpdateTextLayerData(layerId, std::move(moved), false)) return false;
    const Layer* after = Doc().GetLayerById(layerId);
    engine_.RecordingDocument().PushTextSnapshot(layerId, *before, *after, std::move(description));
    return true;
}

void EngineTransforms::TranslateLayer(uint64_t layerId, std::string description, float dx, float dy) {
    Layer* layer = MovableLayer(layerId);
    if (!layer) return;
    // A text's place is its anchor, which every later layout starts from.
    if (std::holds_alternative<TextData>(layer->Data) && !transformPreview_.Active &&
        MoveTextLayer(layerId, dx, dy, description))
        return;
    const int32_t index = Doc().LayerIndexById(layerId);
    if (auto* vector = std::get_if<VectorData>(&layer->Data)) {
        std::vector<VectorShape> before = vector->Shapes;
        for (VectorShape& shape : vector->Shapes) {
            const VectorShapeBase& b = ShapeBase(shape);
            shape = std::holds_alternative<FreePathShape>(shape)
                        ? VectorShapeExtensions::Translate(shape, dx, dy)
                        : VectorShapeExtensions::WithBounds(shape, b.X1 + dx, b.Y1 + dy, b.X2 + dx, b.Y2 + dy);
        }
        engine_.RedrawVectorLayer(*layer);
        MarkLayerGeometryChanged(*layer);
        RecordShapes(index, std::move(before), *layer, std::move(description));
        return;
    }
    // A preview records its one entry at the commit, from its baseline.
    const LinkedMoveEntry moved = MoveByOffset(*layer, dx, dy);
    if (!transformPreview_.Active) RecordOffsetMoves({moved}, std::move(description));
}

EngineTransforms::LinkedMoveEntry EngineTransforms::MoveByOffset(Layer& layer, float dx, float dy) {
    const LinkedMoveEntry entry{layer.Id, layer.OffsetX, layer.OffsetY, layer.OffsetX + dx, layer.OffsetY + dy};
    const uint64_t generation = layer.ContentGeneration();
    const PixelRect content = MovedContentOf(layer);
    const std::optional<PixelRect> was = MoveFootprint(layer, content);
    // A transform preview puts back a baseline that holds no mask.
    if (transformPreview_.Active) {
        layer.OffsetX = entry.AfterX;
        layer.OffsetY = entry.AfterY;
    } else {
        LayerOps::PlaceLayer(layer, entry.AfterX, entry.AfterY);
    }
    MarkLayerMoved(layer, was, content);
    KeepMovedContent(layer, content);
    layer.CarryEffectShape(generation);
    return entry;
}

void EngineTransforms::RecordOffsetMoves(std::vector<LinkedMoveEntry> moves, std::string description) {
    // The pixels stay as they are: the entry holds the places alone.
    auto record = std::make_shared<const std::vector<LinkedMoveEntry>>(std::move(moves));
    engine_.RecordingDocument().PushAction([record](LayerList& layers) { ApplyLinkedMove(layers, *record, true); },
                                           [record](LayerList& layers) { ApplyLinkedMove(layers, *record, false); },
                                           std::move(description), 0);
}

void EngineTransforms::ApplyLinkedMove(LayerList& layers, const std::vector<LinkedMoveEntry>& record, bool useBefore) {
    for (const LinkedMoveEntry& entry : record) {
        Layer* layer = LayerOps::FindLayerIn(layers, entry.LayerId);
        if (!layer) continue;
        LayerOps::PlaceLayer(*layer, useBefore ? entry.BeforeX : entry.AfterX,
                             useBefore ? entry.BeforeY : entry.AfterY);
        layer->RenewContentGeneration();
    }
}

void EngineTransforms::CommitLayerMove(uint64_t layerId, std::string description, float beforeX, float beforeY,
                                       float afterX, float afterY) {
    Layer* layer = MovableLayer(layerId);
    if (!layer || (std::fabs(beforeX - afterX) < 0.001f && std::fabs(beforeY - afterY) < 0.001f)) return;
    std::vector<uint64_t> linked;
    for (const Layer* sibling : engine_.LayerList().LayersMovingWith(layerId)) linked.push_back(sibling->Id);
    // A vector layer's place is its shapes', and a text's its anchor: they
    // move, drawn again, and the layer keeps the offset it had.
    if (linked.empty() && LayerOps::MovesByContent(*layer)) {
        LayerOps::PlaceLayer(*layer, beforeX, beforeY);
        TranslateLayer(layerId, std::move(description), afterX - beforeX, afterY - beforeY);
        return;
    }

    // Painted layers move by their offsets in one entry (their pixels stay
    // as they are, and the entry holds none of them), shape and text layers
    // of a linked set by their content in entries of their own, and all of
    // it is folded into one step.
    Document& document = engine_.RecordingDocument();
    const int32_t first = document.History.NextNodeId();
    const float dx = afterX - beforeX, dy = afterY - beforeY;
    std::vector<LinkedMoveEntry> record;
    if (LayerOps::MovesByContent(*layer)) {
        LayerOps::PlaceLayer(*layer, beforeX, beforeY);
        TranslateLayer(layerId, description, dx, dy);
    } else if (layer->OffsetX == afterX && layer->OffsetY == afterY) {
        // The drag showed the layer at its new place as it went: it is drawn
        // again only where it lies.
        LinkedMoveEntry entry = MoveByOffset(*layer, 0, 0);
        entry.BeforeX = beforeX;
        entry.BeforeY = beforeY;
        record.push_back(entry);
    } else {
        // Shown elsewhere, it is placed where the move ends, the whole
        // canvas drawn again.
        const uint64_t generation = layer->ContentGeneration();
        LayerOps::PlaceLayer(*layer, afterX, afterY);
        MarkLayerGeometryChanged(*layer);
        layer->CarryEffectShape(generation);
        record.push_back({layerId, beforeX, beforeY, afterX, afterY});
    }
    for (uint64_t id : linked) {
        Layer* other = Doc().GetLayerByIdMut(id);
        if (!other) continue;
        if (LayerOps::MovesByContent(*other))
            TranslateLayer(id, description, dx, dy);
        else
            record.push_back(MoveByOffset(*other, dx, dy));
    }
    if (!record.empty()) RecordOffsetMoves(std::move(record), description);
    document.History.MergeSince(first, std::move(description));
}

bool EngineTransforms::BeginTransformPreview(uint64_t layerId) {
    const Layer* layer = MovableLayer(layerId);
    const int32_t index = layer ? Doc().LayerIndexById(layerId) : -1;
    if (index < 0) return false;
    // A preview left open on another layer would stay transformed without an
    // entry: it is put back first.
    if (transformPreview_.Active && transformPreview_.LayerIndex != index) CancelTransformPreview();
    if (!transformPreview_.Active) {
        transformPreview_.LayerIndex = index;
        transformPreview_.LayerId = layerId;
        transformPreview_.WasModified = Doc().Modified;
        transformPreview_.Baseline = LayerPixelOps::CaptureLayerGeometryState(*layer);
        if (const auto* vector = std::get_if<VectorData>(&layer->Data))
            transformPreview_.BaselineShapes = vector->Shapes;
        else
            transformPreview_.BaselineShapes.reset();
    }
    transformPreview_.Active = true;
    return true;
}

Layer* EngineTransforms::TransformPreviewLayer() const {
    const TransformPreviewState& preview = transformPreview_;
    if (!preview.Baseline || preview.LayerIndex < 0 || static_cast<size_t>(preview.LayerIndex) >= Doc().Layers.size())
        return nullptr;
    // The baseline belongs to that layer only: never restore it into
    // another one that took its place in the list.
    Layer* layer = Doc().Layers[static_cast<size_t>(preview.LayerIndex)].get();
    return layer->Id == preview.LayerId ? layer : nullptr;
}

bool EngineTransforms::RestoreTransformPreviewBaseline() {
    Layer* layer = TransformPreviewLayer();
    if (!layer) return false;
    LayerOps::ApplyGeometryState(*layer, *transformPreview_.Baseline);
    if (auto* vector = std::get_if<VectorData>(&layer->Data); vector && transformPreview_.BaselineShapes)
        vector->Shapes = *transformPreview_.BaselineShapes;
    // The baseline's effect shape and shape stroke come back with its pixels.
    const uint64_t restored = layer->ContentGeneration();
    Doc().MarkLayerPixelsChanged(*layer);
    layer->CarryEffectShape(restored);
    Doc().DirtyRect = PixelRect{0, 0, Doc().Width, Doc().Height};
    Doc().Dirty = true;
    ++Doc().ChangeCounter;
    return true;
}

void EngineTransforms::CommitTransformPreview(std::string description) {
    const Layer* layer = transformPreview_.Active ? TransformPreviewLayer() : nullptr;
    TransformPreviewState preview = std::exchange(transformPreview_, {});
    if (!layer) return;
    const int32_t index = preview.LayerIndex;
    const auto* vector = std::get_if<VectorData>(&layer->Data);
    if (vector && preview.BaselineShapes) {
        engine_.RecordingDocument().PushVectorSnapshot(index, std::move(*preview.BaselineShapes), vector->Shapes,
                                                       std::move(description));
    } else {
        engine_.RecordingDocument().PushLayerGeometrySnapshot(index, std::move(*preview.Baseline),
                                                              LayerPixelOps::CaptureLayerGeometryState(*layer),
                                                              std::move(description));
    }
    Doc().Modified = true;
}

void EngineTransforms::CancelTransformPreview() {
    if (transformPreview_.Active && RestoreTransformPreviewBaseline()) Doc().Modified = transformPreview_.WasModified;
    transformPreview_ = {};
}

}  // namespace zamo
