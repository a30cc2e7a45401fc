#pragma once

#include <utility>

namespace zamo {

struct SvgShape;

namespace svg {
struct SvgPathDocument;
}

// How an SVG shape sits on the canvas: its view box stretched onto the
// placement box (each axis on its own, never mirrored) and turned by the
// shape's angle about the box centre. Converts between the shape's SVG user
// space and canvas pixels, in single precision.
class SvgCanvasMapping {
public:
    SvgCanvasMapping(float viewBoxMinX, float viewBoxMinY, float viewBoxWidth, float viewBoxHeight, float targetX1,
                     float targetY1, float targetX2, float targetY2, float angleRadians);

    // The shape's placement and the document's view box, read once.
    static SvgCanvasMapping ForShape(const SvgShape& shape, const svg::SvgPathDocument& document);

    float ViewBoxMinX, ViewBoxMinY, ViewBoxWidth, ViewBoxHeight;
    float TargetX, TargetY, TargetWidth, TargetHeight;
    float Angle, ScaleX, ScaleY, CenterX, CenterY;

    bool IsRotated() const { return rotated_; }
    std::pair<float, float> ToCanvas(float userX, float userY) const;
    std::pair<float, float> ToUser(float canvasX, float canvasY) const;
    // The user distance that covers the canvas distance along both axes.
    float ToUserDistance(float canvasDistance) const;
    // The horizontal-only conversion of a screen tolerance.
    static float ScreenToleranceToUser(float screenTolerance, float effectiveZoom, float viewBoxWidth,
                                       float targetWidth);

    // One axis without the turn: the user x of a canvas x (and y); only
    // meaningful for an unrotated placement.
    float CanvasXToUser(float x) const { return ViewBoxMinX + (x - TargetX) / ScaleX; }
    float CanvasYToUser(float y) const { return ViewBoxMinY + (y - TargetY) / ScaleY; }

private:
    float cos_ = 1, sin_ = 0;
    bool rotated_ = false;
};

}  // namespace zamo
