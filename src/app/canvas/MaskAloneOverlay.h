#pragma once

#include <QPainter>
#include <QRectF>

#include <cstdint>
#include <vector>

namespace zamo {

class EngineService;

// A layer's mask shown alone on the canvas, in greys (white shows, black
// hides), in place of the image.
class MaskAloneOverlay {
public:
    // Paints the document's shown mask, if it has one, from the canvas
    // rectangle `source` into `view`; true when it painted.
    bool Paint(QPainter& p, const EngineService& engine, const QRectF& source, const QRectF& view);

private:
    // A mask held over other bounds than the canvas's, laid over it.
    std::vector<uint8_t> laid_;
};

}  // namespace zamo
