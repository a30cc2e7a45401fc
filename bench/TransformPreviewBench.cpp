// The free-transform preview on the canvas: one pointer move of a rotate
// drag, from the move event through the restore of the baseline, the whole
// transform again and the recomposite. 4000 x 3000 lies above the live
// preview limit of eight million pixels, so there only the frame moves;
// 2800 x 2800 is the largest square canvas with a live pixel preview. The
// counters give the median and 95th percentile in milliseconds (the frame
// budget is 16.7 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <chrono>
#include <memory>
#include <vector>

#include "BenchApplication.h"
#include "BenchPercentile.h"
#include "app/canvas/CanvasView.h"
#include "engine/Engine.h"
#include "shell/canvas/TransformController.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

using Clock = std::chrono::steady_clock;

void EnsureApplication() { bench::Application("zamo_bench_transform_preview"); }

void SendMouse(CanvasView& view, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, view.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &e);
}

void FreeTransformPreviewFrame(benchmark::State& state) {
    EnsureApplication();
    ManualUiDispatcher ui;
    const auto w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
    auto engine = std::make_unique<Engine>("bench", w, h, false);
    engine->Painting().DrawRect(w * 0.1f, h * 0.1f, w * 0.9f, h * 0.9f, {40, 120, 200, 255}, true, 1);
    engine->History().CommitPendingStrokeHistory();
    EngineService service(ui, std::move(engine));
    service.RefreshComposite();
    CanvasView view(ui);
    view.resize(1280, 800);
    view.SetEngine(&service);
    view.show();
    view.grab();  // the first frame fits the document
    view.Controller().SetTool(ToolKind::Transform);
    const TransformFrame frame = *view.Controller().Transform().TransformedFrame();
    const QPointF handle(frame.RotateHandle.X, frame.RotateHandle.Y);
    SendMouse(view, QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
    if (!view.Controller().Transform().IsTransformDragging()) {
        state.SkipWithError("the press did not grab the rotate handle");
        return;
    }

    std::vector<double> frames;
    int step = 0;
    for (auto _ : state) {
        const QPointF at = handle + QPointF(2.0 * (++step % 100), 0);
        const auto start = Clock::now();
        SendMouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        frames.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    SendMouse(view, QEvent::MouseButtonRelease, handle, Qt::LeftButton, Qt::NoButton);
    view.Controller().Transform().CancelTransform();
    view.SetEngine(nullptr);
    state.counters["p50_ms"] = Percentile(frames, 0.5);
    state.counters["p95_ms"] = Percentile(frames, 0.95);
}
BENCHMARK(FreeTransformPreviewFrame)
    ->Args({4000, 3000})
    ->Args({2800, 2800})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

}  // namespace
}  // namespace zamo
