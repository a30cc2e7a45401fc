#pragma once

#include <QPainter>

namespace zamo {

class VectorController;

// SVG edit mode's overlay: the items the canvas's SVG edit controller lists
// (contours, anchors, handles, the selection box, pivot, guides, gradient
// knobs, the marquee and the shape being drawn), replayed with flat-capped,
// mitre-joined pens.
void PaintSvgEditOverlay(QPainter& p, VectorController& vector);

}  // namespace zamo
