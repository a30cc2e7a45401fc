#pragma once

#include <QPainter>

namespace zamo {

class VectorController;

// The selected vector shape's frame, handles and rotate stem, the dashed
// outline of a handle drag, the connection ports of a connectable layer and
// the port a dragged connector end snaps to, drawn where the hit tests find
// them.
void PaintVectorSelectOverlay(QPainter& p, const VectorController& vector);

}  // namespace zamo
