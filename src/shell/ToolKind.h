#pragma once

#include <cstdint>

namespace zamo {

// The tools by which the canvas dispatches keys and pointer input. Values
// are stored in settings and recent-tool lists, so they never change; the
// unnamed numbers between the members are tools the canvas treats only as a
// range (the arrow and connector families).
enum class ToolKind : int32_t {
    Move = 0,
    Select = 1,
    Lasso = 2,
    PolygonSelect = 3,
    MagicWand = 4,
    Eyedropper = 5,
    Pen = 6,
    Brush = 7,
    Eraser = 8,
    Spray = 9,
    FloodFill = 10,
    Gradient = 11,
    Crop = 12,
    Text = 13,
    VectorSelect = 14,
    Line = 15,
    Rectangle = 16,
    Ellipse = 17,
    Polygon = 18,
    Star = 19,
    Recolor = 20,
    VectorArrow = 21,
    VectorArrow4 = 32,
    RedEyeRemoval = 33,
    SpotRemoval = 34,
    SmartPatch = 35,
    AiObjectRemoval = 36,
    SmartSelect = 37,
    VisionSelect = 38,
    CloneStamp = 39,
    CustomShape = 40,
    EllipseSelect = 41,
    OrthogonalConnector = 42,
    SmoothConnector = 43,
    FlowchartOffPageConnector = 55,
    Transform = 56,
    SvgAddAnchor = 57,
    SvgDeleteAnchor = 58,
    SvgConvertAnchor = 59,
    SvgFreeform = 60,
    PerspectiveCrop = 61,
    PuppetWarp = 62,
    MagneticLasso = 63,
};

namespace ToolKinds {

// Lines, shapes, custom shapes, connectors and flowchart nodes: tools that
// build a vector shape from a drag.
constexpr bool IsShape(ToolKind tool) {
    auto v = static_cast<int32_t>(tool);
    return (v >= 15 && v <= 19) || (v >= 21 && v <= 32) || v == 40 || (v >= 42 && v <= 55);
}

// Tools that change the pixels of a raster layer.
constexpr bool IsRasterTool(ToolKind tool) {
    auto v = static_cast<int32_t>(tool);
    return (v >= 6 && v <= 11) || v == 20 || (v >= 33 && v <= 36) || v == 39;
}

// The freehand painting tools whose strokes go through the brush engine.
constexpr bool IsPaintTool(ToolKind tool) {
    return tool == ToolKind::Pen || tool == ToolKind::Brush || tool == ToolKind::Eraser || tool == ToolKind::Spray;
}

}  // namespace ToolKinds

}  // namespace zamo
