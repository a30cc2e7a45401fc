#include "vector/ShapeRasterizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Numerics.h"
#include "vector/FlowchartOps.h"
#include "vector/RasterDetail.h"
#include "vector/ScanlineFill.h"
#include "vector/ShapeLabels.h"
#include "vector/ShapeOutlines.h"
#include "vector/ShapePoints.h"
#include "vector/StrokeCoverage.h"
#include "vector/SvgPathBridge.h"
#include "vector/SvgSceneCache.h"

namespace zamo::vector::VectorOps {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// The segments of one stroke pass, composited together when flushed.
class Stroker {
public:
    Stroker(Layer& layer, const Rgba& color, std::span<const uint8_t> clip, float width)
        : layer_(layer), color_(color), clip_(clip), width_(width) {}

    void Segment(PointF a, PointF b) { segments_.push_back({a, b}); }
    void Closed(const PointList& points) {
        for (size_t i = 0; i < points.size(); ++i) Segment(points[i], points[(i + 1) % points.size()]);
    }
    void Open(const PointList& points) {
        for (size_t i = 1; i < points.size(); ++i) Segment(points[i - 1], points[i]);
    }

    void Flush() {
        if (segments_.empty()) return;
        const float r = width_ / 2.0f;
        float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
        for (const auto& [a, b] : segments_) {
            for (const PointF& p : {a, b}) {
                if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
                left = std::min(left, p.X);
                top = std::min(top, p.Y);
                right = std::max(right, p.X);
                bottom = std::max(bottom, p.Y);
            }
        }
        StrokeCoverage coverage(layer_, left - r, top - r, right + r, bottom + r);
        const float hardness = CurrentHardness();
        for (const auto& [a, b] : segments_) coverage.AddSegment(a.X, a.Y, b.X, b.Y, r, hardness, color_[3]);
        coverage.CompositeInto(layer_, color_, clip_);
        segments_.clear();
    }

private:
    Layer& layer_;
    Rgba color_;
    std::span<const uint8_t> clip_;
    float width_;
    std::vector<std::pair<PointF, PointF>> segments_;
};

struct Paints {
    Rgba Stroke;
    Rgba Fill;
    bool Filled;
};

void FillAndStroke(Layer& layer, const PointList& points, const Paints& paints, Stroker& stroker) {
    if (paints.Filled) FillPolygon(layer, points, paints.Fill);
    stroker.Closed(points);
    stroker.Flush();
}

// The cylinder's body as the canvas outline shows it: the upper half of the
// top ellipse, the right side, the lower half of the bottom ellipse and the
// left side.
PointList CylinderBody(const VectorShapeBase& s) {
    const float l = std::min(s.X1, s.X2), r = std::max(s.X1, s.X2);
    const float t = std::min(s.Y1, s.Y2), b = std::max(s.Y1, s.Y2);
    const float cx = (l + r) / 2.0f, cy = (t + b) / 2.0f;
    const float e = (b - t) * 0.1f;
    const float rx = (r - l) / 2.0f;
    const size_t half = GetEllipsePts(cx, t + e, rx, e).size() / 2;
    PointList points;
    points.reserve(2 * (half + 1));
    for (size_t k = 0; k <= half; ++k) {
        const float a = Pi + Pi * static_cast<float>(k) / static_cast<float>(half);
        points.push_back({cx + rx * std::cos(a), t + e + e * std::sin(a)});
    }
    for (size_t k = 0; k <= half; ++k) {
        const float a = Pi * static_cast<float>(k) / static_cast<float>(half);
        points.push_back({cx + rx * std::cos(a), b - e + e * std::sin(a)});
    }
    for (PointF& p : points) p = RotatePoint(p.X, p.Y, cx, cy, s.Angle);
    return points;
}

void DrawArrow(Layer& layer, const ArrowShape& s, const Paints& paints, Stroker& stroker) {
    // The outline's last list is the head (tip, corner, corner); the shaft
    // runs from the tail to the middle of the head's base.
    const Outline outline = OutlinePoints(s);
    const PointList& head = outline.back();
    const PointF q = head[0], a = head[1], c = head[2];
    const float cx = (std::min(s.X1, s.X2) + std::max(s.X1, s.X2)) / 2.0f;
    const float cy = (std::min(s.Y1, s.Y2) + std::max(s.Y1, s.Y2)) / 2.0f;
    const PointF p = RotatePoint(s.X1, s.Y1, cx, cy, s.Angle);
    stroker.Segment(p, {(a.X + c.X) / 2.0f, (a.Y + c.Y) / 2.0f});
    stroker.Segment(q, a);
    stroker.Segment(q, c);
    stroker.Segment(a, c);
    stroker.Flush();
    if (paints.Filled) FillPolygon(layer, head, paints.Fill);
}

void DrawConnector(Layer& layer, const ConnectorShape& s, const Paints& paints, Stroker& stroker) {
    const auto* data = std::get_if<VectorData>(&layer.Data);
    if (data == nullptr) return;
    const PointList route = FlowchartOps::GenerateConnectorRoute(s, data->Shapes);
    if (route.size() < 2) return;
    stroker.Open(route);
    stroker.Flush();
    const size_t n = route.size();
    const auto marker = [&](ConnectorMarkerKind kind, PointF tip, PointF behind) {
        if (kind == ConnectorMarkerKind::None) return;
        const PointList m = FlowchartOps::GenerateMarker(kind, tip.X, tip.Y, tip.X - behind.X, tip.Y - behind.Y, 12);
        if (m.size() >= 3) FillPolygon(layer, m, paints.Stroke);
    };
    marker(s.TargetMarker, route[n - 1], route[n - 2]);
    // The source marker points out of the route's start, towards its node.
    marker(s.SourceMarker, route[0], route[1]);
}

// The outline of every contour, as the markup's cap, join and dash pattern
// (scaled from its view box onto the box) make it, filled as one non-zero
// area: the geometry stroke to path produces, so both draw the same. The
// clip mask does not apply.
void StrokeFlatPathOutlined(Layer& layer, const SvgPathBridge::FlatPath& path, SvgPathBridge::StrokeOutliner outliner,
                            const Rgba& color, float width, float dashScale) {
    std::vector<float> dashes;
    int32_t cap = 0, join = 0;
    if (path.Dashes) {
        dashes = path.Dashes->DashArray;
        cap = path.Dashes->LineCap;
        join = path.Dashes->LineJoin;
    }
    for (float& d : dashes) d *= dashScale;
    std::vector<PointList> area;
    for (const PointList& contour : path.Contours) {
        if (contour.size() < 2) continue;
        const PointF first = contour.front(), last = contour.back();
        const bool closed =
            contour.size() > 2 && std::fabs(first.X - last.X) <= 0.01f && std::fabs(first.Y - last.Y) <= 0.01f;
        for (PointList& polygon : outliner(contour, closed, cap, join, dashes, width, 4.0f, 0.0f))
            if (polygon.size() > 2) area.push_back(std::move(polygon));
    }
    if (!area.empty()) FillContours(layer, area, color, false);
}

void DrawSvgFlatPath(Layer& layer, const SvgShape& s, const Paints& paints, Stroker& stroker) {
    SvgPathBridge::FlatPath path = SvgPathBridge::Flatten(s.Svg, 1, s.X1, s.Y1, s.X2, s.Y2);
    RotateSvgPoints(path.Contours, s.X1, s.Y1, s.X2, s.Y2, s.Angle);
    if (paints.Filled && !path.Contours.empty()) FillContours(layer, path.Contours, paints.Fill, path.EvenOdd);
    if (!(s.Stroke > 0.0f)) return;
    // The SVG stroke outliner, when one is installed, draws what the markup
    // means: open paths stay open, with their caps and joins.
    if (const SvgPathBridge::StrokeOutliner outliner = SvgPathBridge::InstalledStrokeOutliner()) {
        const float scale = path.ViewBoxWidth > 0.0f ? std::fabs(s.X2 - s.X1) / path.ViewBoxWidth : 1.0f;
        StrokeFlatPathOutlined(layer, path, outliner, paints.Stroke, s.Stroke, scale);
        return;
    }
    for (const PointList& contour : path.Contours) stroker.Closed(contour);
    stroker.Flush();
}

// A shape whose extent is not finite draws nothing rather than the finite
// sides of an infinite box; an arrow of no length has no direction for its
// head. Connectors are measured along their route and SVG shapes by their
// flattened path, which the drawing skips where it is not finite.
bool Drawable(const VectorShape& shape) {
    if (std::holds_alternative<ConnectorShape>(shape) || std::holds_alternative<SvgShape>(shape)) return true;
    if (const auto* arrow = std::get_if<ArrowShape>(&shape))
        if (arrow->X1 == arrow->X2 && arrow->Y1 == arrow->Y2) return false;
    return RenderedBounds(shape).has_value();
}

}  // namespace

Rgba WithAlpha(const Rgba& color, float factor) {
    return {color[0], color[1], color[2], RoundToByte(static_cast<float>(color[3]) * factor)};
}

void RasterizeShape(Layer& layer, const VectorShape& shape, std::span<const uint8_t> clip) {
    const VectorShapeBase& base = ShapeBase(shape);
    SetCurrentHardness(base.Hardness);
    const Paints paints{WithAlpha(base.Color, base.Opacity),
                        WithAlpha(base.FillColor, layer.FillOpacity * base.Opacity), base.Fill};
    Stroker stroker(layer, paints.Stroke, clip, base.Stroke);
    if (!Drawable(shape)) {
        RenderShapeLabel(layer, shape);
        if (!detail::InWindow(layer)) layer.MarkContentChanged();
        return;
    }

    std::visit(
        [&]<typename S>(const S& s) {
            if constexpr (std::is_same_v<S, LineShape>) {
                const Outline ends = OutlinePoints(shape);
                stroker.Segment(ends[0][0], ends[0][1]);
                stroker.Flush();
            } else if constexpr (std::is_same_v<S, ArrowShape>) {
                DrawArrow(layer, s, paints, stroker);
            } else if constexpr (std::is_same_v<S, CylinderShape>) {
                if (paints.Filled) FillPolygon(layer, CylinderBody(s), paints.Fill);
                const Outline outline = OutlinePoints(shape);
                const PointList& ends = outline[0];
                const size_t half = ends.size() / 2;
                stroker.Closed(PointList(ends.begin(), ends.begin() + static_cast<ptrdiff_t>(half)));
                stroker.Closed(PointList(ends.begin() + static_cast<ptrdiff_t>(half), ends.end()));
                const PointList& body = outline[1];
                stroker.Segment(body[0], body[1]);
                stroker.Segment(body[3], body[2]);
                stroker.Flush();
            } else if constexpr (std::is_same_v<S, GearShape>) {
                for (const PointList& list : OutlinePoints(shape)) FillAndStroke(layer, list, paints, stroker);
            } else if constexpr (std::is_same_v<S, FreePathShape>) {
                if (s.Pts.size() < 2) return;
                if (paints.Filled) FillPolygon(layer, s.Pts, paints.Fill);
                stroker.Open(s.Pts);
                stroker.Flush();
            } else if constexpr (std::is_same_v<S, FlowchartNodeShape>) {
                const Outline outline = OutlinePoints(shape);
                if (outline.empty()) return;
                FillAndStroke(layer, outline[0], paints, stroker);
                const float mx = (s.X1 + s.X2) / 2.0f;
                const float my = (s.Y1 + s.Y2) / 2.0f;
                for (const FlowchartOps::DetailLine& line : FlowchartOps::GetFlowchartDetailLines(s))
                    stroker.Segment(RotatePoint(line.X1, line.Y1, mx, my, s.Angle),
                                    RotatePoint(line.X2, line.Y2, mx, my, s.Angle));
                stroker.Flush();
            } else if constexpr (std::is_same_v<S, ConnectorShape>) {
                DrawConnector(layer, s, paints, stroker);
            } else if constexpr (std::is_same_v<S, SvgShape>) {
                // A scene draws with its own styles; the shape's colours,
                // opacity and hardness apply only to the flat path.
                if (!TryRasterizeScene(layer, s, clip)) DrawSvgFlatPath(layer, s, paints, stroker);
            } else {
                // The outline kinds: their first list filled, then stroked.
                const Outline outline = OutlinePoints(shape);
                if (!outline.empty()) FillAndStroke(layer, outline[0], paints, stroker);
            }
        },
        shape);
    RenderShapeLabel(layer, shape);
    // Bands of one layer drawn on several threads leave the mark to the
    // caller.
    if (!detail::InWindow(layer)) layer.MarkContentChanged();
}

}  // namespace zamo::vector::VectorOps
