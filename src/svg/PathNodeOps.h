#pragma once

#include <optional>
#include <vector>

#include "svg/SvgPath.h"

// Node-level edits of the flat path model behind the path editor. Every
// edit returns a new value when it changes something and the very input
// when it refuses or has nothing to do, so callers decide by identity
// (the node list) whether an edit happened.
namespace zamo::svg::PathNodeOps {

enum class SvgNodeKind : int32_t { Corner = 0, Smooth = 1, Symmetric = 2 };

struct Segment {
    SvgSegmentKind Kind = SvgSegmentKind::Line;
    SvgPoint Start;
    SvgPoint End;
    std::optional<SvgPoint> FirstControl;
    std::optional<SvgPoint> SecondControl;
};

int SegmentCount(const SvgSubPath& subPath);
// False, with `segment` reset, for an index outside 0 .. SegmentCount - 1.
bool TryGetSegment(const SvgSubPath& subPath, int segmentIndex, Segment& segment);

SvgSubPath InsertNodeOnSegment(const SvgSubPath& subPath, int segmentIndex, float t);
SvgSubPath DeleteNode(const SvgSubPath& subPath, int nodeIndex);
SvgSubPath MoveNode(const SvgSubPath& subPath, int nodeIndex, float dx, float dy);
SvgSubPath MoveNodeTo(const SvgSubPath& subPath, int nodeIndex, float x, float y);
SvgSubPath MoveControlPoint(const SvgSubPath& subPath, int nodeIndex, bool outHandle, bool mirror, float x, float y);
SvgSubPath ConvertSegment(const SvgSubPath& subPath, int segmentIndex, SvgSegmentKind target);
SvgSubPath CloseSubPath(const SvgSubPath& subPath, float mergeTolerance);
SvgSubPath OpenSubPath(const SvgSubPath& subPath);
// The second appended to the first as one open subpath; the first itself
// when either is closed or too short.
SvgSubPath JoinSubPaths(const SvgSubPath& first, const SvgSubPath& second);
SvgSubPath AppendNode(const SvgSubPath& subPath, SvgPoint point);
SvgSubPath StartSubPath(SvgPoint point);
// Throws ArgumentNullError("document") for a null document.
std::shared_ptr<const SvgPathDocument> AppendSubPath(const std::shared_ptr<const SvgPathDocument>& document,
                                                     const SvgSubPath& subPath);
SvgSubPath ConvertNode(const SvgSubPath& subPath, int nodeIndex, SvgNodeKind target);
SvgNodeKind ClassifyNode(const SvgSubPath& subPath, int nodeIndex);
// One or two subpaths, or none when refused.
std::vector<SvgSubPath> ScissorsAtNode(const SvgSubPath& subPath, int nodeIndex);
std::shared_ptr<const SvgPathDocument> ReplaceSubPath(const std::shared_ptr<const SvgPathDocument>& document,
                                                      int subPathIndex, const SvgSubPath& subPath);

}  // namespace zamo::svg::PathNodeOps
