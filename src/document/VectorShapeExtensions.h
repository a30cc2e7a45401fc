#pragma once

#include <optional>
#include <span>
#include <vector>

#include "document/Rgba.h"
#include "document/VectorShape.h"

// Every change to a vector shape goes through these: each changing operation
// returns a copy of the same kind (ShapeId included) with the named members
// replaced, and never modifies its input.

namespace zamo {

// A box of four floats. Raw boxes are (X1, Y1, X2, Y2) as stored; normalised
// boxes are (left, top, right, bottom) with left <= right, top <= bottom.
struct ShapeBox {
    float X1 = 0;
    float Y1 = 0;
    float X2 = 0;
    float Y2 = 0;

    auto Tie() const { return std::tie(X1, Y1, X2, Y2); }
    ZAMO_VALUE_RECORD(ShapeBox)
};

namespace VectorShapeExtensions {

// The raw box; for a free path the box of its points. Angle is not looked at.
ShapeBox Bounds(const VectorShape& shape);
// (min x, min y, max x, max y) over the points with NaN-passing minimum and
// maximum (one NaN makes the result NaN); (+inf, +inf, -inf, -inf) for none.
ShapeBox FreePathBounds(const FreePathShape& path);
ShapeBox NormalizedBounds(const VectorShape& shape);

VectorShape WithColor(const VectorShape& shape, const Rgba& color);
// Opacity clamped to 0..1 (a NaN is stored as given).
VectorShape WithShapeOpacity(const VectorShape& shape, float opacity);
// Hardness clamped to 0..1 (a NaN is stored as given).
VectorShape WithHardness(const VectorShape& shape, float hardness);
// Stroke stored when above 0 or NaN, else 0.
VectorShape WithStroke(const VectorShape& shape, float stroke);
// Fitted to the box: the four values as given for most kinds; a free path's
// points rescaled from their extent to the box (its own X1..Y2 untouched, a
// path without points unchanged).
VectorShape WithBounds(const VectorShape& shape, float x1, float y1, float x2, float y2);
// Exactly these coordinates; a free path is returned unchanged.
VectorShape WithCoordsDirect(const VectorShape& shape, float x1, float y1, float x2, float y2);
// A free path is returned unchanged.
VectorShape WithAngle(const VectorShape& shape, float angle);
// Moved by (dx, dy): the box, or a free path's points.
VectorShape Translate(const VectorShape& shape, float dx, float dy);
// An independent copy. Shapes own all their members, so any copy is deep.
VectorShape CloneShape(const VectorShape& shape);
// Copies of the shapes moved by (dx, dy), each with a new ShapeId. A
// connector end attached to one of the given shapes follows it to its copy;
// an end attached to any other shape is let go, since the copy no longer
// sits on that shape's port (rerouting would pull it back onto the original).
std::vector<VectorShape> CopiesWithNewIds(std::span<const VectorShape> shapes, float dx, float dy);
// True when the two draw the same: same kind and content, ShapeId ignored,
// floats compared as numbers (a NaN equals nothing) except in free-path
// points, where two NaNs are equal; an SVG shape's Scene and SceneIdentity
// are not compared.
bool ContentEquals(const VectorShape& a, const VectorShape& b);
// The shape after dragging the handle by (dx, dy) in document axes, keeping
// the point opposite the handle fixed on the rotated canvas, optionally
// keeping an aspect ratio (width / height). Returns the input unchanged for
// None and Rotate, for a free path with any handle but Move, and when the
// result would be non-finite or thinner than 1e-6.
VectorShape ApplyHandle(const VectorShape& shape, VectorEditHandle handle, float dx, float dy,
                        std::optional<float> aspectRatio = std::nullopt);

}  // namespace VectorShapeExtensions
}  // namespace zamo
