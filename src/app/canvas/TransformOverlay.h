#pragma once

#include <QPainter>

namespace zamo {

class TransformController;

// The transform session's frame: in the free mode its edges, the rotate
// handle on its stalk, the eight scale handles and the pivot marker; in the
// other modes the quad, grid or liquify rings; drawn where the hit test
// finds them.
void PaintTransformOverlay(QPainter& p, const TransformController& transform);

}  // namespace zamo
