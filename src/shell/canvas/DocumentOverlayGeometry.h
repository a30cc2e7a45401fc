#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/DocumentPaths.h"
#include "document/DocumentSlices.h"
#include "shell/canvas/CanvasCamera.h"

namespace zamo {

// Where the canvas draws the selected path and the document's slices:
// geometry only, in control coordinates, so the widget just strokes it.
namespace DocumentOverlayGeometry {

// One cubic segment of a path outline: from, the two control points, to.
struct CubicSegment {
    PointD From, Control1, Control2, To;
};

struct ProjectedContour {
    std::vector<CubicSegment> Segments;
    bool Closed = false;
    PointD Start;
};

// A path's knots hold fractions of the document's width and height: each
// contour is placed on the document where it lies, its curves kept (closed
// contours close back to their first knot). Contours without knots are left
// out; a single knot gives its start point only.
std::vector<ProjectedContour> ProjectContours(std::span<const PathContour> contours, double documentWidth,
                                              double documentHeight, double scale, double panX, double panY);

// A slice's rectangle on the control; empty for a slice whose edges are reversed.
CanvasRect ProjectSlice(const DocumentSlice& slice, double scale, double panX, double panY);
// The top-left of a slice's label of that height: above the slice, or just
// inside its top edge when that would leave the control.
PointD SliceLabelOrigin(const CanvasRect& slice, double textHeight);
// The part of the document that lies outside the selected slice, as up to
// four bands (above, below, left, right), each with area: the selected
// slice's shade marks what it leaves out, so its own pixels show as they are.
std::vector<CanvasRect> ShadeOutside(const CanvasRect& document, const CanvasRect& slice);

// One grid line of an axis: its document coordinate, where it lies on the
// control along that axis, and whether it is a major (every fifth) line.
struct GridLine {
    double DocumentValue = 0;
    double PositionDip = 0;
    bool IsMajor = false;
    friend bool operator==(const GridLine&, const GridLine&) = default;
};

inline constexpr int GridMajorEvery = 5;
// Lines of one kind closer than this on screen are not drawn.
inline constexpr double GridMinSpacingDip = 5;

// The grid lines of one axis inside both the document and the control: minor
// lines (ascending) then major ones (ascending); none for a non-positive
// scale, length, extent or spacing.
std::vector<GridLine> BuildAxisLines(double scale, double panDip, double lengthDip, double documentExtentPx,
                                     double spacingPx);

}  // namespace DocumentOverlayGeometry

}  // namespace zamo
