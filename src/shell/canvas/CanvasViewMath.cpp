/*
 * Maps points between the viewport and the document with stateless functions. DocumentToViewport
 * scales, pans, then rotates about the viewport centre; ViewportToDocument undoes those steps in
 * reverse order, so a change to one needs the mirrored change in the other. Neither mapping
 * applies the flips.
 */
#include "shell/canvas/CanvasViewMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zamo::CanvasViewMath {

bool PositiveFinite(double v) { return std::isfinite(v) && v > 0; }

PointD ViewportToDocument(double screenX, double screenY, double panX, double panY, double scale,
                          double viewRotationDeg, double viewportWidth, double viewportHeight) {
    // An unusable scale returns the screen point unchanged, which keeps the division below finite.
    if (!PositiveFinite(scale)) return {screenX, screenY};
    // Unrotated, with pan 10 and scale 2, screen x 50 becomes document x (50 - 10) / 2 = 20.
    PointD p = RotateAbout(screenX, screenY, viewportWidth / 2, viewportHeight / 2, -viewRotationDeg);
    return {(p.X - panX) / scale, (p.Y - panY) / scale};
}

PointD DocumentToViewport(double documentX, double documentY, double panX, double panY, double scale,
                          double viewRotationDeg, double viewportWidth, double viewportHeight) {
    return RotateAbout(documentX * scale + panX, documentY * scale + panY, viewportWidth / 2, viewportHeight / 2,
                       viewRotationDeg);
}

PointD RotateAbout(double x, double y, double pivotX, double pivotY, double degrees) {
    if (degrees == 0) return {x, y};
    PointD d = RotateVector(x - pivotX, y - pivotY, degrees);
    return {pivotX + d.X, pivotY + d.Y};
}

PointD RotateVector(double x, double y, double degrees) {
    if (degrees == 0) return {x, y};
    double rad = degrees * std::numbers::pi / 180.0;
    double c = std::cos(rad), s = std::sin(rad);
    return {x * c - y * s, x * s + y * c};
}

// Its own inverse: applying the same flips twice gives the point back.
PointD MapViewFlipPoint(PointD point, bool horizontal, bool vertical, double canvasWidth, double canvasHeight) {
    return {horizontal ? canvasWidth - point.X : point.X, vertical ? canvasHeight - point.Y : point.Y};
}

// The floor prevents division by zero.
double LogicalScaleForPhysicalZoom(double physicalZoom, double renderScaling) {
    return physicalZoom / std::max(1e-4, renderScaling);
}

double ClampZoom(double zoom) {
    if (zoom < MinZoom) return MinZoom;
    if (zoom > MaxZoom) return MaxZoom;
    return zoom;
}

}  // namespace zamo::CanvasViewMath
