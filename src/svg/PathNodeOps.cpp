/*
 * Edits subpaths by value: an operation copies the node list, changes the copy and wraps it in a
 * new subpath, so the input stays as it was. Segment i runs from node i to the next node, wrapping
 * to node 0 when closed. Its kind and second control are stored on the end node and its first
 * control on the start node, so most edits must touch two neighbours together. Requests that
 * cannot be carried out generally return the input unchanged, while ScissorsAtNode returns an
 * empty list. AppendSubPath and ReplaceSubPath lift the result into a new document through
 * PathTransformOps.
 */
#include "svg/PathNodeOps.h"

#include <cmath>

#include "core/Errors.h"
#include "svg/PathTransformOps.h"

namespace zamo::svg::PathNodeOps {

namespace {

using Nodes = std::vector<SvgPathNode>;

bool IsFinitePoint(SvgPoint p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
SvgPoint Lerp(SvgPoint a, SvgPoint b, float t) { return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t}; }
float Distance(SvgPoint a, SvgPoint b) {
    const float dx = a.X - b.X, dy = a.Y - b.Y;
    return std::sqrt(dx * dx + dy * dy);
}
// Unit direction from a to b. Coincident points give the zero vector, which ConvertNode tests for
// before it places handles.
SvgPoint Normalize(SvgPoint a, SvgPoint b) {
    const float dx = b.X - a.X, dy = b.Y - a.Y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0)) return {0, 0};
    return {dx / len, dy / len};
}
SvgPoint Translate(SvgPoint p, float dx, float dy) { return {p.X + dx, p.Y + dy}; }

// Copies everything else from the subpath, including Closed, so operations that open or close a
// path must set that flag afterwards.
SvgSubPath WithNodes(const SvgSubPath& subPath, Nodes nodes) {
    SvgSubPath result = subPath;
    result.Nodes = MakeList(std::move(nodes));
    return result;
}

bool ValidIndex(const SvgSubPath& s, int i) { return i >= 0 && static_cast<size_t>(i) < s.NodeCount(); }

int NextIndex(int i, int count) { return (i + 1) % count; }
// Adds count before the remainder because % keeps the sign in C++: without it, index 0 would give
// -1 instead of the last index.
int PrevIndex(int i, int count) { return (i - 1 + count) % count; }

// The segment starting at node i exists and is curved (or cubic).
bool HasOutgoing(const SvgSubPath& s, int i, bool cubicOnly) {
    const int n = static_cast<int>(s.NodeCount());
    // On an open subpath the last node starts no segment; on a closed one it starts the closing
    // segment.
    if (n < 2 || (!s.Closed && i >= n - 1)) return false;
    const SvgSegmentKind k = (*s.Nodes)[NextIndex(i, n)].SegmentKind;
    return cubicOnly ? k == SvgSegmentKind::Cubic : k != SvgSegmentKind::Line;
}

// The merged segment runs from `start` to `end`: keep it curved only where
// both of its controls survived the deletion.
void ReconcileMergedSegment(SvgPathNode& start, SvgPathNode& end) {
    // The end node's kind decides, because the kind of the other old segment vanished with the
    // deleted node. If A to B was cubic and B to C a line, deleting B leaves a line and clears A's
    // out handle.
    if (end.SegmentKind == SvgSegmentKind::Cubic && start.OutControl && end.InControl) return;
    if (end.SegmentKind == SvgSegmentKind::Quadratic && start.OutControl) {
        end.InControl.reset();
        return;
    }
    end.SegmentKind = SvgSegmentKind::Line;
    end.InControl.reset();
    start.OutControl.reset();
}

// The first node of an open subpath has no incoming segment, so the kind and in handle describing
// one are cleared. The out handle stays, as the first segment still uses it.
void MakePlainStart(SvgPathNode& node) {
    node.SegmentKind = SvgSegmentKind::Line;
    node.InControl.reset();
}

}  // namespace

int SegmentCount(const SvgSubPath& subPath) {
    const int n = static_cast<int>(subPath.NodeCount());
    if (n < 2) return 0;
    // Three nodes make three segments when closed and two when open.
    return subPath.Closed ? n : n - 1;
}

bool TryGetSegment(const SvgSubPath& subPath, int segmentIndex, Segment& segment) {
    // Reset before the index check, so a failed call leaves a default segment instead of stale
    // data.
    segment = {};
    if (segmentIndex < 0 || segmentIndex >= SegmentCount(subPath)) return false;
    const auto& nodes = *subPath.Nodes;
    const SvgPathNode& a = nodes[segmentIndex];
    const SvgPathNode& b = nodes[NextIndex(segmentIndex, static_cast<int>(nodes.size()))];
    segment.Kind = b.SegmentKind;
    segment.Start = a.Point;
    segment.End = b.Point;
    // Only controls that the kind uses are copied. They can still be empty, so callers must test
    // them before dereferencing.
    if (b.SegmentKind == SvgSegmentKind::Cubic) {
        segment.FirstControl = a.OutControl;
        segment.SecondControl = b.InControl;
    } else if (b.SegmentKind == SvgSegmentKind::Quadratic) {
        segment.FirstControl = a.OutControl;
    }
    return true;
}

SvgSubPath InsertNodeOnSegment(const SvgSubPath& subPath, int segmentIndex, float t) {
    Segment seg;
    if (subPath.NodeCount() < 2 || !TryGetSegment(subPath, segmentIndex, seg) || !std::isfinite(t) ||
        !IsFinitePoint(seg.Start) || !IsFinitePoint(seg.End))
        return subPath;
    // A t outside the range places the new node on the nearer end of the segment.
    t = t < 0 ? 0.0f : (t > 1 ? 1.0f : t);
    const int n = static_cast<int>(subPath.NodeCount());
    const int endIndex = NextIndex(segmentIndex, n);
    Nodes nodes = *subPath.Nodes;
    SvgPathNode inserted;
    if (seg.Kind == SvgSegmentKind::Cubic && seg.FirstControl && seg.SecondControl) {
        // De Casteljau subdivision: repeated interpolation yields the split point and the controls
        // of both halves, so the curve keeps its shape. The outer controls p01 and p23 replace
        // those of the old end nodes, and the inner ones go to the new node.
        const SvgPoint p01 = Lerp(seg.Start, *seg.FirstControl, t),
                       p12 = Lerp(*seg.FirstControl, *seg.SecondControl, t), p23 = Lerp(*seg.SecondControl, seg.End, t);
        const SvgPoint p012 = Lerp(p01, p12, t), p123 = Lerp(p12, p23, t);
        nodes[segmentIndex].OutControl = p01;
        nodes[endIndex].InControl = p23;
        inserted = {Lerp(p012, p123, t), p012, p123, SvgSegmentKind::Cubic};
    } else if (seg.Kind == SvgSegmentKind::Quadratic && seg.FirstControl) {
        // For (0,0), (10,10), (20,0) at t=0.5, p01 is (5,5), p12 is (15,5) and the new node lies
        // at (10,5). The second half's control p12 is stored as the new node's out handle.
        const SvgPoint p01 = Lerp(seg.Start, *seg.FirstControl, t), p12 = Lerp(*seg.FirstControl, seg.End, t);
        nodes[segmentIndex].OutControl = p01;
        inserted = {Lerp(p01, p12, t), std::nullopt, p12, SvgSegmentKind::Quadratic};
    } else {
        const SvgPoint p = Lerp(seg.Start, seg.End, t);
        inserted = SvgPathNode::Corner(p.X, p.Y);
    }
    // Inserted last, because endIndex and the neighbours' positions refer to the list before it
    // grows. For a closing segment this appends at the end.
    nodes.insert(nodes.begin() + segmentIndex + 1, inserted);
    return WithNodes(subPath, std::move(nodes));
}

SvgSubPath DeleteNode(const SvgSubPath& subPath, int nodeIndex) {
    const int n = static_cast<int>(subPath.NodeCount());
    // A closed subpath never shrinks below three nodes here, nor an open one below two.
    if (!ValidIndex(subPath, nodeIndex) || n <= (subPath.Closed ? 3 : 2)) return subPath;
    Nodes nodes = *subPath.Nodes;
    nodes.erase(nodes.begin() + nodeIndex);
    const int m = n - 1;
    if (!subPath.Closed && nodeIndex == 0) {
        MakePlainStart(nodes[0]);
    } else if (!subPath.Closed && nodeIndex == n - 1) {
        // The new last node keeps its handles.
    } else {
        // After the erase, the follower has taken over the deleted index, or is node 0 if the last
        // node of a closed path went. Deleting node 3 of 4 gives c=0, whose predecessor among the
        // remaining three is node 2.
        const int c = nodeIndex == n - 1 ? 0 : nodeIndex;
        ReconcileMergedSegment(nodes[PrevIndex(c, m)], nodes[c]);
    }
    return WithNodes(subPath, std::move(nodes));
}

SvgSubPath MoveNode(const SvgSubPath& subPath, int nodeIndex, float dx, float dy) {
    if (!ValidIndex(subPath, nodeIndex) || !std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0))
        return subPath;
    Nodes nodes = *subPath.Nodes;
    SvgPathNode& node = nodes[nodeIndex];
    node.Point = Translate(node.Point, dx, dy);
    // The handles hold absolute positions, so they must travel with the point to keep their
    // directions and lengths.
    if (node.InControl) node.InControl = Translate(*node.InControl, dx, dy);
    if (node.OutControl) node.OutControl = Translate(*node.OutControl, dx, dy);
    return WithNodes(subPath, std::move(nodes));
}

SvgSubPath MoveNodeTo(const SvgSubPath& subPath, int nodeIndex, float x, float y) {
    if (!ValidIndex(subPath, nodeIndex) || !std::isfinite(x) || !std::isfinite(y)) return subPath;
    const SvgPoint p = (*subPath.Nodes)[nodeIndex].Point;
    // Goes through a delta so that the handles follow here too.
    return MoveNode(subPath, nodeIndex, x - p.X, y - p.Y);
}

SvgSubPath MoveControlPoint(const SvgSubPath& subPath, int nodeIndex, bool outHandle, bool mirror, float x, float y) {
    if (!ValidIndex(subPath, nodeIndex) || !std::isfinite(x) || !std::isfinite(y)) return subPath;
    const SvgPathNode& original = (*subPath.Nodes)[nodeIndex];
    const SvgPoint p = original.Point;
    // Point reflection through the node: for a node at (10,10), the handle (13,14) gives (7,6).
    const SvgPoint reflected{2 * p.X - x, 2 * p.Y - y};
    Nodes nodes = *subPath.Nodes;
    SvgPathNode& node = nodes[nodeIndex];
    if (outHandle) {
        // An out handle may be created where a curved segment leaves the node, whereas an in
        // handle can only be moved if it already exists.
        if (!original.OutControl && !HasOutgoing(subPath, nodeIndex, false)) return subPath;
        node.OutControl = SvgPoint{x, y};
        if (mirror && HasOutgoing(subPath, nodeIndex, true)) node.InControl = reflected;
    } else {
        if (!original.InControl) return subPath;
        node.InControl = SvgPoint{x, y};
        if (mirror && original.SegmentKind == SvgSegmentKind::Cubic) node.OutControl = reflected;
    }
    return WithNodes(subPath, std::move(nodes));
}

SvgSubPath ConvertSegment(const SvgSubPath& subPath, int segmentIndex, SvgSegmentKind target) {
    Segment seg;
    if (subPath.NodeCount() < 2 || !TryGetSegment(subPath, segmentIndex, seg) || seg.Kind == target) return subPath;
    // Rejects enum values outside the three known kinds before anything is changed.
    if (target != SvgSegmentKind::Line && target != SvgSegmentKind::Cubic && target != SvgSegmentKind::Quadratic)
        return subPath;
    const int endIndex = NextIndex(segmentIndex, static_cast<int>(subPath.NodeCount()));
    Nodes nodes = *subPath.Nodes;
    SvgPathNode& start = nodes[segmentIndex];
    SvgPathNode& end = nodes[endIndex];
    const SvgPoint p0 = seg.Start, p3 = seg.End;
    if (target == SvgSegmentKind::Line) {
        start.OutControl.reset();
        end.InControl.reset();
    } else if (target == SvgSegmentKind::Cubic) {
        SvgPoint c1, c2;
        if (seg.Kind == SvgSegmentKind::Quadratic && seg.FirstControl) {
            const SvgPoint q = *seg.FirstControl;
            // Exact degree raising: each cubic control lies two thirds of the way from an end to
            // the quadratic control. With ends (0,0) and (12,0) and q=(6,9), the controls are
            // (4,6) and (8,6).
            c1 = {p0.X + (q.X - p0.X) * 0.6666667f, p0.Y + (q.Y - p0.Y) * 0.6666667f};
            c2 = {p3.X + (q.X - p3.X) * 0.6666667f, p3.Y + (q.Y - p3.Y) * 0.6666667f};
        } else {
            // Without a usable quadratic control the new controls sit on the chord at its thirds,
            // so the segment still looks straight.
            c1 = Lerp(p0, p3, 0.33333334f);
            c2 = Lerp(p0, p3, 0.6666667f);
        }
        start.OutControl = c1;
        end.InControl = c2;
    } else {
        SvgPoint q;
        if (seg.Kind == SvgSegmentKind::Cubic && seg.FirstControl && seg.SecondControl) {
            const SvgPoint c1 = *seg.FirstControl, c2 = *seg.SecondControl;
            // Averages the two quadratic controls implied by either end. It restores a raised
            // quadratic exactly, (4,6) and (8,6) giving (6,9) again, but only approximates a
            // general cubic.
            q = {(3 * c1.X + 3 * c2.X - p0.X - p3.X) * 0.25f, (3 * c1.Y + 3 * c2.Y - p0.Y - p3.Y) * 0.25f};
        } else {
            q = Lerp(p0, p3, 0.5f);
        }
        start.OutControl = q;
        end.InControl.reset();
    }
    end.SegmentKind = target;
    return WithNodes(subPath, std::move(nodes));
}

SvgSubPath CloseSubPath(const SvgSubPath& subPath, float mergeTolerance) {
    const size_t n = subPath.NodeCount();
    if (subPath.Closed || n < 3) return subPath;
    Nodes nodes = *subPath.Nodes;
    // Merges the ends only with more than three nodes, so at least three remain. Otherwise the
    // path is closed by a segment from the last node to the first.
    if (n > 3 && Distance(nodes.back().Point, nodes.front().Point) <= mergeTolerance) {
        const SvgPathNode last = nodes.back();
        nodes.pop_back();
        // The dropped last node hands over its incoming segment, which becomes the closing one.
        // Node 0 keeps its own position and out handle.
        nodes[0].SegmentKind = last.SegmentKind;
        nodes[0].InControl = last.InControl;
    }
    SvgSubPath result = WithNodes(subPath, std::move(nodes));
    result.Closed = true;
    return result;
}

SvgSubPath OpenSubPath(const SvgSubPath& subPath) {
    if (!subPath.Closed || subPath.NodeCount() < 2) return subPath;
    Nodes nodes = *subPath.Nodes;
    // Must be copied before node 0 is made plain, because the copy carries the closing segment's
    // kind and in handle to the new end. Three closed nodes become four open ones, still with
    // three segments.
    const SvgPathNode first = nodes[0];
    MakePlainStart(nodes[0]);
    nodes.push_back(first);
    SvgSubPath result = WithNodes(subPath, std::move(nodes));
    result.Closed = false;
    return result;
}

SvgSubPath JoinSubPaths(const SvgSubPath& first, const SvgSubPath& second) {
    if (first.Closed || second.Closed || first.NodeCount() <= 1 || second.NodeCount() <= 1) return first;
    const auto& a = *first.Nodes;
    const auto& b = *second.Nodes;
    if (!IsFinitePoint(a.back().Point) || !IsFinitePoint(b.front().Point)) return first;
    Nodes nodes(a.begin(), a.end());
    // The two joined ends become one node: the position of the first path's end stays, the second
    // path's first point is dropped, and its out handle moves here to shape the segment that
    // follows. Three nodes joined to four give six.
    nodes.back().OutControl = b.front().OutControl;
    nodes.insert(nodes.end(), b.begin() + 1, b.end());
    SvgSubPath result = WithNodes(first, std::move(nodes));
    result.Closed = false;
    return result;
}

SvgSubPath AppendNode(const SvgSubPath& subPath, SvgPoint point) {
    if (subPath.Closed || !IsFinitePoint(point)) return subPath;
    Nodes nodes = *subPath.Nodes;
    nodes.push_back(SvgPathNode::Corner(point.X, point.Y));
    return WithNodes(subPath, std::move(nodes));
}

SvgSubPath StartSubPath(SvgPoint point) {
    SvgSubPath result;
    if (IsFinitePoint(point)) result.Nodes = MakeList(Nodes{SvgPathNode::Corner(point.X, point.Y)});
    return result;
}

std::shared_ptr<const SvgPathDocument> AppendSubPath(const std::shared_ptr<const SvgPathDocument>& document,
                                                     const SvgSubPath& subPath) {
    // A null document is an error here, while ReplaceSubPath hands it back.
    if (!document) throw ArgumentNullError("document");
    if (subPath.Nodes->empty()) return document;
    std::vector<SvgSubPath> list = *document->SubPaths;
    list.push_back(subPath);
    return PathTransformOps::WithSubPaths(*document, std::move(list));
}

SvgNodeKind ClassifyNode(const SvgSubPath& subPath, int nodeIndex) {
    if (!ValidIndex(subPath, nodeIndex)) return SvgNodeKind::Corner;
    const SvgPathNode& node = (*subPath.Nodes)[nodeIndex];
    if (!node.InControl || !node.OutControl) return SvgNodeKind::Corner;
    const SvgPoint p = node.Point, in = *node.InControl, out = *node.OutControl;
    const float lenIn = Distance(p, in), lenOut = Distance(out, p);
    // Handles of almost no length have no usable direction, and rejecting them also keeps the
    // division below away from zero.
    if (!(lenIn > 1e-6f) || !(lenOut > 1e-6f)) return SvgNodeKind::Corner;
    const float cross = (p.X - in.X) * (out.Y - p.Y) - (p.Y - in.Y) * (out.X - p.X);
    // Dividing by both lengths turns the cross product into the sine of the angle between the
    // handles, so the limit does not depend on their size.
    if (std::fabs(cross) / (lenIn * lenOut) > 0.001f) return SvgNodeKind::Corner;
    // The length tolerance is relative: 10 and 10.005 count as symmetric, 10 and 10.1 as smooth.
    return std::fabs(lenIn - lenOut) <= 0.001f * std::max(lenIn, lenOut) ? SvgNodeKind::Symmetric : SvgNodeKind::Smooth;
}

SvgSubPath ConvertNode(const SvgSubPath& subPath, int nodeIndex, SvgNodeKind target) {
    if (!ValidIndex(subPath, nodeIndex) || target == ClassifyNode(subPath, nodeIndex)) return subPath;
    Nodes nodes = *subPath.Nodes;
    SvgPathNode& node = nodes[nodeIndex];
    if (target == SvgNodeKind::Corner) {
        // The kinds of the adjacent segments stay as they are; a cubic left without one of its
        // controls is evaluated as a straight line.
        node.InControl.reset();
        node.OutControl.reset();
        return WithNodes(subPath, std::move(nodes));
    }
    const int n = static_cast<int>(nodes.size());
    const bool hasPrev = nodeIndex > 0 || subPath.Closed;
    const bool hasNext = nodeIndex < n - 1 || subPath.Closed;
    if (!hasPrev && !hasNext) return subPath;
    const int prev = PrevIndex(nodeIndex, n), next = NextIndex(nodeIndex, n);
    const SvgPoint p = node.Point;
    const SvgPoint prevPoint = nodes[prev].Point, nextPoint = nodes[next].Point;
    // The tangent runs parallel to the line between both neighbours, or along the only adjacent
    // chord at an open end.
    const SvgPoint t = hasPrev && hasNext ? Normalize(prevPoint, nextPoint)
                       : hasNext          ? Normalize(p, nextPoint)
                                          : Normalize(prevPoint, p);
    // Happens when the neighbours coincide, as in a closed path of two nodes, where both are the
    // same node.
    if (t.X == 0 && t.Y == 0) return subPath;
    float outLength = hasNext ? Distance(p, nextPoint) / 3 : 0;
    float inLength = hasPrev ? Distance(p, prevPoint) / 3 : 0;
    // With neighbours 30 and 60 away the handles are 10 and 20 long; a symmetric node takes the
    // shorter length, 10, for both.
    if (target == SvgNodeKind::Symmetric && hasPrev && hasNext) outLength = inLength = std::min(outLength, inLength);
    const SvgPoint outHandle{p.X + outLength * t.X, p.Y + outLength * t.Y};
    const SvgPoint inHandle{p.X - inLength * t.X, p.Y - inLength * t.Y};
    node.OutControl = hasNext ? std::optional<SvgPoint>(outHandle) : std::nullopt;
    node.InControl = hasPrev ? std::optional<SvgPoint>(inHandle) : std::nullopt;
    if (hasPrev) node.SegmentKind = SvgSegmentKind::Cubic;
    if (hasNext && next != nodeIndex) {
        nodes[next].SegmentKind = SvgSegmentKind::Cubic;
        nodes[next].InControl = outHandle;
    }
    if (hasPrev && prev != nodeIndex) nodes[prev].OutControl = inHandle;
    return WithNodes(subPath, std::move(nodes));
}

std::vector<SvgSubPath> ScissorsAtNode(const SvgSubPath& subPath, int nodeIndex) {
    if (!ValidIndex(subPath, nodeIndex)) return {};
    const auto& in = *subPath.Nodes;
    const int n = static_cast<int>(in.size());
    if (subPath.Closed) {
        Nodes nodes;
        nodes.reserve(n + 1);
        // Rotates the list so that the cut node comes first, then repeats it as the end: A B C D
        // cut at C becomes C D A B C.
        for (int k = 0; k < n; ++k) nodes.push_back(in[(nodeIndex + k) % n]);
        nodes.push_back(in[nodeIndex]);
        SvgSubPath result = WithNodes(subPath, std::move(nodes));
        result.Closed = false;
        return {result};
    }
    // Cutting an open path at either end would leave a piece without a segment, so nothing is
    // returned.
    if (n < 3 || nodeIndex <= 0 || nodeIndex >= n - 1) return {};
    SvgSubPath head, tail;
    head.Nodes = MakeList(Nodes(in.begin(), in.begin() + nodeIndex + 1));
    Nodes rest(in.begin() + nodeIndex, in.end());
    // The cut node belongs to both halves, so five nodes cut at index 2 give three and three. In
    // the tail it starts the path and must lose its incoming segment, which the head keeps.
    MakePlainStart(rest[0]);
    tail.Nodes = MakeList(std::move(rest));
    return {head, tail};
}

std::shared_ptr<const SvgPathDocument> ReplaceSubPath(const std::shared_ptr<const SvgPathDocument>& document,
                                                      int subPathIndex, const SvgSubPath& subPath) {
    if (!document || subPathIndex < 0 || static_cast<size_t>(subPathIndex) >= document->SubPaths->size())
        return document;
    // Works on a copy of the list, so holders of the old document still see the old subpath.
    std::vector<SvgSubPath> list = *document->SubPaths;
    list[subPathIndex] = subPath;
    return PathTransformOps::WithSubPaths(*document, std::move(list));
}

}  // namespace zamo::svg::PathNodeOps
