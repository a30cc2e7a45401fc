/*
 * Draws lines, rectangles, ellipses, flood fills, gradients and whole brush strokes onto a layer.
 * The shapes, fill and gradient go through DrawPrimitive, which takes a history label, an optional
 * canvas box and a callback; the callback paints in layer coordinates and returns the layer
 * rectangle it touched. A brush stroke runs its own longer path: grow the layer, copy its state,
 * paint each mirrored branch, then composite, apply the transparency lock and record history. That
 * order matters, because the copies, spans and masks are sized from the grown layer.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "brush/DrawOps.h"
#include "brush/StrokeOps.h"
#include "core/Assert.h"
#include "engine/Engine.h"
#include "engine/EnginePainting.Primitive.h"
#include "engine/EnginePainting.h"
#include "engine/LayerPixelOps.h"
#include "engine/StrokeTraits.h"

namespace zamo {
namespace {

using Bounds = std::array<float, 4>;

// The shape's box widened by pad, corners in any order.
Bounds Padded(float x1, float y1, float x2, float y2, float pad) {
    // Corners (10, 20) and (4, 5) with pad 1.5 give {2.5, 3.5, 11.5, 21.5}: left, top, right,
    // bottom.
    return {std::min(x1, x2) - pad, std::min(y1, y2) - pad, std::max(x1, x2) + pad, std::max(y1, y2) + pad};
}

// Outlines are at least one pixel wide; NaN draws one.
float OutlineWidth(float thickness) { return thickness >= 1 ? thickness : 1; }

// Half the width lies on either side of the path, and one more pixel is added as margin: width 3
// pads by 2.5.
float OutlinePad(float width) { return width * 0.5f + 1; }

}  // namespace

void EnginePainting::DrawLine(float x0, float y0, float x1, float y1, const Rgba& colour, float thickness) {
    const float width = OutlineWidth(thickness);
    const Bounds bounds = Padded(x0, y0, x1, y1, OutlinePad(width));
    DrawPrimitive("Line", bounds, [&](Layer& layer, DrawOps::SelectionMask mask, float ox, float oy) {
        // Only the end points are shifted into layer space. The box stays in canvas space, because
        // LayerRectOfCanvasBox takes a canvas box.
        DrawOps::DrawLine(layer, colour, mask, x0 - ox, y0 - oy, x1 - ox, y1 - oy, width);
        return LayerPixelOps::LayerRectOfCanvasBox(layer, bounds[0], bounds[1], bounds[2], bounds[3]);
    });
}

// The corners may come in any order and are sorted first. Thickness has no effect on a filled
// rectangle, whose box gets no padding.
void EnginePainting::DrawRect(float x1, float y1, float x2, float y2, const Rgba& colour, bool fill, float thickness) {
    const float left = std::min(x1, x2), top = std::min(y1, y2), right = std::max(x1, x2), bottom = std::max(y1, y2);
    const float width = OutlineWidth(thickness);
    const Bounds bounds = Padded(left, top, right, bottom, fill ? 0 : OutlinePad(width));
    DrawPrimitive(fill ? "Filled Rectangle" : "Rectangle", bounds,
                  [&](Layer& layer, DrawOps::SelectionMask mask, float ox, float oy) {
                      const float l = left - ox, t = top - oy, r = right - ox, b = bottom - oy;
                      if (fill) {
                          DrawOps::DrawFilledRect(layer, colour, mask, l, t, r, b);
                      } else {
                          // Each edge starts where the one before it ended, so the outline closes
                          // at the top left corner.
                          DrawOps::DrawLine(layer, colour, mask, l, t, r, t, width);
                          DrawOps::DrawLine(layer, colour, mask, r, t, r, b, width);
                          DrawOps::DrawLine(layer, colour, mask, r, b, l, b, width);
                          DrawOps::DrawLine(layer, colour, mask, l, b, l, t, width);
                      }
                      return LayerPixelOps::LayerRectOfCanvasBox(layer, bounds[0], bounds[1], bounds[2], bounds[3]);
                  });
}

// The radii are measured from the centre, so the box runs from cx - rx to cx + rx. A filled
// ellipse ignores thickness.
void EnginePainting::DrawEllipse(float cx, float cy, float rx, float ry, const Rgba& colour, bool fill,
                                 float thickness) {
    const float width = OutlineWidth(thickness);
    const Bounds bounds = Padded(cx - rx, cy - ry, cx + rx, cy + ry, fill ? 0 : OutlinePad(width));
    DrawPrimitive(fill ? "Filled Ellipse" : "Ellipse", bounds,
                  [&](Layer& layer, DrawOps::SelectionMask mask, float ox, float oy) {
                      const float x = cx - ox, y = cy - oy;
                      if (fill) {
                          DrawOps::DrawFilledEllipse(layer, colour, mask, x, y, rx, ry);
                      } else {
                          // The outline is a polygon of 64 chords, 5.625 degrees apart, starting
                          // at the rightmost point. A chord strays from the true curve by about
                          // 0.0012 of the radius, so roughly half a pixel at radius 400. The last
                          // step reaches a full turn and closes the outline.
                          constexpr int kChords = 64;
                          float px = x + rx, py = y;
                          for (int i = 1; i <= kChords; ++i) {
                              const float a = static_cast<float>(i) * 2 * std::numbers::pi_v<float> / kChords;
                              const float qx = x + rx * std::cos(a), qy = y + ry * std::sin(a);
                              DrawOps::DrawLine(layer, colour, mask, px, py, qx, qy, width);
                              px = qx;
                              py = qy;
                          }
                      }
                      return LayerPixelOps::LayerRectOfCanvasBox(layer, bounds[0], bounds[1], bounds[2], bounds[3]);
                  });
}

// Takes a canvas pixel and returns false when it falls outside the active layer. With a layer
// offset of 30, x = 25 becomes -5 and nothing is filled. The subtraction is done in 64 bits so
// that extreme coordinates cannot overflow.
bool EnginePainting::FloodFill(int32_t x, int32_t y, const Rgba& colour, uint8_t tolerance) {
    const Layer* active = engine_.EditableActiveLayer();
    if (!active) return false;
    const int64_t lx = int64_t{x} - Layer::WholePixels(active->OffsetX);
    const int64_t ly = int64_t{y} - Layer::WholePixels(active->OffsetY);
    if (lx < 0 || ly < 0 || lx >= active->Width || ly >= active->Height) return false;
    return DrawPrimitive("Flood Fill", std::nullopt, [&](Layer& layer, DrawOps::SelectionMask mask, float, float) {
        DrawOps::FloodFill(layer, static_cast<int32_t>(lx), static_cast<int32_t>(ly), colour, tolerance, mask);
        return LayerPixelOps::WholeLayerRect(layer);
    });
}

// The end points are shifted into layer space and may lie outside the layer. Kind is passed on as
// a yes or no: 1 sets the flag, other values leave it off.
bool EnginePainting::ApplyGradient(const GradientParams& params) {
    return DrawPrimitive("Gradient", std::nullopt, [&](Layer& layer, DrawOps::SelectionMask mask, float ox, float oy) {
        GradientTool::ApplyGradient(layer.Pixels, layer.Width, layer.Height, params.Kind == 1, params.StartColor,
                                    params.EndColor, params.StartX - ox, params.StartY - oy, params.EndX - ox,
                                    params.EndY - oy, params.Opacity, mask);
        return LayerPixelOps::WholeLayerRect(layer);
    });
}

void EnginePainting::DrawStroke(std::span<const Point3> points, StrokePoints drawn) {
    if (points.empty()) return;
    const BrushTip tip = brushTip_.Clone();
    const Rgba colour = engine_.BrushColor;
    stroke_.Wet.reset();
    Layer* layer = engine_.EditableActiveLayer();
    if (!layer) return;
    const int32_t index = Doc().ActiveLayerIndex;

    const std::vector<std::vector<Point3>> branches = mirrorTool_.TransformStroke(points);
    // Growth comes before the copies, the scratch buffer and the target span, which all take their
    // size from the layer. A state returned here is the layer as it was before growing, and it
    // decides below which kind of history entry is written.
    std::optional<LayerGeometryState> grown = GrowLayerForStrokeBranches(*layer, branches, tip);
    const uint64_t pixelBytes = uint64_t{layer->Width} * layer->Height * 4;
    // When the pixel buffer does not have the full size, the baseline is all zeros: a 100 x 50
    // layer needs 20000 bytes.
    std::vector<uint8_t> before = layer->Pixels.size() == pixelBytes
                                      ? layer->Pixels.Bytes()
                                      : std::vector<uint8_t>(static_cast<size_t>(pixelBytes), 0);
    const uint64_t generation = layer->ContentGeneration();
    // Both maps and the physical parameters are copied before PrepareLayerPhysics, which can
    // create the maps and dry the wetness. Copied later, those changes would be missing from the
    // undo entry.
    const std::optional<std::vector<uint8_t>> wetnessBefore = layer->WetnessMap;
    const std::optional<std::vector<uint8_t>> heightmapBefore = layer->Heightmap;
    const PhysicalParamsSnapshot paramsBefore = LayerPixelOps::CapturePhysicalParams(*layer);
    const bool specialised = StrokeTraits::IsSpecializedStyle(tip.Style);
    PrepareLayerPhysics(*layer, tip, specialised);

    bool toScratch = false;
    if (StrokeTraits::ShouldUseStrokeScratch(tip)) {
        toScratch = stroke_.PrepareScratch(layer->Width, layer->Height);
    }
    const std::span<uint8_t> target = toScratch ? stroke_.Scratch->Bytes() : std::span<uint8_t>(layer->Pixels);
    // In scratch mode the dabs build up by flow alone, and the tip's opacity, blend mode and the
    // eraser are applied once to the finished stroke. Painting straight to the layer uses opacity
    // and eraser at once, with the old pixels as base.
    const float opacity = toScratch ? std::clamp(tip.Flow, 0.0f, 1.0f) : tip.Opacity;
    const bool eraser = !toScratch && engine_.Eraser;
    const std::optional<std::span<const uint8_t>> base =
        toScratch ? std::nullopt : std::optional<std::span<const uint8_t>>(before);
    const float d = StrokeTraits::BrushDirtyRadius(tip);
    // The layer-local selection mask is fetched after growth, since growing drops the earlier cut.
    const DabOps::DabTarget dabs{target, static_cast<int32_t>(layer->Width), static_cast<int32_t>(layer->Height),
                                 engine_.Selection().LayerLocalSelectionMask(*layer)};
    const std::vector<uint8_t> stamp = StrokeTraits::BrushBitmapStamp(tip).value_or(std::vector<uint8_t>{});
    const std::shared_ptr<const TipSections> sections = TipSections::Prepare(&tip);
    const auto ox = static_cast<float>(Layer::WholePixels(layer->OffsetX));
    const auto oy = static_cast<float>(Layer::WholePixels(layer->OffsetY));

    for (const std::vector<Point3>& branch : branches) {
        // The shifted points are a copy, because the canvas positions in branch are needed again
        // for the painted box.
        std::vector<Point3> local(branch);
        for (Point3& p : local) {
            p.X -= ox;
            p.Y -= oy;
        }
        if (specialised) {
            StrokeOps::StrokeSettings c = StrokeOps::StrokeSettings::ForTip(tip);
            c.Target = dabs;
            c.Points = local;
            c.Colour = colour;
            c.Opacity = opacity;
            c.Eraser = eraser;
            c.BaseSnapshot = base;
            c.TimeDynamicsLength = StrokeTraits::StrokePolylineLength(local);
            c.BitmapStamp = stamp;
            c.Sections = sections.get();
            c.BuildUp = false;
            // Points drawn apart each get their own pipeline run over a single point, with a time
            // dynamics length of zero, so no segment joins them.
            if (drawn == StrokePoints::Apart) {
                c.TimeDynamicsLength = 0;
                for (const Point3& point : local) {
                    c.Points = std::span<const Point3>(&point, 1);
                    RunStrokePipeline(*layer, c, {});
                }
            } else {
                RunStrokePipeline(*layer, c, {});
            }
        } else {
            BrushTip simple = tip;
            simple.Opacity = opacity;
            DrawOps::DrawBrushStroke(dabs, local, colour, simple, eraser, {}, base);
        }
        const std::array<float, 4> box = *StrokeTraits::PointBounds(branch);
        engine_.MarkPaintedRegion(
            *layer, LayerPixelOps::LayerRectOfCanvasBox(*layer, box[0] - d, box[1] - d, box[2] + d, box[3] + d));
    }
    layer->MarkContentChanged();
    layer->EffectCache.Invalidate();
    // Compositing has to come before ReleaseScratch, because it reads the scratch pixels. The
    // transparency lock follows, so that it acts on the final result.
    if (toScratch) {
        CompositeStrokeScratchRegion(*layer, before, engine_.Eraser, tip.BlendMode, tip.Opacity,
                                     LayerPixelOps::WholeLayerRect(*layer));
    }
    stroke_.ReleaseScratch();
    if (LayerPixelOps::IsTransparencyLocked(*layer)) LayerPixelOps::ApplyTransparencyLock(layer->Pixels, before);
    stroke_.Wet.reset();
    engine_.MarkDocumentChanged();

    std::string label = StrokeLabel(tip.Style);
    Document& document = engine_.RecordingDocument();
    // A layer that changed size needs its full geometry before and after, so the entry holds two
    // whole states instead of a pixel change.
    if (grown) {
        document.PushLayerGeometrySnapshot(index, std::move(*grown), LayerPixelOps::CaptureLayerGeometryState(*layer),
                                           std::move(label));
        return;
    }
    // An unchanged map yields nullopt, so the entry carries a before and after pair only for maps
    // the stroke altered.
    auto change = [](const std::optional<std::vector<uint8_t>>& was, const std::optional<std::vector<uint8_t>>& is) {
        return LayerOps::SeqEqual(was, is) ? std::nullopt : std::optional<AuxMapSnapshot>(AuxMapSnapshot{was, is});
    };
    document.PushDrawSnapshotSubRect(index, std::move(before), layer->Pixels, LayerPixelOps::WholeLayerRect(*layer),
                                     std::move(label), change(wetnessBefore, layer->WetnessMap),
                                     change(heightmapBefore, layer->Heightmap), paramsBefore,
                                     LayerPixelOps::CapturePhysicalParams(*layer), generation);
}

}  // namespace zamo
