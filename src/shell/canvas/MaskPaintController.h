#pragma once

#include <optional>

#include "document/Point2.h"

namespace zamo {

class CanvasContext;

// Painting the active layer's mask while it is the mask that is edited (the
// mask thumbnail of the layers panel, Layer > Layer Mask > Edit Layer Mask):
// the brush, pen and spray paint the grey of the foreground colour, and the
// eraser wipes the mask away (white); black hides, white shows. The size
// and hardness are the brush's. One history step a stroke; Escape and a lost
// grab put the mask back.
class MaskPaintController {
public:
    explicit MaskPaintController(CanvasContext& context) : context_(context) {}

    // True when the press paints the mask (or is refused with a message).
    bool Press(PointF point);
    bool DragMove(PointF point);
    bool Release();
    bool Cancel();

private:
    // Keeps or puts back what the stroke painted.
    bool Finish(bool keep);
    void PaintAt(PointF point);

    CanvasContext& context_;
    bool painting_ = false;
};

}  // namespace zamo
