#pragma once

#include <QPainter>

namespace zamo {

class CanvasController;

// The text being edited: its selection as translucent quads (drawn right
// over the document), and later its dashed frame with the corner and
// rotation handles and the two-tone caret.
void PaintTextSelection(QPainter& p, const CanvasController& canvas);
void PaintTextFrameAndCaret(QPainter& p, const CanvasController& canvas, double devicePixelRatio);

}  // namespace zamo
