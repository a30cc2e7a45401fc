#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/Point2.h"
#include "document/Point3.h"
#include "document/VectorShape.h"

namespace zamo {

// Values are part of the tool's settings and never change.
enum class MirrorAxis : int32_t {
    Vertical = 0,
    Horizontal = 1,
    Both = 2,
    Radial = 3,
    Diagonal = 4,
    DiagonalCross = 5,
    Kaleidoscope = 6,
    Tile = 7,
};

// The settings of symmetric painting. Two configurations are equal when every
// field is, NaN equal to NaN.
struct MirrorConfig {
    bool Enabled = false;
    MirrorAxis Axis = MirrorAxis::Vertical;
    // Copies for the radial, kaleidoscope and tile axes.
    int32_t Count = 6;
    // Canvas pixels.
    float CenterX = 0;
    float CenterY = 0;
    // The tile area of the tile axis.
    float CanvasWidth = 0;
    float CanvasHeight = 0;

    static MirrorConfig Default() { return {}; }

    friend bool operator==(const MirrorConfig& a, const MirrorConfig& b);
};

// Symmetric painting: turns a point into its symmetric copies across the
// axes, around the centre or over a grid of tiles, a stroke into one branch
// per copy, and a vector shape into its copies. The transforms do not change
// the tool; with the mirror off they return their input alone.
class MirrorTool {
public:
    // The largest number of copies of the radial, kaleidoscope and tile axes.
    static constexpr int32_t MaxCount = 12;

    MirrorConfig Config;

    // Stores the canvas size and puts the centre in the middle of it.
    void ResetCenter(float width, float height);

    // The copies of the point, the point itself first.
    std::vector<PointF> TransformPoint(float x, float y) const;
    // One branch per copy of the first point; branch j holds the j-th copy of
    // every point with that point's pressure, so branch 0 is the stroke. An
    // empty stroke gives no branches.
    std::vector<std::vector<Point3>> TransformStroke(std::span<const Point3> points) const;
    // The copies of the shape, the first standing for the shape itself.
    std::vector<VectorShape> TransformShape(const VectorShape& shape) const;

private:
    std::vector<PointF> TileCopies(float x, float y, int32_t count) const;
};

}  // namespace zamo
