#pragma once

#include <QPainter>

namespace zamo {

class CanvasController;

// The whole-degree angle of a Shift-snapped line or arrow drag, in white
// beside the pointer.
void PaintShapeAngleLabel(QPainter& p, const CanvasController& canvas);

}  // namespace zamo
