#pragma once

#include <QBuffer>
#include <QImage>

#include <memory>

#include "shell/EngineService.h"
#include "shell/canvas/CanvasInput.h"

namespace zamo {

class FrozenClock final : public ICanvasClock {
public:
    std::chrono::steady_clock::time_point Now() const override { return {}; }
};

// An engine holding one raster layer of the given pixels, through the
// real image decoder.
inline std::unique_ptr<EngineService> ServiceWith(IUiDispatcher& ui, const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGBA8888).save(&buffer, "PNG");
    auto engine = std::make_unique<Engine>("Untitled", image.width(), image.height(), true);
    engine->OpenImage(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(png.constData()), png.size()),
                      "fixture.png");
    auto service = std::make_unique<EngineService>(ui, std::move(engine));
    service->RefreshComposite();
    return service;
}

}  // namespace zamo
