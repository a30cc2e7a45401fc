#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "document/RectF.h"
#include "text/TextLayoutRecords.h"

namespace zamo {

class Layer;

// Where the document stood when a text edit began: the text layer as it was
// (null for a new text), the active layer's index and the unsaved mark.
struct TextEditOrigin {
    std::shared_ptr<const Layer> Before;
    int32_t ActiveLayerIndex = 0;
    bool Modified = false;
};

// How an accepted text edit ended: kept (recorded when it changed
// anything), a new text left empty and dropped, or an existing text emptied
// and its layer deleted.
enum class TextEditOutcome { Kept, Discarded, Deleted };

// One selection rectangle of a text layer turned into canvas space: corner 0
// is the rectangle's top-left, 1 top-right, 2 bottom-right, 3 bottom-left
// (as they were before rotation).
struct TextSelectionQuad {
    float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0;

    friend bool operator==(const TextSelectionQuad& a, const TextSelectionQuad& b) {
        const float l[] = {a.X0, a.Y0, a.X1, a.Y1, a.X2, a.Y2, a.X3, a.Y3};
        const float r[] = {b.X0, b.Y0, b.X1, b.Y1, b.X2, b.Y2, b.X3, b.Y3};
        for (int i = 0; i < 8; ++i)
            if (!NanEquals(l[i], r[i])) return false;
        return true;
    }
};

// The caret as a segment in canvas space.
struct TextCaretLine {
    float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

// A text layer rasterised at the display scale, drawn by the canvas over
// the composite with its top-left corner at (CanvasX, CanvasY).
struct DisplayTextPreview {
    uint64_t LayerId = 0;
    std::shared_ptr<const std::vector<uint8_t>> Pixels;
    uint32_t Width = 0;
    uint32_t Height = 0;
    float CanvasX = 0;
    float CanvasY = 0;
    // Raster pixels per canvas pixel: the display scale, or less where the
    // raster would pass the preview cap.
    float RasterScale = 1;
    float Opacity = 1;
    int32_t LayerIndex = 0;
};

// A vector layer rasterised at the display scale: the same record, whose
// RasterScale the canvas needs to size it (a large layer is rasterised
// below the display scale).
using DisplayVectorPreview = DisplayTextPreview;

// The engine's per-layer caches of text geometry and display previews.
struct TextLayerCaches {
    // Valid while the layer's pixels (content generation, size, length) and
    // its canvas origin are those it was measured at, so a moved layer or
    // one swapped back by undo is measured anew.
    struct PixelBounds {
        uint32_t Width = 0;
        uint32_t Height = 0;
        size_t PixelLength = 0;
        uint64_t Generation = 0;
        float OriginX = 0;
        float OriginY = 0;
        std::optional<RectF> Bounds;
    };
    // Valid while the layer's content generation and its TextData (by
    // value hash) are those it was made from.
    struct Layout {
        uint64_t Generation = 0;
        size_t DataHash = 0;
        text::TextLayoutResult Result;
        // What its lines' records take, as LayoutBytesOf counts them.
        int64_t Bytes = 0;
        uint64_t LastUse = 0;
    };
    // Valid while the layer's content generation and canvas origin (a vector
    // layer's offset) are those it was made at.
    struct PreviewEntry {
        DisplayTextPreview Preview;
        uint64_t LastUse = 0;
        uint64_t Generation = 0;
        float OriginX = 0;
        float OriginY = 0;
    };
    // Previews are kept to this many bytes of pixels.
    static constexpr int64_t DefaultPreviewBudget = 268435456;
    // A preview raster holds at most this many pixels.
    static constexpr double PreviewPixelCap = 64000000;
    // Layouts are kept to this many bytes: a long text's records take about
    // 120 bytes a character, so a few large texts would otherwise hold
    // hundreds of megabytes for as long as their layers live.
    static constexpr int64_t DefaultLayoutBudget = 67108864;

    std::map<uint64_t, PixelBounds> PixelBoundsByLayer;
    std::map<uint64_t, Layout> LayoutByLayer;
    // Keyed by layer id and the exact bits of the display scale; text and
    // vector previews share the byte total and the budget.
    std::map<std::pair<uint64_t, uint32_t>, PreviewEntry> Previews;
    std::map<std::pair<uint64_t, uint32_t>, PreviewEntry> VectorPreviews;
    int64_t PreviewBytes = 0;
    uint64_t UseCounter = 0;
    int64_t PreviewBudget = DefaultPreviewBudget;
    int64_t LayoutBytes = 0;
    int64_t LayoutBudget = DefaultLayoutBudget;
    // The text layer being edited, whose layout the caret reads at every
    // keystroke: it stays whatever else is laid out meanwhile. 0 for none.
    uint64_t EditedLayerId = 0;

    // The layer's kept layout when it was made from this content generation
    // and data (it becomes the most recently used), else null.
    const text::TextLayoutResult* FindLayout(uint64_t layerId, uint64_t generation, size_t dataHash);
    // Keeps the layer's layout as the most recently used, then lets the least
    // recently used of the others go until the layouts fit the budget: the
    // one just kept, which its caller is about to read, and the edited
    // layer's stay even over it.
    const text::TextLayoutResult& KeepLayout(uint64_t layerId, uint64_t generation, size_t dataHash,
                                             text::TextLayoutResult result);
    // The bytes a layout's lines and their records take.
    static int64_t LayoutBytesOf(const text::TextLayoutResult& layout);

    void DropGeometry(uint64_t layerId);
    // Forgets every entry; the budgets stay.
    void Clear() {
        const int64_t previewBudget = PreviewBudget, layoutBudget = LayoutBudget;
        *this = {};
        PreviewBudget = previewBudget;
        LayoutBudget = layoutBudget;
    }
};

}  // namespace zamo
