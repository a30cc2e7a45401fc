/*
 * Maps points between an SVG's user space and the canvas. The constructor derives the scales,
 * centre, sine and cosine once and the conversions only read them, so changing a public field
 * later does not update the values derived from it. ToCanvas scales and then turns; ToUser undoes
 * the two in reverse order.
 */
#include "shell/svg/SvgCanvasMapping.h"

#include <algorithm>
#include <cmath>

#include "document/VectorShape.h"
#include "svg/SvgPath.h"

namespace zamo {

// Members initialise in the header's order, so the sizes must stay declared before the scales that
// divide them. The minimum sizes keep zero out of those divisions, and a NaN view box size also
// becomes 0.001. Swapped corners are put in order: x from 300 to 100 gives TargetX 100 and
// TargetWidth 200.
SvgCanvasMapping::SvgCanvasMapping(float viewBoxMinX, float viewBoxMinY, float viewBoxWidth, float viewBoxHeight,
                                   float targetX1, float targetY1, float targetX2, float targetY2, float angleRadians)
    : ViewBoxMinX(viewBoxMinX),
      ViewBoxMinY(viewBoxMinY),
      ViewBoxWidth(viewBoxWidth >= 0.001f ? viewBoxWidth : 0.001f),
      ViewBoxHeight(viewBoxHeight >= 0.001f ? viewBoxHeight : 0.001f),
      TargetX(std::min(targetX1, targetX2)),
      TargetY(std::min(targetY1, targetY2)),
      TargetWidth(std::max(1.0f, std::fabs(targetX2 - targetX1))),
      TargetHeight(std::max(1.0f, std::fabs(targetY2 - targetY1))),
      Angle(std::isfinite(angleRadians) ? angleRadians : 0.0f),
      ScaleX(TargetWidth / ViewBoxWidth),
      ScaleY(TargetHeight / ViewBoxHeight),
      CenterX((targetX1 + targetX2) * 0.5f),
      CenterY((targetY1 + targetY2) * 0.5f) {
    cos_ = std::cos(Angle);
    sin_ = std::sin(Angle);
    rotated_ = std::fabs(Angle) > 1e-6f;
}

SvgCanvasMapping SvgCanvasMapping::ForShape(const SvgShape& shape, const svg::SvgPathDocument& document) {
    const svg::SvgViewBox& vb = document.ViewBox;
    return {vb.MinX, vb.MinY, vb.Width, vb.Height, shape.X1, shape.Y1, shape.X2, shape.Y2, shape.Angle};
}

std::pair<float, float> SvgCanvasMapping::ToCanvas(float userX, float userY) const {
    const float x = TargetX + (userX - ViewBoxMinX) * ScaleX;
    const float y = TargetY + (userY - ViewBoxMinY) * ScaleY;
    if (!rotated_) return {x, y};
    const float dx = x - CenterX, dy = y - CenterY;
    return {CenterX + dx * cos_ - dy * sin_, CenterY + dx * sin_ + dy * cos_};
}

std::pair<float, float> SvgCanvasMapping::ToUser(float canvasX, float canvasY) const {
    float x = canvasX, y = canvasY;
    if (rotated_) {
        const float dx = canvasX - CenterX, dy = canvasY - CenterY;
        // The turn with the sine's sign reversed. At a quarter turn ToCanvas takes the offset (10,
        // 0) to (0, 10), and this takes it back.
        x = CenterX + dx * cos_ + dy * sin_;
        y = CenterY - dx * sin_ + dy * cos_;
    }
    return {ViewBoxMinX + (x - TargetX) / ScaleX, ViewBoxMinY + (y - TargetY) / ScaleY};
}

float SvgCanvasMapping::ToUserDistance(float canvasDistance) const {
    // Written as a negated test so that NaN also returns 0. With scales 2 and 3, a distance of 6
    // gives max(3, 2) = 3.
    if (!(canvasDistance > 0)) return 0;
    return std::max(canvasDistance / ScaleX, canvasDistance / ScaleY);
}

float SvgCanvasMapping::ScreenToleranceToUser(float screenTolerance, float effectiveZoom, float viewBoxWidth,
                                              float targetWidth) {
    if (!(screenTolerance > 0) || !(effectiveZoom > 0)) return 0;
    // Zoom first turns screen into canvas pixels, then the horizontal scale gives user units: 8 at
    // zoom 2 is 4, and a 200 wide target over a 100 wide view box makes it 2.
    return (screenTolerance / effectiveZoom) / (std::max(1.0f, targetWidth) / std::max(0.001f, viewBoxWidth));
}

}  // namespace zamo
