#pragma once

#include <cstdint>
#include <optional>

#include "document/Point2.h"
#include "document/Rgba.h"

namespace zamo {

class CanvasContext;
class EngineService;

// Painting the active layer's mask while it is the mask that is edited (the
// mask thumbnail of the layers panel, Layer > Layer Mask > Edit Layer Mask):
// the brush, pen and spray paint the grey of the foreground colour, and the
// eraser wipes the mask away (white); black hides, white shows. The size
// and hardness are the brush's, and the pen's pressure reaches the dabs as it
// does on pixels. One history step a stroke; Escape and a lost grab put the
// mask back.
class MaskPaintController {
public:
    explicit MaskPaintController(CanvasContext& context) : context_(context) {}

    // True when the press paints the mask (or is refused with a message).
    // At the stroke pressure of the sample (0..1); erasing (the erase key
    // held, the stylus turned over), the brush wipes as the eraser does.
    bool Press(PointF point, float pressure, bool erasing);
    bool DragMove(PointF point, float pressure);
    bool Release();
    bool IsPainting() const { return painting_; }
    bool Cancel();

    // The layer whose mask the tools paint in place of its pixels: the
    // active layer while its mask is the one edited, or an adjustment layer
    // with a mask, whose pixels are never shown (its mask becomes the one
    // edited). None otherwise.
    static std::optional<uint64_t> MaskTarget(EngineService& engine);
    // The grey a colour paints into a mask: its luminance, as an opaque
    // grey colour.
    static Rgba Grey(const Rgba& colour);

private:
    // Keeps or puts back what the stroke painted.
    bool Finish(bool keep);
    void PaintAt(PointF point, float pressure);

    CanvasContext& context_;
    bool painting_ = false;
    bool erasing_ = false;
};

}  // namespace zamo
