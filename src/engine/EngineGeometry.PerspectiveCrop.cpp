// The perspective crop (a skewed quad of the canvas straightened into an
// upright canvas of its own) and the straighten (the whole canvas turned by
// an angle onto a canvas that holds all of it), every layer at once through
// the same projective map.
#include "engine/EngineGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <variant>

#include "document/PlacedGraphicGeometry.h"
#include "document/VectorShapeExtensions.h"
#include "engine/Engine.h"
#include "engine/LayerResample.h"
#include "filter/PerspectiveCropOps.h"

namespace zamo {

namespace {

using PerspectiveCropOps::Homography;

// Output pixel (x, y) of the new canvas and where it lay on the old one.
// The maps take canvas points; PixelShift is where a pixel's sample lies in
// its square (0 at its corner, 0.5 at its centre, which a turn needs so that
// the pixels turn about the same point as the shapes and guides).
struct Rectifier {
    Homography ToNew;
    Homography ToOld;
    int32_t Width = 0;
    int32_t Height = 0;
    double PixelShift = 0;

    bool Source(float x, float y, float& sx, float& sy) const {
        const PointD p = PerspectiveCropOps::Apply(ToOld, {x + PixelShift, y + PixelShift});
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
        sx = static_cast<float>(p.X - PixelShift);
        sy = static_cast<float>(p.Y - PixelShift);
        return true;
    }
    PointF Target(PointF p) const {
        const PointD q = PerspectiveCropOps::Apply(ToNew, {p.X, p.Y});
        return {static_cast<float>(q.X), static_cast<float>(q.Y)};
    }

    // A grid of one byte per pixel (a mask) whose (0, 0) lies at canvas
    // (left, top), resampled bilinearly onto the new canvas; outside reads
    // as outside.
    std::vector<uint8_t> Resample(std::span<const uint8_t> grid, int64_t left, int64_t top, int64_t width,
                                  int64_t height, uint8_t outside) const {
        std::vector<uint8_t> out(static_cast<size_t>(Width) * static_cast<size_t>(Height), outside);
        const auto at = [&](int64_t x, int64_t y) -> float {
            return x < 0 || y < 0 || x >= width || y >= height ? outside : grid[static_cast<size_t>(y * width + x)];
        };
        ParallelFor(
            0, Height,
            [&](int64_t begin, int64_t end) {
                for (int64_t y = begin; y < end; ++y) {
                    for (int32_t x = 0; x < Width; ++x) {
                        float sx = 0, sy = 0;
                        if (!Source(static_cast<float>(x), static_cast<float>(y), sx, sy)) continue;
                        const float lx = sx - static_cast<float>(left), ly = sy - static_cast<float>(top);
                        if (!(std::fabs(lx) < 1e9f && std::fabs(ly) < 1e9f)) continue;
                        const auto x0 = static_cast<int64_t>(std::floor(lx)), y0 = static_cast<int64_t>(std::floor(ly));
                        const float fx = lx - static_cast<float>(x0), fy = ly - static_cast<float>(y0);
                        // The same weighting as the layer's pixels get, so
                        // a mask painted from a layer's alpha stays equal.
                        const float gx = 1.0f - fx, gy = 1.0f - fy;
                        const float v = (at(x0, y0 + 1) * gx + at(x0 + 1, y0 + 1) * fx) * fy +
                                        (at(x0, y0) * gx + at(x0 + 1, y0) * fx) * gy;
                        out[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] =
                            RoundToByte(v);
                    }
                }
            },
            8);
        return out;
    }
};

// A rectangle (an artboard's) on the new canvas: the box around its four
// corners as the crop maps them, clipped to the canvas. Edges within a
// thousandth of a pixel of a whole one are taken as that one, so that an
// upright crop keeps them; a corner that maps to no finite point leaves the
// whole canvas.
PixelRect StraightenRect(const PixelRect& rect, const Rectifier& rectify) {
    constexpr float slack = 1e-3f;
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    const auto x0 = static_cast<float>(rect.X0), y0 = static_cast<float>(rect.Y0);
    const auto x1 = static_cast<float>(rect.X1), y1 = static_cast<float>(rect.Y1);
    for (const PointF corner : {PointF{x0, y0}, PointF{x1, y0}, PointF{x1, y1}, PointF{x0, y1}}) {
        const PointF p = rectify.Target(corner);
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) {
            left = top = -INFINITY;
            right = bottom = INFINITY;
            break;
        }
        left = std::min(left, p.X);
        top = std::min(top, p.Y);
        right = std::max(right, p.X);
        bottom = std::max(bottom, p.Y);
    }
    const auto edge = [](float v, int32_t low, int32_t high) {
        return static_cast<int32_t>(std::clamp(v, static_cast<float>(low), static_cast<float>(high)));
    };
    PixelRect placed;
    placed.X0 = edge(std::floor(left + slack), 0, rectify.Width);
    placed.Y0 = edge(std::floor(top + slack), 0, rectify.Height);
    placed.X1 = edge(std::ceil(right - slack), placed.X0, rectify.Width);
    placed.Y1 = edge(std::ceil(bottom - slack), placed.Y0, rectify.Height);
    return placed;
}

void StraightenFrame(ArtboardFrame& frame, const Rectifier& rectify) {
    const PixelRect placed = StraightenRect({frame.Left, frame.Top, frame.Right, frame.Bottom}, rectify);
    frame.Left = placed.X0;
    frame.Top = placed.Y0;
    frame.Right = placed.X1;
    frame.Bottom = placed.Y1;
}

// A text whose box the crop only moves, or grows alike both ways, is laid
// out again where its pixels went and at their size; one that it turns as a
// whole (a straighten) stays text too, its angle turned with its pixels. A
// text the crop skews or stretches is no layout of its data: it is kept as
// its pixels, as the canvas would otherwise draw it level and at its old size
// from its data.
void StraightenText(const Layer& layer, TextData& text, int64_t left, int64_t top, const Rectifier& rectify) {
    const auto x0 = static_cast<float>(left), y0 = static_cast<float>(top);
    const float x1 = x0 + static_cast<float>(layer.Width), y1 = y0 + static_cast<float>(layer.Height);
    const PointF a = rectify.Target({x0, y0}), b = rectify.Target({x1, y0});
    const PointF c = rectify.Target({x1, y1}), d = rectify.Target({x0, y1});
    const float sx = (b.X - a.X) / std::max(1.0f, x1 - x0), sy = (d.Y - a.Y) / std::max(1.0f, y1 - y0);
    const auto near = [](float u, float v) { return std::fabs(u - v) <= 0.5f; };
    const bool upright = near(a.Y, b.Y) && near(a.X, d.X) && near(c.X, b.X) && near(c.Y, d.Y);
    // Turned whole: the box keeps its sides and corners, and is not mirrored.
    const bool turned = near(std::hypot(b.X - a.X, b.Y - a.Y), x1 - x0) &&
                        near(std::hypot(d.X - a.X, d.Y - a.Y), y1 - y0) && near(c.X, b.X + d.X - a.X) &&
                        near(c.Y, b.Y + d.Y - a.Y) && (b.X - a.X) * (d.Y - a.Y) - (b.Y - a.Y) * (d.X - a.X) > 0;
    const double turn = std::atan2(b.Y - a.Y, b.X - a.X);
    const float side = std::max(x1 - x0, y1 - y0);
    const PointF anchor = rectify.Target({text.X, text.Y});
    text.X = anchor.X;
    text.Y = anchor.Y;
    // A turn of a hundredth of a degree or less is no turn of a text.
    if (turned && std::fabs(turn) * 180.0 / std::numbers::pi > 0.01) {
        // A turned text is laid out about its anchor's pixel centre; where the
        // map turns pixels about their centres, the anchor moves by the turn
        // of that half pixel.
        const double cs = std::cos(turn), sn = std::sin(turn), shift = rectify.PixelShift;
        text.X += static_cast<float>(shift * (cs - sn - 1));
        text.Y += static_cast<float>(shift * (sn + cs - 1));
        double angle = std::remainder(text.Angle + turn * 180.0 / std::numbers::pi, 360.0);
        if (angle <= -180) angle += 360;
        text.Angle = static_cast<float>(angle);
    } else if (upright && sx > 0 && std::fabs(sx - sy) * side <= 1.0f) {
        text.ScaleWithPixels((sx + sy) * 0.5f);
    } else {
        text.IsEditable = false;
    }
}

}  // namespace

bool EngineGeometry::PerspectiveCrop(std::span<const PointD> corners, int32_t width, int32_t height) {
    const std::optional<Homography> toNew = PerspectiveCropOps::RectifyingHomography(corners, width, height);
    return toNew && MapDocument(*toNew, width, height, 0.0, "Perspective Crop");
}

bool EngineGeometry::Straighten(double degrees) {
    const Document& doc = Doc();
    if (!std::isfinite(degrees) || doc.Width <= 0 || doc.Height <= 0) return false;
    const double turn = std::remainder(degrees, 360.0);
    if (std::fabs(turn) < 1e-6) return false;
    const double radians = turn * std::numbers::pi / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    const double w = doc.Width, h = doc.Height;
    // The box around the turned canvas; a sine or cosine left over from a
    // quarter turn adds no pixel.
    constexpr double slack = 1e-6;
    const double boxWidth = std::ceil(w * std::fabs(c) + h * std::fabs(s) - slack);
    const double boxHeight = std::ceil(w * std::fabs(s) + h * std::fabs(c) - slack);
    if (!DocumentTransforms::FitsPixelLimit(static_cast<uint64_t>(boxWidth), static_cast<uint64_t>(boxHeight)))
        return false;
    // Clockwise on the canvas (y down) about the centre, which lands on the
    // centre of the box.
    const double cx = w / 2, cy = h / 2, nx = boxWidth / 2, ny = boxHeight / 2;
    const Homography toNew{c, -s, nx - (c * cx - s * cy), s, c, ny - (s * cx + c * cy), 0, 0, 1};
    return MapDocument(toNew, static_cast<int32_t>(boxWidth), static_cast<int32_t>(boxHeight), 0.5, "Straighten");
}

bool EngineGeometry::MapDocument(const std::array<double, 9>& toNew, int32_t width, int32_t height, double pixelShift,
                                 const std::string& label) {
    const std::optional<Homography> toOld = PerspectiveCropOps::Invert(toNew);
    if (!toOld) return false;
    const Rectifier rectify{toNew, *toOld, width, height, pixelShift};
    const int32_t oldWidth = Doc().Width, oldHeight = Doc().Height;
    const LayerResample::OutputRect canvas{0, 0, width, height};

    // A mask is straightened onto the whole new canvas.
    const auto straightenMask = [&](Layer& layer) {
        if (!layer.MaskBounds || !layer.Mask) return;
        const LayerMaskBounds b = *layer.MaskBounds;
        const int64_t mw = int64_t{b.Right} - b.Left, mh = int64_t{b.Bottom} - b.Top;
        if (mw > 0 && mh > 0 && layer.Mask->size() >= static_cast<size_t>(mw * mh)) {
            layer.Mask = rectify.Resample(*layer.Mask, b.Left, b.Top, mw, mh, layer.MaskDefaultColor);
            layer.MaskBounds = LayerMaskBounds{0, 0, height, width};
        } else {
            layer.Mask.reset();
            layer.MaskBounds.reset();
        }
    };
    const auto change = [&](Layer& layer) -> std::optional<std::vector<uint8_t>> {
        straightenMask(layer);
        if (layer.Type == LayerType::Group) {
            // A group holds no pixels; an artboard's frame becomes the
            // upright box around where its corners went.
            if (layer.ArtboardFrame) StraightenFrame(*layer.ArtboardFrame, rectify);
            return std::nullopt;
        }
        // The buffer's pixels lie at the layer's canvas origin (a text
        // layer's includes its layout offset); the sampler reads them at
        // the layer's own offset.
        const PlacedGraphicGeometry::CanvasQuad quad(layer);
        const auto [ox, oy] = layer.CanvasOrigin();
        const float shiftX = layer.OffsetX - static_cast<float>(ox), shiftY = layer.OffsetY - static_cast<float>(oy);
        const bool holds =
            layer.Width > 0 && layer.Height > 0 && layer.Pixels.size() >= size_t{layer.Width} * layer.Height * 4;
        PixelBuffer pixels =
            !holds ? PixelBuffer(size_t(width) * size_t(height) * 4, 0)
                   : LayerResample::Resample(layer, canvas, LayerResample::Interpolation::Bilinear, std::nullopt,
                                             oldWidth, oldHeight, [&](float x, float y, float& sx, float& sy) {
                                                 if (!rectify.Source(x, y, sx, sy)) return false;
                                                 sx += shiftX;
                                                 sy += shiftY;
                                                 return true;
                                             });
        // The paint maps belonged to the pixels as they were; a shape's effect
        // shape and stroke are straightened with its pixels.
        layer.Heightmap.reset();
        layer.WetnessMap.reset();
        const Layer::PlaneMap straighten = [&, ox = ox, oy = oy](std::span<const uint8_t> plane) {
            return rectify.Resample(plane, ox, oy, layer.Width, layer.Height, 0);
        };
        layer.MapEffectPlanes(straighten, straighten);
        if (auto* vector = std::get_if<VectorData>(&layer.Data)) {
            for (VectorShape& shape : vector->Shapes) {
                if (auto* path = std::get_if<FreePathShape>(&shape)) {
                    for (PointF& p : path->Pts) p = rectify.Target(p);
                    continue;
                }
                const VectorShapeBase& base = ShapeBase(shape);
                const PointF a = rectify.Target({base.X1, base.Y1}), b = rectify.Target({base.X2, base.Y2});
                shape = VectorShapeExtensions::WithCoordsDirect(shape, a.X, a.Y, b.X, b.Y);
            }
        }
        float originX = 0, originY = 0;
        if (auto* text = std::get_if<TextData>(&layer.Data)) {
            StraightenText(layer, *text, ox, oy, rectify);
            originX = -static_cast<float>(Layer::WholePixels(text->OffsetX));
            originY = -static_cast<float>(Layer::WholePixels(text->OffsetY));
        }
        layer.Width = static_cast<uint32_t>(width);
        layer.Height = static_cast<uint32_t>(height);
        layer.OffsetX = originX;
        layer.OffsetY = originY;
        quad.Place(layer, [&](const PointD& p) { return PerspectiveCropOps::Apply(rectify.ToNew, p); });
        return std::exchange(layer.Pixels, std::move(pixels));
    };
    const CanvasMaskMap carry{
        [&](std::span<const uint8_t> mask) { return rectify.Resample(mask, 0, 0, oldWidth, oldHeight, 0); }, width,
        height};
    Document& document = engine_.RecordingDocument();
    const bool changed = engine_.Selection().CarrySelectionThrough(carry, [&] {
        // Paths, vector masks and guides go where the same map takes their
        // points, as the vector shapes do.
        const DocumentTransforms::CanvasPlacement place{
            [&](const PixelRect& rect) { return StraightenRect(rect, rectify); },
            [&](double x, double y) {
                const PointD p = PerspectiveCropOps::Apply(toNew, {x, y});
                return std::pair{p.X, p.Y};
            }};
        return DocumentTransforms::ReplaceCanvas(document, width, height, change, place, label);
    });
    if (changed && engine_.vectorRasterizer_)
        for (const auto& layer : Doc().Layers)
            if (layer->Type != LayerType::Group && std::holds_alternative<VectorData>(layer->Data))
                engine_.RedrawVectorLayer(*layer);
    AfterDocumentGeometry(changed);
    return changed;
}

}  // namespace zamo
