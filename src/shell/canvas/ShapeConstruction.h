#pragma once

#include <optional>

#include "document/Rgba.h"
#include "document/VectorShape.h"
#include "document/VectorShapeExtensions.h"
#include "shell/canvas/CanvasInput.h"
#include "shell/tools/ToolKind.h"
#include "vector/CustomShapeLibrary.h"

namespace zamo {

// A shape drag's box in document pixels, its corners in drag order, and its
// rotation in radians.
struct ShapeDrag {
    ShapeBox Box;
    float Angle = 0;
};

// The colours and outline a committed shape takes.
struct ShapeStyle {
    Rgba Color{0, 0, 0, 255};
    Rgba FillColor{255, 255, 255, 255};
    float Stroke = 1;
    bool Fill = true;
    float Hardness = 1;
    uint32_t PolygonSides = 6;
    uint32_t StarPoints = 5;
};

// The one geometry rule of a shape drag, shared by the preview and the
// commit: line-like tools become a horizontal segment centred on the drag
// and turned by its angle (Shift snaps it to 15 degrees); every other shape
// is the normalised box, a square with Control.
ShapeDrag ComputeShapeBoundsAndAngle(ToolKind tool, float x0, float y0, float x1, float y1, KeyModifiers modifiers);

// The record a shape tool commits for the box; none for the tools whose
// shapes this canvas does not build (connectors, flowchart nodes), for the
// custom-shape tool without a template, and for every other tool. The
// custom-shape tool commits the template's markup fitted to the box, named
// by its label and painted with the style.
std::optional<VectorShape> CreateShapeForTool(ToolKind tool, const ShapeDrag& drag, const ShapeStyle& style,
                                              const vector::CustomShapeTemplate* customShape = nullptr);

}  // namespace zamo
