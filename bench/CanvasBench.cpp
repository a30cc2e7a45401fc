// The canvas widget's cycle on a 4096 x 4096 document of ten layers with a
// size-100 brush, offscreen: from one pointer sample to its pixels painted
// by the widget (the sample, the 16 ms flush through the engine service and
// the paint), and frames per second while panning at zoom 0.22, 0.5, 1 and
// 4 (below 1 drawn from the picture's averaged copies).
// The counters give the median and 95th percentile in milliseconds; the
// latency benchmark also splits the time into its two stages.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchApplication.h"
#include "BenchPercentile.h"
#include "app/canvas/CanvasView.h"
#include "engine/Engine.h"
#include "shell/canvas/StrokeRealtimePolicy.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kCanvas = 4096;
constexpr int32_t kLayers = 10;

QApplication& Application() { return bench::Application("zamo_bench_canvas"); }

std::unique_ptr<EngineService> TenLayers(IUiDispatcher& ui) {
    auto engine = std::make_unique<Engine>("bench", kCanvas, kCanvas, false);
    for (int32_t i = 1; i < kLayers; ++i) {
        engine->LayerList().AddLayer("Layer " + std::to_string(i));
        const auto at = static_cast<float>(i * 300);
        engine->Painting().DrawRect(at, at, at + 1500, at + 1500, {static_cast<uint8_t>(i * 25), 80, 160, 180}, true,
                                    1);
    }
    engine->LayerList().SetActiveLayer(engine->LayerList().GetAllLayerIds()[5]);
    engine->History().CommitPendingStrokeHistory();
    auto service = std::make_unique<EngineService>(ui, std::move(engine));
    BrushTip tip;
    tip.Size = 100;
    service->SetBrush(tip, {200, 40, 40, 255}, false);
    service->RefreshComposite();
    return service;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Send(CanvasView& view, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, view.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &e);
}

struct Fixture {
    ManualUiDispatcher ui;
    std::unique_ptr<EngineService> service = TenLayers(ui);
    std::unique_ptr<CanvasView> view;
    // What the window's backing store would be: the widget paints into it.
    QImage surface{1280, 800, QImage::Format_ARGB32_Premultiplied};

    void Paint() { view->render(&surface); }

    explicit Fixture(double zoom) {
        Application();
        view = std::make_unique<CanvasView>(ui);
        view->resize(1280, 800);
        view->SetEngine(service.get());
        view->show();
        Paint();
        view->Controller().Camera().SetPhysicalZoomAt({640, 400}, zoom, CanvasCameraMode::Manual);
        Paint();
    }
    ~Fixture() { view.reset(); }
};

void BM_SampleToScreen(benchmark::State& state) {
    StrokeRealtimePolicy::SetMode(StrokePreviewMode::Normal);
    Fixture f(1.0);
    float t = 0;
    auto at = [&t] { return QPointF(640 + 400 * std::sin(t), 400 + 250 * std::sin(2 * t + 0.5)); };
    Send(*f.view, QEvent::MouseButtonPress, at(), Qt::LeftButton, Qt::LeftButton);
    std::vector<double> total, flush, paint;
    for (auto _ : state) {
        t += 0.004f;
        const auto start = Clock::now();
        Send(*f.view, QEvent::MouseMove, at(), Qt::NoButton, Qt::LeftButton);
        f.ui.AdvanceBy(std::chrono::milliseconds(16));
        const auto flushed = Clock::now();
        f.Paint();
        const auto painted = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
        total.push_back(Ms(painted - start));
        flush.push_back(Ms(flushed - start));
        paint.push_back(Ms(painted - flushed));
    }
    Send(*f.view, QEvent::MouseButtonRelease, at(), Qt::LeftButton, Qt::NoButton);
    state.counters["median_ms"] = Percentile(total, 0.5);
    state.counters["p95_ms"] = Percentile(total, 0.95);
    state.counters["flush_p95_ms"] = Percentile(flush, 0.95);
    state.counters["paint_p95_ms"] = Percentile(paint, 0.95);
    StrokeRealtimePolicy::SetMode(StrokePreviewMode::Auto);
}
BENCHMARK(BM_SampleToScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_PanFrame(benchmark::State& state) {
    Fixture f(static_cast<double>(state.range(0)) / 100.0);
    QPointF pos(640, 400);
    Send(*f.view, QEvent::MouseButtonPress, pos, Qt::MiddleButton, Qt::MiddleButton);
    std::vector<double> frames;
    int step = 0;
    for (auto _ : state) {
        // Back and forth, so the view never reaches the pan limit.
        pos += QPointF((step++ / 40) % 2 == 0 ? 7 : -7, 0);
        const auto start = Clock::now();
        Send(*f.view, QEvent::MouseMove, pos, Qt::NoButton, Qt::MiddleButton);
        f.Paint();
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        frames.push_back(Ms(end - start));
    }
    Send(*f.view, QEvent::MouseButtonRelease, pos, Qt::MiddleButton, Qt::NoButton);
    state.counters["median_ms"] = Percentile(frames, 0.5);
    state.counters["p95_ms"] = Percentile(frames, 0.95);
    state.counters["fps"] = 1000.0 / Percentile(frames, 0.5);
}
BENCHMARK(BM_PanFrame)
    ->ArgName("zoom%")
    ->Arg(22)
    ->Arg(50)
    ->Arg(100)
    ->Arg(400)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
