// Crop, canvas size, image size, reveal all and the whole-document rotations
// and flips.
#include <algorithm>
#include <variant>

#include "document/DocumentTransforms.h"
#include "engine/Engine.h"

namespace zamo {

// Shared last step of the geometry operations. The tile layers are rebuilt from the document even
// when changed is false; only the saved fade and preview state depend on it.
void Engine::AfterDocumentGeometry(bool changed) {
    if (changed) {
        // A fade's saved bytes belong to the layer as it was.
        document_->LastFadeOperation.reset();
        // So does a transform preview's baseline.
        transforms_.ForgetTransformPreview();
    }
    ResetTileLayersFromDocument();
}

void Engine::Crop(int32_t x, int32_t y, int32_t width, int32_t height) {
    Document& document = RecordingDocument();
    // The shift is worked out as an argument, thus from the document at its old size, before the
    // callback crops it.
    AfterDocumentGeometry(selection_.CarrySelectionThrough(
        selection_.ShiftedCanvasMasks(DocumentTransforms::CropShift(document, x, y, width, height)),
        [&] { return DocumentTransforms::Crop(document, x, y, width, height); }));
}

void Engine::ResizeCanvasAnchored(int32_t width, int32_t height, int32_t anchorX, int32_t anchorY, bool recordHistory) {
    // Only the sign of an anchor counts: -1 and -7 both give 0, 0 gives 1, and any positive value
    // gives 2.
    const auto code = [](int32_t anchor) { return anchor < 0 ? 0 : (anchor == 0 ? 1 : 2); };
    const CanvasAnchor anchor{code(anchorX), code(anchorY)};
    // An unrecorded resize takes the document directly instead of going through RecordingDocument.
    Document& document = recordHistory ? RecordingDocument() : *document_;
    AfterDocumentGeometry(selection_.CarrySelectionThrough(
        selection_.ShiftedCanvasMasks(DocumentTransforms::ResizeCanvasAnchoredShift(document, width, height, anchor)),
        [&] { return DocumentTransforms::ResizeCanvasAnchored(document, width, height, anchor, recordHistory); }));
}

void Engine::ResizeImage(int32_t width, int32_t height) {
    Document& document = RecordingDocument();
    const bool changed = selection_.CarrySelectionThrough(selection_.ResampledCanvasMasks(width, height), [&] {
        return DocumentTransforms::ResizeImage(document, width, height, true);
    });
    // Vector layers are drawn anew from their vector data at the new size. Without a rasterizer
    // they keep what ResizeImage left in their pixels.
    if (changed && vectorRasterizer_) {
        for (const auto& layer : document_->Layers) {
            if (layer->Type == LayerType::Group || !std::holds_alternative<VectorData>(layer->Data)) continue;
            // Cleared first, so that nothing of the resampled picture remains where the new
            // drawing leaves pixels untouched.
            std::fill(layer->Pixels.begin(), layer->Pixels.end(), uint8_t{0});
            vectorRasterizer_->RasterizeVectorLayer(*layer);
            layer->Dirty = true;
        }
    }
    // Comes after the redraw, since the tile layers are reset from the document and would
    // otherwise miss the new vector pixels.
    AfterDocumentGeometry(changed);
}

bool Engine::RevealAll() {
    Document& document = RecordingDocument();
    const bool changed =
        selection_.CarrySelectionThrough(selection_.ShiftedCanvasMasks(DocumentTransforms::RevealAllShift(document)),
                                         [&] { return DocumentTransforms::RevealAll(document); });
    // Unlike the other operations, an unchanged document skips the tile reset here.
    if (changed) AfterDocumentGeometry(true);
    return changed;
}

// The rotations and flips below all end here. Masks and document get the same kind, which keeps
// the selection over the pixels it covered.
void Engine::TransformDocument(DocumentTransform kind) {
    Document& document = RecordingDocument();
    AfterDocumentGeometry(selection_.CarrySelectionThrough(
        selection_.OrientedCanvasMasks(kind), [&] { return DocumentTransforms::TransformDocument(document, kind); }));
}

void Engine::RotateDocument90Cw() { TransformDocument(DocumentTransform::Rotate90Clockwise); }

void Engine::RotateDocument90Ccw() { TransformDocument(DocumentTransform::Rotate90CounterClockwise); }

void Engine::RotateDocument180() { TransformDocument(DocumentTransform::Rotate180); }

void Engine::FlipDocumentHorizontal() { TransformDocument(DocumentTransform::FlipHorizontal); }

void Engine::FlipDocumentVertical() { TransformDocument(DocumentTransform::FlipVertical); }

}  // namespace zamo
