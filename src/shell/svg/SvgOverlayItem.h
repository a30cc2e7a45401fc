#pragma once

#include <optional>
#include <vector>

#include "document/Point2.h"
#include "document/Rgba.h"

namespace zamo {

// One drawn item of the overlay, in control coordinates. Rect: the two
// corners; Ellipse: the centre with RadiusX and RadiusY; Line: two points;
// Polygon: a closed figure.
struct SvgOverlayItem {
    enum class Shape { Line, Rect, Ellipse, Polygon };
    Shape Kind = Shape::Line;
    std::vector<PointD> Points;
    double RadiusX = 0, RadiusY = 0;
    std::optional<Rgba> PenColor = std::nullopt;
    float PenWidth = 1;
    std::optional<Rgba> Brush = std::nullopt;
};

namespace SvgOverlayColors {
inline constexpr Rgba Accent{0x00, 0x78, 0xD4, 255};
inline constexpr Rgba Snap{0xFF, 0x9F, 0x0A, 255};
inline constexpr Rgba White{255, 255, 255, 255};
inline constexpr Rgba MarqueeFill{64, 128, 255, 32};
inline constexpr Rgba MarqueePen{64, 128, 255, 192};
inline constexpr float AccentWidth = 1.5f;
inline constexpr float HandleWidth = 1.0f;
}  // namespace SvgOverlayColors

// The marks the overlay is drawn with.
namespace SvgOverlayMarks {

inline SvgOverlayItem Line(PointD a, PointD b, Rgba pen, float width) {
    return {SvgOverlayItem::Shape::Line, {a, b}, 0, 0, pen, width, std::nullopt};
}

// A square mark centred on the point, half size h.
inline SvgOverlayItem Square(PointD c, double h, Rgba fill) {
    return {SvgOverlayItem::Shape::Rect,
            {{c.X - h, c.Y - h}, {c.X + h, c.Y + h}},
            0,
            0,
            SvgOverlayColors::Accent,
            SvgOverlayColors::HandleWidth,
            fill};
}

inline SvgOverlayItem Circle(PointD c, double diameter, Rgba pen, float width, std::optional<Rgba> fill) {
    return {SvgOverlayItem::Shape::Ellipse, {c}, diameter / 2, diameter / 2, pen, width, fill};
}

}  // namespace SvgOverlayMarks

}  // namespace zamo
