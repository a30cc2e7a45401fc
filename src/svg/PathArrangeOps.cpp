/*
 * Moves whole subpaths, or nodes of one subpath, to line up with a reference box or to be evenly
 * spaced. Align and Distribute take bounds, get offsets from ArrangeOps and apply them with
 * PathTransformOps::Translate; AlignNode and DistributeNodes work out target coordinates and apply
 * them with PathNodeOps::MoveNodeTo. Edits are made on copies, and a new document is built only if
 * some Nodes list really differs, so a caller can compare pointers to see whether anything
 * happened.
 */
#include "svg/PathArrangeOps.h"

#include <cmath>
#include <vector>

#include "core/Errors.h"
#include "svg/PathNodeOps.h"

namespace zamo::svg {

namespace {

bool ValidIndex(const SvgPathDocument& d, int i) { return i >= 0 && static_cast<size_t>(i) < d.SubPaths->size(); }

SvgBounds BoundsOf(const SvgSubPath& s) { return SvgGeometry::GetBounds({s}); }

SvgBounds ViewBoxBounds(const SvgViewBox& v) { return {v.MinX, v.MinY, v.MinX + v.Width, v.MinY + v.Height}; }

// The first and last cases need at least one subpath; Align makes sure of that by returning early
// for fewer than two.
SvgBounds ResolveReference(const SvgPathDocument& d, SvgArrangeReference reference) {
    switch (reference) {
        case SvgArrangeReference::Page: return ViewBoxBounds(d.ViewBox);
        case SvgArrangeReference::First: return BoundsOf(d.SubPaths->front());
        case SvgArrangeReference::Last: return BoundsOf(d.SubPaths->back());
        default: return SvgGeometry::GetBounds(*d.SubPaths);
    }
}

ArrangeBox BoxOf(const SvgBounds& b) { return {b.MinX, b.MinY, b.MaxX, b.MaxY}; }

}  // namespace

namespace PathArrangeOps {

SvgPathDocumentPtr Align(const SvgPathDocumentPtr& document, SvgAlignTarget target, SvgArrangeReference reference) {
    if (!document) throw ArgumentNullError("document");
    if (document->SubPaths->size() < 2) return document;
    // Taken once from the untouched document, so subpaths moved earlier in the loop cannot shift
    // the reference for later ones.
    const SvgBounds r = ResolveReference(*document, reference);
    std::vector<SvgSubPath> list = *document->SubPaths;
    bool changed = false;
    for (auto& s : list) {
        const auto [dx, dy] = ArrangeOps::AlignOffset(BoxOf(BoundsOf(s)), BoxOf(r), target);
        if (dx == 0 && dy == 0) continue;
        const SvgSubPath moved = PathTransformOps::Translate(s, dx, dy);
        // A non-zero offset need not change the nodes, so the lists themselves are compared before
        // a new document is made.
        if (moved.Nodes != s.Nodes) changed = true;
        s = moved;
    }
    return changed ? PathTransformOps::WithSubPaths(*document, std::move(list)) : document;
}

SvgPathDocumentPtr Distribute(const SvgPathDocumentPtr& document, SvgDistributeAxis axis,
                              SvgArrangeReference reference) {
    if (!document) throw ArgumentNullError("document");
    const size_t count = document->SubPaths->size();
    // Spacing to a single subpath has no meaning here, so First and Last are refused, as are fewer
    // than three subpaths, which have no middle one to move.
    if (reference == SvgArrangeReference::First || reference == SvgArrangeReference::Last || count < 3) return document;
    const bool horizontal = axis == SvgDistributeAxis::Horizontal;
    // Parallel to SubPaths: entry i describes subpath i, and the offsets that come back are read
    // by the same index.
    std::vector<float> minima, extents;
    for (const auto& s : *document->SubPaths) {
        const SvgBounds b = BoundsOf(s);
        const float lo = horizontal ? b.MinX : b.MinY, hi = horizontal ? b.MaxX : b.MaxY;
        minima.push_back(lo);
        extents.push_back(hi - lo);
    }
    // Left empty for Combined, so SpaceEvenly gets no outer limits; for Page it holds the view box
    // edges along the chosen axis.
    std::optional<std::pair<float, float>> span;
    if (reference == SvgArrangeReference::Page) {
        const SvgBounds page = ViewBoxBounds(document->ViewBox);
        span = horizontal ? std::pair(page.MinX, page.MaxX) : std::pair(page.MinY, page.MaxY);
    }
    const std::optional<ArrangeOps::Spacing> spacing = ArrangeOps::SpaceEvenly(minima, extents, span);
    // A negative gap means the subpaths do not fit side by side in the span, and the document is
    // returned as it was.
    if (!spacing || spacing->Gap < 0) return document;
    std::vector<SvgSubPath> list = *document->SubPaths;
    bool changed = false;
    for (size_t i = 0; i < count; ++i) {
        const float offset = spacing->Offsets[i];
        if (offset == 0) continue;
        const SvgSubPath moved = horizontal ? PathTransformOps::Translate(list[i], offset, 0)
                                            : PathTransformOps::Translate(list[i], 0, offset);
        changed = changed || moved.Nodes != list[i].Nodes;
        list[i] = moved;
    }
    return changed ? PathTransformOps::WithSubPaths(*document, std::move(list)) : document;
}

// Here the reference is local to the subpath: First and Last mean its first and last node, and
// Combined means its own bounds, not those of the document. Only the coordinate named by the
// target changes; the other is kept.
SvgPathDocumentPtr AlignNode(const SvgPathDocumentPtr& document, int subPathIndex, int nodeIndex, SvgAlignTarget target,
                             SvgArrangeReference reference) {
    if (!document) throw ArgumentNullError("document");
    if (!ValidIndex(*document, subPathIndex)) return document;
    const SvgSubPath& s = (*document->SubPaths)[subPathIndex];
    // This check also proves the subpath has a node, which front() and back() below depend on.
    if (nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= s.NodeCount()) return document;
    SvgBounds r;
    switch (reference) {
        case SvgArrangeReference::Page: r = ViewBoxBounds(document->ViewBox); break;
        case SvgArrangeReference::First: {
            const SvgPoint p = s.Nodes->front().Point;
            // A box of no size: its left and right edges coincide, so Left and Right targets give
            // the same X, and likewise Top and Bottom the same Y.
            r = {p.X, p.Y, p.X, p.Y};
            break;
        }
        case SvgArrangeReference::Last: {
            const SvgPoint p = s.Nodes->back().Point;
            r = {p.X, p.Y, p.X, p.Y};
            break;
        }
        default: r = BoundsOf(s); break;
    }
    const SvgPoint p = (*s.Nodes)[nodeIndex].Point;
    SvgPoint to = p;
    switch (target) {
        case SvgAlignTarget::Left: to.X = r.MinX; break;
        case SvgAlignTarget::HorizontalCenter: to.X = r.Center().X; break;
        case SvgAlignTarget::Right: to.X = r.MaxX; break;
        case SvgAlignTarget::Top: to.Y = r.MinY; break;
        case SvgAlignTarget::VerticalCenter: to.Y = r.Center().Y; break;
        case SvgAlignTarget::Bottom: to.Y = r.MaxY; break;
    }
    // Stops before the move when the node already stands on the target.
    if (to == p) return document;
    const SvgSubPath moved = PathNodeOps::MoveNodeTo(s, nodeIndex, to.X, to.Y);
    if (moved.Nodes == s.Nodes) return document;
    return PathNodeOps::ReplaceSubPath(document, subPathIndex, moved);
}

// Sorts the nodes by their coordinate on the axis and gives them evenly stepped targets between
// the two extremes, so the order along the path plays no part. For X values 0, 9, 3, 12 the step
// is 4: the node at 3 goes to 4 and the one at 9 goes to 8. A refusal sets `reason`; nodes that
// are already even return the input with `reason` empty.
SvgPathDocumentPtr DistributeNodes(const SvgPathDocumentPtr& document, int subPathIndex, SvgDistributeAxis axis,
                                   std::optional<std::string>& reason) {
    if (!document) throw ArgumentNullError("document");
    reason.reset();
    if (!ValidIndex(*document, subPathIndex)) {
        reason = "Subpath not found";
        return document;
    }
    const SvgSubPath& s = (*document->SubPaths)[subPathIndex];
    if (s.Closed) {
        reason = "A closed subpath's anchors cannot be spaced without tearing it open";
        return document;
    }
    const size_t count = s.NodeCount();
    if (count < 3) {
        reason = "Spacing anchors needs an open subpath with at least three nodes";
        return document;
    }
    const bool horizontal = axis == SvgDistributeAxis::Horizontal;
    std::vector<float> values;
    for (const auto& n : *s.Nodes) values.push_back(horizontal ? n.Point.X : n.Point.Y);
    const std::vector<size_t> order = ArrangeOps::OrderBy(values);
    const float start = values[order.front()];
    const float step = (values[order.back()] - start) / static_cast<float>(count - 1);
    // Catches coordinates that are infinite or NaN, and spans too large for a float. If all nodes
    // share one coordinate the step is 0, which passes and moves nothing.
    if (!std::isfinite(step)) {
        reason = "The anchors have no measurable span to space across";
        return document;
    }
    SvgSubPath working = s;
    for (size_t i = 0; i < order.size(); ++i) {
        const float target = start + static_cast<float>(i) * step;
        // Compares with the coordinates read at the start, while the moves below build on one
        // another in `working`.
        if (values[order[i]] == target) continue;
        const SvgPoint p = (*working.Nodes)[order[i]].Point;
        working = PathNodeOps::MoveNodeTo(working, static_cast<int>(order[i]), horizontal ? target : p.X,
                                          horizontal ? p.Y : target);
    }
    if (working.Nodes == s.Nodes) return document;
    return PathNodeOps::ReplaceSubPath(document, subPathIndex, working);
}

}  // namespace PathArrangeOps

}  // namespace zamo::svg
