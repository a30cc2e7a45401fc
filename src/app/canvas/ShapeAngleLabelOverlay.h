#pragma once

#include <QPainter>

namespace zamo {

class VectorController;

// The whole-degree angle of a Shift-snapped line or arrow drag, in white
// beside the pointer.
void PaintShapeAngleLabel(QPainter& p, const VectorController& vector);

}  // namespace zamo
