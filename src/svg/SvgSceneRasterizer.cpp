#include "svg/SvgSceneRasterizer.h"

#include <algorithm>
#include <cmath>

#include "composite/BlendOps.h"
#include "core/Errors.h"
#include "core/Numerics.h"
#include "svg/PathStrokeOutliner.h"
#include "svg/SvgSceneRasterizerDetail.h"
#include "svg/SvgSceneRenderer.h"
#include "vector/ScanlineFill.h"

namespace zamo::svg::SvgSceneRasterizer {

namespace Detail {

namespace {
// Scratch layers this thread may keep for reuse, by bytes, so that a few
// huge layers are not held for the life of the thread.
constexpr size_t RetainedScratchBytes = size_t{64} << 20;
thread_local std::vector<std::shared_ptr<Layer>> freeLayers;
thread_local size_t retainedBytes = 0;
}  // namespace

ScratchLayer::ScratchLayer(uint32_t width, uint32_t height, const char* name) {
    size_ = static_cast<size_t>(width) * height * 4;
    if (!freeLayers.empty()) {
        layer_ = std::move(freeLayers.back());
        freeLayers.pop_back();
        retainedBytes -= layer_->Pixels.size();
        layer_->Name = name;
        layer_->Width = width;
        layer_->Height = height;
    } else {
        layer_ = Layer::WithPixels(name, width, height, {}, LayerType::Vector);
    }
    // A buffer of another size is replaced rather than refilled, so every
    // scratch buffer holds exactly its size and the retained bytes count
    // what is kept.
    if (layer_->Pixels.size() == size_)
        layer_->Pixels.assign(size_, 0);
    else
        layer_->Pixels = std::vector<uint8_t>(size_, 0);
}

ScratchLayer::~ScratchLayer() {
    const size_t bytes = layer_->Pixels.size();
    if (retainedBytes + bytes > RetainedScratchBytes) return;
    retainedBytes += bytes;
    freeLayers.push_back(std::move(layer_));
}

size_t LayerBytes(const Layer& layer) { return static_cast<size_t>(layer.Width) * layer.Height * 4; }

vector::PointList ToTuples(std::span<const SvgPoint> points) {
    vector::PointList out;
    out.reserve(points.size());
    for (const SvgPoint p : points) out.push_back({p.X, p.Y});
    return out;
}

vector::Outline ToTuples(const SvgPolygonList& contours) {
    vector::Outline out;
    out.reserve(contours->size());
    for (const auto& c : *contours)
        if (c->size() >= 3) out.push_back(ToTuples(*c));
    return out;
}

void FillContours(const Canvas& canvas, const vector::Outline& contours, const Rgba& color, bool evenOdd) {
    if (canvas.X0 == 0 && canvas.Y0 == 0) {
        vector::VectorOps::FillContours(canvas.Target, contours, color, evenOdd);
        return;
    }
    vector::Outline shifted = contours;
    for (auto& c : shifted)
        for (auto& p : c) {
            p.X -= static_cast<float>(canvas.X0);
            p.Y -= static_cast<float>(canvas.Y0);
        }
    vector::VectorOps::FillContours(canvas.Target, shifted, color, evenOdd);
}

void BlendPixel(const Canvas& canvas, int32_t x, int32_t y, const Rgba& color) {
    vector::VectorOps::BlendPixelPublic(canvas.Target, x - canvas.X0, y - canvas.Y0, color);
}

namespace {

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

PixelBox Within(const PixelBox& box, const Canvas& canvas) {
    return {std::max(box.X0, canvas.X0), std::max(box.Y0, canvas.Y0), Clamp32(std::min<int64_t>(box.X1, canvas.X1())),
            Clamp32(std::min<int64_t>(box.Y1, canvas.Y1()))};
}

PixelBox Intersect(const PixelBox& a, const PixelBox& b) {
    return {std::max(a.X0, b.X0), std::max(a.Y0, b.Y0), std::min(a.X1, b.X1), std::min(a.Y1, b.Y1)};
}

PixelBox Union(const PixelBox& a, const PixelBox& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.X0, b.X0), std::min(a.Y0, b.Y0), std::max(a.X1, b.X1), std::max(a.Y1, b.Y1)};
}

// The pixels around the points seen, widened by pad; span ends reach one
// pixel beyond their crossing.
PixelBox Around(const SvgBoundsBuilder& b, float pad) {
    if (!b.Found) return {};
    // Widened in 64 bits: a box at the end of the integer range stays there.
    const auto widen = [](float v, int64_t by) { return Clamp32(int64_t{SaturateToInt32(v)} + by); };
    return {widen(std::floor(b.MinX - pad), -1), widen(std::floor(b.MinY - pad), -1), widen(std::ceil(b.MaxX + pad), 2),
            widen(std::ceil(b.MaxY + pad), 2)};
}

void Include(SvgBoundsBuilder& b, const SvgPolygonList& contours) {
    for (const auto& c : *contours)
        for (const SvgPoint p : *c) b.Include(p);
}

}  // namespace

PixelBox FilterBox(const SvgSceneFilterCommand& f) {
    return {f.X, f.Y, Clamp32(int64_t{f.X} + f.Width), Clamp32(int64_t{f.Y} + f.Height)};
}

PixelBox BoxOf(const vector::Outline& contours, const Canvas& canvas) {
    SvgBoundsBuilder b;
    for (const auto& c : contours)
        for (const auto& p : c) b.Include({p.X, p.Y});
    return Within(Around(b, 0), canvas);
}

std::optional<PixelBox> ReachOf(const SvgSceneRenderNode& node) {
    if (const auto* leaf = dynamic_cast<const SvgSceneLeafRenderNode*>(&node)) {
        const SvgSceneDrawItem& item = leaf->Item;
        if (item.Filter) return FilterBox(*item.Filter);
        if (item.Text) return std::nullopt;
        PixelBox box;
        if (item.Fill) {
            SvgBoundsBuilder b;
            Include(b, item.Fill->Contours);
            box = Around(b, 0);
        }
        if (const auto& stroke = item.Stroke) {
            if (stroke->MarkerStart || stroke->MarkerMid || stroke->MarkerEnd) return std::nullopt;
            // Miter joins reach half the width times the limit, square caps
            // half the width times the square root of 2.
            const float limit = std::isfinite(stroke->MiterLimit) ? std::max(stroke->MiterLimit, 1.5f) : 4.0f;
            const float pad = stroke->Width > 0 ? stroke->Width * 0.5f * limit : 0.0f;
            if (!std::isfinite(pad)) return std::nullopt;
            SvgBoundsBuilder b;
            for (const SvgPoint p : *stroke->Polyline) b.Include(p);
            box = Union(box, Around(b, pad));
        }
        return box;
    }
    const auto* group = dynamic_cast<const SvgSceneGroupRenderNode*>(&node);
    if (!group || group->ClipsAll) return PixelBox{};
    std::optional<PixelBox> box = PixelBox{};
    if (const auto& f = group->Filter) {
        box = FilterBox(*f);
    } else {
        for (const auto& child : *group->Children) {
            const auto reach = ReachOf(*child);
            if (!reach) {
                box.reset();
                break;
            }
            box = Union(*box, *reach);
        }
    }
    const auto limit = [&](const PixelBox& region) { box = box ? Intersect(*box, region) : region; };
    if (group->Clip) {
        SvgBoundsBuilder b;
        Include(b, group->Clip->Contours);
        Include(b, group->Clip->OtherRuleContours);
        limit(Around(b, 0));
    }
    if (group->Mask) {
        SvgBoundsBuilder b;
        for (const auto& shape : *group->Mask->Shapes) Include(b, shape.Contours);
        limit(Around(b, 0));
    }
    return box;
}

void CompositeInto(const Canvas& canvas, std::span<const uint8_t> buffer, uint32_t w, uint32_t h, int32_t x0,
                   int32_t y0, SvgBlendMode mode, float opacity) {
    if (!(opacity > 0)) return;
    const BlendMode m = TranslateBlendMode(mode);
    const PixelBox box = Within(PixelBox{x0, y0, Clamp32(int64_t{x0} + w), Clamp32(int64_t{y0} + h)}, canvas);
    if (box.Empty()) return;
    const auto cols = static_cast<size_t>(box.X1 - box.X0);
    for (int32_t y = box.Y0; y < box.Y1; ++y) {
        const size_t from = (static_cast<size_t>(y - y0) * w + static_cast<size_t>(box.X0 - x0)) * 4;
        const size_t to =
            (static_cast<size_t>(y - canvas.Y0) * canvas.Width + static_cast<size_t>(box.X0 - canvas.X0)) * 4;
        BlendOps::BlendRowSkippingTransparent({&canvas.Target.Pixels[to], cols * 4}, buffer.subspan(from, cols * 4), m,
                                              nullptr, opacity);
    }
}

void PaintCoverage(ScratchLayer& coverage, const vector::Outline& contours, bool evenOdd) {
    FillContours(coverage.Get(), contours, Rgba{255, 255, 255, 255}, evenOdd);
}

vector::Outline StrokeOutline(std::span<const SvgPoint> polyline, bool closed, SvgLineCap cap, SvgLineJoin join,
                              std::span<const float> dashes, float width, float miterLimit, float dashOffset) {
    vector::Outline out;
    for (const auto& polygon :
         PathStrokeOutliner::BuildOutline(polyline, closed, cap, join, dashes, width, miterLimit, dashOffset))
        if (polygon.size() >= 3) out.push_back(ToTuples(polygon));
    return out;
}

namespace {

// The user-space bounds of layer-space points under the inverse matrix.
SvgBounds UserBounds(const vector::Outline& contours, const SvgMatrix& inverse) {
    SvgBoundsBuilder b;
    for (const auto& c : contours)
        for (const auto& p : c) b.Include(inverse.Apply({p.X, p.Y}));
    return b.Result();
}

int32_t RasterizeNode(const Canvas& layer, const SvgSceneRenderNode& node, int depth);

int32_t RasterizeGroup(const Canvas& layer, const SvgSceneGroupRenderNode& group, int depth) {
    if (group.ClipsAll) return 0;
    // The group's buffer covers what its content can reach on this canvas.
    const auto reach = ReachOf(group);
    const PixelBox canvasBox{layer.X0, layer.Y0, Clamp32(layer.X1()), Clamp32(layer.Y1())};
    const PixelBox box = reach ? Within(*reach, layer) : canvasBox;
    if (box.Empty()) return 0;
    const auto w = static_cast<uint32_t>(box.X1 - box.X0), h = static_cast<uint32_t>(box.Y1 - box.Y0);
    // Past the depth limit a plain group adds nothing but a buffer; one
    // that composites differently still draws, without isolation.
    if (depth >= GroupDepthLimit(w, h)) {
        int32_t count = 0;
        for (const auto& child : *group.Children) count += RasterizeNode(layer, *child, depth);
        return count;
    }
    ScratchLayer buffer(w, h, "svg-group");
    const Canvas inner(buffer.Get(), box.X0, box.Y0);
    int32_t count = 0;
    for (const auto& child : *group.Children) count += RasterizeNode(inner, *child, depth + 1);
    const auto iw = static_cast<int32_t>(w), ih = static_cast<int32_t>(h);
    // The filter runs over the content first (its region is the buffer);
    // a region too large for the chain's buffers leaves the content as drawn.
    if (group.Filter && count != 0 && static_cast<int64_t>(w) * h <= MaxFilterPixels) {
        Premultiply(buffer.Bytes());
        ApplyFilterChain(buffer.Bytes(), iw, ih, *group.Filter);
        Unpremultiply(buffer.Bytes());
    }
    if (group.Clip) ApplyClipStencil(buffer.Bytes(), iw, ih, *group.Clip, box.X0, box.Y0);
    if (group.Mask)
        ApplyMaskStencil(buffer.Bytes(), iw, ih, group.Mask->Shapes, group.Mask->FillRule, group.Mask->Luminance,
                         box.X0, box.Y0);
    CompositeInto(layer, buffer.Bytes(), w, h, box.X0, box.Y0, group.BlendMode, group.Opacity);
    return count;
}

int32_t RasterizeNode(const Canvas& layer, const SvgSceneRenderNode& node, int depth) {
    if (const auto* leaf = dynamic_cast<const SvgSceneLeafRenderNode*>(&node)) return RasterizeItem(layer, leaf->Item);
    if (const auto* group = dynamic_cast<const SvgSceneGroupRenderNode*>(&node))
        return RasterizeGroup(layer, *group, depth);
    throw InvalidOperationError("Unable to cast the render node to a leaf or group node.");
}

int32_t PaintFill(const Canvas& layer, const SvgSceneFillCommand& fill) {
    if (fill.Pattern && fill.Pattern->IsUsable()) return PaintPatternFill(layer, *fill.Pattern, fill);
    const bool evenOdd = fill.FillRule == SvgFillRule::EvenOdd;
    if (fill.Gradient && fill.Gradient->IsUsable()) {
        const auto contours = ToTuples(fill.Contours);
        return PaintGradient(layer, *fill.Gradient, contours, evenOdd, fill.Alpha, fill.Transform, contours);
    }
    Rgba color;
    if (!TryResolveColor(fill.Paint, fill.Alpha, color)) return 0;
    const auto contours = ToTuples(fill.Contours);
    if (contours.empty()) return 0;
    FillContours(layer, contours, color, evenOdd);
    return 1;
}

int32_t PaintStroke(const Canvas& layer, const SvgSceneStrokeCommand& stroke) {
    int32_t count = PaintMarkers(layer, stroke);
    const float width = stroke.Width;
    if (!(width > 0) || stroke.Polyline->size() < 2) return count;
    const bool gradient = stroke.Gradient && stroke.Gradient->IsUsable();
    const bool pattern = !gradient && stroke.Pattern && stroke.Pattern->IsUsable();
    Rgba color;
    if (!gradient && !pattern && !TryResolveColor(stroke.Paint, stroke.Alpha, color)) return count;
    const auto outline = StrokeOutline(*stroke.Polyline, stroke.Closed, stroke.LineCap, stroke.LineJoin,
                                       *stroke.DashArray, width, stroke.MiterLimit, stroke.DashOffset);
    if (outline.empty()) return count;
    if (gradient || pattern) {
        // Paint servers span the geometry's bounding box, not the outline's.
        const vector::Outline geometry{ToTuples(*stroke.Polyline)};
        return count +
               (gradient
                    ? PaintGradient(layer, *stroke.Gradient, outline, false, stroke.Alpha, stroke.Transform, geometry)
                    : PaintPattern(layer, *stroke.Pattern, outline, false, stroke.Alpha, stroke.Transform, geometry));
    }
    FillContours(layer, outline, color, false);
    return count + 1;
}

}  // namespace

// Paints a gradient through the contours' coverage. The gradient lives in
// the shape's user space: pixel centres are mapped back through the
// user-to-layer matrix, so user-space coordinates and bounding boxes stay
// where the file put them whatever the placement.
int32_t PaintGradient(const Canvas& layer, const SvgGradientPaint& gradient, const vector::Outline& contours,
                      bool evenOdd, float alpha, const SvgMatrix& transform, const vector::Outline& boundsContours) {
    SvgMatrix inverse;
    SvgSceneRenderer::TryInvert(transform, inverse);
    const SvgBounds bounds = UserBounds(boundsContours, inverse);
    // A bounding box without area (a straight line) gives a bounding-box
    // gradient nothing to span: SVG draws nothing then.
    if (gradient.Units == SvgGradientUnits::ObjectBoundingBox && !(bounds.Width() > 0 && bounds.Height() > 0)) return 0;
    return PaintThroughCoverage(
               layer, contours, evenOdd, alpha,
               [&](int32_t x, int32_t y) {
                   const SvgPoint p = inverse.Apply({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
                   return gradient.Sample(p.X, p.Y, bounds);
               })
               ? 1
               : 0;
}

int32_t RasterizeItem(const Canvas& layer, const SvgSceneDrawItem& item) {
    if (item.Filter) return RasterizeFiltered(layer, item, *item.Filter);
    int32_t count = 0;
    if (item.Fill) count += PaintFill(layer, *item.Fill);
    if (item.Stroke) count += PaintStroke(layer, *item.Stroke);
    if (item.Text) count += PaintText(layer, *item.Text);
    return count;
}

}  // namespace Detail

int32_t Rasterize(Layer& layer, const SvgSceneRenderPlan& plan) {
    if (layer.Pixels.size() < Detail::LayerBytes(layer))
        throw ArgumentError("The layer's pixels are fewer than its size needs.", "layer");
    int32_t count = 0;
    const Detail::Canvas canvas(layer);
    for (const auto& node : *plan.Nodes) count += Detail::RasterizeNode(canvas, *node, 0);
    return count;
}

int GroupDepthLimit(uint32_t width, uint32_t height) {
    const size_t bytes = std::max<size_t>(1, static_cast<size_t>(width) * height * 4);
    return static_cast<int>(std::clamp<size_t>(GroupBufferBytes / bytes, 2, MaxGroupDepth));
}

BlendMode TranslateBlendMode(SvgBlendMode mode) {
    static constexpr BlendMode table[] = {
        BlendMode::Normal,    BlendMode::Multiply,   BlendMode::Screen,     BlendMode::Overlay,
        BlendMode::Darken,    BlendMode::Lighten,    BlendMode::ColorDodge, BlendMode::ColorBurn,
        BlendMode::HardLight, BlendMode::SoftLight,  BlendMode::Difference, BlendMode::Exclusion,
        BlendMode::Hue,       BlendMode::Saturation, BlendMode::Color,      BlendMode::Luminosity};
    const auto i = static_cast<int32_t>(mode);
    return i >= 0 && i < 16 ? table[i] : BlendMode::Normal;
}

void CompositeBuffer(Layer& layer, std::span<const uint8_t> buffer, SvgBlendMode mode, float opacity) {
    if (buffer.size() < Detail::LayerBytes(layer))
        throw ArgumentError("The buffer is smaller than the layer.", "buffer");
    Detail::CompositeInto(layer, buffer, layer.Width, layer.Height, 0, 0, mode, opacity);
}

int32_t PaintPatternFill(Layer& layer, const SvgPatternPaint& pattern, const SvgSceneFillCommand& fill) {
    return Detail::PaintPatternFill(Detail::Canvas(layer), pattern, fill);
}

int32_t PaintMarkers(Layer& layer, const SvgSceneStrokeCommand& stroke) {
    return Detail::PaintMarkers(Detail::Canvas(layer), stroke);
}

bool TryResolveColor(const SvgPaint& paint, float alpha, Rgba& color) {
    if (paint.Kind != SvgPaintKind::Solid || !paint.Color || alpha <= 0) return false;
    color = *paint.Color;
    color[3] = std::isnan(alpha) ? 0 : RoundToByte(static_cast<float>(color[3]) * MathClamp(alpha, 0.0f, 1.0f));
    return color[3] != 0;
}

}  // namespace zamo::svg::SvgSceneRasterizer
