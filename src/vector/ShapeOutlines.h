#pragma once

#include <optional>
#include <span>

#include "document/VectorShape.h"
#include "document/VectorShapeExtensions.h"
#include "vector/VectorTypes.h"

// The geometry of every shape kind without drawing it: the outline polygons
// the canvas shows and the rasteriser fills, and the rectangle a shape can
// paint.
namespace zamo::vector::VectorOps {

// The shape's outline lists, rotated with the shape (free paths are never
// rotated). Empty for shapes that have none: a free path of fewer than two
// points, a star without points, SVG markup that does not read.
Outline OutlinePoints(const VectorShape& shape);

// The normalised rectangle the shape can paint, before any stroke or
// anti-aliasing margin: the rotated box, a bubble with its tail, an arrow
// with its head, a free path's points, an SVG shape's flattened path. No
// value when the shape has no finite extent.
std::optional<ShapeBox> RenderedBounds(const VectorShape& shape);

// What the shape can paint on a layer holding these shapes: its rendered
// bounds, or a connector's route (which follows the shapes it is attached to)
// with its markers, together with its label. No value when the shape has no
// finite extent.
std::optional<ShapeBox> LayerPaintedBounds(const VectorShape& shape, std::span<const VectorShape> shapes);

// Vertex lists are capped so that a corrupt count cannot exhaust memory:
// past this many vertices a star or polygon is already a circle at any size
// a layer can have.
inline constexpr uint32_t MaxOutlineVertices = 1u << 16;

}  // namespace zamo::vector::VectorOps
