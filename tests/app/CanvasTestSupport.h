#pragma once

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/canvas/CanvasView.h"
#include "engine/Engine.h"
#include "shell/canvas/CanvasInput.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/ManualUiDispatcher.h"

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
    engine->Files().OpenImage(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(png.constData()), png.size()),
                              "fixture.png");
    auto service = std::make_unique<EngineService>(ui, std::move(engine));
    service->RefreshComposite();
    return service;
}

inline QImage WhiteImage(int width = 200, int height = 100) {
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    return image;
}

// A 400 x 300 canvas showing the engine at zoom 1, centred: document (x, y)
// lies under control point (x + 100, y + 100).
inline std::unique_ptr<CanvasView> ShowAtZoomOne(IUiDispatcher& ui, const ICanvasClock& clock,
                                                 ICanvasWorkspace& workspace, EngineService& engine) {
    auto view = std::make_unique<CanvasView>(ui, nullptr, &clock);
    view->resize(400, 300);
    view->Controller().SetWorkspace(&workspace);
    view->show();
    view->SetEngine(&engine);
    view->grab();
    view->Controller().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
    return view;
}

// The left button on the canvas: a move carries the held button and lets the
// 16 ms stroke frame run.
struct CanvasPointer {
    QWidget* Canvas;
    ManualUiDispatcher& Ui;

    void Press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) const {
        QTest::mousePress(Canvas, Qt::LeftButton, m, p);
    }
    void Release(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) const {
        QTest::mouseRelease(Canvas, Qt::LeftButton, m, p);
    }
    void Move(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) const {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), Canvas->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                         m);
        QApplication::sendEvent(Canvas, &move);
        Ui.AdvanceBy(std::chrono::milliseconds(16));
    }
};

// Escape, a lost pointer grab and a switch to the other document, each sent
// in the middle of a gesture.
inline std::vector<std::pair<const char*, std::function<void()>>> GestureCancels(CanvasView& view,
                                                                                 EngineService& other) {
    return {
        {"escape", [&view] { QTest::keyClick(&view, Qt::Key_Escape); }},
        {"lost grab",
         [&view] {
             QEvent ungrab(QEvent::UngrabMouse);
             QApplication::sendEvent(&view, &ungrab);
         }},
        {"document switch", [&view, &other] { view.SetEngine(&other); }},
    };
}

// A workspace with the brush tool and no history, for tests that override
// the parts they watch.
class StubWorkspace : public ICanvasWorkspace {
public:
    ToolKind CurrentTool() const override { return tool; }
    void SetCurrentTool(ToolKind t) override { tool = t; }
    void BeginSpringLoadedTool(ToolKind) override {}
    void EndSpringLoadedTool() override {}
    void KeepSpringLoadedTool() override {}
    bool IsSpringLoadedToolActive() const override { return false; }
    float StrokeSize() const override { return 20; }
    void SetStrokeSize(float) override {}
    void UpdateCursorCoordinates(int32_t, int32_t) override {}
    void ClearCursorCoordinates() override {}
    void Undo() override {}
    void Redo() override {}

    ToolKind tool = ToolKind::Brush;
};

}  // namespace zamo
