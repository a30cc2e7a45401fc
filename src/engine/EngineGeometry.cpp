// Crop, canvas size, image size, reveal all and the whole-document rotations
// and flips.
#include "engine/EngineGeometry.h"

#include <algorithm>
#include <variant>

#include "document/DocumentTransforms.h"
#include "engine/Engine.h"

namespace zamo {

Document& EngineGeometry::Doc() const { return engine_.MutableDocument(); }

// The mirror is reset even when nothing changed, so callers have to finish all pixel work, such as
// redrawing vector layers, before they get here.
void EngineGeometry::AfterDocumentGeometry(bool changed) {
    if (changed) {
        // A fade's saved bytes belong to the layer as it was.
        Doc().LastFadeOperation.reset();
        // So does a transform preview's baseline.
        engine_.Transforms().ForgetTransformPreview();
    }
    engine_.Rendering().ResetTileLayersFromDocument();
}

// The selection's masks are shifted before the document is touched: arguments are evaluated before
// the call, so CropShift still reads the old canvas, and the lambda crops only when
// CarrySelectionThrough runs it. The resizes, the reveal and the rotations below keep the same
// order.
bool EngineGeometry::Crop(int32_t x, int32_t y, int32_t width, int32_t height) {
    EngineSelection& selection = engine_.Selection();
    Document& document = engine_.RecordingDocument();
    const bool changed = selection.CarrySelectionThrough(
        selection.ShiftedCanvasMasks(DocumentTransforms::CropShift(document, x, y, width, height)),
        [&] { return DocumentTransforms::Crop(document, x, y, width, height); });
    AfterDocumentGeometry(changed);
    return changed;
}

bool EngineGeometry::ResizeCanvasAnchored(int32_t width, int32_t height, int32_t anchorX, int32_t anchorY,
                                          bool recordHistory) {
    EngineSelection& selection = engine_.Selection();
    // Reduces an anchor to its sign and then to 0, 1 or 2: -5 gives 0 (start), 0 gives 1 (centre)
    // and 7 gives 2 (end).
    const auto code = [](int32_t anchor) { return anchor < 0 ? 0 : (anchor == 0 ? 1 : 2); };
    const CanvasAnchor anchor{code(anchorX), code(anchorY)};
    // Without history the document is taken directly, and the same flag goes on to
    // DocumentTransforms, so both follow one choice.
    Document& document = recordHistory ? engine_.RecordingDocument() : Doc();
    const bool changed = selection.CarrySelectionThrough(
        selection.ShiftedCanvasMasks(DocumentTransforms::ResizeCanvasAnchoredShift(document, width, height, anchor)),
        [&] { return DocumentTransforms::ResizeCanvasAnchored(document, width, height, anchor, recordHistory); });
    AfterDocumentGeometry(changed);
    return changed;
}

bool EngineGeometry::ResizeImage(int32_t width, int32_t height) {
    EngineSelection& selection = engine_.Selection();
    Document& document = engine_.RecordingDocument();
    const bool changed = selection.CarrySelectionThrough(selection.ResampledCanvasMasks(width, height), [&] {
        return DocumentTransforms::ResizeImage(document, width, height, true);
    });
    // Comes before AfterDocumentGeometry so that the mirror is reset from the redrawn shapes and
    // not from their resampled pixels.
    if (changed) RedrawVectorLayers();
    AfterDocumentGeometry(changed);
    return changed;
}

void EngineGeometry::RedrawVectorLayers() {
    // Without a rasterizer the vector layers keep the pixels the transform gave them.
    if (!engine_.vectorRasterizer_) return;
    for (const auto& layer : Doc().Layers) {
        if (layer->Type == LayerType::Group || !std::holds_alternative<VectorData>(layer->Data)) continue;
        // Cleared first, so that no resampled or turned pixel stays where the redrawn shapes do
        // not cover it.
        std::fill(layer->Pixels.begin(), layer->Pixels.end(), uint8_t{0});
        engine_.vectorRasterizer_->RasterizeVectorLayer(*layer);
        layer->Dirty = true;
    }
}

bool EngineGeometry::RevealAll() {
    EngineSelection& selection = engine_.Selection();
    Document& document = engine_.RecordingDocument();
    const bool changed =
        selection.CarrySelectionThrough(selection.ShiftedCanvasMasks(DocumentTransforms::RevealAllShift(document)),
                                        [&] { return DocumentTransforms::RevealAll(document); });
    // Unlike the crop and the resizes, a reveal that changes nothing leaves the mirror as it is.
    if (changed) AfterDocumentGeometry(true);
    return changed;
}

// The rotations and flips below all come through here. The selection's masks take the same kind as
// the layers, which keeps the two aligned.
void EngineGeometry::TransformDocument(DocumentTransform kind) {
    EngineSelection& selection = engine_.Selection();
    Document& document = engine_.RecordingDocument();
    const bool changed = selection.CarrySelectionThrough(
        selection.OrientedCanvasMasks(kind), [&] { return DocumentTransforms::TransformDocument(document, kind); });
    // The pixels turned with the canvas put a shape's edges that lie on
    // pixel centres on the other side of them.
    if (changed) RedrawVectorLayers();
    AfterDocumentGeometry(changed);
}

void EngineGeometry::RotateDocument90Cw() { TransformDocument(DocumentTransform::Rotate90Clockwise); }

void EngineGeometry::RotateDocument90Ccw() { TransformDocument(DocumentTransform::Rotate90CounterClockwise); }

void EngineGeometry::RotateDocument180() { TransformDocument(DocumentTransform::Rotate180); }

void EngineGeometry::FlipDocumentHorizontal() { TransformDocument(DocumentTransform::FlipHorizontal); }

void EngineGeometry::FlipDocumentVertical() { TransformDocument(DocumentTransform::FlipVertical); }

}  // namespace zamo
