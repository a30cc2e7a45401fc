/*
 * Answers questions about paths and transforms, measures and reverses their subpaths. A node's
 * SegmentKind describes the segment that ends at it, and its two controls belong to the segments
 * before and after it; on a closed subpath the first node thus describes the closing segment. The
 * geometry functions leave their input alone and return a copy that keeps the other fields, such
 * as Closed.
 */
#include "svg/SvgPath.h"

#include <limits>

namespace zamo::svg {

bool SvgSubPath::HasCurves() const {
    for (const auto& n : *Nodes)
        if (n.SegmentKind != SvgSegmentKind::Line) return true;
    return false;
}

size_t SvgPathDocument::NodeCount() const {
    size_t count = 0;
    for (const auto& s : *SubPaths) count += s.NodeCount();
    return count;
}

bool SvgPathDocument::HasCurves() const {
    for (const auto& s : *SubPaths)
        if (s.HasCurves()) return true;
    return false;
}

const std::shared_ptr<const SvgPathDocument>& SvgPathDocument::Empty() {
    // Built on the first call and then shared by all callers, which is possible because it is
    // const.
    static const std::shared_ptr<const SvgPathDocument> empty = std::make_shared<const SvgPathDocument>();
    return empty;
}

namespace SvgGeometry {

SvgSubPath Transform(const SvgSubPath& subPath, const SvgMatrix& matrix) {
    if (matrix.IsIdentity() || subPath.Nodes->empty()) return subPath;
    std::vector<SvgPathNode> nodes;
    nodes.reserve(subPath.Nodes->size());
    for (const auto& n : *subPath.Nodes) {
        SvgPathNode m = n;
        m.Point = matrix.Apply(n.Point);
        // A missing control stays missing, so lines and curves keep their form.
        if (n.InControl) m.InControl = matrix.Apply(*n.InControl);
        if (n.OutControl) m.OutControl = matrix.Apply(*n.OutControl);
        nodes.push_back(m);
    }
    SvgSubPath result = subPath;
    result.Nodes = MakeList(std::move(nodes));
    return result;
}

// Counts control points as well, so the box surely contains the curves but can be larger: a cubic
// from (0,0) to (10,0) with both controls at y = 8 rises to 6, while the box reaches 8.
SvgBounds GetBounds(const std::vector<SvgSubPath>& subPaths) {
    SvgBoundsBuilder box;
    for (const auto& s : subPaths)
        for (const auto& n : *s.Nodes) {
            box.Include(n.Point);
            if (n.InControl) box.Include(*n.InControl);
            if (n.OutControl) box.Include(*n.OutControl);
        }
    return box.Result();
}

SvgSubPath Reverse(const SvgSubPath& subPath) {
    const auto& in = *subPath.Nodes;
    const size_t n = in.size();
    if (n < 2) return subPath;
    std::vector<SvgPathNode> out(n);
    for (size_t i = 0; i < n; ++i) {
        const SvgPathNode& src = in[n - 1 - i];
        // Walking the other way turns each incoming control into the outgoing one.
        out[i] = {src.Point, src.OutControl, src.InControl, src.SegmentKind};
    }
    // Kinds move by one node, since each segment now ends at its former start. With A, B (line)
    // and C (cubic) the output is C, B (cubic), A (line).
    for (size_t j = 1; j < n; ++j) out[j].SegmentKind = in[n - j].SegmentKind;
    if (subPath.Closed) {
        out[0].SegmentKind = in[0].SegmentKind;
    } else {
        // The first node of an open subpath ends no segment, so it gets the neutral kind and no
        // incoming control.
        out[0].SegmentKind = SvgSegmentKind::Line;
        out[0].InControl.reset();
    }
    // A quadratic's only control belongs to the start of its segment; after
    // reversal the segment's start is the input's end node.
    const size_t segments = subPath.Closed ? n : n - 1;
    for (size_t s = 0; s < segments; ++s) {
        const size_t a = s, b = (s + 1) % n;  // input segment a -> b
        if (in[b].SegmentKind != SvgSegmentKind::Quadratic) continue;
        // In the output, input node k sits at n-1-k; the segment runs from
        // the input's b to a, and is described by the input a's new slot.
        const size_t newStart = n - 1 - b;
        const size_t newEnd = n - 1 - a;
        out[newStart].OutControl = in[a].OutControl;
        out[newEnd].InControl.reset();
    }
    SvgSubPath result = subPath;
    result.Nodes = MakeList(std::move(out));
    return result;
}

}  // namespace SvgGeometry

std::string ToString(const SvgPathNode& node) {
    // A control that is absent prints as nothing after its equals sign.
    std::string s = "SvgPathNode { Point = " + ToString(node.Point);
    s += ", InControl = " + (node.InControl ? ToString(*node.InControl) : std::string());
    s += ", OutControl = " + (node.OutControl ? ToString(*node.OutControl) : std::string());
    s += ", SegmentKind = " + std::to_string(static_cast<int>(node.SegmentKind)) + " }";
    return s;
}

}  // namespace zamo::svg
