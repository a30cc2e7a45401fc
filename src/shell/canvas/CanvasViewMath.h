#pragma once

#include "document/Point2.h"

// The maths of the canvas view, apart from any camera: a document point
// (x, y) lies at (x·s + pan) in the unrotated view, the view rotation turns
// the view about the viewport centre, and the flips mirror it about the
// document's centre lines.
namespace zamo::CanvasViewMath {

inline constexpr double MinZoom = 0.05;
inline constexpr double MaxZoom = 32.0;

// A scale the mappings can divide by.
bool PositiveFinite(double v);

PointD ViewportToDocument(double screenX, double screenY, double panX, double panY, double scale,
                          double viewRotationDeg, double viewportWidth, double viewportHeight);
PointD DocumentToViewport(double documentX, double documentY, double panX, double panY, double scale,
                          double viewRotationDeg, double viewportWidth, double viewportHeight);
PointD RotateAbout(double x, double y, double pivotX, double pivotY, double degrees);
PointD RotateVector(double x, double y, double degrees);
PointD MapViewFlipPoint(PointD point, bool horizontal, bool vertical, double canvasWidth, double canvasHeight);
double LogicalScaleForPhysicalZoom(double physicalZoom, double renderScaling);
// Into MinZoom … MaxZoom.
double ClampZoom(double zoom);

}  // namespace zamo::CanvasViewMath
