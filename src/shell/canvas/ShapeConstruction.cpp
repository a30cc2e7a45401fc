/*
 * Turns a pointer drag into a vector shape record in two steps that share no state.
 * ComputeShapeBoundsAndAngle reduces the two drag points and the modifier keys to a ShapeDrag, and
 * CreateShapeForTool takes such a ShapeDrag, picks the record type for the tool and fills it
 * through the Make template. Make copies the box and the style, and the switch then adds what a
 * single tool needs, such as a side count or a connector's routing. Tools that match neither the
 * switch nor the flowchart table give no shape.
 */
#include "shell/canvas/ShapeConstruction.h"

#include <algorithm>
#include <cmath>

#include "shell/tools/ToolKinds.h"
#include "svg/SvgShapeFactory.h"

namespace zamo {

namespace {

// 15 degrees in radians (pi / 12).
constexpr float SnapStep = 0.2617994f;

bool IsLineLike(ToolKind tool) { return tool == ToolKind::Line || tool == ToolKind::VectorArrow; }

// With `raw` the corners keep their drag order, so the start and end of a line or connector
// survive. Otherwise the corners are sorted and the box is made at least one pixel wide and high:
// a click at (5, 5) gives 5, 5, 6, 6.
template <typename Shape>
VectorShape Make(const char* name, const ShapeDrag& drag, const ShapeStyle& style, bool raw) {
    const ShapeBox& box = drag.Box;
    Shape shape;
    shape.Name = name;
    if (raw) {
        shape.X1 = box.X1, shape.Y1 = box.Y1, shape.X2 = box.X2, shape.Y2 = box.Y2;
    } else {
        shape.X1 = std::min(box.X1, box.X2), shape.Y1 = std::min(box.Y1, box.Y2);
        shape.X2 = std::max(box.X1, box.X2), shape.Y2 = std::max(box.Y1, box.Y2);
        // Only the far edge moves, so the top-left corner stays put. The flat segment of an arrow
        // drag also gets its height of 1 here.
        if (shape.X2 - shape.X1 < 1) shape.X2 = shape.X1 + 1;
        if (shape.Y2 - shape.Y1 < 1) shape.Y2 = shape.Y1 + 1;
    }
    shape.Stroke = style.Stroke;
    shape.Color = style.Color;
    shape.FillColor = style.FillColor;
    shape.Fill = style.Fill;
    shape.Hardness = style.Hardness;
    shape.Angle = drag.Angle;
    return shape;
}

}  // namespace

ShapeDrag ComputeShapeBoundsAndAngle(ToolKind tool, float x0, float y0, float x1, float y1, KeyModifiers modifiers) {
    const ShapeDrag raw{{x0, y0, x1, y1}, 0};
    if (!ToolKinds::IsShape(tool)) return raw;
    const float dx = x1 - x0, dy = y1 - y0;
    float angle = std::atan2(dy, dx);
    const float length = std::sqrt(dx * dx + dy * dy);
    // The nearest multiple wins: a drag of (100, 30) has an angle of 0.291, which is 1.11 steps,
    // and snaps to 0.262. The angle counts only for line-like tools; the box shapes below return
    // 0.
    if (HasAny(modifiers, KeyModifiers::Shift)) angle = std::nearbyint(angle / SnapStep) * SnapStep;
    if (IsLineLike(tool)) {
        // Under one pixel the direction means little, so the points go back as they came, with
        // angle 0.
        if (length < 1) return raw;
        const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        // A drag from (0, 0) to (30, 40) has length 50 and centre (15, 20), which gives the
        // segment (-10, 20) to (40, 20) turned by 0.927. Because the centre is fixed, snapping the
        // angle swings both ends and keeps the length.
        return {{cx - length / 2, cy, cx + length / 2, cy}, angle};
    }
    ShapeBox box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    if (HasAny(modifiers, KeyModifiers::Control)) {
        // The longer side sets the square, which grows from the top-left corner of the sorted box,
        // whatever the drag's direction: 40, 80, 100, 100 becomes 40, 80, 100, 140.
        const float side = std::max(box.X2 - box.X1, box.Y2 - box.Y1);
        // A flat drag grows its square to the left or upwards.
        const float ex = box.X2 - box.X1 == 0 ? box.X1 - side : box.X1 + side;
        const float ey = box.Y2 - box.Y1 == 0 ? box.Y1 - side : box.Y1 + side;
        // Sorted again because a flat drag puts `ex` or `ey` before the corner: a vertical drag at
        // x = 50 of height 30 spans 20 to 50.
        box = {std::min(box.X1, ex), std::min(box.Y1, ey), std::max(box.X1, ex), std::max(box.Y1, ey)};
    }
    return {box, 0};
}

std::optional<VectorShape> CreateShapeForTool(ToolKind tool, const ShapeDrag& drag, const ShapeStyle& style,
                                              const vector::CustomShapeTemplate* customShape) {
    switch (tool) {
        case ToolKind::CustomShape: {
            if (!customShape) return std::nullopt;
            // The box as every other shape takes it, then the markup in it.
            VectorShape box = Make<RectShape>("", drag, style, false);
            // A reference into `box`, which must therefore outlive the uses of `b` below.
            const VectorShapeBase& b = ShapeBase(box);
            SvgShape shape =
                svg::SvgShapeFactory::Build(customShape->Svg, customShape->Label, b.X1, b.Y1, b.X2, b.Y2).first;
            shape.Kind = customShape->Kind;
            // Copies the common part, with the box, the style and the angle, over whatever the
            // markup set there. The label is assigned after it so that the copy cannot replace it.
            static_cast<VectorShapeBase&>(shape) = b;
            shape.Name = customShape->Label;
            return shape;
        }
        case ToolKind::Line: {
            VectorShape line = Make<LineShape>("Line", drag, style, true);
            // A line is never filled, whatever the style asks for.
            ShapeBase(line).Fill = false;
            return line;
        }
        case ToolKind::Rectangle: return Make<RectShape>("Rectangle", drag, style, false);
        case ToolKind::Ellipse: return Make<CircleShape>("Ellipse", drag, style, false);
        case ToolKind::Polygon:
        case ToolKind::VectorPolygon: {
            VectorShape shape = Make<PolygonShape>("Polygon", drag, style, false);
            std::get<PolygonShape>(shape).Sides = style.PolygonSides;
            return shape;
        }
        case ToolKind::Star:
        case ToolKind::VectorStar: {
            VectorShape shape = Make<StarShape>("Star", drag, style, false);
            std::get<StarShape>(shape).Points = style.StarPoints;
            std::get<StarShape>(shape).InnerRadius = 0.5f;
            return shape;
        }
        case ToolKind::VectorArrow: return Make<ArrowShape>("Arrow", drag, style, false);
        case ToolKind::VectorRhombus: return Make<RhombusShape>("Rhombus", drag, style, false);
        case ToolKind::VectorCylinder: return Make<CylinderShape>("Cylinder", drag, style, false);
        case ToolKind::VectorHeart: return Make<HeartShape>("Heart", drag, style, false);
        case ToolKind::VectorBubble: return Make<BubbleShape>("Bubble", drag, style, false);
        case ToolKind::VectorGear: return Make<GearShape>("Gear", drag, style, false);
        case ToolKind::VectorCross: return Make<CrossShape>("Cross", drag, style, false);
        case ToolKind::VectorCrescent: return Make<CrescentShape>("Crescent", drag, style, false);
        case ToolKind::VectorBolt: return Make<BoltShape>("Bolt", drag, style, false);
        case ToolKind::VectorArrow4: return Make<Arrow4Shape>("Arrow4", drag, style, false);
        case ToolKind::OrthogonalConnector:
        case ToolKind::SmoothConnector: {
            VectorShape shape = Make<ConnectorShape>("Connector", drag, style, true);
            auto& connector = std::get<ConnectorShape>(shape);
            connector.Fill = false;
            // The two end points alone place a connector, so the drag's angle is dropped.
            connector.Angle = 0;
            connector.Routing =
                tool == ToolKind::OrthogonalConnector ? ConnectorRoutingKind::Orthogonal : ConnectorRoutingKind::Smooth;
            connector.TargetMarker = ConnectorMarkerKind::FilledArrow;
            return shape;
        }
        default: break;
    }
    // The flowchart nodes, in the order of their tools and kinds.
    static constexpr const char* NodeNames[] = {"Start/End",          "Process",  "Decision", "Input/Output",
                                                "Predefined Process", "Document", "Database", "Manual Input",
                                                "Preparation",        "Delay",    "Display",  "Off-Page Connector"};
    // The offset from the first flowchart tool serves as the index of both the name and the
    // FlowchartNodeKind: offset 2 gives "Decision" and kind 2. The tools, the kinds and the names
    // must therefore keep the same order without gaps. Tools before the first one give a negative
    // offset and fail the range test.
    const int32_t node = static_cast<int32_t>(tool) - static_cast<int32_t>(ToolKind::FlowchartStartEnd);
    if (node >= 0 && node < static_cast<int32_t>(std::size(NodeNames))) {
        VectorShape shape = Make<FlowchartNodeShape>(NodeNames[node], drag, style, false);
        std::get<FlowchartNodeShape>(shape).Kind = static_cast<FlowchartNodeKind>(node);
        return shape;
    }
    return std::nullopt;
}

}  // namespace zamo
