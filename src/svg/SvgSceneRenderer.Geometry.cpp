#include <cmath>
#include <functional>

#include "core/Numerics.h"
#include "svg/RawSvg.h"
#include "svg/SvgFilterFunctions.h"
#include "svg/SvgFilters.h"
#include "svg/SvgSceneGeometry.h"
#include "svg/SvgSceneRenderer.h"
#include "svg/SvgSceneRendererDetail.h"
#include "svg/SvgTextLayout.h"

namespace zamo::svg::SvgSceneRenderer {

namespace {

std::vector<SvgPoint> Project(const std::vector<SvgPoint>& points, const SvgMatrix& m) {
    std::vector<SvgPoint> out;
    out.reserve(points.size());
    for (const SvgPoint p : points) out.push_back(m.Apply(p));
    return out;
}

std::vector<SvgPoint> EllipsePoints(float cx, float cy, float rx, float ry) {
    std::vector<SvgPoint> points;
    points.reserve(64);
    for (int i = 0; i < 64; ++i) {
        const float a = static_cast<float>(i) * 6.2831855f / 64;
        points.push_back({cx + std::cos(a) * rx, cy + std::sin(a) * ry});
    }
    return points;
}

// An ellipse is four arcs; their ends are its vertices.
std::vector<int32_t> QuarterVertices() { return {0, 16, 32, 48}; }

// Samples the segment from p to q at 16 steps when it is curved.
bool AppendCurve(std::vector<SvgPoint>& out, const SvgPathNode& p, const SvgPathNode& q) {
    const SvgPoint p0 = out.back();
    if (q.SegmentKind == SvgSegmentKind::Cubic && p.OutControl && q.InControl) {
        const SvgPoint c1 = *p.OutControl, c2 = *q.InControl, p3 = q.Point;
        for (int i = 1; i <= 16; ++i) {
            const float t = static_cast<float>(i) / 16, u = 1 - t;
            const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            out.push_back({a * p0.X + b * c1.X + c * c2.X + d * p3.X, a * p0.Y + b * c1.Y + c * c2.Y + d * p3.Y});
        }
        return true;
    }
    if (q.SegmentKind == SvgSegmentKind::Quadratic && p.OutControl) {
        const SvgPoint c = *p.OutControl, p2 = q.Point;
        for (int i = 1; i <= 16; ++i) {
            const float t = static_cast<float>(i) / 16, u = 1 - t;
            out.push_back(
                {u * u * p0.X + 2 * u * t * c.X + t * t * p2.X, u * u * p0.Y + 2 * u * t * c.Y + t * t * p2.Y});
        }
        return true;
    }
    return false;
}

SvgPointList ToList(std::vector<SvgPoint> points) { return MakeList(std::move(points)); }

// A color that is missing or shorter than four bytes cannot be drawn.
bool HasColor(const SvgPaint& paint) { return paint.Kind == SvgPaintKind::Solid && paint.Color != nullptr; }

// A text's runs as laid out, those on paths left out.
std::vector<SvgSceneTextRunCommand> RunsOffPaths(const SvgTextSceneNode& text) {
    std::vector<SvgSceneTextRunCommand> runs;
    for (const auto& run : *text.Runs)
        if (!run.TextPath) runs.push_back(TextRunLayout(text, run));
    return runs;
}

std::vector<SvgPointList> FillablePolygons(const SvgSceneNode& shape, const SvgMatrix& m) {
    std::vector<SvgPointList> contours;
    // Text clips and masks with its glyphs.
    if (const auto* text = dynamic_cast<const SvgTextSceneNode*>(&shape)) {
        for (const auto& placed :
             SvgTextLayout::Lay(SvgTextLayout::SharedRenderer(), text->X, text->Y, RunsOffPaths(*text)))
            for (const auto& c : placed.Contours) contours.push_back(ToList(Project(c, m)));
        return contours;
    }
    for (auto& line : Tessellate(shape, m))
        if (line.Points.size() > 2) contours.push_back(ToList(std::move(line.Points)));
    return contours;
}

// A text's box in its own space: its lines, as a browser measures it.
SvgBounds TextBox(const SvgSceneNode& node) {
    const auto* text = dynamic_cast<const SvgTextSceneNode*>(&node);
    if (!text) return {};
    return Detail::TextLineBox(text->X, text->Y, RunsOffPaths(*text)).Result();
}

// The node's bounding box in its own user space, its texts' glyphs
// included (a clip in bounding-box units on a group of text measures them).
SvgBoundsBuilder OwnBounds(const SvgSceneNode& node) {
    SvgBoundsBuilder b;
    const auto include = [&](const SvgBounds& c) {
        if (c == SvgBounds{}) return;  // nothing there
        b.Include({c.MinX, c.MinY});
        b.Include({c.MaxX, c.MaxY});
    };
    if (node.Kind() == SvgElementKind::Group) {
        for (const auto& child : *node.Children)
            include(SvgSceneGeometry::GetBoundingBox(*child, SvgMatrix::Identity(), TextBox));
    } else if (node.Kind() == SvgElementKind::Text) {
        include(TextBox(node));
    } else if (node.HasEditableGeometry()) {
        for (const auto& line : Tessellate(node, SvgMatrix::Identity()))
            for (const SvgPoint p : line.Points) b.Include(p);
    }
    return b;
}

// The matrix that carries a clip or mask's content to the layer: the
// clipped node's user space, the resource's transform and, for
// bounding-box units, the node's box. Nothing when the box has no area.
std::optional<SvgMatrix> ContentMatrix(const SvgClipResource& clip, const SvgMatrix& world, const SvgSceneNode& node) {
    const SvgMatrix m = world * clip.Transform;
    if (!clip.BoundingBoxUnits) return m;
    const SvgBoundsBuilder b = OwnBounds(node);
    const float w = b.MaxX - b.MinX, h = b.MaxY - b.MinY;
    if (!b.Found || !(w > 0 && h > 0)) return std::nullopt;
    return m * SvgMatrix{w, 0, 0, h, b.MinX, b.MinY};
}

float SpanOf(const SvgFilterLength& length, float size) {
    return length.Percent ? size * (length.Value / 100) : size * length.Value;
}

}  // namespace

std::vector<SvgPoint> FlattenSubPath(const SvgSubPath& subPath, std::vector<int32_t>* vertices) {
    std::vector<SvgPoint> out;
    const auto& nodes = *subPath.Nodes;
    if (nodes.empty()) return out;
    const auto mark = [&] {
        if (vertices) vertices->push_back(static_cast<int32_t>(out.size() - 1));
    };
    out.push_back(nodes[0].Point);
    mark();
    for (size_t i = 1; i < nodes.size(); ++i) {
        if (!AppendCurve(out, nodes[i - 1], nodes[i])) out.push_back(nodes[i].Point);
        mark();
    }
    if (subPath.Closed && nodes.size() >= 2 && AppendCurve(out, nodes.back(), nodes[0])) {
        // The repeated first point is the closing vertex, not a new one.
        if (vertices) vertices->push_back(0);
    }
    return out;
}

std::vector<SvgPoint> RectPoints(const SvgRectSceneNode& n) {
    const float right = n.X + n.Width, bottom = n.Y + n.Height, hw = n.Width * 0.5f, hh = n.Height * 0.5f;
    float rx = n.RadiusX, ry = n.RadiusY;
    if (rx > hw || ry > hh) {
        const float fx = rx > 0 ? hw / rx : 1, fy = ry > 0 ? hh / ry : 1;
        const float f = fx < fy ? fx : fy;
        rx *= f;
        ry *= f;
    }
    if (rx <= 0 && ry <= 0) return {{n.X, n.Y}, {right, n.Y}, {right, bottom}, {n.X, bottom}};
    if (rx <= 0) rx = ry;
    if (ry <= 0) ry = rx;
    const struct {
        float cx, cy, start;
    } arcs[] = {{n.X + rx, n.Y + ry, 3.1415927f},
                {right - rx, n.Y + ry, -1.5707964f},
                {right - rx, bottom - ry, 0.0f},
                {n.X + rx, bottom - ry, 1.5707964f}};
    std::vector<SvgPoint> points;
    points.reserve(36);
    for (const auto& arc : arcs)
        for (int k = 0; k <= 8; ++k) {
            const float a = arc.start + static_cast<float>(k) * 1.5707964f * 0.125f;
            points.push_back({arc.cx + std::cos(a) * rx, arc.cy + std::sin(a) * ry});
        }
    return points;
}

std::vector<Polyline> Tessellate(const SvgSceneNode& node, const SvgMatrix& m) {
    std::vector<Polyline> lines;
    if (const auto* path = dynamic_cast<const SvgPathSceneNode*>(&node)) {
        for (const auto& sub : *path->Path->SubPaths) {
            if (sub.Nodes->size() < 2) continue;
            std::vector<int32_t> vertices;
            auto points = FlattenSubPath(sub, &vertices);
            if (points.size() < 2) continue;
            // A curved close repeats the first point; drop that repeat from
            // the vertex list, the polyline already ends there.
            if (vertices.size() > 1 && vertices.back() == 0) vertices.pop_back();
            lines.push_back({Project(points, m), sub.Closed, std::move(vertices)});
        }
    } else if (const auto* rect = dynamic_cast<const SvgRectSceneNode*>(&node)) {
        auto points = RectPoints(*rect);
        std::vector<int32_t> vertices{0, 1, 2, 3};
        if (points.size() == 36) vertices = {0, 8, 9, 17, 18, 26, 27, 35};
        lines.push_back({Project(points, m), true, std::move(vertices)});
    } else if (const auto* circle = dynamic_cast<const SvgCircleSceneNode*>(&node)) {
        lines.push_back({Project(EllipsePoints(circle->CenterX, circle->CenterY, circle->Radius, circle->Radius), m),
                         true, QuarterVertices()});
    } else if (const auto* ellipse = dynamic_cast<const SvgEllipseSceneNode*>(&node)) {
        lines.push_back(
            {Project(EllipsePoints(ellipse->CenterX, ellipse->CenterY, ellipse->RadiusX, ellipse->RadiusY), m), true,
             QuarterVertices()});
    } else if (const auto* line = dynamic_cast<const SvgLineSceneNode*>(&node)) {
        lines.push_back({Project({{line->X1, line->Y1}, {line->X2, line->Y2}}, m), false, {0, 1}});
    } else if (const auto* poly = dynamic_cast<const SvgPolySceneNode*>(&node)) {
        std::vector<int32_t> vertices(poly->Points->size());
        for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = static_cast<int32_t>(i);
        lines.push_back({Project(*poly->Points, m), poly->Closed, std::move(vertices)});
    }
    return lines;
}

float StrokeScale(const SvgMatrix& m) {
    const float s = std::sqrt(std::sqrt(m.A * m.A + m.B * m.B) * std::sqrt(m.C * m.C + m.D * m.D));
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

SharedList<float> ScaleDashArray(const SharedList<float>& dashes, float scale) {
    if (dashes->empty() || scale == 1) return dashes;
    std::vector<float> scaled(*dashes);
    for (float& v : scaled) v *= scale;
    return MakeList(std::move(scaled));
}

namespace Detail {

SvgPaint PlanBuilder::ResolvePaint(const SvgPaint& paint, const SvgSceneNode& node) {
    if (paint.Kind == SvgPaintKind::CurrentColor)
        return node.CurrentColor ? SvgPaint::Solid(*node.CurrentColor) : SvgPaint::Solid(Rgba{0, 0, 0, 255});
    if (!paint.IsResourceBacked() || !paint.ResourceId) return paint;
    const std::string& id = *paint.ResourceId;
    const SvgPaintResource* resource = document.Resources->Find(id);
    Report(id, id + " (" + (resource ? resource->ElementKind : std::string("unknown")) + ")");
    // The colour written after a reference paints when it names nothing
    // that can paint; currentColor there is black where no colour is set.
    const auto gradient = gradients.find(id);
    const auto pattern = patterns.find(id);
    bool paints = gradient != gradients.end() || pattern != patterns.end();
    // In bounding-box units, a box without width or height (a straight
    // line across or down) has nothing for the paint to span: the colour
    // after the reference paints instead, or nothing.
    const bool boxUnits =
        (gradient != gradients.end() && gradient->second.Units == SvgGradientUnits::ObjectBoundingBox) ||
        (pattern != patterns.end() && pattern->second.Units == SvgGradientUnits::ObjectBoundingBox);
    if (boxUnits && node.HasEditableGeometry()) {
        const SvgBounds box = SvgSceneGeometry::GetLocalBox(node);
        if (!(box.MaxX - box.MinX > 0 && box.MaxY - box.MinY > 0)) {
            paints = false;
            if (!paint.Color && !paint.FallbackCurrentColor) return SvgPaint::None();
        }
    }
    if (!paints) {
        if (paint.Color) return SvgPaint::Solid(*paint.Color);
        if (paint.FallbackCurrentColor) return ResolvePaint(SvgPaint::CurrentColor(), node);
    }
    return paint;
}

namespace {

// Marker content naming context-fill or context-stroke takes the paints
// of the shape the marker sits on; other nodes are shared unchanged.
SvgNodePtr WithContextPaints(const SvgNodePtr& node, const SvgSceneStyle& context) {
    bool changed = node->ContextPaints != 0;
    std::vector<SvgNodePtr> children;
    for (const auto& child : *node->Children) {
        children.push_back(WithContextPaints(child, context));
        changed |= children.back() != child;
    }
    if (!changed) return node;
    auto copy = node->Clone();
    copy->Style = InheritInInstance(*node, node->Style, context);
    copy->Children = MakeList(std::move(children));
    return copy;
}

using FindNode = std::function<const SvgSceneNode*(const std::string&)>;

// Marker content as its drawing needs it: a use there stands for a copy of
// what it names, placed by the use and drawn without markers of its own
// (a marker drawn on its own content would never end); a use of a symbol,
// of nothing, or too deep draws nothing.
SvgNodePtr WithUsesExpanded(const SvgNodePtr& node, const FindNode& find, int depth) {
    constexpr int MostNested = 8;
    if (node->Kind() == SvgElementKind::Use) {
        const auto& use = static_cast<const SvgUseSceneNode&>(*node);
        const SvgSceneNode* target = use.ReferenceId.empty() || depth >= MostNested ? nullptr : find(use.ReferenceId);
        if (!target || IsSymbolGroup(*target)) return nullptr;
        auto copy = target->Clone();
        copy->Visible = true;
        copy->MarkerStartId.reset();
        copy->MarkerMidId.reset();
        copy->MarkerEndId.reset();
        SvgNodePtr content = WithUsesExpanded(copy, find, depth + 1);
        auto placed = std::make_shared<SvgGroupSceneNode>();
        placed->Transform = use.Transform * SvgMatrix{1, 0, 0, 1, use.X, use.Y};
        placed->Opacity = use.Opacity;
        placed->Visible = use.Visible;
        placed->AuthoredHidden = use.AuthoredHidden;
        if (content) placed->Children = MakeList(std::vector<SvgNodePtr>{content});
        return placed;
    }
    bool changed = false;
    std::vector<SvgNodePtr> children;
    for (const auto& child : *node->Children) {
        SvgNodePtr expanded = WithUsesExpanded(child, find, depth);
        changed |= expanded != child;
        if (expanded) children.push_back(std::move(expanded));
    }
    if (!changed) return node;
    auto copy = node->Clone();
    copy->Children = MakeList(std::move(children));
    return copy;
}

std::optional<SvgMarkerPaint> ResolveMarker(const std::optional<std::string>& id, const SvgMarkerMap& markers,
                                            const SvgSceneStyle& context, const FindNode& find) {
    if (!id) return std::nullopt;
    const auto it = markers.find(*id);
    if (it == markers.end() || !it->second.IsUsable()) return std::nullopt;
    SvgMarkerPaint marker = it->second;
    std::vector<SvgNodePtr> content;
    for (const auto& node : *marker.Content)
        if (SvgNodePtr expanded = WithUsesExpanded(node, find, 0))
            content.push_back(WithContextPaints(expanded, context));
    marker.Content = MakeList(std::move(content));
    return marker;
}

// The resource the paint names in the map, or null; not copied.
template <class Map>
const typename Map::mapped_type* Named(const SvgPaint& paint, const Map& map) {
    if (!paint.IsResourceBacked() || !paint.ResourceId) return nullptr;
    const auto it = map.find(*paint.ResourceId);
    return it == map.end() ? nullptr : &it->second;
}

// The same, copied.
template <class Map>
auto Lookup(const SvgPaint& paint, const Map& map) -> std::optional<typename Map::mapped_type> {
    const auto* named = Named(paint, map);
    return named ? std::optional<typename Map::mapped_type>(*named) : std::nullopt;
}

// The box of the contours (layer pixels) in the space the matrix maps to
// the layer.
SvgBounds UserBox(const SvgPolygonList& contours, const SvgMatrix& toLayer) {
    SvgMatrix inverse;
    TryInvert(toLayer, inverse);
    SvgBoundsBuilder user;
    for (const auto& c : *contours)
        for (const SvgPoint p : *c) user.Include(inverse.Apply(p));
    return {user.MinX, user.MinY, user.MaxX, user.MaxY};
}

// paint-order; "normal" and an invalid list give the normal order.
SvgPaintOrder ReadPaintOrder(const SvgSceneNode& node) {
    const std::string* value = node.ExtraAttributes ? node.ExtraAttributes->Find("paint-order") : nullptr;
    return value ? ParsePaintOrder(*value).value_or(SvgNormalPaintOrder) : SvgNormalPaintOrder;
}

}  // namespace

std::vector<SvgRenderNodePtr> PlanBuilder::WalkOutsideInstances(const SvgNodeList& content, float inherited,
                                                                const SvgMatrix& parent,
                                                                const SvgScenePaintPlace* context) {
    std::vector<std::string> chain;
    std::vector<SvgSceneStyle> styles, contexts;
    std::vector<SvgScenePaintPlace> places;
    std::vector<InstanceInherited> passed;
    const auto swap = [&] {
        std::swap(chain, instanceChain_);
        std::swap(styles, instanceStyles_);
        std::swap(contexts, instanceContexts_);
        std::swap(places, instancePlaces_);
        std::swap(passed, instanceInherited_);
    };
    swap();
    if (context) instancePlaces_.push_back(*context);
    std::vector<SvgRenderNodePtr> nodes;
    try {
        for (const auto& node : *content) {
            const auto drawn = WalkTree(*node, inherited, parent);
            nodes.insert(nodes.end(), drawn->begin(), drawn->end());
        }
    } catch (...) {
        instancePlaces_.clear();
        swap();
        throw;
    }
    instancePlaces_.clear();
    swap();
    return nodes;
}

namespace {

SvgPoint Direction(bool reverse, SvgPoint a, SvgPoint b) {
    const float dx = b.X - a.X, dy = b.Y - a.Y, l = std::sqrt(dx * dx + dy * dy);
    if (!(l > 1e-6f)) return reverse ? SvgPoint{-1, 0} : SvgPoint{1, 0};
    return reverse ? SvgPoint{-dx / l, -dy / l} : SvgPoint{dx / l, dy / l};
}

// The direction at q, halfway between the segments from p and to r.
SvgPoint DirectionBetween(SvgPoint p, SvgPoint q, SvgPoint r) {
    const SvgPoint d1 = Direction(false, p, q), d2 = Direction(false, q, r);
    const float sx = d1.X + d2.X, sy = d1.Y + d2.Y, l = std::sqrt(sx * sx + sy * sy);
    return l <= 1e-6f ? d1 : SvgPoint{sx / l, sy / l};
}

}  // namespace

void PlanBuilder::PlaceMarker(const SvgMarkerPaint& marker, SvgPoint point, SvgPoint direction, float scale,
                              float opacity, const SvgScenePaintPlace& context, std::vector<SvgRenderNodePtr>& out) {
    if (overBudget_ || ++emitted_ > ItemBudget) {
        overBudget_ = true;
        Report("marker-budget", "marker (more placements than a plan draws)");
        return;
    }
    if (marker.Orient == SvgMarkerOrient::Angle) {
        const float a = marker.AngleDegrees * 3.1415927f / 180;
        direction = {std::cos(a), std::sin(a)};
    }
    const float angle = std::atan2(direction.Y, direction.X);
    const SvgMatrix& vb = marker.ViewBoxTransform;
    const SvgMatrix placed = SvgMatrix::Translation(point.X, point.Y) * SvgMatrix::Rotation(angle, 0, 0) *
                             SvgMatrix{scale, 0, 0, scale, 0, 0};
    const SvgMatrix content =
        placed * SvgMatrix{vb.A, vb.B, vb.C, vb.D, 0, 0} * SvgMatrix::Translation(-marker.RefX, -marker.RefY);
    markerChain_.push_back(marker.Id);
    std::vector<SvgRenderNodePtr> drawn = WalkOutsideInstances(marker.Content, opacity, content, &context);
    markerChain_.pop_back();
    if (drawn.empty()) return;
    // Markers hide what overflows their viewport, as SVG's default does,
    // unless their overflow is visible.
    if (!marker.Clips) {
        out.insert(out.end(), drawn.begin(), drawn.end());
        return;
    }
    const SvgPoint ref = vb.Apply({marker.RefX, marker.RefY});
    const SvgMatrix viewport = placed * SvgMatrix::Translation(-ref.X, -ref.Y);
    std::vector<SvgPointList> contours{Quad(viewport, 0, 0, marker.MarkerWidth, marker.MarkerHeight)};
    out.push_back(std::make_shared<const SvgSceneGroupRenderNode>(
        MakeList(std::move(drawn)), 1.0f, SvgBlendMode::Normal,
        SvgSceneClipCommand{MakeList(std::move(contours)), SvgFillRule::NonZero, nullptr}, std::nullopt));
}

SvgRenderNodeList PlanBuilder::PlanMarkers(const MarkerSet& markers, const SvgSceneStrokeCommand& stroke,
                                           std::span<const int32_t> shapeVertices, float opacity,
                                           const SvgScenePaintPlace& context) {
    const auto& pts = *stroke.Polyline;
    if ((!markers.Start && !markers.Mid && !markers.End) || pts.size() < 2) return EmptyList<SvgRenderNodePtr>();
    const bool scales = (markers.Start && markers.Start->ScalesWithStroke) ||
                        (markers.Mid && markers.Mid->ScalesWithStroke) ||
                        (markers.End && markers.End->ScalesWithStroke);
    // User-space markers are in the shape's user units, which the placement
    // scales like everything else.
    const float scale = scales ? MathMax(0.01f, stroke.Width) : StrokeScale(stroke.Transform);
    // Markers sit on the shape's vertices; the flattened points of curves
    // between them only give the directions there.
    std::vector<size_t> vertices;
    for (const int32_t v : shapeVertices)
        if (v >= 0 && static_cast<size_t>(v) < pts.size()) vertices.push_back(static_cast<size_t>(v));
    if (vertices.empty())
        for (size_t k = 0; k < pts.size(); ++k) vertices.push_back(k);
    const size_t last = pts.size() - 1;
    // A closed shape ends where it began, coming in along its closing segment.
    const bool closes = stroke.Closed && !(pts.back() == pts.front());
    std::vector<SvgRenderNodePtr> out;
    const auto place = [&](const SvgMarkerPaint& marker, SvgPoint at, SvgPoint direction) {
        // A marker drawn on its own content would never end.
        if (std::find(markerChain_.begin(), markerChain_.end(), marker.Id) == markerChain_.end())
            PlaceMarker(marker, at, direction, scale, opacity, context, out);
    };
    if (markers.Start)
        place(*markers.Start, pts[0],
              Direction(markers.Start->Orient == SvgMarkerOrient::AutoStartReverse, pts[0], pts[1]));
    if (markers.Mid) {
        for (size_t n = 1; n < vertices.size(); ++n) {
            const size_t k = vertices[n];
            if (k == 0 || (k == last && !closes)) continue;
            const SvgPoint next = k == last ? pts[0] : pts[k + 1];
            place(*markers.Mid, pts[k], DirectionBetween(pts[k - 1], pts[k], next));
        }
    }
    if (markers.End) {
        if (closes)
            place(*markers.End, pts[0], Direction(false, pts[last], pts[0]));
        else
            place(*markers.End, pts[last], Direction(false, pts[last - 1], pts[last]));
    }
    return MakeList(std::move(out));
}

std::shared_ptr<const SvgPatternTile> PlanBuilder::PlanTile(const SvgPatternPaint& pattern, const SvgMatrix& toLayer,
                                                            const SvgBounds& box) {
    if (!pattern.IsUsable()) return nullptr;
    auto tile = std::make_shared<SvgPatternTile>();
    // A pattern painting its own content draws nothing there (the cycle is
    // noted with the others).
    if (std::find(patternChain_.begin(), patternChain_.end(), pattern.Id) != patternChain_.end()) return tile;
    if (patternChain_.size() >= MaxPatternNesting) {
        Report("pattern-depth", "pattern (nesting is too deep)");
        return tile;
    }
    if (++tilesPlanned_ > MaxPatternTiles) {
        Report("pattern-budget", "pattern (more tiles than a plan lays out)");
        return tile;
    }
    // The tile lattice in the pattern's own space (user units, or the
    // bounding box in user units), carried to the layer by the shape's
    // user-to-layer matrix and the pattern transform.
    const float bw = MathMax(0.001f, box.MaxX - box.MinX), bh = MathMax(0.001f, box.MaxY - box.MinY);
    const bool inBox = pattern.Units == SvgGradientUnits::ObjectBoundingBox;
    const SvgPoint start =
        inBox ? SvgPoint{box.MinX + pattern.X * bw, box.MinY + pattern.Y * bh} : SvgPoint{pattern.X, pattern.Y};
    const float tileW = inBox ? pattern.Width * bw : pattern.Width,
                tileH = inBox ? pattern.Height * bh : pattern.Height;
    const SvgMatrix m = toLayer * pattern.Transform;
    const SvgPoint u{tileW * m.A, tileW * m.B}, v{tileH * m.C, tileH * m.D};
    const float lu = std::hypot(u.X, u.Y), lv = std::hypot(v.X, v.Y);
    if (!(lu > 0.01f) || !(lv > 0.01f) || !(std::fabs(u.X * v.Y - u.Y * v.X) >= 1e-12f)) return tile;
    tile->Origin = m.Apply(start);
    tile->U = u;
    tile->V = v;
    // Drawn once at about layer resolution, then sampled for every pixel the
    // shape covers: the cost no longer grows with the tile count.
    tile->Width = static_cast<uint32_t>(std::ceil(MathMin(lu, MaxPatternTileSide)));
    tile->Height = static_cast<uint32_t>(std::ceil(MathMin(lv, MaxPatternTileSide)));
    const SvgMatrix content =
        pattern.ViewBox ? SvgPatternResolver::FitViewBox(*pattern.ViewBox, tileW, tileH, pattern.PreserveAspectRatio)
        : pattern.ContentInBoundingBox ? SvgMatrix{bw, 0, 0, bh, 0, 0}
                                       : SvgMatrix::Identity();
    const SvgMatrix toTile =
        SvgMatrix{static_cast<float>(tile->Width) / tileW, 0, 0, static_cast<float>(tile->Height) / tileH, 0, 0} *
        content;
    patternChain_.push_back(pattern.Id);
    std::vector<SvgRenderNodePtr> nodes = WalkOutsideInstances(pattern.Content, 1.0f, toTile, nullptr);
    patternChain_.pop_back();
    tile->Content = MakeList(std::move(nodes));
    return tile;
}

void PlanBuilder::EmitGeometry(const SvgSceneNode& node, const SvgSceneStyle& style, ItemList& items, float opacity,
                               const SvgMatrix& w) {
    auto lines = Tessellate(node, w);
    if (lines.empty()) return;
    const size_t before = items.size();
    const float fillAlpha = opacity * style.FillOpacity, strokeAlpha = opacity * style.StrokeOpacity;
    const SvgPaint fillPaint = ResolvePaint(style.Fill, node);
    const SvgPaint strokePaint = ResolvePaint(style.Stroke, node);
    std::vector<SvgPointList> contours;
    std::vector<SvgPointList> polylines;
    polylines.reserve(lines.size());
    for (auto& line : lines) polylines.push_back(ToList(std::move(line.Points)));
    if (style.Fill.Kind != SvgPaintKind::None && fillAlpha > 0)
        for (const auto& p : polylines)
            if (p->size() > 2) contours.push_back(p);
    std::optional<SvgSceneFillCommand> fill;
    if (!contours.empty()) {
        fill = SvgSceneFillCommand{contours.front(),
                                   fillPaint,
                                   fillAlpha,
                                   style.FillRule,
                                   Lookup(fillPaint, gradients),
                                   MakeList(std::move(contours)),
                                   nullptr,
                                   w,
                                   std::nullopt};
        if (!instancePlaces_.empty() &&
            (node.ContextPaints & (SvgContextPaint::FillFromFill | SvgContextPaint::FillFromStroke)))
            fill->ContextPlace = instancePlaces_.back();
        if (const SvgPatternPaint* pattern = Named(fillPaint, patterns)) {
            const SvgScenePaintPlace* place = fill->ContextPlace ? &*fill->ContextPlace : nullptr;
            const SvgMatrix& space = place ? place->Transform : w;
            fill->Pattern = PlanTile(*pattern, space, UserBox(place ? place->Box : fill->Contours, space));
        }
    }
    const FindNode find = [this](const std::string& id) { return FindById(id); };
    const auto markerStart = ResolveMarker(node.MarkerStartId, markers, style, find);
    const auto markerMid = ResolveMarker(node.MarkerMidId, markers, style, find);
    const auto markerEnd = ResolveMarker(node.MarkerEndId, markers, style, find);
    const bool hasMarkers = markerStart || markerMid || markerEnd;
    const bool stroked = style.Stroke.Kind != SvgPaintKind::None && style.StrokeWidth > 0 && strokeAlpha > 0;
    const float s = StrokeScale(w);
    for (size_t i = 0; i < polylines.size(); ++i) {
        if (polylines[i]->size() < 2) continue;
        // Markers are drawn whether or not the stroke is: an unstroked
        // path keeps its arrowheads, carried by a stroke that paints
        // nothing.
        if (stroked || hasMarkers) {
            SvgSceneStrokeCommand stroke;
            stroke.Polyline = polylines[i];
            stroke.Paint = stroked ? strokePaint : SvgPaint::None();
            float width = s * style.StrokeWidth;
            if (style.StrokeNonScaling) width /= MathMax(0.000001f, std::sqrt(std::fabs(w.A * w.D - w.B * w.C)));
            stroke.Width = width;
            // A matrix that is no turn and even scale reshapes the stroke.
            const float even =
                std::fabs(w.A * w.A + w.B * w.B - (w.C * w.C + w.D * w.D)) + 2 * std::fabs(w.A * w.C + w.B * w.D);
            stroke.OutlineInUserSpace = !style.StrokeNonScaling && even > 1e-4f * (s * s);
            stroke.Alpha = stroked ? strokeAlpha : MathClamp(opacity, 0.0f, 1.0f);
            stroke.LineCap = style.LineCap;
            stroke.LineJoin = style.LineJoin;
            stroke.DashArray = ScaleDashArray(style.DashArray, s);
            stroke.DashOffset = s * style.DashOffset;
            stroke.MiterLimit = style.MiterLimit;
            stroke.Closed = lines[i].Closed;
            if (stroked) {
                stroke.Gradient = Lookup(strokePaint, gradients);
                if (!instancePlaces_.empty() &&
                    (node.ContextPaints & (SvgContextPaint::StrokeFromFill | SvgContextPaint::StrokeFromStroke)))
                    stroke.ContextPlace = instancePlaces_.back();
                // Paint servers span the geometry's box, not the outline's.
                if (const SvgPatternPaint* pattern = Named(strokePaint, patterns)) {
                    const SvgScenePaintPlace* place = stroke.ContextPlace ? &*stroke.ContextPlace : nullptr;
                    const SvgMatrix& space = place ? place->Transform : w;
                    stroke.Pattern = PlanTile(
                        *pattern, space,
                        UserBox(place ? place->Box : MakeList(std::vector<SvgPointList>{stroke.Polyline}), space));
                }
            }
            stroke.Transform = w;
            // Context paints in the markers are the shape's, where its own
            // paints lie.
            if (hasMarkers)
                stroke.Markers = PlanMarkers({markerStart, markerMid, markerEnd}, stroke, lines[i].Vertices, opacity,
                                             fill && fill->ContextPlace ? *fill->ContextPlace
                                             : stroke.ContextPlace      ? *stroke.ContextPlace
                                                                        : SvgScenePaintPlace{w, MakeList(polylines)});
            SvgSceneDrawItem item;
            item.Stroke = std::move(stroke);
            if (i == 0) item.Fill = fill;
            items.push_back(std::move(item));
        } else if (i == 0 && fill) {
            SvgSceneDrawItem item;
            item.Fill = fill;
            items.push_back(std::move(item));
        }
    }
    if (const SvgPaintOrder order = ReadPaintOrder(node); order != SvgNormalPaintOrder)
        for (size_t i = before; i < items.size(); ++i) items[i].PaintOrder = order;
    if (items.size() == before + 1)
        if (auto filter = ResolveFilterCommand(node, items.back(), w)) items.back().Filter = std::move(filter);
}

ClipResult PlanBuilder::ResolveClip(const std::optional<std::string>& id, const SvgMatrix& world,
                                    const SvgSceneNode& node) {
    if (!id) return {};
    std::set<std::string> chain;
    return ResolveClip(*id, world, node, chain);
}

ClipResult PlanBuilder::ResolveClip(const std::string& id, const SvgMatrix& world, const SvgSceneNode& node,
                                    std::set<std::string>& chain) {
    const SvgClipResource* clip = document.Clips->Find(id);
    if (!clip || clip->IsMask) {
        Report(id, id + " (unresolved clip-path)");
        return {};
    }
    // The clip path's own clip, resolved first: when it hides everything,
    // so does this one.
    std::shared_ptr<const SvgSceneClipCommand> within;
    if (clip->ClipPathId) {
        if (chain.count(*clip->ClipPathId) || *clip->ClipPathId == id) {
            Report("cycle:" + *clip->ClipPathId, *clip->ClipPathId + " (clip-path reference cycle)");
        } else if (chain.size() >= MaxClipNesting) {
            Report("clip-depth", "clip-path (nesting is too deep)");
        } else {
            chain.insert(id);
            const ClipResult outer = ResolveClip(*clip->ClipPathId, world, node, chain);
            chain.erase(id);
            if (outer.ClipsAll) return outer;
            if (outer.Clip) within = std::make_shared<const SvgSceneClipCommand>(*outer.Clip);
        }
    }
    // Bounding-box units on a node without a box leave nothing to show.
    const auto content = ContentMatrix(*clip, world, node);
    if (!content) return {std::nullopt, true};
    const SvgMatrix& w = *content;
    // Each shape covers by its own clip rule (in its style's fill rule) and
    // within its own clip path; the clip is their union. A clip path that
    // leads back into the chain is left off the shape.
    std::vector<SvgSceneClipCommand> parts;
    for (const auto& shape : *clip->Shapes) {
        // Hidden shapes add nothing; with none left the clip hides all.
        if (!shape->Visible || shape->AuthoredHidden) continue;
        const SvgMatrix placed = w * shape->Transform;
        SvgSceneClipCommand part{MakeList(FillablePolygons(*shape, placed)), shape->Style.FillRule, nullptr};
        if (shape->ClipPathId && *shape->ClipPathId != id && !chain.count(*shape->ClipPathId) &&
            chain.size() < MaxClipNesting) {
            chain.insert(id);
            const ClipResult own = ResolveClip(*shape->ClipPathId, placed, node, chain);
            chain.erase(id);
            if (own.ClipsAll) continue;
            if (own.Clip) part.Within = std::make_shared<const SvgSceneClipCommand>(*own.Clip);
        }
        if (!part.Contours->empty()) parts.push_back(std::move(part));
    }
    if (parts.empty()) return {std::nullopt, true};
    return {SvgSceneClipCommand{EmptyList<SvgPointList>(), clip->FillRule, within, MakeList(std::move(parts))}, false};
}

ClipResult PlanBuilder::MaskRegion(const std::optional<std::string>& id, const SvgMatrix& world,
                                   const SvgSceneNode& node, const ClipResult& clip) const {
    const SvgClipResource* mask = id ? document.Clips->Find(*id) : nullptr;
    if (!mask || !mask->IsMask || clip.ClipsAll) return clip;
    const SvgMaskRegion& r = mask->Region;
    float v[4];
    if (r.UserSpace) {
        const float reference[] = {document.ViewBox.Width, document.ViewBox.Height, document.ViewBox.Width,
                                   document.ViewBox.Height};
        for (size_t i = 0; i < 4; ++i) v[i] = r.Percent[i] ? r.Values[i] / 100 * reference[i] : r.Values[i];
    } else {
        const SvgBoundsBuilder b = OwnBounds(node);
        const float w = b.MaxX - b.MinX, h = b.MaxY - b.MinY;
        if (!b.Found || !(w > 0 && h > 0)) return {std::nullopt, true};
        const float origin[] = {b.MinX, b.MinY, 0, 0}, size[] = {w, h, w, h};
        for (size_t i = 0; i < 4; ++i) v[i] = origin[i] + (r.Percent[i] ? r.Values[i] / 100 : r.Values[i]) * size[i];
    }
    // A region without area shows nothing.
    if (!(v[2] > 0 && v[3] > 0)) return {std::nullopt, true};
    std::vector<SvgPointList> contours{Quad(world, v[0], v[1], v[0] + v[2], v[1] + v[3])};
    SvgSceneClipCommand region{MakeList(std::move(contours)), SvgFillRule::NonZero,
                               clip.Clip ? std::make_shared<const SvgSceneClipCommand>(*clip.Clip) : nullptr};
    return {std::move(region), false};
}

namespace {

// Whether mask content needs drawing as content rather than as a filled
// outline: a group or a use, or a shape with a stroke or a pattern fill.
// The box what render nodes draw covers, as one contour (none when they
// draw nothing): it bounds the mask they stand in.
SvgPolygonList ReachOf(const SvgRenderNodeList& drawn) {
    SvgBoundsBuilder reach;
    const std::function<void(const SvgRenderNodeList&)> include = [&](const SvgRenderNodeList& nodes) {
        for (const auto& node : *nodes)
            if (const auto* leaf = dynamic_cast<const SvgSceneLeafRenderNode*>(node.get()))
                IncludeGeometry(leaf->Item, reach);
            else if (const auto* group = dynamic_cast<const SvgSceneGroupRenderNode*>(node.get()))
                include(group->Children);
    };
    include(drawn);
    if (!reach.Found) return EmptyList<SvgPointList>();
    return MakeList(std::vector<SvgPointList>{ToList(std::vector<SvgPoint>{
        {reach.MinX, reach.MinY}, {reach.MaxX, reach.MinY}, {reach.MaxX, reach.MaxY}, {reach.MinX, reach.MaxY}})});
}

bool DrawsAsContent(const SvgSceneNode& shape) {
    const SvgElementKind kind = shape.Kind();
    if (kind == SvgElementKind::Group || kind == SvgElementKind::Use) return true;
    if (kind == SvgElementKind::Image) return false;
    return (!shape.Style.Stroke.IsNone() && shape.Style.StrokeWidth > 0) ||
           shape.Style.Fill.Kind == SvgPaintKind::Pattern;
}

}  // namespace

std::optional<SvgSceneMaskCommand> PlanBuilder::ResolveMask(const std::optional<std::string>& id,
                                                            const SvgMatrix& world, const SvgSceneNode& node) {
    if (!id) return std::nullopt;
    const SvgClipResource* mask = document.Clips->Find(*id);
    if (!mask || !mask->IsMask) {
        Report(*id, *id + " (unresolved mask)");
        return std::nullopt;
    }
    // Content of the mask that is masked by it again is drawn unmasked.
    if (std::find(maskChain_.begin(), maskChain_.end(), *id) != maskChain_.end()) return std::nullopt;
    std::vector<SvgSceneMaskShape> shapes;
    const auto content = ContentMatrix(*mask, world, node);
    // An empty mask hides its element, as a box without area does here.
    if (!content) return SvgSceneMaskCommand{MakeList(std::move(shapes)), mask->LuminanceMask, mask->FillRule};
    const SvgMatrix& w = *content;
    for (size_t i = 0; i < mask->Shapes->size(); ++i) {
        const auto& shape = (*mask->Shapes)[i];
        if (!shape->Visible || shape->AuthoredHidden) continue;
        if (DrawsAsContent(*shape)) {
            // Groups, uses, strokes and patterns draw as any content does,
            // with their own opacities, masks and clips.
            maskChain_.push_back(*id);
            auto drawn = WalkTree(*shape, 1, w);
            maskChain_.pop_back();
            if (drawn->empty()) continue;
            SvgSceneMaskShape entry;
            entry.Color = std::make_shared<const Rgba>(Rgba{255, 255, 255, 255});
            entry.Transform = w;
            entry.Drawn = std::move(drawn);
            shapes.push_back(std::move(entry));
            continue;
        }
        if (shape->Kind() == SvgElementKind::Image) {
            // An image adds its own pixels, weighed by the shape's opacity.
            const SvgMatrix m = w * shape->Transform;
            auto drawn = WalkImage(static_cast<const SvgImageSceneNode&>(*shape), m);
            if (drawn->empty()) continue;
            const float alpha = MathClamp(shape->Opacity, 0.0f, 1.0f);
            SvgSceneMaskShape entry;
            entry.Color = std::make_shared<const Rgba>(Rgba{255, 255, 255, RoundToByte(255 * alpha)});
            entry.Transform = m;
            entry.Contours = ReachOf(drawn);
            if (entry.Contours->empty()) continue;
            entry.Drawn = std::move(drawn);
            shapes.push_back(std::move(entry));
            continue;
        }
        const SvgPaint fill = shape->Style.Fill.Kind == SvgPaintKind::CurrentColor
                                  ? ResolvePaint(shape->Style.Fill, *shape)
                                  : shape->Style.Fill;
        if (fill.Kind == SvgPaintKind::None) continue;
        // The shape's own opacities weigh its colour, as they weigh any
        // drawing of the mask's content.
        const float alpha = MathClamp(shape->Opacity, 0.0f, 1.0f) * MathClamp(shape->Style.FillOpacity, 0.0f, 1.0f);
        const SvgMatrix m = w * shape->Transform;
        const auto gradient = Lookup(fill, gradients);
        if (HasColor(fill) || (gradient && gradient->IsUsable())) {
            auto polygons = FillablePolygons(*shape, m);
            if (polygons.empty()) continue;
            Rgba color = HasColor(fill) ? *fill.Color : Rgba{255, 255, 255, 255};
            color[3] = RoundToByte(static_cast<float>(color[3]) * alpha);
            SvgSceneMaskShape entry{MakeList(std::move(polygons)), std::make_shared<const Rgba>(color), std::nullopt,
                                    m};
            if (!HasColor(fill)) entry.Gradient = gradient;
            // A shape masked in turn adds what its own mask lets through; a
            // mask met again down the chain is left out there.
            if (shape->MaskId && *shape->MaskId != *id &&
                std::find(maskChain_.begin(), maskChain_.end(), *shape->MaskId) == maskChain_.end()) {
                maskChain_.push_back(*id);
                if (auto own = ResolveMask(shape->MaskId, m, *shape))
                    entry.Mask = std::make_shared<const SvgSceneMaskCommand>(std::move(*own));
                maskChain_.pop_back();
            }
            shapes.push_back(std::move(entry));
        } else {
            Report(*id + ":paint" + std::to_string(i), *id + " (mask shape uses a paint that cannot be resolved)");
        }
    }
    // A mask without anything to show hides its element entirely, as an
    // empty luminance or alpha image does.
    SvgSceneMaskCommand command{MakeList(std::move(shapes)), mask->LuminanceMask, mask->FillRule};
    // A chain of masks on masks that comes back on itself is left out
    // whole: the mask draws alone.
    std::set<std::string> chain{*id};
    bool cycles = false;
    for (const SvgClipResource* m = mask; m && m->MaskId && !cycles; m = document.Clips->Find(*m->MaskId))
        cycles = !chain.insert(*m->MaskId).second;
    if (mask->MaskId && !cycles)
        if (auto within = ResolveMask(mask->MaskId, world, node))
            command.Within = std::make_shared<const SvgSceneMaskCommand>(std::move(*within));
    return command;
}

std::optional<SvgSceneFilterCommand> PlanBuilder::ResolveFilterCommand(const SvgSceneNode& node,
                                                                       const SvgSceneDrawItem& item,
                                                                       const SvgMatrix& w) {
    FilterBounds bounds;
    IncludeGeometry(item, bounds.Layer);
    if (SvgMatrix toUser; TryInvert(w, toUser)) IncludeGeometry(item, bounds.User, toUser);
    return ResolveFilterCommand(node, bounds, w);
}

void IncludeGeometry(const SvgSceneDrawItem& item, SvgBoundsBuilder& bounds, const SvgMatrix& toUser) {
    if (item.Fill)
        for (const auto& contour : *item.Fill->Contours)
            for (const SvgPoint p : *contour) bounds.Include(toUser.Apply(p));
    if (item.Stroke)
        for (const SvgPoint p : *item.Stroke->Polyline) bounds.Include(toUser.Apply(p));
}

std::optional<SvgSceneFilterCommand> PlanBuilder::ResolveFilterCommand(const SvgSceneNode& node,
                                                                       const FilterBounds& bounds, const SvgMatrix& w) {
    if (!node.ExtraAttributes) return std::nullopt;
    const std::string* reference = node.ExtraAttributes->Find("filter");
    if (!reference) return std::nullopt;
    const Rgba color = node.CurrentColor ? *node.CurrentColor : Rgba{0, 0, 0, 255};
    const auto items = SvgFilterReference::SplitList(*reference);
    if (!items || items->size() < 2) return ResolveFilterItem(*reference, node, color, bounds, w);
    // A list: each filter works on what the one before it made, over its
    // own region. A url that names no filter is passed over.
    std::vector<SvgSceneFilterCommand> chain;
    for (const std::string_view item : *items) {
        std::string id;
        if (SvgFilterReference::TryParseId(item, id)) {
            const SvgPaintResource* resource = document.Resources->Find(id);
            if (!resource || resource->ElementKind != "filter") continue;
        }
        auto command = ResolveFilterItem(item, node, color, bounds, w);
        if (!command || command->Width == 0 || command->Height == 0) return command;
        chain.push_back(std::move(*command));
    }
    if (chain.empty()) return std::nullopt;
    for (size_t i = chain.size() - 1; i > 0; --i)
        chain[i - 1].Then = std::make_shared<const SvgSceneFilterCommand>(std::move(chain[i]));
    return std::move(chain.front());
}

std::optional<SvgSceneFilterCommand> PlanBuilder::ResolveFilterItem(std::string_view reference,
                                                                    const SvgSceneNode& node, const Rgba& currentColor,
                                                                    const FilterBounds& bounds, const SvgMatrix& w) {
    std::string id;
    std::shared_ptr<const SvgFilterDefinition> definition;
    bool functions = false;
    // A filter that names nothing, or whose region has no area, leaves
    // nothing of its element to show.
    const auto nothing = [&] {
        SvgSceneFilterCommand none;
        none.Definition = definition ? definition : std::make_shared<const SvgFilterDefinition>();
        none.Width = none.Height = 0;
        return none;
    };
    if (SvgFilterReference::TryParseId(reference, id)) {
        // A filter whose images lead back to it: the element inside it
        // draws unfiltered.
        if (std::find(filterChain_.begin(), filterChain_.end(), id) != filterChain_.end()) {
            Report("filter-cycle:" + id, id + " (filter image reference cycle)");
            return std::nullopt;
        }
        const SvgPaintResource* resource = document.Resources->Find(id);
        if (!resource || resource->ElementKind != "filter") return nothing();
        SvgLosses losses;
        definition = std::make_shared<const SvgFilterDefinition>(SvgFilterParser::Parse(*resource, losses));
        if (!losses.empty()) return std::nullopt;
        // An element that the filter's own images draw, or one inside it,
        // never takes that filter: wherever it is drawn, it draws plain.
        if (DrawnByOwnImage(*definition, node)) {
            Report("filter-cycle:" + id, id + " (filter image reference cycle)");
            return std::nullopt;
        }
    } else if (auto list = SvgFilterFunctions::TryParse(reference, currentColor, node.EmSize)) {
        definition = std::make_shared<const SvgFilterDefinition>(std::move(*list));
        functions = true;
    } else {
        return std::nullopt;
    }
    // A region in user units needs no content: a filter on an empty group
    // still draws what its primitives make of nothing (a flood, noise).
    if (!bounds.Layer.Found && (functions || definition->FilterUnits != SvgFilterUnits::UserSpaceOnUse ||
                                definition->PrimitiveUnits == SvgPrimitiveUnits::ObjectBoundingBox))
        return std::nullopt;
    // Bounding-box units are fractions of the element's box in its user
    // units, so a turned element's region turns with it.
    const SvgBoundsBuilder& box = bounds.User;
    if (definition->PrimitiveUnits == SvgPrimitiveUnits::ObjectBoundingBox) {
        if (!box.Found) return std::nullopt;
        definition = std::make_shared<const SvgFilterDefinition>(
            WithPrimitivesInUserSpace(*definition, box.MinX, box.MinY, box.MaxX - box.MinX, box.MaxY - box.MinY));
    }
    if (!SvgCapability::IsAppliedByRenderer(*definition)) return std::nullopt;
    const SvgFilterRegion& r = definition->Region;
    // The region in user units; in the layer, its axis-aligned box.
    SvgBoundsBuilder user, layer;
    const auto userRect = [&](float x, float y, float rw, float rh) {
        for (const SvgPoint corner :
             {SvgPoint{x, y}, SvgPoint{x + rw, y}, SvgPoint{x, y + rh}, SvgPoint{x + rw, y + rh}}) {
            user.Include(corner);
            layer.Include(w.Apply(corner));
        }
    };
    if (functions) {
        // Filter functions have no region: the box of what they can reach.
        const float scale = std::max(std::hypot(w.A, w.B), std::hypot(w.C, w.D));
        const float pad = SvgFilterFunctions::Reach(*definition) * scale + 1;
        const SvgBoundsBuilder& b = bounds.Layer;
        SvgMatrix toUser;
        if (!TryInvert(w, toUser)) return std::nullopt;
        for (const SvgPoint corner : {SvgPoint{b.MinX - pad, b.MinY - pad}, SvgPoint{b.MaxX + pad, b.MinY - pad},
                                      SvgPoint{b.MinX - pad, b.MaxY + pad}, SvgPoint{b.MaxX + pad, b.MaxY + pad}}) {
            user.Include(toUser.Apply(corner));
            layer.Include(corner);
        }
    } else if (definition->FilterUnits == SvgFilterUnits::UserSpaceOnUse) {
        // A region in user units (percentages of the viewport).
        const auto length = [](const SvgFilterLength& l, float size) {
            return l.Percent ? size * l.Value / 100 : l.Value;
        };
        const float vw = document.ViewBox.Width, vh = document.ViewBox.Height;
        const float rw = length(r.Width, vw), rh = length(r.Height, vh);
        if (!(rw > 0 && rh > 0)) return nothing();
        userRect(length(r.X, vw), length(r.Y, vh), rw, rh);
    } else {
        // A box without area gives bounding-box units a region without
        // area: nothing of the element shows.
        const float bw = box.MaxX - box.MinX, bh = box.MaxY - box.MinY;
        if (!box.Found || !(bw > 0 && bh > 0)) return nothing();
        if (!(SpanOf(r.Width, bw) > 0 && SpanOf(r.Height, bh) > 0)) return nothing();
        userRect(box.MinX + SpanOf(r.X, bw), box.MinY + SpanOf(r.Y, bh), SpanOf(r.Width, bw), SpanOf(r.Height, bh));
    }
    if (!layer.Found || !user.Found) return std::nullopt;
    const int32_t x0 = SaturateToInt32(std::floor(layer.MinX)), y0 = SaturateToInt32(std::floor(layer.MinY));
    const int32_t x1 = SaturateToInt32(std::ceil(layer.MaxX)), y1 = SaturateToInt32(std::ceil(layer.MaxY));
    if (!(x0 < x1 && y0 < y1)) return std::nullopt;
    SvgSceneFilterCommand cmd;
    cmd.Definition = std::move(definition);
    cmd.X = x0;
    cmd.Y = y0;
    // 64-bit differences: a region wider than the integer range is cut to it.
    cmd.Width = SaturateToInt32(static_cast<double>(x1) - x0);
    cmd.Height = SaturateToInt32(static_cast<double>(y1) - y0);
    cmd.ScaleX = std::hypot(w.A, w.C);
    cmd.ScaleY = std::hypot(w.B, w.D);
    cmd.Linear = {w.A, w.B, w.C, w.D, 0, 0};
    cmd.UserToLayer = w;
    cmd.UserRegion = user.Result();
    cmd.ViewportWidth = document.ViewBox.Width;
    cmd.ViewportHeight = document.ViewBox.Height;
    const auto& primitives = *cmd.Definition->Primitives;
    if (std::any_of(primitives.begin(), primitives.end(),
                    [](const SvgFilterPrimitive& p) { return p.Kind == SvgFilterPrimitiveKind::Image; })) {
        filterChain_.push_back(id);
        cmd.Images = FilterImages(cmd, w);
        filterChain_.pop_back();
    }
    return cmd;
}

bool PlanBuilder::DrawnByOwnImage(const SvgFilterDefinition& definition, const SvgSceneNode& node) const {
    const auto holds = [&](const SvgSceneNode& root, const auto& self) -> bool {
        if (&root == &node) return true;
        return std::any_of(root.Children->begin(), root.Children->end(),
                           [&](const SvgNodePtr& child) { return self(*child, self); });
    };
    std::string id;
    return std::any_of(definition.Primitives->begin(), definition.Primitives->end(), [&](const SvgFilterPrimitive& p) {
        if (p.Kind != SvgFilterPrimitiveKind::Image || !p.Href || !TryReferenceId(*p.Href, id)) return false;
        const SvgSceneNode* target = FindById(id);
        return target && holds(*target, holds);
    });
}

}  // namespace Detail

SvgBounds FilterSubRegion(const SvgSceneFilterCommand& filter, const SvgFilterRegion& sub) {
    const SvgBounds& user = filter.UserRegion;
    const auto length = [](const SvgFilterLength& l, float size, float fallback) {
        if (std::isnan(l.Value)) return fallback;
        return l.Percent ? size * l.Value / 100 : l.Value;
    };
    const float x = length(sub.X, filter.ViewportWidth, user.MinX);
    const float y = length(sub.Y, filter.ViewportHeight, user.MinY);
    const float w = length(sub.Width, filter.ViewportWidth, user.MaxX - (std::isnan(sub.X.Value) ? user.MinX : x));
    const float h = length(sub.Height, filter.ViewportHeight, user.MaxY - (std::isnan(sub.Y.Value) ? user.MinY : y));
    return SvgBounds{x, y, x + w, y + h};
}

}  // namespace zamo::svg::SvgSceneRenderer
