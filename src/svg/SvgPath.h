#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "svg/SvgGeometryTypes.h"
#include "svg/SvgShared.h"

// The flat path model: subpaths of nodes joined by line, cubic or quadratic
// segments. A node's SegmentKind describes the segment that ends at it; a
// closed subpath's closing segment (last node to node 0) is described by
// node 0.
namespace zamo::svg {

enum class SvgSegmentKind : int32_t { Line = 0, Cubic = 1, Quadratic = 2 };
enum class SvgFillRule : int32_t { EvenOdd = 0, NonZero = 1 };
enum class SvgLineCap : int32_t { Butt = 0, Round = 1, Square = 2 };
enum class SvgLineJoin : int32_t { Miter = 0, Round = 1, Bevel = 2 };
enum class SvgNodePart : int32_t { Point = 0, InControl = 1, OutControl = 2 };

struct SvgPathNode {
    SvgPoint Point;
    std::optional<SvgPoint> InControl;
    std::optional<SvgPoint> OutControl;
    SvgSegmentKind SegmentKind = SvgSegmentKind::Line;

    static SvgPathNode Corner(float x, float y) { return {{x, y}, std::nullopt, std::nullopt, SvgSegmentKind::Line}; }
    static SvgPathNode Smooth(float x, float y, float inX, float inY, float outX, float outY) {
        return {{x, y}, SvgPoint{inX, inY}, SvgPoint{outX, outY}, SvgSegmentKind::Cubic};
    }
    friend bool operator==(const SvgPathNode&, const SvgPathNode&) = default;
};

// The paint of one subpath.
struct SvgStyle {
    ColorPtr Fill;
    ColorPtr Stroke;
    float StrokeWidth = 0;
    SvgLineCap LineCap = SvgLineCap::Butt;
    SvgLineJoin LineJoin = SvgLineJoin::Miter;
    SharedList<float> DashArray = EmptyList<float>();
    float Opacity = 1;

    friend bool operator==(const SvgStyle& a, const SvgStyle& b) {
        return a.Fill == b.Fill && a.Stroke == b.Stroke && SameFloat(a.StrokeWidth, b.StrokeWidth) &&
               a.LineCap == b.LineCap && a.LineJoin == b.LineJoin && a.DashArray == b.DashArray &&
               SameFloat(a.Opacity, b.Opacity);
    }
};

struct SvgSubPath {
    SharedList<SvgPathNode> Nodes = EmptyList<SvgPathNode>();
    bool Closed = false;
    std::shared_ptr<const SvgStyle> Style;

    size_t NodeCount() const { return Nodes->size(); }
    bool HasCurves() const;

    friend bool operator==(const SvgSubPath& a, const SvgSubPath& b) {
        return a.Nodes == b.Nodes && a.Closed == b.Closed &&
               (a.Style == b.Style || (a.Style && b.Style && *a.Style == *b.Style));
    }
};

struct SvgPathDocument {
    SvgViewBox ViewBox = SvgViewBox::Default();
    std::optional<float> Width;
    std::optional<float> Height;
    SharedList<SvgSubPath> SubPaths = EmptyList<SvgSubPath>();
    SvgFillRule FillRule = SvgFillRule::NonZero;

    size_t NodeCount() const;
    bool HasCurves() const;
    static const std::shared_ptr<const SvgPathDocument>& Empty();

    friend bool operator==(const SvgPathDocument& a, const SvgPathDocument& b) {
        auto sameOpt = [](const std::optional<float>& x, const std::optional<float>& y) {
            return x.has_value() == y.has_value() && (!x || SameFloat(*x, *y));
        };
        return a.ViewBox == b.ViewBox && sameOpt(a.Width, b.Width) && sameOpt(a.Height, b.Height) &&
               a.SubPaths == b.SubPaths && a.FillRule == b.FillRule;
    }
};

// Whole-subpath operations of the flat model.
namespace SvgGeometry {
// Every point and present handle mapped; the same subpath when the matrix
// is the identity or there are no nodes.
SvgSubPath Transform(const SvgSubPath& subPath, const SvgMatrix& matrix);
// The box of all points and present handles; (0, 0, 0, 0) when none.
SvgBounds GetBounds(const std::vector<SvgSubPath>& subPaths);
// The same curve traced backwards (quadratic segments kept curved).
SvgSubPath Reverse(const SvgSubPath& subPath);
}  // namespace SvgGeometry

std::string ToString(const SvgPathNode& node);

}  // namespace zamo::svg
