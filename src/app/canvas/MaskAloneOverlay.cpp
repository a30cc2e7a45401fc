/*
 * Draws the mask the engine names as shown, scaled from canvas coordinates into the view, and
 * returns false when there is no such layer, mask or canvas area so the caller can tell nothing
 * was painted.
 */
#include "app/canvas/MaskAloneOverlay.h"

#include <QImage>

#include "document/Document.h"
#include "engine/EngineMasks.h"
#include "shell/engine/EngineService.h"

namespace zamo {

bool MaskAloneOverlay::Paint(QPainter& p, const EngineService& engine, const QRectF& source, const QRectF& view) {
    const std::optional<uint64_t> id = engine.ShownMask();
    const Layer* layer = id ? engine.Document().GetLayerById(*id) : nullptr;
    if (!layer || !layer->Mask) return false;
    const auto w = static_cast<int32_t>(engine.CanvasWidth()), h = static_cast<int32_t>(engine.CanvasHeight());
    if (w <= 0 || h <= 0) return false;
    const uint8_t* greys = nullptr;
    // A mask over the whole canvas is drawn from its own bytes.
    if (layer->MaskBounds == LayerMaskBounds{0, 0, h, w} && layer->Mask->size() == static_cast<size_t>(w) * h) {
        greys = layer->Mask->data();
    } else {
        // Held in a member because the image below only borrows the bytes, which must outlive the
        // drawing.
        laid_ = EngineMasks::OverCanvas(*layer, w, h);
        greys = laid_.data();
    }
    // The rows are wrapped, not copied.
    const QImage image(greys, w, h, w, QImage::Format_Grayscale8);
    p.save();
    // Without smoothing, enlarged mask pixels keep hard edges and their exact greys.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(view, image, source);
    p.restore();
    return true;
}

}  // namespace zamo
