#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Engine.h"

namespace zamo {

// What tests do to an engine that only later tools do through its own
// operations: edit the document in place, or keep a live stroke's composite.
struct EngineTestAccess {
    static Document& Doc(Engine& engine) { return *engine.document_; }
    static void SetBelowStroke(Engine& engine, std::vector<uint8_t> pixels, int32_t layerIndex) {
        engine.painting_.stroke_.Below = {std::move(pixels), layerIndex};
    }
    // One byte per canvas pixel, as the selection tools will set it.
    static void SetSelection(Engine& engine, std::optional<std::vector<uint8_t>> mask) {
        engine.Selection().ReplaceSelection(std::move(mask));
    }
    static const std::optional<std::vector<uint8_t>>& Selection(const Engine& engine) {
        return engine.Selection().GetSelectionMask();
    }
    static uint64_t SelectionGeneration(const Engine& engine) { return engine.Selection().SelectionGeneration(); }

    // Writes one pixel of the layer at index and marks it as a brush would.
    static void PaintPixel(Engine& engine, int32_t index, uint32_t x, uint32_t y, Rgba rgba) {
        Document& doc = *engine.document_;
        Layer& layer = *doc.Layers[static_cast<size_t>(index)];
        layer.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), rgba);
        doc.MarkLayerPixelsChanged(layer, {static_cast<int32_t>(x), static_cast<int32_t>(y),
                                           static_cast<int32_t>(x) + 1, static_cast<int32_t>(y) + 1});
        doc.Dirty = true;
    }

    // A shape layer drawn again from its shapes, as its next edit draws it.
    static void RedrawVectorLayer(Engine& engine, uint64_t id) {
        engine.RedrawVectorLayer(*engine.document_->GetLayerByIdMut(id));
    }

    // Whether a running stroke keeps composited tiles.
    static bool KeepsStrokeComposite(const Engine& engine) { return !engine.rendering_.strokeComposite_.Empty(); }

    // Display previews are held to this many bytes instead of 256 MiB.
    static void SetDisplayPreviewBudget(Engine& engine, int64_t bytes) { engine.text_.caches_.PreviewBudget = bytes; }
    // Text layouts likewise instead of 64 MiB, and the bytes they hold.
    static void SetTextLayoutBudget(Engine& engine, int64_t bytes) { engine.text_.caches_.LayoutBudget = bytes; }
    static int64_t TextLayoutBytes(const Engine& engine) { return engine.text_.caches_.LayoutBytes; }
};

}  // namespace zamo
