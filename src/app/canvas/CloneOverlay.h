#pragma once

#include <QPainter>

namespace zamo {

class PaintingController;
class RetouchController;
class VectorController;

// The clone stamp's source marker, the sample point the brush copies from
// under the pointer and the brush footprint.
void PaintCloneOverlay(QPainter& p, const RetouchController& retouch);

// The outline of the shape being dragged: its box (an ellipse for the
// ellipse tool) or, for the line-like tools, its segment, turned by its angle.
void PaintShapeDragPreview(QPainter& p, const VectorController& vector);

// The gradient being dragged: its line, the radial kind's dashed circle and
// a marker of each end's colour.
void PaintGradientDragPreview(QPainter& p, const PaintingController& painting);

}  // namespace zamo
