// What the canvas draws over the document in SVG edit mode, as a list of
// items in control coordinates: the path's contours, anchors and handles, or
// the selection box with its handles, pivot, guides, gradient knobs and the
// marquee. Points the canvas cannot place are left out rather than drawn in
// a corner.
#include <cmath>

#include "engine/SvgEditSession.h"
#include "shell/svg/SvgEditController.h"
#include "svg/PathHitTest.h"

namespace zamo {

using svg::SvgPoint;
namespace Colors = SvgOverlayColors;

namespace {

// The two zeros fill the radius slots, which a line has no use for, and the empty fill leaves it
// as a stroke only.
SvgOverlayItem LineItem(PointD a, PointD b, Rgba pen, float width) {
    return {SvgOverlayItem::Shape::Line, {a, b}, 0, 0, pen, width, std::nullopt};
}

// A square mark centred on the point, half size h.
SvgOverlayItem SquareMark(PointD c, double h, Rgba fill) {
    // A rectangle is stored as its top-left and bottom-right corners, not as a corner and a size:
    // centre (10, 20) with h = 3 gives (7, 17) to (13, 23).
    return {SvgOverlayItem::Shape::Rect,
            {{c.X - h, c.Y - h}, {c.X + h, c.Y + h}},
            0,
            0,
            Colors::Accent,
            Colors::HandleWidth,
            fill};
}

// Takes the full diameter where SquareMark takes half the side, so a call with 8 here gives radii
// of 4. An empty fill leaves a ring.
SvgOverlayItem CircleMark(PointD c, double diameter, Rgba pen, float width, std::optional<Rgba> fill) {
    return {SvgOverlayItem::Shape::Ellipse, {c}, diameter / 2, diameter / 2, pen, width, fill};
}

}  // namespace

// Flattening is kept between repaints, and the cache is keyed by the session's revision together
// with the document's address. An edit of the paths must therefore raise the revision or arrive as
// another document object, or the old contours are drawn again. The returned reference points into
// contourCache_, so its contents change with the next rebuild.
const std::vector<std::vector<SvgPoint>>& SvgEditController::GetContours(const SvgEditSession& session,
                                                                         const svg::SvgPathDocument& editDoc) {
    if (contourVersion_ == session.Revision() && contourDocument_ == &editDoc) return contourCache_;
    contourCache_.clear();
    // Each sub-path gets an entry, an empty one when it has fewer than two nodes, so that contour
    // j always belongs to sub-path j. Skipping the short ones would shift the indices
    // DrawNodeOverlay uses to read Closed.
    for (const svg::SvgSubPath& subPath : *editDoc.SubPaths)
        contourCache_.push_back(subPath.NodeCount() >= 2 ? svg::PathHitTest::Flatten(subPath)
                                                         : std::vector<SvgPoint>{});
    contourVersion_ = session.Revision();
    contourDocument_ = &editDoc;
    ++contourBuilds_;
    return contourCache_;
}

// Returns an empty list without a session or a placement. The mapping is read only after the
// refresh, which may bind another session, and is then copied so that all items of one list share
// the same placement.
std::vector<SvgOverlayItem> SvgEditController::BuildOverlay() {
    std::vector<SvgOverlayItem> items;
    const auto session = ActiveSession();
    if (!session) return items;
    RefreshMappingIfNeeded();
    if (!mapping_) return items;
    const SvgCanvasMapping mapping = *mapping_;
    if (shapeCreateTool_) DrawShapeCreatePreview(items, mapping);
    const svg::SvgScenePtr scene = session->Scene();
    // A session without a scene is a flat path and goes to the node overlay; one with a scene goes
    // there only when its nodes can be edited. The marquee belongs to the object branch alone.
    if (!scene || CanEditNodes(*session)) {
        DrawNodeOverlay(items, *session, mapping);
    } else {
        DrawObjectOverlay(items, *session, *scene, mapping);
        DrawMarquee(items, mapping);
    }
    return items;
}

// Appends contour lines first, then the selected node's handles, the anchors, the snap mark and
// the freeform stroke.
void SvgEditController::DrawNodeOverlay(std::vector<SvgOverlayItem>& items, const SvgEditSession& session,
                                        const SvgCanvasMapping& mapping) {
    const auto editDoc = EditDocument(session);
    const auto& contours = GetContours(session, *editDoc);
    for (size_t j = 0; j < contours.size(); ++j) {
        const auto& contour = contours[j];
        // Starting at 1 pairs each point with the one before it, so n points give n - 1 segments
        // and an empty contour gives none. A segment with an end that cannot be placed is dropped
        // alone; its neighbours stay.
        for (size_t i = 1; i < contour.size(); ++i) {
            const auto a = Screen(mapping, contour[i - 1]), b = Screen(mapping, contour[i]);
            if (a && b) items.push_back(LineItem(*a, *b, Colors::Accent, Colors::AccentWidth));
        }
        // The segment from the last point back to the first is added here for closed sub-paths.
        // The empty test is needed because a closed sub-path with a single node has an empty
        // contour, on which back() and front() are undefined.
        if ((*editDoc->SubPaths)[j].Closed && !contour.empty()) {
            const auto a = Screen(mapping, contour.back()), b = Screen(mapping, contour.front());
            if (a && b) items.push_back(LineItem(*a, *b, Colors::Accent, Colors::AccentWidth));
        }
    }
    const auto& subPaths = *editDoc->SubPaths;
    // The selected indices are plain ints that may be -1 or lie past the end of the current path.
    // The order of the tests matters: the sub-path index has to be proved in range before it is
    // used to ask for that sub-path's node count.
    const bool hasSelection =
        selectedSubPath_ >= 0 && selectedNode_ >= 0 && static_cast<size_t>(selectedSubPath_) < subPaths.size() &&
        static_cast<size_t>(selectedNode_) < subPaths[static_cast<size_t>(selectedSubPath_)].NodeCount();
    if (hasSelection) {
        const svg::SvgPathNode& node =
            (*subPaths[static_cast<size_t>(selectedSubPath_)].Nodes)[static_cast<size_t>(selectedNode_)];
        // Either control may be absent, and then that side has no handle. The circle follows its
        // line in the list, with a diameter of 6 in control coordinates, so it does not scale with
        // the zoom.
        for (const auto& control : {node.InControl, node.OutControl}) {
            if (!control) continue;
            const auto a = Screen(mapping, node.Point), b = Screen(mapping, *control);
            if (!a || !b) continue;
            items.push_back(LineItem(*a, *b, Colors::Accent, Colors::HandleWidth));
            items.push_back(CircleMark(*b, 6, Colors::Accent, Colors::HandleWidth, Colors::White));
        }
    }
    for (size_t s = 0; s < subPaths.size(); ++s) {
        const auto& nodes = *subPaths[s].Nodes;
        for (size_t n = 0; n < nodes.size(); ++n) {
            // A NaN or infinite coordinate is skipped before it reaches the mapping; the remaining
            // anchors are still drawn.
            if (!std::isfinite(nodes[n].Point.X) || !std::isfinite(nodes[n].Point.Y)) continue;
            const auto c = Screen(mapping, nodes[n].Point);
            if (!c) continue;
            const bool selected = static_cast<int>(s) == selectedSubPath_ && static_cast<int>(n) == selectedNode_;
            items.push_back(SquareMark(*c, 3, selected ? Colors::Accent : Colors::White));
        }
    }
    // The snap mark needs a running drag, an active snap mode and a selection still in range. It
    // is a diamond reaching 6 out from the node: at (50, 40) its corners are (50, 34), (56, 40),
    // (50, 46) and (44, 40).
    if (dragKind_ != SvgDragKind::None && lastSnapMode_ != SvgSnapMode::None && hasSelection) {
        const SvgPoint p =
            (*subPaths[static_cast<size_t>(selectedSubPath_)].Nodes)[static_cast<size_t>(selectedNode_)].Point;
        if (const auto c = Screen(mapping, p))
            items.push_back({SvgOverlayItem::Shape::Polygon,
                             {{c->X, c->Y - 6}, {c->X + 6, c->Y}, {c->X, c->Y + 6}, {c->X - 6, c->Y}},
                             0,
                             0,
                             Colors::Accent,
                             Colors::HandleWidth,
                             Colors::Snap});
    }
    DrawFreeformStroke(items, mapping);
}

// Draws only a pending stroke, and one point makes no segment. The stroke is an open run, so its
// last point is not joined to the first.
void SvgEditController::DrawFreeformStroke(std::vector<SvgOverlayItem>& items, const SvgCanvasMapping& mapping) const {
    if (!freeformStrokePending_ || freeformPoints_.size() < 2) return;
    for (size_t i = 1; i < freeformPoints_.size(); ++i) {
        const auto a = Screen(mapping, freeformPoints_[i - 1]), b = Screen(mapping, freeformPoints_[i]);
        if (a && b) items.push_back(LineItem(*a, *b, Colors::Accent, Colors::AccentWidth));
    }
}

void SvgEditController::DrawObjectOverlay(std::vector<SvgOverlayItem>& items, const SvgEditSession& session,
                                          const svg::SvgSceneDocument& scene, const SvgCanvasMapping& mapping) {
    if (session.SelectedObjects().empty()) return;
    const svg::SvgBounds box = CachedSelectionBounds(session, scene);
    // A box that is flat in one direction is kept: 40 wide and 0 high still gets its outline and
    // handles. Only a box with no extent either way ends the overlay here, which also leaves out
    // the pivot, guides and gradient knobs. Written as a negated comparison, the test counts a NaN
    // span as no extent.
    if (!(box.MaxX - box.MinX > 0) && !(box.MaxY - box.MinY > 0)) return;
    // The box may turn with the placement: its four corners, as a figure.
    std::vector<PointD> corners;
    for (const SvgPoint p : {SvgPoint{box.MinX, box.MinY}, SvgPoint{box.MaxX, box.MinY}, SvgPoint{box.MaxX, box.MaxY},
                             SvgPoint{box.MinX, box.MaxY}})
        if (const auto c = Screen(mapping, p)) corners.push_back(*c);
    // With a corner missing the polygon would close into a wrong figure, so the outline is all or
    // nothing. The loop above goes round the box, which keeps the edges from crossing.
    if (corners.size() == 4)
        items.push_back(
            {SvgOverlayItem::Shape::Polygon, corners, 0, 0, Colors::Accent, Colors::AccentWidth, std::nullopt});
    const SvgPoint rotate = RotateHandlePoint(box, mapping);
    // The stem starts at the middle of the box's MinY edge: with X from 10 to 50 that is X = 30.
    // Both ends are mapped, so the stem turns with the placement.
    const auto stemFrom = Screen(mapping, {(box.MinX + box.MaxX) * 0.5f, box.MinY});
    const auto stemTo = Screen(mapping, rotate);
    if (stemFrom && stemTo) {
        items.push_back(LineItem(*stemFrom, *stemTo, Colors::Accent, Colors::HandleWidth));
        items.push_back(CircleMark(*stemTo, 8, Colors::Accent, Colors::HandleWidth, Colors::White));
    }
    DrawFreeformStroke(items, mapping);
    // The cross and ring are sized after mapping, which keeps them the same size at each zoom:
    // arms of 6 and a ring of radius 3.6.
    if (pivot_) {
        if (const auto c = Screen(mapping, *pivot_)) {
            items.push_back(LineItem({c->X - 6, c->Y}, {c->X + 6, c->Y}, Colors::Snap, 1));
            items.push_back(LineItem({c->X, c->Y - 6}, {c->X, c->Y + 6}, Colors::Snap, 1));
            items.push_back(CircleMark(*c, 7.2, Colors::Snap, 1, std::nullopt));
        }
    }
    // Position is the X of a vertical guide and the Y of a horizontal one, with the reference
    // range along the other axis. Position 20 with a range of 5 to 80 gives (20, 5) to (20, 80)
    // when vertical and (5, 20) to (80, 20) when not.
    for (const SvgAlignmentGuide& guide : objectGuides_) {
        const SvgPoint a = guide.IsVertical ? SvgPoint{guide.Position, guide.ReferenceMin}
                                            : SvgPoint{guide.ReferenceMin, guide.Position};
        const SvgPoint b = guide.IsVertical ? SvgPoint{guide.Position, guide.ReferenceMax}
                                            : SvgPoint{guide.ReferenceMax, guide.Position};
        const auto sa = Screen(mapping, a), sb = Screen(mapping, b);
        if (sa && sb) items.push_back(LineItem(*sa, *sb, Colors::Snap, 1));
    }
    for (const auto& [handle, point] : EnumerateHandles(box))
        if (const auto c = Screen(mapping, point)) items.push_back(SquareMark(*c, ObjectHandleHalf, Colors::White));
    // Knob points go through the gradient's ToUser transform before the canvas mapping. The line
    // joins the first two handles, so EnumerateGradientHandles has to return at least two.
    if (const auto gradient = SelectedGradientForHandles(session, scene)) {
        const auto at = [&](GradientHandle h) {
            return Screen(mapping, gradient->ToUser.Apply(GradientHandlePoint(gradient->Gradient, h)));
        };
        const auto handles = EnumerateGradientHandles(gradient->Gradient);
        const auto a = at(handles[0]), b = at(handles[1]);
        if (a && b) items.push_back(LineItem(*a, *b, Colors::Accent, Colors::AccentWidth));
        for (GradientHandle h : handles)
            if (const auto c = at(h))
                items.push_back(CircleMark(*c, 8, Colors::Accent, Colors::HandleWidth, Colors::White));
    }
}

// Until End is set there is no rectangle to draw. The mapped corners are sorted again because the
// placement may turn or mirror them, and the item expects its smaller corner first.
void SvgEditController::DrawMarquee(std::vector<SvgOverlayItem>& items, const SvgCanvasMapping& mapping) const {
    if (!marquee_ || !marquee_->End) return;
    const svg::SvgBounds b = marquee_->Bounds();
    const auto a = Screen(mapping, {b.MinX, b.MinY}), c = Screen(mapping, {b.MaxX, b.MaxY});
    if (!a || !c) return;
    items.push_back({SvgOverlayItem::Shape::Rect,
                     {{std::min(a->X, c->X), std::min(a->Y, c->Y)}, {std::max(a->X, c->X), std::max(a->Y, c->Y)}},
                     0,
                     0,
                     Colors::MarqueePen,
                     1,
                     Colors::MarqueeFill});
}

// Dereferences shapeCreateTool_ unchecked, so the caller must have tested it, as BuildOverlay
// does. The shape comes from BuildShapeCreateNode, and a null node means there is nothing to
// preview.
void SvgEditController::DrawShapeCreatePreview(std::vector<SvgOverlayItem>& items,
                                               const SvgCanvasMapping& mapping) const {
    std::string label;
    const svg::SvgNodePtr node =
        BuildShapeCreateNode(*shapeCreateTool_, shapeCreateStart_, shapeCreateCurrent_, 0, label);
    if (!node) return;
    // Sets the pen on each preview item, which is why the initialisers below can stop after the
    // points or radii.
    const auto pen = [&](SvgOverlayItem item) {
        item.PenColor = Colors::Accent;
        item.PenWidth = Colors::AccentWidth;
        items.push_back(std::move(item));
    };
    if (const auto* rect = dynamic_cast<const svg::SvgRectSceneNode*>(node.get())) {
        const auto a = Screen(mapping, {rect->X, rect->Y});
        const auto c = Screen(mapping, {rect->X + rect->Width, rect->Y + rect->Height});
        if (a && c)
            pen({SvgOverlayItem::Shape::Rect,
                 {{std::min(a->X, c->X), std::min(a->Y, c->Y)}, {std::max(a->X, c->X), std::max(a->Y, c->Y)}}});
    } else if (const auto* ellipse = dynamic_cast<const svg::SvgEllipseSceneNode*>(node.get())) {
        // Radii are measured on the canvas, as the distance per axis from the mapped centre to the
        // mapped point one radius away in X and Y. At zoom 2 without rotation, radii 10 and 5
        // become 20 and 10; fabs keeps them positive under a mirrored placement.
        const auto c = Screen(mapping, {ellipse->CenterX, ellipse->CenterY});
        const auto k = Screen(mapping, {ellipse->CenterX + ellipse->RadiusX, ellipse->CenterY + ellipse->RadiusY});
        if (c && k) pen({SvgOverlayItem::Shape::Ellipse, {*c}, std::fabs(k->X - c->X), std::fabs(k->Y - c->Y)});
    } else if (const auto* line = dynamic_cast<const svg::SvgLineSceneNode*>(node.get())) {
        const auto a = Screen(mapping, {line->X1, line->Y1}), b = Screen(mapping, {line->X2, line->Y2});
        if (a && b) pen({SvgOverlayItem::Shape::Line, {*a, *b}});
    } else if (const auto* poly = dynamic_cast<const svg::SvgPolySceneNode*>(node.get())) {
        // Unlike the selection outline, a point that cannot be placed is dropped and the figure is
        // drawn from the rest.
        std::vector<PointD> points;
        for (const SvgPoint& p : *poly->Points)
            if (const auto c = Screen(mapping, p)) points.push_back(*c);
        pen({SvgOverlayItem::Shape::Polygon, std::move(points)});
    }
}

}  // namespace zamo
