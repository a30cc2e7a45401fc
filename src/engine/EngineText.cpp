/*
 * Maps text layers between layout, raster and canvas space, and runs the life of a text edit on
 * the document. Caret, selection, hit test and bounds queries gather a TextGeometry for the layer,
 * measure with the cached layout and convert the result. An edit goes through WriteTextEdit any
 * number of times and ends in AcceptTextEdit or CancelTextEdit, which use the caller's
 * TextEditOrigin to record undo or put the document back. Pixel bounds and layouts are cached per
 * layer, so code that changes a layer's text or pixels must drop them and mark the content
 * changed.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Errors.h"
#include "engine/AlphaBounds.h"
#include "engine/Engine.h"
#include "engine/EngineText.h"
#include "engine/TextCanvasOrigin.h"

namespace zamo {

namespace {

// In degrees, like TextData::Angle. Smaller angles count as upright throughout this code.
constexpr float RotationThreshold = 0.01f;

bool Rotated(const TextData& data) { return std::fabs(data.Angle) > RotationThreshold; }

// Positive angles turn the x axis towards the y axis: (12, 10) turned by 90 degrees about (10, 10)
// lands on (10, 12). The negated angle undoes the turn.
PointF RotateTextPoint(float x, float y, float cx, float cy, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {cx + c * (x - cx) - s * (y - cy), cy + s * (x - cx) + c * (y - cy)};
}

RectF Union(const RectF& a, const RectF& b) {
    const float left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
    const float right = std::max(a.X + a.Width, b.X + b.Width), bottom = std::max(a.Y + a.Height, b.Y + b.Height);
    return {left, top, right - left, bottom - top};
}

// Null for a missing layer, for a layer of another type and for a text layer whose data is of
// another kind, so callers need only one test.
TextData* TextDataOf(Layer* layer) {
    if (!layer || layer->Type != LayerType::Text) return nullptr;
    return std::get_if<TextData>(&layer->Data);
}

}  // namespace

// Where a text layer's layout space lies on the canvas.
struct EngineText::TextGeometry {
    // Both pointers reach into the live document. A geometry is meant for one query and must not
    // be kept across an edit, which can replace the layer or its data.
    Layer* Target = nullptr;
    TextData* Data = nullptr;
    PointF Origin;
    // The distance from the raster's top left corner to the start of the layout space, the same on
    // both axes.
    float Inset = 0;
    // The ink on the canvas, already turned. LayoutBounds below is in canvas units but not yet
    // turned, so the two are comparable only for upright text.
    std::optional<RectF> PixelBounds;
    std::optional<RectF> LayoutBounds;
    // Set when the text turns (about Centre by Radians).
    bool Turns = false;
    PointF Centre;
    float Radians = 0;

    PointF RasterToCanvas(float x, float y) const {
        const PointF p{x + Origin.X, y + Origin.Y};
        return Turns ? RotateTextPoint(p.X, p.Y, Centre.X, Centre.Y, Radians) : p;
    }
    RectF RasterRectToCanvas(const RectF& r) const {
        if (!Turns) return {r.X + Origin.X, r.Y + Origin.Y, r.Width, r.Height};
        // Turned text gets the upright box around its four turned corners, which is larger than
        // the text at slanted angles. A 10 by 4 rectangle turned by 90 degrees gives a 4 by 10
        // box.
        const PointF corners[] = {RasterToCanvas(r.X, r.Y), RasterToCanvas(r.X + r.Width, r.Y),
                                  RasterToCanvas(r.X + r.Width, r.Y + r.Height), RasterToCanvas(r.X, r.Y + r.Height)};
        float x0 = corners[0].X, y0 = corners[0].Y, x1 = x0, y1 = y0;
        for (const PointF& p : corners) {
            x0 = std::min(x0, p.X);
            y0 = std::min(y0, p.Y);
            x1 = std::max(x1, p.X);
            y1 = std::max(y1, p.Y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // The layout bounds, or the raster's box at the origin when there are none.
    RectF BoundsOrFallback() const {
        return LayoutBounds.value_or(RectF{Origin.X, Origin.Y, std::max(1.0f, static_cast<float>(Target->Width)),
                                           std::max(1.0f, static_cast<float>(Target->Height))});
    }
    // The canvas point lies in the layout bounds (edges included), turned
    // back about the centre first.
    bool Holds(float x, float y) const {
        // Without real layout bounds nothing is hit; the fallback box is not used for hit tests.
        if (!LayoutBounds || !(LayoutBounds->Width > 0) || !(LayoutBounds->Height > 0)) return false;
        const PointF p = Turns ? RotateTextPoint(x, y, Centre.X, Centre.Y, -Radians) : PointF{x, y};
        const RectF& b = *LayoutBounds;
        return b.X <= p.X && p.X <= b.X + b.Width && b.Y <= p.Y && p.Y <= b.Y + b.Height;
    }
    // Undoes RasterToCanvas and then removes the inset. For upright text with origin (100, 50) and
    // inset 4, canvas point (110, 60) is layout point (6, 6).
    PointF CanvasToLayout(float x, float y) const {
        const PointF p = Turns ? RotateTextPoint(x, y, Centre.X, Centre.Y, -Radians) : PointF{x, y};
        return {p.X - Origin.X - Inset, p.Y - Origin.Y - Inset};
    }
};

namespace {

// The size of the raster before turning: the measured size rounded up, plus the inset on both
// sides. With inset 3, a text of 99.2 by 20 gives 106 by 26. There is no answer until both sizes
// are known.
std::optional<PointF> TextRasterSourceSize(const TextData& data, float inset) {
    if (!(data.UnrotatedW > 0) || !(data.UnrotatedH > 0)) return std::nullopt;
    return PointF{std::max(1.0f, std::ceil(data.UnrotatedW) + 2 * inset),
                  std::max(1.0f, std::ceil(data.UnrotatedH) + 2 * inset)};
}

std::optional<RectF> TextLayoutBounds(const TextData& data, PointF origin, float inset,
                                      const std::optional<RectF>& pixelBounds) {
    // The measured size wins over the box the user set, and each axis falls back on its own.
    const float boxW = data.UnrotatedW > 0 ? data.UnrotatedW : data.BoxWidth;
    const float boxH = data.UnrotatedH > 0 ? data.UnrotatedH : data.BoxHeight;
    const bool hasBox = boxW > 0 && boxH > 0;
    std::optional<RectF> r;
    if (hasBox) r = RectF{origin.X, origin.Y, boxW, boxH};
    // An estimate from the font size keeps even an empty text large enough to click. Size 20 with
    // leading 5 and one line break gives two lines of 24 and a height of 2 * 24 + 5 = 53; without
    // a box the width is 12.
    if (data.Size > 0) {
        const float lineH = 1.2f * data.Size;
        const auto lines = static_cast<float>(1 + std::count(data.Text.begin(), data.Text.end(), '\n'));
        const float h = data.LayoutKind == TextLayoutKind::Paragraph && data.BoxHeight > 0
                            ? data.BoxHeight
                            : lines * lineH + (lines - 1) * data.Leading;
        const float w = hasBox ? inset + boxW : std::max(8.0f, 0.5f * lineH);
        const RectF e{origin.X, origin.Y, w, h + inset};
        r = r ? Union(*r, e) : e;
    }
    // Ink bounds of turned text lie in turned space and would distort this unturned rectangle, so
    // only upright text joins them in.
    if (!Rotated(data) && pixelBounds) {
        RectF p = *pixelBounds;
        // With no box to go by, the ink gets a margin of a quarter of the font size, at least 4
        // pixels: 5 for size 20.
        if (!hasBox) {
            const float m = std::max(4.0f, 0.25f * data.Size);
            p = {p.X - m, p.Y - m, p.Width + 2 * m, p.Height + 2 * m};
        }
        r = r ? Union(*r, p) : p;
    }
    if (!r || !(r->Width > 0) || !(r->Height > 0)) return std::nullopt;
    // One extra pixel on each side.
    return RectF{r->X - 1, r->Y - 1, r->Width + 2, r->Height + 2};
}

// Finds the point that stays put when the upright raster is turned into the layer's raster. Falls
// back to the middle of the ink, then to the middle of the bounds.
PointF RotationCentre(const Layer& layer, const TextData& data, PointF origin, float inset, bool canvasSized,
                      const RectF& bounds, const std::optional<RectF>& pixelBounds) {
    // The solution below assumes that the middle of the layer's raster is the middle of the turned
    // text, so a canvas-sized layer goes to the fallbacks.
    if (Rotated(data) && !canvasSized)
        if (const auto source = TextRasterSourceSize(data, inset)) {
            const double theta = data.Angle * std::numbers::pi / 180, c = std::cos(theta), s = std::sin(theta);
            const double e = 2 - 2 * c;
            // The divisor 2 - 2cos is close to the squared angle in radians, so turns under about
            // 0.057 degrees, or that close to a full circle, have no stable fixed point and use
            // the fallbacks.
            if (std::fabs(e) > 1e-6) {
                const double hx = (source->X - 1) / 2, hy = (source->Y - 1) / 2;
                // Solves centre - R * centre = layer middle - R * source middle. For 90 degrees, a
                // 101 by 21 source in a 21 by 101 layer has middles (50, 10) and (10, 50), so v is
                // (20, 0) and the centre is (10, 10) from the origin. Turning (50, 10) about it
                // does give (10, 50).
                const double vx = (layer.Width - 1.0) / 2 - (hx * c - hy * s);
                const double vy = (layer.Height - 1.0) / 2 - (hx * s + hy * c);
                return {origin.X + static_cast<float>(((1 - c) * vx - s * vy) / e),
                        origin.Y + static_cast<float>((s * vx + (1 - c) * vy) / e)};
            }
        }
    if (Rotated(data) && pixelBounds)
        return {pixelBounds->X + pixelBounds->Width / 2, pixelBounds->Y + pixelBounds->Height / 2};
    return {bounds.X + bounds.Width / 2, bounds.Y + bounds.Height / 2};
}

float HorizontalAnchor(TextAlignment alignment, const RectF& b) {
    if (alignment == TextAlignment::Center) return b.X + b.Width / 2;
    if (alignment == TextAlignment::Right) return b.X + b.Width;
    return b.X;
}

}  // namespace

std::optional<RectF> EngineText::CachedTextPixelBounds(const Layer& layer) {
    const auto* data = std::get_if<TextData>(&layer.Data);
    if (!data) return std::nullopt;
    const float originX = layer.OffsetX + data->OffsetX, originY = layer.OffsetY + data->OffsetY;
    auto it = caches_.PixelBoundsByLayer.find(layer.Id);
    // Size, pixel length, generation and origin must all match. An entry without bounds counts
    // too, so a blank layer is not scanned again on each call.
    if (it != caches_.PixelBoundsByLayer.end() && it->second.Width == layer.Width &&
        it->second.Height == layer.Height && it->second.PixelLength == layer.Pixels.size() &&
        it->second.Generation == layer.ContentGeneration() && it->second.OriginX == originX &&
        it->second.OriginY == originY)
        return it->second.Bounds;
    std::optional<RectF> bounds;
    // Ink positions are relative to the raster and are moved to the canvas here: with origin 30
    // and ink from 5 to 25, X is 35 and the width 20.
    if (const auto ink = MeasureAlphaBounds(layer.Pixels, layer.Width, layer.Height))
        bounds = RectF{originX + static_cast<float>(ink->X0), originY + static_cast<float>(ink->Y0),
                       static_cast<float>(ink->X1 - ink->X0), static_cast<float>(ink->Y1 - ink->Y0)};
    caches_.PixelBoundsByLayer[layer.Id] = {
        layer.Width, layer.Height, layer.Pixels.size(), layer.ContentGeneration(), originX, originY, bounds};
    return bounds;
}

const text::TextLayoutResult& EngineText::CachedTextLayout(const Layer& layer, const TextData& data) {
    const uint64_t generation = layer.ContentGeneration();
    const size_t hash = data.Hash();
    // The data's hash is checked beside the generation, so changed text data does not get an old
    // layout even if the generation has not moved yet. Callers use the reference at once and do
    // not keep it past a cache change.
    if (const text::TextLayoutResult* kept = caches_.FindLayout(layer.Id, generation, hash)) return *kept;
    return caches_.KeepLayout(layer.Id, generation, hash, renderer_->Layout(data));
}

// Empty for an unknown id or a layer without text data. The steps depend on each other: the layout
// bounds need the origin, inset and ink, and the centre needs the layout bounds.
std::optional<EngineText::TextGeometry> EngineText::TextGeometryOf(uint64_t layerId) {
    Layer* layer = engine_.MutableDocument().GetLayerByIdMut(layerId);
    TextData* data = TextDataOf(layer);
    if (!data) return std::nullopt;
    TextGeometry g;
    g.Target = layer;
    g.Data = data;
    g.Origin = TextCanvasOrigin(*layer, *data, engine_.GetDocument());
    g.Inset = text::TextRenderer::GetRasterInset(*data);
    g.PixelBounds = CachedTextPixelBounds(*layer);
    g.LayoutBounds = TextLayoutBounds(*data, g.Origin, g.Inset, g.PixelBounds);
    // Turns is set only along with layout bounds, since the centre may have to be taken from them.
    if (Rotated(*data) && g.LayoutBounds) {
        g.Turns = true;
        g.Radians = data->Angle * 3.1415927f / 180;
        g.Centre = RotationCentre(*layer, *data, g.Origin, g.Inset,
                                  IsCanvasSizedTextLayer(*layer, *data, engine_.GetDocument()), *g.LayoutBounds,
                                  g.PixelBounds);
    }
    return g;
}

// Adds the layer on top and makes it active, without an undo step; AcceptTextEdit records that.
// Returns 0 on failure.
uint64_t EngineText::CreateTextPreview(const TextData& data, std::string name) {
    try {
        // Rendering comes first, so text that cannot be drawn throws before the document is
        // touched.
        std::shared_ptr<Layer> layer = renderer_->CreateTextLayer(data);
        layer->Name = std::move(name);
        Document& doc = engine_.MutableDocument();
        layer->Id = doc.AllocateLayerId();
        doc.Layers.push_back(layer);
        doc.ActiveLayerIndex = static_cast<int32_t>(doc.Layers.size()) - 1;
        doc.Dirty = true;
        doc.Modified = true;
        ++doc.ChangeCounter;
        engine_.Rendering().BumpTopologyGeneration();
        return layer->Id;
    } catch (const std::exception&) {
        return 0;
    }
}

std::optional<RectF> EngineText::GetTextCaretBounds(uint64_t layerId, int32_t index) {
    const auto g = TextGeometryOf(layerId);
    if (!g) return std::nullopt;
    const text::CaretBox box =
        text::TextCaretOps::MeasureCaret(*g->Data, CachedTextLayout(*g->Target, *g->Data), index);
    // For turned text this is the upright box around the caret. GetTextCaretLine gives the slanted
    // line itself.
    return g->RasterRectToCanvas({box.X, box.Y, box.Width, box.Height});
}

std::optional<TextCaretLine> EngineText::GetTextCaretLine(uint64_t layerId, int32_t index) {
    const auto g = TextGeometryOf(layerId);
    if (!g) return std::nullopt;
    const text::CaretBox b = text::TextCaretOps::MeasureCaret(*g->Data, CachedTextLayout(*g->Target, *g->Data), index);
    PointF a, z;
    // A box wider than tall is a caret lying flat, so the line runs along its length, halfway
    // through its thickness. A 2 by 20 box at (10, 0) gives a line from (11, 0) to (11, 20) before
    // the move to the canvas.
    if (b.Width > b.Height) {
        a = g->RasterToCanvas(b.X, b.Y + b.Height / 2);
        z = g->RasterToCanvas(b.X + b.Width, b.Y + b.Height / 2);
    } else {
        a = g->RasterToCanvas(b.X + b.Width / 2, b.Y);
        z = g->RasterToCanvas(b.X + b.Width / 2, b.Y + b.Height);
    }
    return TextCaretLine{a.X, a.Y, z.X, z.Y};
}

std::optional<int32_t> EngineText::HitTestTextCaret(uint64_t layerId, float canvasX, float canvasY) {
    if (!std::isfinite(canvasX) || !std::isfinite(canvasY)) return std::nullopt;
    const auto g = TextGeometryOf(layerId);
    if (!g) return std::nullopt;
    // Turning the point back into layout space lets the caret search treat turned text like
    // upright text.
    const PointF p = g->CanvasToLayout(canvasX, canvasY);
    return text::TextCaretOps::HitTestCaret(CachedTextLayout(*g->Target, *g->Data), p.X, p.Y);
}

std::vector<RectF> EngineText::GetTextSelectionRects(uint64_t layerId, int32_t anchor, int32_t caret) {
    std::vector<RectF> out;
    const auto g = TextGeometryOf(layerId);
    if (!g) return out;
    // Selection rectangles come in layout space, hence the inset before the move to the canvas.
    // Turned text yields enclosing boxes here; GetTextSelectionQuads keeps the exact corners.
    for (const text::TextSelectionRect& r :
         text::TextCaretOps::GetSelectionRects(*g->Data, CachedTextLayout(*g->Target, *g->Data), anchor, caret))
        out.push_back(g->RasterRectToCanvas({r.X + g->Inset, r.Y + g->Inset, r.Width, r.Height}));
    return out;
}

std::vector<TextSelectionQuad> EngineText::GetTextSelectionQuads(uint64_t layerId, int32_t anchor, int32_t caret) {
    std::vector<TextSelectionQuad> out;
    const auto g = TextGeometryOf(layerId);
    if (!g) return out;
    for (const text::TextSelectionRect& r :
         text::TextCaretOps::GetSelectionRects(*g->Data, CachedTextLayout(*g->Target, *g->Data), anchor, caret)) {
        const float x = r.X + g->Inset, y = r.Y + g->Inset;
        // Corners go round from top left to top right, bottom right and bottom left, as named
        // before turning.
        const PointF p0 = g->RasterToCanvas(x, y), p1 = g->RasterToCanvas(x + r.Width, y),
                     p2 = g->RasterToCanvas(x + r.Width, y + r.Height), p3 = g->RasterToCanvas(x, y + r.Height);
        out.push_back({p0.X, p0.Y, p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y});
    }
    return out;
}

std::optional<text::VisualCaretMove> EngineText::MoveTextCaretVisual(uint64_t layerId, int32_t index, int32_t direction,
                                                                     std::optional<float> preferredAxis) {
    const auto g = TextGeometryOf(layerId);
    if (!g) return std::nullopt;
    // The geometry serves here only to find the layer and its data; the result is not converted to
    // canvas space.
    return text::TextCaretOps::MoveCaretVisual(*g->Data, CachedTextLayout(*g->Target, *g->Data), index, direction,
                                               preferredAxis);
}

std::optional<text::VisualLineRange> EngineText::GetTextVisualLineRange(uint64_t layerId, int32_t index) {
    const auto g = TextGeometryOf(layerId);
    if (!g) return std::nullopt;
    return text::TextCaretOps::GetVisualLineRange(CachedTextLayout(*g->Target, *g->Data), index);
}

std::shared_ptr<Layer> EngineText::GetTextLayerSnapshot(uint64_t layerId) const {
    const Layer* layer = engine_.GetDocument().GetLayerById(layerId);
    if (!layer || layer->Type != LayerType::Text || !std::holds_alternative<TextData>(layer->Data)) return nullptr;
    return Layer::CloneLayer(*layer);
}

std::optional<TextData> EngineText::GetTextLayerData(uint64_t layerId) const {
    const Layer* layer = engine_.GetDocument().GetLayerById(layerId);
    if (!layer || layer->Type != LayerType::Text) return std::nullopt;
    if (const auto* data = std::get_if<TextData>(&layer->Data)) return *data;
    return std::nullopt;
}

// Empty both when the layer is not text and when the text has no ink.
std::optional<RectF> EngineText::GetTextLayerPixelBounds(uint64_t layerId) {
    Layer* layer = engine_.MutableDocument().GetLayerByIdMut(layerId);
    if (!TextDataOf(layer)) return std::nullopt;
    return CachedTextPixelBounds(*layer);
}

std::optional<PointF> EngineText::GetTextRotationCenter(uint64_t layerId) {
    const auto g = TextGeometryOf(layerId);
    if (!g) return std::nullopt;
    // Computed anew, because the geometry's own centre is set only for turned text. Upright text
    // gets the middle of its bounds, or of the fallback box.
    return RotationCentre(*g->Target, *g->Data, g->Origin, g->Inset,
                          IsCanvasSizedTextLayer(*g->Target, *g->Data, engine_.GetDocument()), g->BoundsOrFallback(),
                          g->PixelBounds);
}

std::optional<RectF> EngineText::GetTextLayerLayoutBounds(uint64_t layerId) {
    const auto g = TextGeometryOf(layerId);
    if (!g) return std::nullopt;
    return g->BoundsOrFallback();
}

// Marks the area with a 2 pixel border, rounded outwards and cut to the document. X 10.4 with
// width 5 covers columns 8 to 18. An area wholly outside collapses to nothing and is not marked.
void EngineText::ExpandTextDirtyBounds(const std::optional<RectF>& bounds) {
    if (!bounds) return;
    const Document& doc = engine_.GetDocument();
    // Clamps before converting, since casting a negative or oversized double to an unsigned
    // integer is undefined.
    auto clampTo = [](double v, int32_t limit) {
        if (std::isnan(v)) return 0u;
        return static_cast<uint32_t>(std::clamp(v, 0.0, static_cast<double>(std::max(0, limit))));
    };
    const uint32_t x0 = clampTo(std::floor(bounds->X - 2.0), doc.Width);
    const uint32_t y0 = clampTo(std::floor(bounds->Y - 2.0), doc.Height);
    const uint32_t x1 = clampTo(std::ceil(bounds->X + bounds->Width + 2.0), doc.Width);
    const uint32_t y1 = clampTo(std::ceil(bounds->Y + bounds->Height + 2.0), doc.Height);
    if (x0 < x1 && y0 < y1) engine_.MutableDocument().ExpandDirtyRect(x0, y0, x1, y1, 0);
}

bool EngineText::UpdateTextLayerData(uint64_t layerId, TextData data, bool preserveVisualAnchor) {
    Document& doc = engine_.MutableDocument();
    Layer* layer = doc.GetLayerByIdMut(layerId);
    if (!TextDataOf(layer) || layer->Locked) return false;
    // Taken before the data changes: it serves both as the anchor to keep and as the area the old
    // text leaves behind.
    const std::optional<RectF> oldBounds = CachedTextPixelBounds(*layer);
    // The renderer changes the layer only once rendering worked, so a
    // failure needs the data and the offset put back, in place.
    LayerData previous = std::move(layer->Data);
    const float previousX = layer->OffsetX, previousY = layer->OffsetY;
    try {
        layer->Data = std::move(data);
        layer->OffsetX = 0;
        layer->OffsetY = 0;
        renderer_->RefreshTextLayer(*layer);
    } catch (const std::exception&) {
        layer->Data = std::move(previous);
        layer->OffsetX = previousX;
        layer->OffsetY = previousY;
        return false;
    }
    layer->Dirty = true;
    // The content is not marked changed until further down, so old bounds of a raster of the same
    // size and origin would still pass as current. They must go before the new ones are measured.
    caches_.DropGeometry(layerId);
    const std::optional<RectF> newBounds = CachedTextPixelBounds(*layer);
    TextData& stored = std::get<TextData>(layer->Data);
    // Keeps the aligned edge or middle, and the top, where they were. Centred ink going from 100
    // to 140 before and from 100 to 160 after has middles 120 and 130, so the offset moves by -10.
    // Turned text is not shifted.
    if (preserveVisualAnchor && oldBounds && newBounds && !Rotated(stored)) {
        stored.OffsetX +=
            HorizontalAnchor(stored.Alignment, *oldBounds) - HorizontalAnchor(stored.Alignment, *newBounds);
        stored.OffsetY += oldBounds->Y - newBounds->Y;
        // The offset just changed moves the ink, so the bounds measured above no longer hold.
        caches_.PixelBoundsByLayer.erase(layerId);
    }
    RemoveDisplayTextPreviewCache(layerId);
    doc.Dirty = true;
    doc.Modified = true;
    ++doc.ChangeCounter;
    layer->MarkContentChanged();
    engine_.Rendering().BumpLayerContentGeneration(layerId);
    // Both areas are marked: the old one so the former text is cleared, the new one so the current
    // text is drawn.
    ExpandTextDirtyBounds(oldBounds);
    ExpandTextDirtyBounds(CachedTextPixelBounds(*layer));
    return true;
}

// Puts a clone in the layer's slot, so the snapshot can be used again and pointers to the replaced
// layer must not be. Works only while the layer is still in the document and holds text. Modified
// is left to the caller.
bool EngineText::RestoreTextLayerSnapshot(const Layer& snapshot) {
    Document& doc = engine_.MutableDocument();
    const int32_t index = doc.LayerIndexById(snapshot.Id);
    if (index < 0 || !std::holds_alternative<TextData>(doc.Layers[static_cast<size_t>(index)]->Data)) return false;
    doc.Layers[static_cast<size_t>(index)] = Layer::CloneLayer(snapshot);
    doc.Layers[static_cast<size_t>(index)]->MarkContentChanged();
    caches_.DropGeometry(snapshot.Id);
    RemoveDisplayTextPreviewCache(snapshot.Id);
    doc.Dirty = true;
    ++doc.ChangeCounter;
    return true;
}

// Id 0 asks for a new layer. The caller must pass the returned id to later writes, or each would
// add another layer. A result of 0 means the write failed, and the edited layer on record stays as
// it was.
uint64_t EngineText::WriteTextEdit(uint64_t layerId, const TextData& data, std::string newLayerName) {
    const uint64_t written = layerId == 0 ? CreateTextPreview(data, std::move(newLayerName))
                                          : (UpdateTextLayerData(layerId, data, false) ? layerId : 0);
    if (written != 0) caches_.EditedLayerId = written;
    return written;
}

TextEditOutcome EngineText::AcceptTextEdit(uint64_t layerId, bool emptied, const TextEditOrigin& origin) {
    caches_.EditedLayerId = 0;
    // Taken before the branches below, which may restore or remove the layer.
    const std::shared_ptr<Layer> after = GetTextLayerSnapshot(layerId);
    // Without a layer from before the edit, the text is new: it is either removed without a trace
    // in the undo history or recorded as one creation step.
    if (!origin.Before) {
        if (!after || emptied) {
            CancelTextEdit(layerId, origin);
            return TextEditOutcome::Discarded;
        }
        engine_.MutableDocument().PushTextCreationSnapshot(layerId, *after, "Add Text");
        return TextEditOutcome::Kept;
    }
    if (emptied) {
        // Deleted as an ordinary deletion, whose undo brings the text back as
        // it was before the edit.
        CancelTextEdit(layerId, origin);
        engine_.LayerList().DeleteLayer(layerId);
        return TextEditOutcome::Deleted;
    }
    const std::optional<TextData> now = GetTextLayerData(layerId);
    const TextData* was = std::get_if<TextData>(&origin.Before->Data);
    // A style or a run changed counts as much as the text.
    if (after && now && was && *now != *was)
        engine_.MutableDocument().PushTextSnapshot(layerId, *origin.Before, *after, "Edit Text");
    return TextEditOutcome::Kept;
}

// An edit of an existing layer gets its snapshot back, and a new one is removed. Id 0 without a
// snapshot means no layer was ever written.
void EngineText::CancelTextEdit(uint64_t layerId, const TextEditOrigin& origin) {
    caches_.EditedLayerId = 0;
    if (origin.Before)
        RestoreTextLayerSnapshot(*origin.Before);
    else if (layerId != 0)
        RemoveTextPreview(layerId);
    Document& doc = engine_.MutableDocument();
    // Comes after the removal, which picks an active layer of its own. An index past the end of
    // the list is ignored.
    if (origin.ActiveLayerIndex < static_cast<int32_t>(doc.Layers.size()))
        doc.ActiveLayerIndex = origin.ActiveLayerIndex;
    // The writes set this flag, so a cancelled edit has to put it back.
    doc.Modified = origin.Modified;
}

bool EngineText::RemoveTextPreview(uint64_t layerId) {
    Document& doc = engine_.MutableDocument();
    const int32_t index = doc.LayerIndexById(layerId);
    if (index < 0 || doc.Layers[static_cast<size_t>(index)]->Type != LayerType::Text) return false;
    doc.Layers.erase(doc.Layers.begin() + index);
    caches_.DropGeometry(layerId);
    RemoveDisplayTextPreviewCache(layerId);
    engine_.Rendering().MutableTileMirror().ForgetLayer(layerId);
    // The layer below becomes active: removing index 3 selects 2, and removing index 0 selects 0,
    // also when the list is now empty.
    doc.ActiveLayerIndex = std::clamp(index - 1, 0, std::max(0, static_cast<int32_t>(doc.Layers.size()) - 1));
    doc.Dirty = true;
    ++doc.ChangeCounter;
    // The set of layers changed, not just the content of one.
    engine_.Rendering().BumpTopologyGeneration();
    return true;
}

bool EngineText::IsEditableTextLayer(const Layer& layer) {
    // Written as a negated comparison so that a NaN opacity is turned away too.
    if (layer.Type != LayerType::Text || !layer.Visible || layer.Locked || !(layer.Opacity > 0)) return false;
    const auto* data = std::get_if<TextData>(&layer.Data);
    return data && data->IsEditable && !data->Text.empty();
}

uint64_t EngineText::HitTestTextLayer(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0;
    // Goes from the top down, so the uppermost text wins where several overlap. Layers of other
    // kinds are passed over and do not block the hit.
    for (auto i = static_cast<int32_t>(engine_.GetDocument().Layers.size()) - 1; i >= 0; --i) {
        const Layer& layer = *engine_.GetDocument().Layers[static_cast<size_t>(i)];
        if (!IsEditableTextLayer(layer)) continue;
        const auto g = TextGeometryOf(layer.Id);
        if (g && g->Holds(x, y)) return layer.Id;
    }
    return 0;
}

std::optional<uint64_t> EngineText::FindTextLayerAtPoint(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    for (auto i = static_cast<int32_t>(engine_.GetDocument().Layers.size()) - 1; i >= 0; --i) {
        const Layer& layer = *engine_.GetDocument().Layers[static_cast<size_t>(i)];
        // Looser than HitTestTextLayer: locked, non-editable and empty texts are found as well,
        // and a miss is an empty result instead of 0.
        if (layer.Type != LayerType::Text || !layer.Visible || !(layer.Opacity > 0)) continue;
        const auto g = TextGeometryOf(layer.Id);
        if (g && g->Holds(x, y)) return layer.Id;
    }
    return std::nullopt;
}

}  // namespace zamo
