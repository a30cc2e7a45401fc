#pragma once

#include <QPainter>

namespace zamo {

class CanvasController;

// The selected vector shape's frame, handles and rotate stem, the dashed
// outline of a handle drag and the port a dragged connector end snaps to,
// drawn where the handle hit tests find them.
void PaintVectorSelectOverlay(QPainter& p, const CanvasController& canvas);

}  // namespace zamo
