// Layer transforms: free (affine), perspective, warp, liquify and flips, and
// the puppet warp's commit.
#include "engine/EngineTransforms.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Numerics.h"
#include "document/PlacedGraphicGeometry.h"
#include "document/VectorShapeExtensions.h"
#include "engine/Engine.h"
#include "engine/EngineEventPayload.h"
#include "engine/LayerPixelOps.h"

namespace zamo {

namespace {

using LayerResample::OutputRect;

// Tests the size and the buffer separately, since either can be missing alone: TakeGeometryState,
// for one, empties the buffer while the layer keeps its width and height. The resampling and
// mirroring below rely on both being there.
bool HasPixels(const Layer& layer) { return layer.Width > 0 && layer.Height > 0 && !layer.Pixels.empty(); }

bool IsVector(const Layer& layer) { return std::holds_alternative<VectorData>(layer.Data); }

// The bounding box of the points as an output rectangle.
std::optional<OutputRect> RectAround(std::span<const PointF> points) {
    // The bounds start inside out, so the first ordinary point sets all four of them. A single
    // point at (5, 7) gives 5, 7, 5, 7.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const PointF& p : points) {
        minX = std::min<double>(minX, p.X);
        minY = std::min<double>(minY, p.Y);
        maxX = std::max<double>(maxX, p.X);
        maxY = std::max<double>(maxY, p.Y);
    }
    return LayerResample::OutputRectOf(minX, minY, maxX, maxY);
}

// The layer's geometry state with its own pixels and maps moved in rather
// than copied, for a transform that gives the layer new ones.
LayerGeometryState TakeGeometryState(Layer& layer) {
    // The members are filled from left to right while the layer still has its old size, offsets
    // and text flag. A caller must have finished reading the layer's pixels before this runs, as
    // they belong to the returned state afterwards.
    LayerGeometryState state{{layer.Width, layer.Height, layer.OffsetX, layer.OffsetY},
                             std::move(layer.Pixels),
                             std::move(layer.WetnessMap),
                             std::move(layer.Heightmap),
                             layer.ContentGeneration(),
                             layer.EffectShape,
                             layer.ShapeStroke,
                             LayerPixelOps::TextEditableOf(layer),
                             PlacedGraphicGeometry::QuadOnCanvas(layer)};
    // Moving from a member may leave it in a state that still tests as present, so each one is
    // emptied outright. The layer then has no pixels or maps until the caller gives it new ones.
    layer.Pixels.clear();
    layer.WetnessMap.reset();
    layer.Heightmap.reset();
    return state;
}

// Why no output rectangle could be made around the points: too large, or
// (for non-finite coordinates) nothing sensible to do.
TransformOutcome RefusalFor(std::span<const PointF> points) {
    // Meant for points that RectAround has just refused; it does not itself measure them. Corners
    // at 1e30 are finite and report TooLarge, while one NaN or infinite coordinate makes the
    // outcome Unchanged.
    const bool finite =
        std::all_of(points.begin(), points.end(), [](PointF p) { return std::isfinite(p.X) && std::isfinite(p.Y); });
    return finite ? TransformOutcome::TooLarge : TransformOutcome::Unchanged;
}

// A text layer's pixels lie on the canvas further off by its text's
// offsets; points given on the canvas are taken into the frame of the
// layer's own offsets, in which its pixels are resampled, by subtracting it.
PointF TextShift(const Layer& layer) {
    // Any layer without text data gets a zero shift, so callers can subtract and add the result
    // without asking what kind of layer they hold.
    const auto* text = std::get_if<TextData>(&layer.Data);
    if (!text) return {0, 0};
    return {static_cast<float>(Layer::WholePixels(text->OffsetX)),
            static_cast<float>(Layer::WholePixels(text->OffsetY))};
}

// A text scaled, turned or bent is no layout of its data any more: it is
// kept as its pixels, which neither an edit nor the canvas's drawing of texts
// at the display scale lays out again. Undo gives its editability back with
// the pixels.
void KeepTextAsPixels(Layer& layer) {
    // Must run after the before state has been captured: that state holds the earlier editability,
    // which is what undo needs to bring back.
    if (auto* text = layer.Type == LayerType::Text ? std::get_if<TextData>(&layer.Data) : nullptr)
        text->IsEditable = false;
}

// Works on a copy, so the caller's canvas points stay as they are. With a shift of 10, a point at
// x = 110 becomes 100.
std::vector<PointF> Shifted(std::span<const PointF> points, PointF by) {
    std::vector<PointF> out(points.begin(), points.end());
    for (PointF& p : out) p = {p.X - by.X, p.Y - by.Y};
    return out;
}

// The corners run around the rectangle from the top left: top left, top right, bottom right,
// bottom left. TransformLayerWarp relies on entries 0 and 2 being opposite corners. The far edges
// are exclusive: offset 10 and width 100 give 10 and 110.
std::array<PointF, 4> LayerCorners(const Layer& layer) {
    const float x0 = layer.OffsetX, y0 = layer.OffsetY;
    const float x1 = x0 + static_cast<float>(layer.Width), y1 = y0 + static_cast<float>(layer.Height);
    return {PointF{x0, y0}, PointF{x1, y0}, PointF{x1, y1}, PointF{x0, y1}};
}

}  // namespace

Document& EngineTransforms::Doc() const { return engine_.MutableDocument(); }

// A missing layer and one whose position is locked both come back as null, which the transforms
// here answer with Unchanged and FlipLayer with false. The effective flags are tested, not a flag
// read straight from the layer.
Layer* EngineTransforms::MovableLayer(uint64_t layerId) const {
    Layer* layer = Doc().GetLayerByIdMut(layerId);
    if (!layer || (layer->EffectiveLockFlags() & LayerLockFlags::Position) != LayerLockFlags::None) return nullptr;
    return layer;
}

// Passing no earlier footprint makes MarkLayerMoved dirty the whole canvas, which covers any
// change of size or shape without working out its reach.
void EngineTransforms::MarkLayerGeometryChanged(Layer& layer) { MarkLayerMoved(layer, std::nullopt); }

// Call this once the layer is in its new place: the new footprint is worked out here from the
// current offsets, while the caller must have taken the old one with MoveFootprint before the
// move.
void EngineTransforms::MarkLayerMoved(Layer& layer, std::optional<PixelRect> before, std::optional<PixelRect> content) {
    // Pixels beyond the content are clear wherever the layer lies.
    if (before && content && !content->IsEmpty())
        Doc().MarkLayerPixelsChanged(layer, *content);
    else
        Doc().MarkLayerPixelsChanged(layer);
    // A fade would blend the pixels from before the move back over the moved
    // ones.
    if (Doc().LastFadeOperation && Doc().LastFadeOperation->LayerId == layer.Id) Doc().LastFadeOperation.reset();
    // The old and the new place of the layer both need drawing again.
    const std::optional<PixelRect> after = before ? MoveFootprint(layer, content) : std::nullopt;
    // Both footprints have to be known to limit the redraw. A layer that covered x 10 to 50 and
    // now covers 30 to 70 dirties 10 to 70, joined with whatever was already dirty.
    if (before && after) {
        // An empty footprint means that the layer was or is off the canvas. It is left out of the
        // union so that its leftover coordinates cannot stretch the area; if both are empty, the
        // dirty rectangle stays as it was.
        const PixelRect both = before->IsEmpty() ? *after : after->IsEmpty() ? *before : before->Union(*after);
        std::optional<PixelRect>& dirty = Doc().DirtyRect;
        if (!both.IsEmpty()) dirty = dirty ? dirty->Union(both) : both;
    } else {
        // Replaces the earlier dirty area rather than joining it, as the full canvas already
        // contains every footprint clamped to it.
        Doc().DirtyRect = PixelRect{0, 0, Doc().Width, Doc().Height};
    }
    engine_.MarkDocumentChanged();
}

// Gives the part of the layer that holds visible pixels, in the layer's own pixel coordinates. A
// kept result counts only while the layer's content generation still matches; otherwise the bounds
// are measured again. Nothing is stored here, that is left to KeepMovedContent.
PixelRect EngineTransforms::MovedContentOf(const Layer& layer) {
    if (auto known = movedContent_.find(layer.Id);
        known != movedContent_.end() && known->second.Generation == layer.ContentGeneration())
        return known->second.Local;
    const RectF opaque = layer.GetOpaqueBounds();
    // The opaque bounds are on the canvas, so the layer's offset is taken off. Flooring the start
    // can move it back by almost a pixel, which the extra 1 at the far edge makes up for: bounds
    // from 10.5 to 14.5 at offset 0 give 10 to 15, where 14 would cut off the last half pixel.
    const double x0 = std::floor(double(opaque.X) - layer.OffsetX), y0 = std::floor(double(opaque.Y) - layer.OffsetY);
    return PixelRect::Clamped(static_cast<int64_t>(x0), static_cast<int64_t>(y0),
                              static_cast<int64_t>(std::ceil(x0 + opaque.Width)) + 1,
                              static_cast<int64_t>(std::ceil(y0 + opaque.Height)) + 1, layer.Width, layer.Height);
}

// Dropping entries costs only a new measurement in MovedContentOf, so the whole map is cleared
// instead of picking out old ones.
void EngineTransforms::KeepMovedContent(const Layer& layer, PixelRect content) {
    // A long session's drags keep only a few layers' places.
    if (movedContent_.size() > 64) movedContent_.clear();
    // The generation is read at this moment. Once the layer's content generation changes, the
    // entry no longer matches and is ignored, so no one has to remove it.
    movedContent_[layer.Id] = {layer.ContentGeneration(), content};
}

// Finds the canvas area that a move of this layer can affect. No value means that the area cannot
// be bounded, and MarkLayerMoved then redraws the full canvas; an empty rectangle means that the
// layer lies wholly off the canvas. The two must not be confused.
std::optional<PixelRect> EngineTransforms::MoveFootprint(const Layer& layer, std::optional<PixelRect> content) const {
    const Document& document = Doc();
    // Effects reach past the pixels (a group's from any layer in it, a
    // clipped layer's from the layer it is clipped to); a layer without
    // pixels of its own (a group, an adjustment) covers what lies below it.
    const auto styled = [](const Layer& l) { return !l.Effects.empty() || !l.Styles.empty(); };
    if (styled(layer) || layer.IsGroup || layer.Adjustment || layer.AdjustmentRawKey || layer.Pixels.empty())
        return std::nullopt;
    // Climbs from group to enclosing group, since a style on any of them can draw beyond this
    // layer's pixels. A parent id that finds no layer ends the climb.
    for (std::optional<uint64_t> parent = layer.ParentId; parent;) {
        const Layer* group = document.GetLayerById(*parent);
        if (!group) break;
        if (styled(*group)) return std::nullopt;
        parent = group->ParentId;
    }
    // The index is needed to reach the layers above; a layer that is not in the document's list
    // has no neighbours to check and counts as unbounded.
    const int32_t index = document.LayerIndexById(layer.Id);
    if (index < 0) return std::nullopt;
    // Only the unbroken run of clipped layers directly above matters. The first layer without a
    // clipping mask ends it.
    for (size_t above = static_cast<size_t>(index) + 1;
         above < document.Layers.size() && document.Layers[above]->ClippingMask; ++above)
        if (styled(*document.Layers[above])) return std::nullopt;
    // Without known content the full layer rectangle is used. The sizes are unsigned, so they are
    // capped before the cast, which would otherwise turn a huge width negative.
    const PixelRect part =
        content.value_or(PixelRect{0, 0, static_cast<int32_t>(std::min<uint32_t>(layer.Width, INT32_MAX)),
                                   static_cast<int32_t>(std::min<uint32_t>(layer.Height, INT32_MAX))});
    // A pixel more each way for an offset between whole pixels.
    const double x0 = std::floor(double(layer.OffsetX) + part.X0) - 1,
                 y0 = std::floor(double(layer.OffsetY) + part.Y0) - 1;
    // With offset 10.4 and a part from 0 to 20, the start is floor(10.4) - 1 = 9 and the end is
    // ceil(30.4) + 1 = 32.
    const double x1 = std::ceil(double(layer.OffsetX) + part.X1) + 1,
                 y1 = std::ceil(double(layer.OffsetY) + part.Y1) + 1;
    // Has to come before the clamping: NaN passes through std::clamp unchanged, and casting it to
    // an integer is undefined.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return std::nullopt;
    // The limit is kept at 0 or more because std::clamp needs its lower bound not to exceed the
    // upper. A span from -50 to -10 collapses to 0 to 0, which makes the rectangle empty.
    const auto clampTo = [](double v, int32_t limit) {
        return static_cast<int32_t>(std::clamp(v, 0.0, static_cast<double>(std::max(limit, 0))));
    };
    return PixelRect{clampTo(x0, document.Width), clampTo(y0, document.Height), clampTo(x1, document.Width),
                     clampTo(y1, document.Height)};
}

// While a preview is active the before state is simply dropped. Otherwise it moves into the
// history; the layer's new geometry is not passed along, unlike in RecordShapes, which hands over
// both lists.
void EngineTransforms::RecordTransform(int32_t index, LayerGeometryState before, std::string description) {
    if (transformPreview_.Active) return;
    engine_.RecordingDocument().PushLayerGeometrySnapshot(index, std::move(before), std::move(description));
}

// Call it after the shapes have been changed, because the new list is read from the layer here.
// The layer must hold vector data, or std::get throws.
void EngineTransforms::RecordShapes(int32_t index, std::vector<VectorShape> before, const Layer& layer,
                                    std::string description) {
    // A preview records its one entry at the commit, from its baseline.
    if (transformPreview_.Active) return;
    engine_.RecordingDocument().PushVectorSnapshot(index, std::move(before), std::get<VectorData>(layer.Data).Shapes,
                                                   std::move(description));
}

float EngineTransforms::SampleSelectionCoverage(SelectionScope mask, float canvasX, float canvasY) const {
    return LayerResample::SelectionCoverage(mask, Doc().Width, Doc().Height, canvasX, canvasY);
}

// Builds one buffer around both the old layer rectangle and the transformed one, lays down what
// the selection left behind, then draws the transformed part over it. Old pixels are read from the
// before state, as the layer's own have been moved there. Both inputs hold four bytes a pixel,
// rows without gaps.
void EngineTransforms::ApplySelectionScopedResult(Layer& layer, const LayerGeometryState& before,
                                                  std::span<const uint8_t> transformed, int32_t left, int32_t top,
                                                  int32_t width, int32_t height, std::span<const uint8_t> mask) const {
    // The layer's pixels lie on the canvas at its truncated offsets, as the
    // compositor and the selection draw them.
    const int64_t ox = Layer::WholePixels(before.Geometry.OffsetX);
    const int64_t oy = Layer::WholePixels(before.Geometry.OffsetY);
    const int64_t bw = before.Geometry.Width, bh = before.Geometry.Height;
    // The union of the two rectangles: an old layer from 0 to 100 and a result from 50 to 150 give
    // 0 to 150. The 64-bit sums keep an offset plus a size from overflowing.
    const int64_t x0 = std::min<int64_t>(left, ox), y0 = std::min<int64_t>(top, oy);
    const int64_t x1 = std::max<int64_t>(ox + bw, int64_t{left} + width);
    const int64_t y1 = std::max<int64_t>(oy + bh, int64_t{top} + height);
    const int64_t uw = std::max<int64_t>(1, x1 - x0), uh = std::max<int64_t>(1, y1 - y0);
    // Starts out clear, so that places covered by neither rectangle stay transparent.
    std::vector<uint8_t> out(CheckedRgbaBytes(uw, uh), 0);
    const int32_t cw = Doc().Width, ch = Doc().Height;
    // A mask smaller than the canvas is not indexed at all; every pixel on the canvas then counts
    // as fully selected. Pixels off the canvas have coverage 0 whatever the mask and stay in
    // place.
    const bool maskCoversCanvas = mask.size() >= static_cast<size_t>(cw) * static_cast<size_t>(ch);

    // The unselected rest stays where it was.
    for (int64_t y = 0; y < bh; ++y) {
        for (int64_t x = 0; x < bw; ++x) {
            const uint8_t* p = before.Pixels.data() + static_cast<size_t>((y * bw + x) * 4);
            if (p[3] == 0) continue;
            const int64_t cx = ox + x, cy = oy + y;
            float c = 0;
            if (cx >= 0 && cy >= 0 && cx < cw && cy < ch)
                c = maskCoversCanvas ? ByteToUnit(mask[static_cast<size_t>(cy * cw + cx)]) : 1.0f;
            // Only alpha is reduced, since straight alpha leaves the colour alone. Alpha 200 under
            // a mask byte of 51, which is coverage 0.2, keeps 160.
            const float t = static_cast<float>(p[3]) * (1.0f - c);
            // What would be left with half a step of alpha or less is dropped, and the pixel stays
            // fully clear.
            if (!(t > 0.5f)) continue;
            uint8_t* q = out.data() + static_cast<size_t>(((cy - y0) * uw + (cx - x0)) * 4);
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
            q[3] = RoundToByte(t);
        }
    }
    // The transformed part over it, source-over on straight alpha.
    for (int64_t i = 0; i < height; ++i) {
        for (int64_t j = 0; j < width; ++j) {
            const uint8_t* s = transformed.data() + static_cast<size_t>((i * width + j) * 4);
            const float o = ByteToUnit(s[3]);
            // Skipping clear pixels also keeps the division below valid: with o above 0, the
            // combined alpha is above 0 too.
            if (!(o > 0.0f)) continue;
            uint8_t* d = out.data() + static_cast<size_t>(((top + i - y0) * uw + (left + j - x0)) * 4);
            const float w = ByteToUnit(d[3]);
            // With both alphas at 0.5 the result is 0.75. A colour of 200 over 100 then gives (100
            // * 0.25 + 200 * 0.5) / 0.75, which rounds to 167; without the division the edge would
            // darken.
            const float a = w * (1.0f - o) + o;
            for (int k = 0; k < 3; ++k)
                d[k] = RoundToByte((static_cast<float>(d[k]) * w * (1.0f - o) + static_cast<float>(s[k]) * o) / a);
            d[3] = RoundToByte(a * 255.0f);
        }
    }
    layer.Pixels = std::move(out);
    layer.Width = static_cast<uint32_t>(uw);
    layer.Height = static_cast<uint32_t>(uh);
    layer.OffsetX = static_cast<float>(x0);
    layer.OffsetY = static_cast<float>(y0);
    // The maps followed the old rectangle; they are carried to the new one.
    layer.Heightmap =
        LayerPixelOps::RepackMapToNewGeometry(before.Heightmap, static_cast<uint32_t>(bw), static_cast<uint32_t>(bh),
                                              layer.Width, layer.Height, ox - x0, oy - y0);
    layer.WetnessMap =
        LayerPixelOps::RepackMapToNewGeometry(before.WetnessMap, static_cast<uint32_t>(bw), static_cast<uint32_t>(bh),
                                              layer.Width, layer.Height, ox - x0, oy - y0);
}

// The shared ending of the free, perspective and warp transforms. It expects the old pixels in the
// before state and the layer's size and offsets still unchanged, because the quad is read from the
// layer before they are replaced.
TransformOutcome EngineTransforms::FinishResample(Layer& layer, LayerGeometryState before, const OutputRect& rect,
                                                  PixelBuffer out, SelectionScope scope, std::string description,
                                                  const std::function<PointD(const PointD&)>& canvasMap) {
    // A transform of part of the layer leaves its source where it lay.
    const PlacedGraphicGeometry::CanvasQuad quad(layer);
    // With a selection the result is combined with the unselected rest; without one it replaces
    // the layer outright and its rectangle becomes the layer's geometry.
    if (scope) {
        ApplySelectionScopedResult(layer, before, std::as_const(out), rect.Left, rect.Top, rect.Width, rect.Height,
                                   *scope);
    } else {
        layer.Pixels = std::move(out);
        layer.Width = static_cast<uint32_t>(rect.Width);
        layer.Height = static_cast<uint32_t>(rect.Height);
        layer.OffsetX = static_cast<float>(rect.Left);
        layer.OffsetY = static_cast<float>(rect.Top);
        // Height and wetness belonged to the pixels as they were: they do
        // not follow a resample and stay with the before state only.
    }
    // The map is used only when the whole layer was transformed and the transform can be given as
    // a point map. The warp passes none and so takes the other branch.
    if (canvasMap && !scope)
        quad.Place(layer, canvasMap);
    else
        quad.Place(layer);
    KeepTextAsPixels(layer);
    MarkLayerGeometryChanged(layer);
    RecordTransform(Doc().LayerIndexById(layer.Id), std::move(before), std::move(description));
    return TransformOutcome::Applied;
}

// Scales about the pivot, then turns, then translates. A plain move goes to TranslateLayer, a
// vector layer has its shapes changed and redrawn, and any other layer with pixels is resampled.
TransformOutcome EngineTransforms::TransformLayer(uint64_t layerId, std::string description, SelectionScope scope,
                                                  float tx, float ty, float sx, float sy, float angle, float pivotX,
                                                  float pivotY, LayerResample::Interpolation interpolation) {
    Layer* layer = MovableLayer(layerId);
    if (!layer) return TransformOutcome::Unchanged;
    // Scales within 0.001 of 1 and angles below 0.0001 radians count as no change, which spares
    // the pixels a resample. With a selection this shortcut cannot be used, because the selected
    // part has to be cut from the rest even for a plain move.
    if (!scope && std::fabs(sx - 1.0f) < 0.001f && std::fabs(sy - 1.0f) < 0.001f && std::fabs(angle) < 0.0001f) {
        // Checked first so that a transform which does nothing adds no history entry.
        if (std::fabs(tx) < 0.001f && std::fabs(ty) < 0.001f) return TransformOutcome::Unchanged;
        TranslateLayer(layerId, std::move(description), tx, ty);
        return TransformOutcome::Applied;
    }
    const float cosA = std::cos(angle), sinA = std::sin(angle);
    const int32_t index = Doc().LayerIndexById(layerId);

    if (IsVector(*layer)) {
        auto& shapes = std::get<VectorData>(layer->Data).Shapes;
        std::vector<VectorShape> before = shapes;
        // Each shape's centre goes through the full transform, while its box only scales and its
        // own angle takes up the turn. With pivot 0, scale 2, no turn and a shift of 5, a shape
        // from 0 to 10 has its centre moved from 5 to 15 and its half width doubled to 10, giving
        // 5 to 25. The absolute scale keeps a negative factor from swapping the edges.
        for (VectorShape& shape : shapes) {
            const VectorShapeBase& b = ShapeBase(shape);
            const float cx = (b.X1 + b.X2) / 2 - pivotX, cy = (b.Y1 + b.Y2) / 2 - pivotY;
            const float ux = cx * sx, uy = cy * sy;
            const float nx = pivotX + ux * cosA - uy * sinA + tx, ny = pivotY + ux * sinA + uy * cosA + ty;
            const float hw = (b.X2 - b.X1) / 2 * std::fabs(sx), hh = (b.Y2 - b.Y1) / 2 * std::fabs(sy);
            const float shapeAngle = b.Angle;
            shape = VectorShapeExtensions::WithAngle(
                VectorShapeExtensions::WithBounds(shape, nx - hw, ny - hh, nx + hw, ny + hh), shapeAngle + angle);
        }
        // The pixels are drawn again from the new shapes before the layer is marked as changed.
        engine_.RedrawVectorLayer(*layer);
        MarkLayerGeometryChanged(*layer);
        RecordShapes(index, std::move(before), *layer, std::move(description));
        return TransformOutcome::Applied;
    }
    if (!HasPixels(*layer)) return TransformOutcome::Unchanged;
    const PointF shift = TextShift(*layer);
    // From here on the pivot is in the frame of the layer's offsets, the same frame as the corners
    // and the resampled coordinates.
    pivotX -= shift.X;
    pivotY -= shift.Y;

    std::array<PointF, 4> corners = LayerCorners(*layer);
    // The corners go forward through the transform to find how large the output must be. A quarter
    // turn about (0, 0) takes (10, 0) to (0, 10), which is clockwise on a canvas whose y grows
    // downwards.
    for (PointF& p : corners) {
        const float ux = (p.X - pivotX) * sx, uy = (p.Y - pivotY) * sy;
        p = {pivotX + ux * cosA - uy * sinA + tx, pivotY + ux * sinA + uy * cosA + ty};
    }
    const std::optional<OutputRect> rect = RectAround(corners);
    if (!rect) return RefusalFor(corners);

    // A scale of 2 inverts to 0.5. A scale near 0 is replaced by 0.00001, so the inverse stays
    // finite at 100000 instead of dividing by zero.
    const auto invScale = [](float s) { return 1.0f / (std::fabs(s) < 0.00001f ? 0.00001f : s); };
    const float isx = invScale(sx), isy = invScale(sy);
    const float cosN = std::cos(-angle), sinN = std::sin(-angle);
    // Runs backwards, from each output pixel to its source, so that the output has no holes. The
    // steps are undone in reverse order: translation, turn, scale. The types of x and of the
    // results are left to Resample, so the body keeps to plain arithmetic.
    PixelBuffer out = LayerResample::Resample(*layer, *rect, interpolation, scope, Doc().Width, Doc().Height,
                                              [&](auto x, float y, auto& srcX, auto& srcY) {
                                                  const auto u = x - tx - pivotX;
                                                  const float v = y - ty - pivotY;
                                                  srcX = pivotX + (u * cosN - v * sinN) * isx;
                                                  srcY = pivotY + (v * cosN + u * sinN) * isy;
                                                  return true;
                                              });
    const double cosD = std::cos(static_cast<double>(angle)), sinD = std::sin(static_cast<double>(angle));
    // The same forward transform as for the corners, in double and for true canvas points: the
    // text shift is taken off first and put back at the end, as the pivot is already in the
    // layer's frame.
    const auto carry = [&](const PointD& p) {
        const double ux = (p.X - shift.X - pivotX) * sx, uy = (p.Y - shift.Y - pivotY) * sy;
        return PointD{pivotX + ux * cosD - uy * sinD + tx + shift.X, pivotY + ux * sinD + uy * cosD + ty + shift.Y};
    };
    // The new pixels must be complete before this line, since taking the geometry state empties
    // the layer.
    return FinishResample(*layer, TakeGeometryState(*layer), *rect, std::move(out), scope, std::move(description),
                          carry);
}

// Duplicates the layer and transforms only the copy, so the original stays untouched. The
// duplication and the transform are then merged into a single undo step.
TransformOutcome EngineTransforms::StepAndRepeat(uint64_t layerId, const FreeTransformParams& params,
                                                 SelectionScope scope, LayerResample::Interpolation interpolation) {
    Document& document = engine_.RecordingDocument();
    // Read before duplicating, so that the copy's own history entry falls within the range merged
    // below.
    const int32_t mark = document.History.NextNodeId();
    const uint64_t copyId = engine_.LayerList().DuplicateLayerUndoable(layerId);
    if (copyId == 0) return TransformOutcome::Unchanged;
    const std::string description = "Step and Repeat";
    const TransformOutcome outcome =
        TransformLayer(copyId, description, scope, params.TranslateX, params.TranslateY, params.ScaleX, params.ScaleY,
                       params.AngleRad, params.PivotX, params.PivotY, interpolation);
    if (outcome != TransformOutcome::Applied) return outcome;
    document.History.MergeSince(mark, description);
    return outcome;
}

// Maps a source rectangle onto four corners by way of the unit square. The source is taken as
// upright: its left, top, width and height come from points 0, 1 and 3 alone. The target corners
// follow the order top left, top right, bottom right, bottom left.
TransformOutcome EngineTransforms::TransformLayerPerspective(uint64_t layerId, std::span<const PointF> canvasSrc,
                                                             std::span<const PointF> canvasDst, std::string description,
                                                             SelectionScope scope) {
    Layer* layer = MovableLayer(layerId);
    if (!layer || canvasSrc.size() < 4 || canvasDst.size() < 4 || !HasPixels(*layer))
        return TransformOutcome::Unchanged;
    const std::vector<PointF> srcPoints = Shifted(canvasSrc, TextShift(*layer));
    const std::vector<PointF> dstPoints = Shifted(canvasDst, TextShift(*layer));
    const std::span<const PointF> src(srcPoints), dst(dstPoints);
    const double srcLeft = src[0].X, srcTop = src[0].Y;
    // A minimum of 1 keeps a source without width from causing a division by zero when points are
    // carried over further down.
    const double srcW = std::max(1.0, static_cast<double>(src[1].X) - src[0].X);
    const double srcH = std::max(1.0, static_cast<double>(src[3].Y) - src[0].Y);
    const std::optional<OutputRect> rect = RectAround(dst.first(4));
    if (!rect) return RefusalFor(dst.first(4));

    const PointF d0 = dst[0], d1 = dst[1], d2 = dst[2], d3 = dst[3];
    // Both sums are 0 when the target is a parallelogram. For (0,0), (10,0), (12,5), (2,5) the x
    // sum is 0 - 10 + 12 - 2 = 0.
    const double sumX = double{d0.X} - d1.X + d2.X - d3.X, sumY = double{d0.Y} - d1.Y + d2.Y - d3.Y;
    const double delta = (double{d1.X} - d2.X) * (double{d3.Y} - d2.Y) - (double{d3.X} - d2.X) * (double{d1.Y} - d2.Y);
    double g = 0, h = 0, a = 0, b = 0, d = 0, e = 0;
    // A parallelogram needs no perspective terms, so g and h stay 0 and the map is affine. The
    // same branch takes a delta too small to divide by.
    if (std::fabs(delta) < 1e-9 || (std::fabs(sumX) < 1e-6 && std::fabs(sumY) < 1e-6)) {
        a = double{d1.X} - d0.X;
        b = double{d3.X} - d0.X;
        d = double{d1.Y} - d0.Y;
        e = double{d3.Y} - d0.Y;
    } else {
        // For the corners (0,0), (4,0), (3,2), (1,2) delta is -4, g is 0 and h is 1, so a = 4, b =
        // 2, d = 0 and e = 4. The unit corner (1, 1) then has w = 2 and lands on (6 / 2, 4 / 2),
        // which is (3, 2) as wanted.
        g = ((double{d3.Y} - d2.Y) * sumX - (double{d3.X} - d2.X) * sumY) / delta;
        h = ((double{d1.X} - d2.X) * sumY - (double{d1.Y} - d2.Y) * sumX) / delta;
        a = double{d1.X} - d0.X + g * d1.X;
        b = double{d3.X} - d0.X + h * d3.X;
        d = double{d1.Y} - d0.Y + g * d1.Y;
        e = double{d3.Y} - d0.Y + h * d3.Y;
    }
    const double c = d0.X, f = d0.Y;
    const double det = a * (e - f * h) - b * (d - f * g) + c * (d * h - e * g);
    // A target squashed to a line has no way back to the source. Written as a negation so that a
    // NaN determinant is refused too.
    if (!(std::fabs(det) >= 1e-9)) return TransformOutcome::Unchanged;
    // The adjugate maps canvas points back to the unit square.
    const double A = e - f * h, B = c * h - b, C = b * f - c * e;
    const double D = f * g - d, E = a - c * g, F = c * d - a * f;
    // The determinant is never divided out: it scales the numerators and w alike and cancels in
    // the division by w.
    const double G = d * h - e * g, H = b * g - a * h, I = a * e - b * d;

    PixelBuffer out = LayerResample::Resample(*layer, *rect, LayerResample::Interpolation::Bilinear, scope, Doc().Width,
                                              Doc().Height, [&](float x, float y, float& srcX, float& srcY) {
                                                  const double w = G * x + H * y + I;
                                                  // Points where w vanishes have no finite source
                                                  // position, so they are reported as having none.
                                                  if (std::fabs(w) < 1e-7) return false;
                                                  const double u = (A * x + B * y + C) / w, v = (D * x + E * y + F) / w;
                                                  // Outside the unit square means outside the target
                                                  // quad, which keeps the rest of the output rectangle
                                                  // from being filled. The negated form also turns
                                                  // away NaN.
                                                  if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return false;
                                                  // With a source from 100 and a width of 200, u =
                                                  // 0.25 reads from x = 150.
                                                  srcX = static_cast<float>(srcLeft + u * srcW);
                                                  srcY = static_cast<float>(srcTop + v * srcH);
                                                  return true;
                                              });
    const PointF shift = TextShift(*layer);
    // The forward map for the layer's quad: a canvas point becomes u and v within the source
    // rectangle, then goes through the coefficients. The constant 1 in w matches the way the
    // coefficients were solved.
    const auto carry = [&](const PointD& p) {
        const double u = (p.X - shift.X - srcLeft) / srcW, v = (p.Y - shift.Y - srcTop) / srcH;
        const double w = g * u + h * v + 1;
        return PointD{(a * u + b * v + c) / w + shift.X, (d * u + e * v + f) / w + shift.Y};
    };
    return FinishResample(*layer, TakeGeometryState(*layer), *rect, std::move(out), scope, std::move(description),
                          carry);
}

// Bends the layer by pairs of control points, so both lists must have the same length and at least
// one entry. Every output pixel is shifted by a weighted average of all the pairs, nearer ones
// counting for more.
TransformOutcome EngineTransforms::TransformLayerWarp(uint64_t layerId, std::span<const PointF> canvasSrc,
                                                      std::span<const PointF> canvasDst, std::string description,
                                                      SelectionScope scope) {
    Layer* layer = MovableLayer(layerId);
    if (!layer || canvasSrc.empty() || canvasSrc.size() != canvasDst.size() || !HasPixels(*layer))
        return TransformOutcome::Unchanged;
    const std::vector<PointF> srcPoints = Shifted(canvasSrc, TextShift(*layer));
    const std::vector<PointF> dstPoints = Shifted(canvasDst, TextShift(*layer));
    const std::span<const PointF> src(srcPoints), dst(dstPoints);
    std::vector<PointF> extent(dst.begin(), dst.end());
    const std::array<PointF, 4> corners = LayerCorners(*layer);
    // Two opposite corners add the layer's old rectangle to the extent, so control points gathered
    // in one spot cannot shrink the output to that spot.
    extent.push_back(corners[0]);
    extent.push_back(corners[2]);
    const std::optional<OutputRect> rect = RectAround(extent);
    if (!rect) return RefusalFor(extent);
    const float side = static_cast<float>(std::max(layer->Width, layer->Height)) / 6.0f;
    // Softens the falloff in proportion to the layer and keeps the weights finite right on a
    // control point. A longer side of 600 gives 100 and a sigma of 10000, so a point 100 pixels
    // away weighs half as much as one at distance 0.
    const float sigma = std::max(1.0f, side * side);

    PixelBuffer out = LayerResample::Resample(*layer, *rect, LayerResample::Interpolation::Bilinear, scope, Doc().Width,
                                              Doc().Height, [&](float x, float y, float& srcX, float& srcY) {
                                                  float sumW = 0, sumX = 0, sumY = 0;
                                                  for (size_t k = 0; k < dst.size(); ++k) {
                                                      const float ddx = x - dst[k].X, ddy = y - dst[k].Y;
                                                      const float w = 1.0f / (ddx * ddx + ddy * ddy + sigma);
                                                      sumW += w;
                                                      sumX += w * (src[k].X - dst[k].X);
                                                      sumY += w * (src[k].Y - dst[k].Y);
                                                  }
                                                  // The weights are normalised, so a single pair moves
                                                  // every pixel by its full shift wherever it lies.
                                                  // The offset is source minus target because the
                                                  // lookup runs from output back to source.
                                                  srcX = x + sumX / sumW;
                                                  srcY = y + sumY / sumW;
                                                  return true;
                                              });
    return FinishResample(*layer, TakeGeometryState(*layer), *rect, std::move(out), scope, std::move(description));
}

// Works in place: the layer keeps its size and offsets, and pixels pushed past its edges are not
// given extra room. Each stamp shifts the lookup within its radius, and the shifts of overlapping
// stamps add up.
TransformOutcome EngineTransforms::TransformLayerDisplacement(uint64_t layerId, std::span<const LiquifyStamp> stamps,
                                                              std::string description, SelectionScope scope) {
    Layer* layer = MovableLayer(layerId);
    if (!layer || stamps.empty() || !HasPixels(*layer)) return TransformOutcome::Unchanged;
    // A copy is captured here rather than the pixels being moved out, because the layer's buffer
    // is written while the original values are still being sampled.
    LayerGeometryState before = LayerPixelOps::CaptureLayerGeometryState(*layer);
    // Points into the before state's buffer, which therefore must not be moved or changed until
    // all rows are done.
    const LayerResample::Source source{before.Pixels.data(), static_cast<int32_t>(layer->Width),
                                       static_cast<int32_t>(layer->Height)};
    const PointF shift = TextShift(*layer);
    const float ox = layer->OffsetX + shift.X, oy = layer->OffsetY + shift.Y;
    const int32_t w = source.Width;
    // Taken once, before the rows run in parallel (a first write may copy).
    uint8_t* const out = layer->Pixels.data();
    // Rows can run side by side since each one writes only its own pixels and samples only from
    // the untouched copy.
    ParallelFor(
        0, source.Height,
        [&](int64_t begin, int64_t end) {
            for (int64_t y = begin; y < end; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    const float px = static_cast<float>(x) + ox, py = static_cast<float>(y) + oy;
                    float dx = 0, dy = 0;
                    for (const LiquifyStamp& s : stamps) {
                        // A radius of zero or less, or NaN, has no area and would spoil the
                        // division below.
                        if (!(s.Radius > 0.001f)) continue;
                        const float ex = px - s.X, ey = py - s.Y;
                        const float dist = std::sqrt(ex * ex + ey * ey);
                        if (!(dist < s.Radius)) continue;
                        const float t = 1.0f - dist / s.Radius;
                        // A smooth falloff from 1 at the centre to 0 at the rim, flat at both ends
                        // so no edge shows. Halfway out t is 0.5 and the curve gives 0.25 * 2 =
                        // 0.5, so at full strength a Dx of 10 adds 5.
                        const float k = t * t * (3.0f - 2.0f * t) * Clamp01(s.Strength);
                        dx += s.Dx * k;
                        dy += s.Dy * k;
                    }
                    // Pixels that no stamp shifts keep their exact bytes instead of going through
                    // the sampler.
                    if (dx == 0.0f && dy == 0.0f) continue;
                    float sampled[4];
                    // The shift is added to the lookup position, so a positive dx brings in what
                    // lies to the right. Where no sample can be taken, the pixel stays as it was.
                    if (!LayerResample::SampleBilinear(source, static_cast<float>(x) + dx, static_cast<float>(y) + dy,
                                                       sampled))
                        continue;
                    uint8_t* p = out + (static_cast<size_t>(y) * static_cast<size_t>(w) + x) * 4;
                    const float c = scope ? SampleSelectionCoverage(scope, px, py) : 1.0f;
                    for (int k = 0; k < 4; ++k) {
                        // The pixel still holds its original value here, as it is written only
                        // once. At coverage 0.25 a sample of 200 over 100 gives 125.
                        const float v = c < 1.0f ? sampled[k] * c + static_cast<float>(p[k]) * (1.0f - c) : sampled[k];
                        p[k] = RoundToByte(v);
                    }
                }
            }
        },
        8);
    // Stamps can miss the layer or shift even colour onto itself. Comparing the buffers keeps such
    // a stroke from marking the document or adding a history entry.
    if (std::as_const(layer->Pixels) == before.Pixels) return TransformOutcome::Unchanged;
    KeepTextAsPixels(*layer);
    MarkLayerGeometryChanged(*layer);
    RecordTransform(Doc().LayerIndexById(layerId), std::move(before), std::move(description));
    return TransformOutcome::Applied;
}

namespace {

// Mirrors rows (horizontal) or the row order (vertical) of a buffer of
// width x height cells of bytes bytes each.
void MirrorCells(std::span<uint8_t> buffer, uint32_t width, uint32_t height, size_t bytes, bool horizontal) {
    const size_t stride = static_cast<size_t>(width) * bytes;
    // A buffer too short for the stated size is left unmirrored rather than read past its end.
    if (buffer.size() < stride * height) return;
    if (horizontal) {
        for (uint32_t y = 0; y < height; ++y) {
            uint8_t* row = buffer.data() + y * stride;
            // The two ends close in on each other and stop at the middle: a width of 5 swaps cells
            // 0 and 4, then 1 and 3, and leaves 2 alone.
            for (uint32_t l = 0, r = width - 1; l < r; ++l, --r)
                std::swap_ranges(row + l * bytes, row + (l + 1) * bytes, row + r * bytes);
        }
    } else {
        for (uint32_t t = 0, b = height - 1; t < b; ++t, --b)
            std::swap_ranges(buffer.data() + t * stride, buffer.data() + (t + 1) * stride, buffer.data() + b * stride);
    }
}

}  // namespace

// Only raster layers with pixels are flipped. The mirror line runs through the middle of the
// layer's own rectangle, so its size and offsets do not change and no resampling is needed.
bool EngineTransforms::FlipLayer(uint64_t layerId, std::string description, bool horizontal) {
    Layer* layer = MovableLayer(layerId);
    if (!layer || !std::holds_alternative<RasterData>(layer->Data) || !HasPixels(*layer)) return false;
    LayerGeometryState before = LayerPixelOps::CaptureLayerGeometryState(*layer);
    const double left = layer->OffsetX, top = layer->OffsetY;
    const double right = left + layer->Width, bottom = top + layer->Height;
    PlacedGraphicGeometry::CanvasQuad(*layer).Place(*layer, [&](const PointD& p) {
        // Mirrors about the centre by subtracting from the sum of the edges: between 10 and 110, a
        // point at 30 goes to 90.
        return horizontal ? PointD{left + right - p.X, p.Y} : PointD{p.X, top + bottom - p.Y};
    });
    MirrorCells(layer->Pixels, layer->Width, layer->Height, 4, horizontal);
    // The maps hold one byte for each pixel and must be mirrored along with them, or height and
    // wetness would sit under the wrong paint.
    if (layer->Heightmap) MirrorCells(*layer->Heightmap, layer->Width, layer->Height, 1, horizontal);
    if (layer->WetnessMap) MirrorCells(*layer->WetnessMap, layer->Width, layer->Height, 1, horizontal);
    // A shape's effect shape and stroke mirror with its pixels.
    const Layer::PlaneMap mirror = [&](std::span<const uint8_t> plane) {
        std::vector<uint8_t> mirrored(plane.begin(), plane.end());
        MirrorCells(mirrored, layer->Width, layer->Height, 1, horizontal);
        return mirrored;
    };
    // The returned value is held across the marking below and handed to CarryEffectShape
    // afterwards, so these three calls have to stay in this order.
    const uint64_t kept = layer->MapEffectPlanes(mirror, mirror);
    MarkLayerGeometryChanged(*layer);
    layer->CarryEffectShape(kept);
    RecordTransform(Doc().LayerIndexById(layerId), std::move(before), std::move(description));
    return true;
}

// Any status other than Ok is passed straight back, with no tile update and no event. After a
// successful commit the tile layers are synced and the topology generation raised before the event
// goes out.
PuppetWarpStatus EngineTransforms::CommitPuppetWarp() {
    const PuppetWarpStatus status = puppetWarp_.Commit();
    if (status != PuppetWarpStatus::Ok) return status;
    engine_.Rendering().SyncTileLayers();
    engine_.Rendering().BumpTopologyGeneration();
    engine_.PublishEngineEvent("puppet_warp_committed", EngineEventPayload::Object({}));
    return PuppetWarpStatus::Ok;
}

}  // namespace zamo
