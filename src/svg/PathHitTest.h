#pragma once

#include <vector>

#include "svg/SvgPath.h"

// What lies under the pointer in a flat path document: nodes and handles,
// segments, and fills; plus the polyline approximation of a subpath that
// fills, offsets and contour drawing share.
namespace zamo::svg::PathHitTest {

struct NodeHit {
    bool Found = false;
    int SubPathIndex = 0;
    int NodeIndex = 0;
    SvgNodePart Part = SvgNodePart::Point;
    float Distance = 0;
};

struct SegmentHit {
    bool Found = false;
    int SubPathIndex = 0;
    int SegmentIndex = 0;
    float T = 0;
    float Distance = 0;
    SvgPoint Point;
};

// The nearest node point or handle within the tolerance; at equal distance
// points win unless `preferHandles` is set.
NodeHit HitTestNode(const SvgPathDocument& document, bool preferHandles, SvgPoint point, float tolerance);
NodeHit HitTestNode(const std::vector<SvgSubPath>& subPaths, bool preferHandles, SvgPoint point, float tolerance);
// The nearest segment within the tolerance (the first of equally near ones).
SegmentHit HitTestSegment(const SvgPathDocument& document, SvgPoint point, float tolerance);
SegmentHit HitTestSegment(const std::vector<SvgSubPath>& subPaths, SvgPoint point, float tolerance);
// Inside the fill of the subpath, treated as closed.
bool FillContains(const SvgSubPath& subPath, SvgFillRule rule, SvgPoint point);
// Inside the fill of all the subpaths together (holes drawn as further
// subpaths stay holes), each treated as closed.
bool FillContains(const std::vector<SvgSubPath>& subPaths, SvgFillRule rule, SvgPoint point);
// Node points in order with every curve replaced by 16 samples (also a
// curved closing segment, whose last sample repeats node 0).
std::vector<SvgPoint> Flatten(const SvgSubPath& subPath);

SvgPoint EvaluateSegment(SvgSegmentKind kind, const std::optional<SvgPoint>& first,
                         const std::optional<SvgPoint>& second, SvgPoint start, SvgPoint end, float t);

}  // namespace zamo::svg::PathHitTest
