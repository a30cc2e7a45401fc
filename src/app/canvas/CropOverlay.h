#pragma once

#include <QPainter>

namespace zamo {

class CropController;

// The crop rectangle over the canvas: the control outside it shaded, the
// rule-of-thirds lines, its border, the eight handles and its size; and the
// straighten line while one is drawn.
void PaintCropOverlay(QPainter& p, const CropController& crop, const QSizeF& control);

// The perspective crop's quad and its four corner handles.
void PaintPerspectiveCropOverlay(QPainter& p, const CropController& crop);

}  // namespace zamo
