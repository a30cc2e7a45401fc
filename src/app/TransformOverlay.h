#pragma once

#include <QPainter>

namespace zamo {

class CanvasController;

// The free-transform frame of the open session: its edges, the rotate
// handle on its stalk, the eight scale handles and the pivot marker, drawn
// where the hit test finds them.
void PaintTransformOverlay(QPainter& p, const CanvasController& canvas);

}  // namespace zamo
