#pragma once

#include <QPainter>

namespace zamo {

class CanvasController;

// The clone stamp's source marker, the sample point the brush copies from
// under the pointer and the brush footprint.
void PaintCloneOverlay(QPainter& p, const CanvasController& canvas);

}  // namespace zamo
