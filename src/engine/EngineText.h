#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/Layer.h"
#include "document/RectF.h"
#include "engine/TextLayerTypes.h"
#include "text/TextRenderer.h"

namespace zamo {

class Engine;

// The text layers of one engine's document: the text tool's operations, the
// caches of text measures and layouts, and the display previews the canvas
// draws over a composite that excludes their layers. It owns the renderer of
// the document's fonts and the caches; the document itself it reaches
// through its engine.
//
// The text tool's operations: none records history (the caller records a
// finished edit through the document's text snapshots). Canvas space maps to
// the renderer's layout space through the layer's placement, the raster
// inset and the rotation about the text's rotation centre. Unknown or
// non-text layers give the empty answers.
class EngineText {
public:
    using LayerIdSet = std::unordered_set<uint64_t>;

    explicit EngineText(Engine& engine) : engine_(engine) {}
    EngineText(const EngineText&) = delete;
    EngineText& operator=(const EngineText&) = delete;

    // The renderer of this document's fonts (one of the installed fonts by
    // default); a null renderer is ignored.
    const text::TextRenderer& GetTextRenderer() const { return *renderer_; }
    const std::shared_ptr<const text::TextRenderer>& SharedTextRenderer() const { return renderer_; }
    void SetTextRenderer(std::shared_ptr<const text::TextRenderer> renderer) {
        if (renderer) renderer_ = std::move(renderer);
    }
    // A new top-level text layer of the rasterised data, active; its id, or
    // 0 when rasterising failed. The text tool gives the name in the
    // interface's language.
    uint64_t CreateTextPreview(const TextData& data, std::string name = "Text Layer");
    std::optional<RectF> GetTextCaretBounds(uint64_t layerId, int32_t index);
    std::optional<TextCaretLine> GetTextCaretLine(uint64_t layerId, int32_t index);
    std::optional<int32_t> HitTestTextCaret(uint64_t layerId, float canvasX, float canvasY);
    // Axis-aligned boxes of the (rotated) selection rectangles.
    std::vector<RectF> GetTextSelectionRects(uint64_t layerId, int32_t anchor, int32_t caret);
    std::vector<TextSelectionQuad> GetTextSelectionQuads(uint64_t layerId, int32_t anchor, int32_t caret);
    // Direction -1 is the previous visual line, +1 the next.
    std::optional<text::VisualCaretMove> MoveTextCaretVisual(uint64_t layerId, int32_t index, int32_t direction,
                                                             std::optional<float> preferredAxis);
    std::optional<text::VisualLineRange> GetTextVisualLineRange(uint64_t layerId, int32_t index);
    std::shared_ptr<Layer> GetTextLayerSnapshot(uint64_t layerId) const;
    std::optional<TextData> GetTextLayerData(uint64_t layerId) const;
    // The canvas box of the raster's pixels with alpha above 10.
    std::optional<RectF> GetTextLayerPixelBounds(uint64_t layerId);
    std::optional<PointF> GetTextRotationCenter(uint64_t layerId);
    std::optional<RectF> GetTextLayerLayoutBounds(uint64_t layerId);
    // Puts data on the layer and re-renders that layer alone; with
    // preserveVisualAnchor unrotated text keeps its aligned edge in place.
    // False for a missing, non-text or locked layer, or when rendering
    // failed (the layer is then as it was).
    bool UpdateTextLayerData(uint64_t layerId, TextData data, bool preserveVisualAnchor);
    // Puts a copy of the snapshot back over the text layer with its id.
    bool RestoreTextLayerSnapshot(const Layer& snapshot);
    // Removes a text layer without history.
    bool RemoveTextPreview(uint64_t layerId);
    // The text tool writes onto the layer as the user types, without
    // history, and records the whole edit once it is accepted.
    // The data onto the text layer, or for a layer id of 0 onto a new text
    // layer (CreateTextPreview) of that name; the layer's id, or 0 when
    // nothing was written.
    uint64_t WriteTextEdit(uint64_t layerId, const TextData& data, std::string newLayerName = "Text Layer");
    // Accepts the edit of the text layer; emptied: the edit left no text. A
    // new text left empty goes without a trace (as CancelTextEdit); an
    // existing text emptied is put back, then deleted as an ordinary
    // deletion ("Delete Layer: <name>"); otherwise one entry, "Add Text" for
    // a new text, or "Edit Text" when the text or a style changed (none
    // when nothing did).
    TextEditOutcome AcceptTextEdit(uint64_t layerId, bool emptied, const TextEditOrigin& origin);
    // Takes the edit back without an entry: the layer as it was (a new
    // text's layer removed), the active layer and the unsaved mark as before.
    void CancelTextEdit(uint64_t layerId, const TextEditOrigin& origin);
    // The topmost editable text layer holding the point, or 0.
    uint64_t HitTestTextLayer(float x, float y);
    // The topmost visible text layer holding the point.
    std::optional<uint64_t> FindTextLayerAtPoint(float x, float y);
    static bool IsEditableTextLayer(const Layer& layer);

    // Display previews: the unbroken run of plain editable text layers (and,
    // counted apart, of plain vector layers of SVG shapes) at the top of the
    // stack, rasterised at the display scale for the canvas to draw over a
    // composite that excludes them.
    static bool IsDisplayTextLayer(const Layer& layer);
    static bool IsDisplayVectorLayer(const Layer& layer);
    LayerIdSet GetDisplayTextLayerIds() const;
    LayerIdSet GetDisplayVectorLayerIds() const;
    // Bottom first. ArgumentOutOfRangeError ("targetScale") for a scale that
    // is not finite and positive.
    std::vector<DisplayTextPreview> GetDisplayTextPreviews(float targetScale);
    // As for texts; a layer is rasterised at most at the scale that keeps it
    // within 64 million pixels, reported as the preview's RasterScale.
    std::vector<DisplayVectorPreview> GetDisplayVectorPreviews(float targetScale);
    void RemoveDisplayTextPreviewCache(uint64_t layerId);
    // Drops the least recently used previews of other scales until the
    // cached pixels fit the budget.
    void EvictDisplayPreviewsToBudget(float scale);
    int64_t DisplayPreviewBytes() const { return caches_.PreviewBytes; }

    // Crops canvas-sized text rasters to their ink (alpha above 10).
    void CompactCanvasSizedTextLayers();
    // Every cached measure, layout and preview dropped.
    void ClearCaches() { caches_.Clear(); }
    // Forgets what is cached of a layer that left the document.
    void ForgetLayer(uint64_t layerId);

private:
    friend struct EngineTestAccess;

    // Where a text layer's layout space lies on the canvas.
    struct TextGeometry;
    std::optional<TextGeometry> TextGeometryOf(uint64_t layerId);
    const text::TextLayoutResult& CachedTextLayout(const Layer& layer, const TextData& data);
    std::optional<RectF> CachedTextPixelBounds(const Layer& layer);
    void ExpandTextDirtyBounds(const std::optional<RectF>& bounds);
    // A display vector layer's shapes drawn at the display scale (capped at
    // 64 million pixels); none for a layer without shapes.
    static std::optional<DisplayVectorPreview> TryRasterizeDisplayVector(const Layer& layer, const VectorData& data,
                                                                         float targetScale);

    Engine& engine_;
    std::shared_ptr<const text::TextRenderer> renderer_ = std::make_shared<const text::TextRenderer>();
    TextLayerCaches caches_;
};

}  // namespace zamo
