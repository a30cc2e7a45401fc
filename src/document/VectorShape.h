#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/Guid.h"
#include "document/Point2.h"
#include "document/RecordSupport.h"
#include "document/Rgba.h"
#include "document/TextEnums.h"

// The shapes of vector layers. Coordinates and lengths are document pixels
// (origin top-left, y down), angles radians. A shape is a value: edits make a
// changed copy (VectorShapeExtensions) and store it in place of the old one.
// Every member, colours, label, endpoints and points included, is part of the
// value, so any copy is independent of its source and no shape can lack a
// colour, a label or a coordinate of a point.

namespace zamo {

enum class LineCap : int32_t {
    Round = 0,
    Square = 1,
    Arrow = 2,
    Flat = 3,
};

enum class LabelPosition : int32_t {
    Center = 0,
    Top = 1,
    Bottom = 2,
};

enum class FlowchartNodeKind : int32_t {
    StartEnd = 0,
    Process = 1,
    Decision = 2,
    InputOutput = 3,
    PredefinedProcess = 4,
    Document = 5,
    Database = 6,
    ManualInput = 7,
    Preparation = 8,
    Delay = 9,
    Display = 10,
    OffPageConnector = 11,
};

enum class ConnectorRoutingKind : int32_t {
    Orthogonal = 0,
    Smooth = 1,
};

enum class VectorPortKind : int32_t {
    Top = 0,
    Right = 1,
    Bottom = 2,
    Left = 3,
};

enum class ConnectorMarkerKind : int32_t {
    None = 0,
    OpenArrow = 1,
    FilledArrow = 2,
    Diamond = 3,
};

// The handles of the on-canvas vector editor.
enum class VectorEditHandle : int32_t {
    None = 0,
    Move = 1,
    TopLeft = 2,
    Top = 3,
    TopRight = 4,
    Left = 5,
    Right = 6,
    BottomLeft = 7,
    Bottom = 8,
    BottomRight = 9,
    Rotate = 10,
    StartEndpoint = 11,
    EndEndpoint = 12,
};

// The text drawn on a shape.
struct FlowchartLabel {
    std::string Text;
    float FontSize = 14;
    Rgba Color{0, 0, 0, 255};
    TextAlignment Alignment = TextAlignment::Left;
    LabelPosition Position = LabelPosition::Center;

    auto Tie() const { return std::tie(Text, FontSize, Color, Alignment, Position); }
    ZAMO_VALUE_RECORD(FlowchartLabel)
};

// One end of a connector. An all-zero TargetShapeId is a detached end at the
// connector's stored coordinates.
struct ConnectorEndpoint {
    // The ShapeId of the attached shape.
    Guid TargetShapeId;
    // The side of that shape's box the connector is attached to.
    VectorPortKind Port = VectorPortKind::Top;

    auto Tie() const { return std::tie(TargetShapeId, Port); }
    ZAMO_VALUE_RECORD(ConnectorEndpoint)
};

// The members every shape kind has.
struct VectorShapeBase {
    // Identity of the shape within its layer; connectors refer to it.
    Guid ShapeId;
    std::string Name;
    // The defining box as drawn (X2 may be below X1, Y2 below Y1); for line,
    // arrow and connector the start and end points.
    float X1 = 0;
    float Y1 = 0;
    float X2 = 0;
    float Y2 = 0;
    // Outline width.
    float Stroke = 0;
    // Outline colour.
    Rgba Color{0, 0, 0, 0};
    Rgba FillColor{255, 255, 255, 255};
    bool Fill = true;
    // Rotation about the centre of the normalised box.
    float Angle = 0;
    float Opacity = 1;
    // Edge hardness when rasterised: 0 soft to 1 hard.
    float Hardness = 1;
    FlowchartLabel Label;

    auto BaseTie() const {
        return std::tie(ShapeId, Name, X1, Y1, X2, Y2, Stroke, Color, FillColor, Fill, Angle, Opacity, Hardness, Label);
    }
    // The kind's own members; kinds that have some hide this.
    auto OwnTie() const { return std::tuple<>(); }
};

struct LineShape : VectorShapeBase {
    LineCap CapStart = LineCap::Round;
    LineCap CapEnd = LineCap::Round;
    auto OwnTie() const { return std::tie(CapStart, CapEnd); }
};

struct RectShape : VectorShapeBase {
    // Corner radius.
    float Radius = 0;
    auto OwnTie() const { return std::tie(Radius); }
};

// Ellipse inscribed in the box.
struct CircleShape : VectorShapeBase {};

struct ArrowShape : VectorShapeBase {
    // The thick variant of the outline.
    bool Thick = false;
    auto OwnTie() const { return std::tie(Thick); }
};

struct StarShape : VectorShapeBase {
    uint32_t Points = 5;
    // Inner radius as a fraction of the outer one.
    float InnerRadius = 0;
    auto OwnTie() const { return std::tie(Points, InnerRadius); }
};

struct PolygonShape : VectorShapeBase {
    uint32_t Sides = 6;
    auto OwnTie() const { return std::tie(Sides); }
};

// Fixed template outlines fitted to the box: the kind selects the outline.
struct RhombusShape : VectorShapeBase {};
struct CylinderShape : VectorShapeBase {};
struct HeartShape : VectorShapeBase {};
struct BubbleShape : VectorShapeBase {};
struct GearShape : VectorShapeBase {};
struct CrossShape : VectorShapeBase {};
struct CrescentShape : VectorShapeBase {};
struct BoltShape : VectorShapeBase {};
struct Arrow4Shape : VectorShapeBase {};

// A shape drawn from SVG markup fitted to the box.
struct SvgShape : VectorShapeBase {
    // The kind name given when the shape was built.
    std::string Kind;
    std::string Svg;
    // The serialised structured scene built from the markup and the identity
    // data of its nodes; absent when no scene could be built.
    std::optional<std::string> Scene;
    std::optional<std::string> SceneIdentity;
    // The folder the markup was read from, where the relative images it
    // names are found; absent for markup that came from no file.
    std::optional<std::string> SourceFolder;
    auto OwnTie() const { return std::tie(Kind, Svg, Scene, SceneIdentity, SourceFolder); }
};

// A free-hand or traced path through its points. Its own box (X1..Y2) is not
// kept up to date by point operations; bounds come from the points.
struct FreePathShape : VectorShapeBase {
    std::vector<PointF> Pts;
    bool Closed = false;
    auto OwnTie() const { return std::tie(Pts, Closed); }
};

struct FlowchartNodeShape : VectorShapeBase {
    FlowchartNodeKind Kind = FlowchartNodeKind::StartEnd;
    auto OwnTie() const { return std::tie(Kind); }
};

// A connector line from (X1, Y1) to (X2, Y2), each end optionally attached to
// a port of another shape of the same layer.
struct ConnectorShape : VectorShapeBase {
    ConnectorRoutingKind Routing = ConnectorRoutingKind::Orthogonal;
    ConnectorEndpoint Source;
    ConnectorEndpoint Target;
    ConnectorMarkerKind TargetMarker = ConnectorMarkerKind::FilledArrow;
    ConnectorMarkerKind SourceMarker = ConnectorMarkerKind::None;
    auto OwnTie() const { return std::tie(Routing, Source, Target, TargetMarker, SourceMarker); }
};

using VectorShape = std::variant<LineShape, RectShape, CircleShape, ArrowShape, StarShape, PolygonShape, RhombusShape,
                                 CylinderShape, HeartShape, BubbleShape, GearShape, CrossShape, CrescentShape,
                                 BoltShape, Arrow4Shape, SvgShape, FreePathShape, FlowchartNodeShape, ConnectorShape>;

template <typename S>
concept VectorShapeKind = std::is_base_of_v<VectorShapeBase, S> && !std::is_same_v<S, VectorShapeBase>;

// Record equality of one kind: every member in declaration order, floats
// equal when both are NaN. Shapes of different kinds are never equal (the
// variant compares the kind first).
template <VectorShapeKind S>
bool operator==(const S& a, const S& b) {
    return RecordEquals(std::tuple_cat(a.BaseTie(), a.OwnTie()), std::tuple_cat(b.BaseTie(), b.OwnTie()));
}

inline const VectorShapeBase& ShapeBase(const VectorShape& shape) {
    return std::visit([](const auto& kind) -> const VectorShapeBase& { return kind; }, shape);
}
inline VectorShapeBase& ShapeBase(VectorShape& shape) {
    return std::visit([](auto& kind) -> VectorShapeBase& { return kind; }, shape);
}

// The hash matching record equality, including the kind.
size_t Hash(const VectorShape& shape);

}  // namespace zamo
