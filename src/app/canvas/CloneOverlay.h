#pragma once

#include <QPainter>

namespace zamo {

class CanvasController;

// The clone stamp's source marker, the sample point the brush copies from
// under the pointer and the brush footprint.
void PaintCloneOverlay(QPainter& p, const CanvasController& canvas);

// The outline of the shape being dragged: its box (an ellipse for the
// ellipse tool) or, for the line-like tools, its segment, turned by its angle.
void PaintShapeDragPreview(QPainter& p, const CanvasController& canvas);

// The gradient being dragged: its line, the radial kind's dashed circle and
// a marker of each end's colour.
void PaintGradientDragPreview(QPainter& p, const CanvasController& canvas);

}  // namespace zamo
