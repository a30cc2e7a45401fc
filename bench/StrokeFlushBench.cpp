// One flush of a live stroke as the canvas drives it every 16 ms: sixteen
// pointer samples through StrokeTo, the region composite of the document's
// dirty rectangle as the presentation refresh does it (which brings the tile
// mirror up to date) and a preview snapshot.
// A 4096 x 4096 canvas with ten layers; the stroke runs on the middle one.
// Brush sizes 10, 100, 500 and 1000 at opacity 0.5 (through the stroke scratch)
// and 1. Each flush is timed on its own; the counters give the median and
// the 95th percentile in milliseconds, and the median of each step's share
// (dabs_ms: the samples, composite_ms: the region composite, snapshot_ms)
// and the median area of the recomposited rectangle (dirty_px).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchPercentile.h"
#include "engine/Engine.h"

namespace zamo {
namespace {

constexpr int32_t kCanvas = 4096;
constexpr int32_t kLayers = 10;
constexpr int32_t kStrokeLayer = 5;
constexpr int32_t kSamplesPerFlush = 16;
// Pointer travel between two samples, canvas pixels.
constexpr float kSampleStep = 6;

std::unique_ptr<Engine> TenLayers() {
    auto engine = std::make_unique<Engine>("bench", kCanvas, kCanvas, false);
    for (int32_t i = 1; i < kLayers; ++i) {
        engine->LayerList().AddLayer("Layer " + std::to_string(i));
        const auto at = static_cast<float>(i * 300);
        engine->Painting().DrawRect(at, at, at + 1500, at + 1500, {static_cast<uint8_t>(i * 25), 80, 160, 180}, true,
                                    1);
    }
    engine->LayerList().SetActiveLayer(engine->LayerList().GetAllLayerIds()[kStrokeLayer]);
    engine->History().CommitPendingStrokeHistory();
    engine->Rendering().CreatePreviewSnapshot();
    return engine;
}

// A closed curve well inside the canvas, walked at a steady speed.
struct PointerPath {
    float T = 0;
    std::pair<float, float> Next() {
        T += kSampleStep / 1500.0f;
        return {2048 + 1500 * std::sin(T), 2048 + 1500 * std::sin(2 * T + 0.5f)};
    }
};

void BM_LiveStrokeFlush(benchmark::State& state) {
    auto engine = TenLayers();
    BrushTip tip;
    tip.Size = static_cast<float>(state.range(0));
    tip.Opacity = static_cast<float>(state.range(1)) / 100.0f;
    engine->Painting().SetBrushTip(tip);
    engine->BrushColor = {200, 40, 40, 255};
    std::vector<uint8_t> output(static_cast<size_t>(kCanvas) * kCanvas * 4);
    PointerPath path;
    auto [x, y] = path.Next();
    engine->Painting().BeginStroke(x, y, 1);

    std::vector<double> flushes, dabs, composites, snapshots, dirtyPixels;
    const auto milliseconds = [](auto from, auto to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < kSamplesPerFlush; ++i) {
            std::tie(x, y) = path.Next();
            engine->Painting().StrokeTo(x, y, 1, 0.001f);
        }
        const auto painted = std::chrono::steady_clock::now();
        // What the presentation refresh does: the document's dirty rectangle
        // only, then the document is clean again.
        if (const std::optional<PixelRect> dirty = engine->GetDocument().DirtyRect) {
            engine->Rendering().CompositeRegionInto(output, dirty->X0, dirty->Y0, dirty->X1, dirty->Y1);
            dirtyPixels.push_back(static_cast<double>(dirty->X1 - dirty->X0) * (dirty->Y1 - dirty->Y0));
        }
        engine->MutableDocument().ClearDirty();
        const auto composited = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(engine->Rendering().CreatePreviewSnapshot());
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        flushes.push_back(milliseconds(start, end));
        dabs.push_back(milliseconds(start, painted));
        composites.push_back(milliseconds(painted, composited));
        snapshots.push_back(milliseconds(composited, end));
    }
    engine->Painting().EndStroke();
    state.counters["median_ms"] = Percentile(flushes, 0.5);
    state.counters["p95_ms"] = Percentile(flushes, 0.95);
    state.counters["dabs_ms"] = Percentile(dabs, 0.5);
    state.counters["composite_ms"] = Percentile(composites, 0.5);
    state.counters["snapshot_ms"] = Percentile(snapshots, 0.5);
    if (!dirtyPixels.empty()) state.counters["dirty_px"] = Percentile(dirtyPixels, 0.5);
}
BENCHMARK(BM_LiveStrokeFlush)
    ->ArgNames({"size", "opacity%"})
    ->ArgsProduct({{10, 100, 500, 1000}, {50, 100}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
