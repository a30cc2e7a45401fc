#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/Point2.h"

namespace zamo {

// Where the four corners of the placed content land, in document pixels, in
// the order of a PSD placed-layer transform. A source of w x h placed
// unscaled at the origin has (0, 0), (w, 0), (w, h), (0, h).
struct PlacedGraphicQuad {
    PointD TopLeft;
    PointD TopRight;
    PointD BottomRight;
    PointD BottomLeft;
};

// One control point of a custom warp envelope and its place in the grid.
struct PlacedGraphicWarpMeshPoint {
    double X = 0;
    double Y = 0;
    int32_t Column = 0;
    int32_t Row = 0;
};

// Warp style codes: 0 none (such a warp is not kept), 1 custom envelope (also
// any unrecognised style name), 2 arc, 3 arc lower, 4 arc upper, 5 arch,
// 6 shell lower, 7 shell upper, 8 bulge, 9 fish, 10 flag, 11 wave, 12 rise,
// 13 fisheye, 14 inflate, 15 squeeze, 16 twist, 17 cylinder.
struct PlacedGraphicWarp {
    // Control points of a custom envelope, row by row; empty for presets.
    std::vector<PlacedGraphicWarpMeshPoint> MeshPoints;
    // Bend amount of a preset warp.
    double Value = 0;
    double Perspective = 0;
    double PerspectiveOther = 0;
    // The bounds the warp is defined over.
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    int32_t Style = 0;
    // The preset warp is applied along the vertical axis.
    bool Vertical = false;
    // Control-grid columns and rows.
    int32_t UOrder = 0;
    int32_t VOrder = 0;

    // Mesh points for points read in grid order: point k gets column
    // k mod uOrder and row k / uOrder. When uOrder is below 1 or does not
    // divide the count, the points form one row.
    static std::vector<PlacedGraphicWarpMeshPoint> MeshFromPoints(std::span<const PointD> points, int32_t uOrder);
};

// How a layer shows its placed source. A value type: a copy has its own quad
// and warp.
struct PlacedGraphicPlacement {
    // The source this placement shows; links the layer to a document-level
    // source when the layer has no binding of its own.
    std::string SourceId;
    PlacedGraphicQuad Quad;
    std::optional<PlacedGraphicWarp> Warp;
    // Size of the source content in pixels.
    double Width = 0;
    double Height = 0;
    // The layer's offset when Quad was set. A layer moved since carries its
    // quad along (PlacedGraphicGeometry::QuadOnCanvas), so that a move, its
    // undo or a layer comp need not touch the placement; files keep the
    // quad where it lies then.
    PointD QuadOrigin;
};

}  // namespace zamo
