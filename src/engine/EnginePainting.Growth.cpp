/*
 * Enlarges layers to hold new paint, composites the stroke scratch and prepares the wetness and
 * height maps. The stroke and shape helpers work out a padded canvas box and pass it to
 * GrowLayerToIncludeCanvasRect, which moves the pixels, the maps and the buffers of a running
 * stroke together. Those buffers are indexed like the layer's pixels, so they have to keep its
 * size and origin. The state from before growth is returned for the undo entry.
 */
#include <algorithm>
#include <cmath>

#include "brush/DrawOps.h"
#include "brush/WetPaint.h"
#include "composite/CompositeOps.h"
#include "core/Numerics.h"
#include "document/PlacedGraphicGeometry.h"
#include "engine/Engine.h"
#include "engine/EnginePainting.h"
#include "engine/LayerPixelOps.h"
#include "engine/StrokeTraits.h"

namespace zamo {
namespace {

// Growth never builds a buffer of this many bytes or more.
constexpr int64_t kGrowthLimit = 2147483647;

// A canvas edge as a whole pixel within 0..limit.
int64_t CanvasEdge(double value, int64_t limit) { return std::clamp<int64_t>(SaturateToInt32(value), 0, limit); }

// Returns a pooled buffer of the new size holding the source moved by dx, dy. The source must have
// the old dimensions at four bytes per pixel.
ByteArrayPool::Lease Repacked(std::span<const uint8_t> source, uint32_t oldWidth, uint32_t oldHeight, uint32_t newWidth,
                              uint32_t newHeight, int64_t dx, int64_t dy) {
    ByteArrayPool::Lease lease = ByteArrayPool::Shared().Borrow(static_cast<size_t>(newWidth) * newHeight * 4);
    LayerPixelOps::RepackInto(source, oldWidth, oldHeight, lease.Bytes(), newWidth, newHeight, dx, dy, 4);
    return lease;
}

}  // namespace

// Returns the layer's state from before growth. A nullopt does not prove that the layer kept its
// size: it also comes back when a live stroke has already recorded its geometry, even though the
// layer grows again.
std::optional<LayerGeometryState> EnginePainting::GrowLayerToIncludeCanvasRect(Layer& layer, float left, float top,
                                                                               float right, float bottom) {
    const int64_t cx = SaturateToInt32(layer.OffsetX);
    const int64_t cy = SaturateToInt32(layer.OffsetY);
    const int64_t cr = cx + layer.Width;
    const int64_t cb = cy + layer.Height;
    const int64_t w = std::max(Doc().Width, 0);
    const int64_t h = std::max(Doc().Height, 0);
    // The requested box is rounded outwards and clamped to the canvas, then joined with the layer,
    // so the layer never shrinks and parts already off the canvas remain. On a canvas 800 wide, a
    // layer at 100..300 asked for -20.5..250.2 becomes 0..300.
    const int64_t newLeft = std::min(CanvasEdge(std::floor(left), w), cx);
    const int64_t newTop = std::min(CanvasEdge(std::floor(top), h), cy);
    const int64_t newRight = std::max(CanvasEdge(std::ceil(right), w), cr);
    const int64_t newBottom = std::max(CanvasEdge(std::ceil(bottom), h), cb);
    if (newLeft == cx && newTop == cy && newRight == cr && newBottom == cb) return std::nullopt;
    const int64_t newWidth = newRight - newLeft;
    const int64_t newHeight = newBottom - newTop;
    // An oversized request leaves the layer as it was: a square of side 23170 still fits under the
    // limit, one of 23171 does not.
    if (newWidth == 0 || newHeight == 0 || newWidth * newHeight * 4 >= kGrowthLimit) return std::nullopt;

    // A live stroke on this layer records the geometry of its press once;
    // its baseline and map copies stand for the layer as it was then.
    const bool live = stroke_.Live.Running() && stroke_.Live.LayerId == layer.Id;
    std::optional<LayerGeometryState> before;
    if (!(live && stroke_.Live.GeometryBefore)) {
        LayerGeometryState state;
        state.Geometry = {layer.Width, layer.Height, layer.OffsetX, layer.OffsetY};
        // During a live stroke the layer may already carry some of its paint, so the pixels and
        // generation come from the baseline when there is one.
        if (live && !stroke_.Live.BaselineBytes().empty()) {
            state.Pixels.assign(stroke_.Live.BaselineBytes().begin(), stroke_.Live.BaselineBytes().end());
            state.Generation = stroke_.Live.BaselineGeneration;
        } else {
            state.Pixels = layer.Pixels;
            state.Generation = layer.ContentGeneration();
        }
        state.WetnessMap = live ? stroke_.Live.WetnessBefore : layer.WetnessMap;
        state.Heightmap = live ? stroke_.Live.HeightmapBefore : layer.Heightmap;
        state.EffectShape = layer.EffectShape;
        state.ShapeStroke = layer.ShapeStroke;
        state.PlacedQuad = PlacedGraphicGeometry::QuadOnCanvas(layer);
        if (live) stroke_.Live.GeometryBefore = state;
        before = std::move(state);
    }

    // Neither shift is negative, as the new edges never lie inside the old ones. If the offset
    // goes from 100 to 0, dx is 100: layer pixel 5 moves to 105 and stays at canvas x = 105.
    const int64_t dx = cx - newLeft;
    const int64_t dy = cy - newTop;
    // The layer grows around its pixels, which stay where they are.
    const PlacedGraphicGeometry::CanvasQuad quad(layer);
    // The old size is kept because the layer's own fields are overwritten before the live buffers
    // are repacked from it.
    const uint32_t oldWidth = layer.Width, oldHeight = layer.Height;
    const auto width = static_cast<uint32_t>(newWidth);
    const auto height = static_cast<uint32_t>(newHeight);
    auto repackMap = [&](const std::optional<std::vector<uint8_t>>& map) {
        return LayerPixelOps::RepackMapToNewGeometry(map, oldWidth, oldHeight, width, height, dx, dy);
    };
    layer.Pixels = LayerPixelOps::RepackRgbaToNewGeometry(layer.Pixels, oldWidth, oldHeight, width, height, dx, dy);
    layer.WetnessMap = repackMap(layer.WetnessMap);
    layer.Heightmap = repackMap(layer.Heightmap);
    layer.Width = width;
    layer.Height = height;
    layer.OffsetX = static_cast<float>(newLeft);
    layer.OffsetY = static_cast<float>(newTop);
    quad.Place(layer);
    layer.MarkContentChanged();
    layer.EffectCache.Invalidate();

    // The baseline, map copies, dirty rectangle and scratch must follow the layer to its new size,
    // or later parts of the stroke would read them at the wrong pixels.
    if (live) {
        stroke_.Live.Baseline = Repacked(stroke_.Live.BaselineBytes(), oldWidth, oldHeight, width, height, dx, dy);
        stroke_.Live.WetnessBefore = repackMap(stroke_.Live.WetnessBefore);
        stroke_.Live.HeightmapBefore = repackMap(stroke_.Live.HeightmapBefore);
        if (stroke_.Live.DirtyRect) {
            const auto sx = static_cast<int32_t>(dx), sy = static_cast<int32_t>(dy);
            stroke_.Live.DirtyRect = PixelRect{stroke_.Live.DirtyRect->X0 + sx, stroke_.Live.DirtyRect->Y0 + sy,
                                               stroke_.Live.DirtyRect->X1 + sx, stroke_.Live.DirtyRect->Y1 + sy};
        }
        if (stroke_.PaintsToScratch())
            stroke_.Scratch = Repacked(stroke_.Scratch->Bytes(), oldWidth, oldHeight, width, height, dx, dy);
    }
    // The trail points are held in layer space, so they move by the same shift as the pixels.
    for (PointF& point : stroke_.SketchTrail) {
        point.X += static_cast<float>(dx);
        point.Y += static_cast<float>(dy);
    }
    // The layer-local cut of the selection was made for the old size and has to be made anew.
    engine_.Selection().DropLayerLocalCut();
    return before;
}

// Joins the bounds of the branches into one box, so a mirrored stroke grows the layer once and
// yields one state. Empty branches are skipped, and with no points at all nothing grows.
std::optional<LayerGeometryState> EnginePainting::GrowLayerForStrokeBranches(
    Layer& layer, const std::vector<std::vector<Point3>>& branches, const BrushTip& tip) {
    std::optional<std::array<float, 4>> box;
    for (const auto& branch : branches) {
        const std::optional<std::array<float, 4>> b = StrokeTraits::PointBounds(branch);
        if (!b) continue;
        box = box ? std::array<float, 4>{std::min((*box)[0], (*b)[0]), std::min((*box)[1], (*b)[1]),
                                         std::max((*box)[2], (*b)[2]), std::max((*box)[3], (*b)[3])}
                  : *b;
    }
    if (!box) return std::nullopt;
    const float r = StrokeTraits::BrushInkRadius(tip);
    return GrowLayerToIncludeCanvasRect(layer, (*box)[0] - r, (*box)[1] - r, (*box)[2] + r, (*box)[3] + r);
}

std::optional<LayerGeometryState> EnginePainting::GrowLayerForShapeBounds(Layer& layer, float x1, float y1, float x2,
                                                                          float y2, float pad) {
    // A negative or NaN pad counts as zero, since the comparison fails for both.
    const float p = pad > 0 ? pad : 0;
    return GrowLayerToIncludeCanvasRect(layer, std::min(x1, x2) - p, std::min(y1, y2) - p, std::max(x1, x2) + p,
                                        std::max(y1, y2) + p);
}

// Does nothing without an active scratch or with an empty rectangle. Negative edges are raised to
// 0 before the cast, because -3 would otherwise turn into 4294967293.
void EnginePainting::CompositeStrokeScratchRegion(Layer& layer, std::span<const uint8_t> before, bool eraser,
                                                  BlendMode mode, float opacity, const PixelRect& rect) {
    if (!stroke_.PaintsToScratch() || rect.IsEmpty()) return;
    DrawOps::CompositeStrokeScratch(
        layer, before, stroke_.Scratch->Bytes(), static_cast<uint32_t>(std::max(rect.X0, 0)),
        static_cast<uint32_t>(std::max(rect.Y0, 0)), static_cast<uint32_t>(std::max(rect.X1, 0)),
        static_cast<uint32_t>(std::max(rect.Y1, 0)), opacity, eraser, mode);
}

// Changes the layer's maps and parameters, so a caller that records undo must copy them first. The
// maps hold one byte per pixel and start at zero; existing ones are kept.
void EnginePainting::PrepareLayerPhysics(Layer& layer, const BrushTip& tip, bool keepsMaps) {
    const size_t mapBytes = static_cast<size_t>(layer.Width) * layer.Height;
    // Tips with neither thickness nor depth leave the layer's impasto settings alone.
    if (tip.PaintThickness > 0 || tip.ImpastoDepth > 0) {
        layer.ImpastoDepth = tip.ImpastoDepth;
        layer.ImpastoAngle = tip.ImpastoAngle;
        layer.ImpastoAltitude = tip.ImpastoAltitude;
    }
    if (tip.PaintThickness > 0 && !layer.Heightmap) layer.Heightmap = std::vector<uint8_t>(mapBytes, 0);
    if (!StrokeTraits::IsWetStroke(tip)) return;
    if (keepsMaps) {
        if (tip.WetnessDeposit > 0 && !layer.WetnessMap) layer.WetnessMap = std::vector<uint8_t>(mapBytes, 0);
        // The paint dried since the layer was last painted.
        if (layer.WetnessMap && layer.WetnessUpdatedUnixMs > 0) {
            layer.WetnessUpdatedUnixMs = WetPaint::DecayWetnessMap(*layer.WetnessMap, layer.WetnessUpdatedUnixMs,
                                                                   layer.DryingHalfLifeSecs, engine_.WallClock())
                                             .LastUpdate;
        }
    }
    // The tip's half-life is stored only after the decay above, so the time already passed dries
    // at the layer's earlier rate. A value of zero or less leaves that rate in place.
    if (tip.DryingHalfLife > 0) layer.DryingHalfLifeSecs = tip.DryingHalfLife;
}

}  // namespace zamo
