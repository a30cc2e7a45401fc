#pragma once

#include <QPainter>
#include <QRectF>

#include "shell/canvas/SelectionAntsBitmap.h"

namespace zamo {

class SelectionController;
class EngineService;

// The selection drawn over the canvas: the marching ants (or an AI
// selection's pink preview) or, in quick-mask mode, the red tint outside the
// quick mask, mapped from document pixels onto the composite's rectangle;
// and the preview of a selection gesture in progress.
class SelectionOverlay {
public:
    // Inside the view-flip transform, after the composite: source is the
    // document rectangle shown, view where it lies on the control.
    void PaintMasks(QPainter& p, const SelectionController& selection, EngineService& engine, const QRectF& source,
                    const QRectF& view);
    // The marquee, ellipse, lasso or polygon of the gesture, as white and
    // black dashes that march with the ants.
    static void PaintGesture(QPainter& p, const SelectionController& selection);
    // The pixels a move has lifted, where the drag has taken them, with a
    // black-and-white dashed outline; unsmoothed at every zoom.
    static void PaintMovePreview(QPainter& p, const SelectionController& selection);
    // Draws canvas-sized straight-alpha RGBA rows from source (document
    // pixels) onto view, unsmoothed.
    static void DrawMask(QPainter& p, const uint8_t* rgba, uint32_t width, uint32_t height, const QRectF& source,
                         const QRectF& view);
    // Lets the bitmap go (the canvas is hidden).
    void Invalidate() { ants_.Invalidate(); }
    const SelectionAntsBitmap& Ants() const { return ants_; }

private:
    SelectionAntsBitmap ants_;
};

}  // namespace zamo
