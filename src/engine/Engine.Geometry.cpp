// Crop, canvas size, image size, reveal all and the whole-document rotations
// and flips.
#include <algorithm>
#include <variant>

#include "document/DocumentTransforms.h"
#include "engine/Engine.h"

namespace zamo {

void Engine::AfterDocumentGeometry(bool changed) {
    if (changed) {
        ReplaceSelection(std::nullopt);
        // A fade's saved bytes belong to the layer as it was.
        document_->LastFadeOperation.reset();
        // So does a transform preview's baseline.
        transformPreview_ = {};
    }
    ResetTileLayersFromDocument();
}

void Engine::Crop(int32_t x, int32_t y, int32_t width, int32_t height) {
    AfterDocumentGeometry(DocumentTransforms::Crop(RecordingDocument(), x, y, width, height));
}

void Engine::ResizeCanvasAnchored(int32_t width, int32_t height, int32_t anchorX, int32_t anchorY, bool recordHistory) {
    const auto code = [](int32_t anchor) { return anchor < 0 ? 0 : (anchor == 0 ? 1 : 2); };
    Document& document = recordHistory ? RecordingDocument() : *document_;
    AfterDocumentGeometry(DocumentTransforms::ResizeCanvasAnchored(document, width, height,
                                                                   {code(anchorX), code(anchorY)}, recordHistory));
}

void Engine::ResizeImage(int32_t width, int32_t height) {
    const bool changed = DocumentTransforms::ResizeImage(RecordingDocument(), width, height, true);
    if (changed && vectorRasterizer_) {
        for (const auto& layer : document_->Layers) {
            if (layer->Type == LayerType::Group || !std::holds_alternative<VectorData>(layer->Data)) continue;
            std::fill(layer->Pixels.begin(), layer->Pixels.end(), uint8_t{0});
            vectorRasterizer_->RasterizeVectorLayer(*layer);
            layer->Dirty = true;
        }
    }
    AfterDocumentGeometry(changed);
}

bool Engine::RevealAll() {
    const bool changed = DocumentTransforms::RevealAll(RecordingDocument());
    if (changed) AfterDocumentGeometry(true);
    return changed;
}

void Engine::RotateDocument90Cw() {
    AfterDocumentGeometry(
        DocumentTransforms::TransformDocument(RecordingDocument(), DocumentTransform::Rotate90Clockwise));
}

void Engine::RotateDocument90Ccw() {
    AfterDocumentGeometry(
        DocumentTransforms::TransformDocument(RecordingDocument(), DocumentTransform::Rotate90CounterClockwise));
}

void Engine::RotateDocument180() {
    AfterDocumentGeometry(DocumentTransforms::TransformDocument(RecordingDocument(), DocumentTransform::Rotate180));
}

void Engine::FlipDocumentHorizontal() {
    AfterDocumentGeometry(
        DocumentTransforms::TransformDocument(RecordingDocument(), DocumentTransform::FlipHorizontal));
}

void Engine::FlipDocumentVertical() {
    AfterDocumentGeometry(DocumentTransforms::TransformDocument(RecordingDocument(), DocumentTransform::FlipVertical));
}

}  // namespace zamo
