/*
 * Draws the brush ring and the eyedropper square that the painting controller reports, leaving the
 * painter's state as it found it.
 */
#include "app/canvas/PointerRingOverlay.h"

#include "shell/canvas/PaintingController.h"

namespace zamo {

void PaintPointerRings(QPainter& p, const PaintingController& painting) {
    const std::optional<PaintingController::PointerRing> ring = painting.BrushRing();
    const std::optional<CanvasRect> square = painting.EyedropperSquare();
    if (!ring && !square) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const QPen dark(Qt::black, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    const QPen light(Qt::white, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Dark has to come first: the 1 pixel white line covers the middle of the 1.5 pixel black one
    // and leaves a quarter pixel of black on either side.
    for (const QPen& pen : {dark, light}) {
        p.setPen(pen);
        if (ring) p.drawEllipse(QPointF(ring->Centre.X, ring->Centre.Y), ring->Radius, ring->Radius);
        if (square) p.drawRect(QRectF(square->X, square->Y, square->Width, square->Height));
    }
    p.restore();
}

}  // namespace zamo
