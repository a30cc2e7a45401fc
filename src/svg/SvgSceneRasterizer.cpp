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
        retainedBytes -= layer_->Pixels.capacity();
        layer_->Name = name;
        layer_->Width = width;
        layer_->Height = height;
    } else {
        layer_ = Layer::WithPixels(name, width, height, {}, LayerType::Vector);
    }
    layer_->Pixels.assign(size_, 0);
}

ScratchLayer::~ScratchLayer() {
    const size_t bytes = layer_->Pixels.capacity();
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

void FillContours(Layer& layer, const vector::Outline& contours, const Rgba& color, bool evenOdd) {
    vector::VectorOps::FillContours(layer, contours, color, evenOdd);
}

void BlendPixel(Layer& layer, int32_t x, int32_t y, const Rgba& color) {
    vector::VectorOps::BlendPixelPublic(layer, x, y, color);
}

PixelBox BoxOf(const vector::Outline& contours, const Layer& layer) {
    SvgBoundsBuilder b;
    for (const auto& c : contours)
        for (const auto& p : c) b.Include({p.X, p.Y});
    if (!b.Found) return {};
    const auto w = static_cast<int32_t>(layer.Width), h = static_cast<int32_t>(layer.Height);
    // Span ends reach one pixel beyond their crossing.
    return {std::max(0, SaturateToInt32(std::floor(b.MinX)) - 1), std::max(0, SaturateToInt32(std::floor(b.MinY))),
            std::min(w, SaturateToInt32(std::ceil(b.MaxX)) + 2), std::min(h, SaturateToInt32(std::ceil(b.MaxY)) + 1)};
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

int32_t RasterizeNode(Layer& layer, const SvgSceneRenderNode& node, int depth);

int32_t RasterizeGroup(Layer& layer, const SvgSceneGroupRenderNode& group, int depth) {
    if (group.ClipsAll) return 0;
    // Past the depth limit a plain group adds nothing but a buffer; one
    // that composites differently still draws, without isolation.
    if (depth >= GroupDepthLimit(layer.Width, layer.Height)) {
        int32_t count = 0;
        for (const auto& child : *group.Children) count += RasterizeNode(layer, *child, depth);
        return count;
    }
    ScratchLayer buffer(layer.Width, layer.Height, "svg-group");
    int32_t count = 0;
    for (const auto& child : *group.Children) count += RasterizeNode(buffer.Get(), *child, depth + 1);
    const auto w = static_cast<int32_t>(layer.Width), h = static_cast<int32_t>(layer.Height);
    if (group.Clip) ApplyClipStencil(buffer.Bytes(), w, h, group.Clip->Contours, group.Clip->FillRule);
    if (group.Mask)
        ApplyMaskStencil(buffer.Bytes(), w, h, group.Mask->Shapes, group.Mask->FillRule, group.Mask->Luminance);
    CompositeBuffer(layer, buffer.Bytes(), group.BlendMode, group.Opacity);
    return count;
}

int32_t RasterizeNode(Layer& layer, const SvgSceneRenderNode& node, int depth) {
    if (const auto* leaf = dynamic_cast<const SvgSceneLeafRenderNode*>(&node)) return RasterizeItem(layer, leaf->Item);
    if (const auto* group = dynamic_cast<const SvgSceneGroupRenderNode*>(&node))
        return RasterizeGroup(layer, *group, depth);
    throw InvalidOperationError("Unable to cast the render node to a leaf or group node.");
}

int32_t PaintFill(Layer& layer, const SvgSceneFillCommand& fill) {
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

int32_t PaintStroke(Layer& layer, const SvgSceneStrokeCommand& stroke) {
    int32_t count = PaintMarkers(layer, stroke);
    const float width = stroke.Width;
    if (!(width > 0) || stroke.Polyline->size() < 2) return count;
    const bool gradient = stroke.Gradient && stroke.Gradient->IsUsable();
    Rgba color;
    if (!gradient && !TryResolveColor(stroke.Paint, stroke.Alpha, color)) return count;
    const auto outline = StrokeOutline(*stroke.Polyline, stroke.Closed, stroke.LineCap, stroke.LineJoin,
                                       *stroke.DashArray, width, stroke.MiterLimit, stroke.DashOffset);
    if (outline.empty()) return count;
    if (gradient) {
        const vector::Outline geometry{ToTuples(*stroke.Polyline)};
        return count + PaintGradient(layer, *stroke.Gradient, outline, false, stroke.Alpha, stroke.Transform, geometry);
    }
    FillContours(layer, outline, color, false);
    return count + 1;
}

}  // namespace

// Paints a gradient through the contours' coverage. The gradient lives in
// the shape's user space: pixel centres are mapped back through the
// user-to-layer matrix, so user-space coordinates and bounding boxes stay
// where the file put them whatever the placement.
int32_t PaintGradient(Layer& layer, const SvgGradientPaint& gradient, const vector::Outline& contours, bool evenOdd,
                      float alpha, const SvgMatrix& transform, const vector::Outline& boundsContours) {
    SvgMatrix inverse;
    SvgSceneRenderer::TryInvert(transform, inverse);
    const SvgBounds bounds = UserBounds(boundsContours, inverse);
    return PaintThroughCoverage(
               layer, contours, evenOdd, alpha,
               [&](int32_t x, int32_t y) {
                   const SvgPoint p = inverse.Apply({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
                   return gradient.Sample(p.X, p.Y, bounds);
               })
               ? 1
               : 0;
}

int32_t RasterizeItem(Layer& layer, const SvgSceneDrawItem& item) {
    if (item.Filter) return RasterizeFiltered(layer, item, *item.Filter);
    int32_t count = 0;
    if (item.Fill) count += PaintFill(layer, *item.Fill);
    if (item.Stroke) count += PaintStroke(layer, *item.Stroke);
    return count;
}

}  // namespace Detail

int32_t Rasterize(Layer& layer, const SvgSceneRenderPlan& plan) {
    if (layer.Pixels.size() < Detail::LayerBytes(layer))
        throw ArgumentError("The layer's pixels are fewer than its size needs.", "layer");
    int32_t count = 0;
    for (const auto& node : *plan.Nodes) count += Detail::RasterizeNode(layer, *node, 0);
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
    if (!(opacity > 0)) return;
    const BlendMode m = TranslateBlendMode(mode);
    const size_t n = std::min(Detail::LayerBytes(layer), buffer.size());
    BlendOps::BlendRowSkippingTransparent({layer.Pixels.data(), n}, buffer.first(n), m, nullptr, opacity);
}

bool TryResolveColor(const SvgPaint& paint, float alpha, Rgba& color) {
    if (paint.Kind != SvgPaintKind::Solid || !paint.Color || alpha <= 0) return false;
    color = *paint.Color;
    color[3] = std::isnan(alpha) ? 0 : RoundToByte(static_cast<float>(color[3]) * MathClamp(alpha, 0.0f, 1.0f));
    return color[3] != 0;
}

}  // namespace zamo::svg::SvgSceneRasterizer
