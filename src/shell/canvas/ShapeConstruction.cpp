#include "shell/canvas/ShapeConstruction.h"

#include <algorithm>
#include <cmath>

#include "shell/ToolKinds.h"

namespace zamo {

namespace {

constexpr float SnapStep = 0.2617994f;

bool IsLineLike(ToolKind tool) { return tool == ToolKind::Line || tool == ToolKind::VectorArrow; }

template <typename Shape>
VectorShape Make(const char* name, const DragShapeBox& box, const ShapeStyle& style, bool raw) {
    Shape shape;
    shape.Name = name;
    if (raw) {
        shape.X1 = box.X0, shape.Y1 = box.Y0, shape.X2 = box.X1, shape.Y2 = box.Y1;
    } else {
        shape.X1 = std::min(box.X0, box.X1), shape.Y1 = std::min(box.Y0, box.Y1);
        shape.X2 = std::max(box.X0, box.X1), shape.Y2 = std::max(box.Y0, box.Y1);
        if (shape.X2 - shape.X1 < 1) shape.X2 = shape.X1 + 1;
        if (shape.Y2 - shape.Y1 < 1) shape.Y2 = shape.Y1 + 1;
    }
    shape.Stroke = style.Stroke;
    shape.Color = style.Color;
    shape.FillColor = style.FillColor;
    shape.Fill = style.Fill;
    shape.Hardness = style.Hardness;
    shape.Angle = box.Angle;
    return shape;
}

}  // namespace

DragShapeBox ComputeShapeBoundsAndAngle(ToolKind tool, float x0, float y0, float x1, float y1, KeyModifiers modifiers) {
    DragShapeBox box{x0, y0, x1, y1, 0};
    if (!ToolKinds::IsShape(tool)) return box;
    const float dx = x1 - x0, dy = y1 - y0;
    float angle = std::atan2(dy, dx);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (HasAny(modifiers, KeyModifiers::Shift)) angle = std::nearbyint(angle / SnapStep) * SnapStep;
    if (IsLineLike(tool)) {
        if (length < 1) return box;
        const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        return {cx - length / 2, cy, cx + length / 2, cy, angle};
    }
    box = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), 0};
    if (HasAny(modifiers, KeyModifiers::Control)) {
        const float side = std::max(box.X1 - box.X0, box.Y1 - box.Y0);
        // A flat drag grows its square to the left or upwards.
        const float ex = box.X1 - box.X0 == 0 ? box.X0 - side : box.X0 + side;
        const float ey = box.Y1 - box.Y0 == 0 ? box.Y0 - side : box.Y0 + side;
        box = {std::min(box.X0, ex), std::min(box.Y0, ey), std::max(box.X0, ex), std::max(box.Y0, ey), 0};
    }
    return box;
}

std::optional<VectorShape> CreateShapeForTool(ToolKind tool, const DragShapeBox& box, const ShapeStyle& style) {
    switch (tool) {
        case ToolKind::Line: {
            VectorShape line = Make<LineShape>("Line", box, style, true);
            ShapeBase(line).Fill = false;
            return line;
        }
        case ToolKind::Rectangle: return Make<RectShape>("Rectangle", box, style, false);
        case ToolKind::Ellipse: return Make<CircleShape>("Ellipse", box, style, false);
        case ToolKind::Polygon:
        case ToolKind::VectorPolygon: {
            VectorShape shape = Make<PolygonShape>("Polygon", box, style, false);
            std::get<PolygonShape>(shape).Sides = style.PolygonSides;
            return shape;
        }
        case ToolKind::Star:
        case ToolKind::VectorStar: {
            VectorShape shape = Make<StarShape>("Star", box, style, false);
            std::get<StarShape>(shape).Points = style.StarPoints;
            std::get<StarShape>(shape).InnerRadius = 0.5f;
            return shape;
        }
        case ToolKind::VectorArrow: return Make<ArrowShape>("Arrow", box, style, false);
        case ToolKind::VectorRhombus: return Make<RhombusShape>("Rhombus", box, style, false);
        case ToolKind::VectorCylinder: return Make<CylinderShape>("Cylinder", box, style, false);
        case ToolKind::VectorHeart: return Make<HeartShape>("Heart", box, style, false);
        case ToolKind::VectorBubble: return Make<BubbleShape>("Bubble", box, style, false);
        case ToolKind::VectorGear: return Make<GearShape>("Gear", box, style, false);
        case ToolKind::VectorCross: return Make<CrossShape>("Cross", box, style, false);
        case ToolKind::VectorCrescent: return Make<CrescentShape>("Crescent", box, style, false);
        case ToolKind::VectorBolt: return Make<BoltShape>("Bolt", box, style, false);
        case ToolKind::VectorArrow4: return Make<Arrow4Shape>("Arrow4", box, style, false);
        default: return std::nullopt;
    }
}

}  // namespace zamo
