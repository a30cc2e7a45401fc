// The presentation of an 8000 x 6000 document of ten layers (about 2.5 GB
// of memory with the composite and the bitmap; run one case per process).
//
// BM_BoundedRefresh: a 10 x 10 rectangle painted into the middle layer,
// then the refresh that recomposites the dirty region, uploads it into the
// bitmap and publishes: the time from the end of the edit to the published
// presentation (median and 95th percentile), the bytes uploaded, and apart
// from those the median time of the engine's edit itself.
//
// BM_RasterShapeEdit: the rectangle tool in its raster create mode, a
// 10 x 10 rectangle painted into an opaque 8000 x 6000 layer: the median
// time of the edit (with its history entry) and of the refresh after it,
// beside the time one copy of the layer takes in the same run (x_layer_copy)
// and the 5 ms goal (x_goal).
//
// BM_LayerDragFrame: a frame of a layer dragged by the move tool, a
// 300 x 200 patch on a layer of its own above the ten, moved 7 pixels right
// and 3 down: the move shown and the refresh after it (median and 95th
// percentile), and the area redrawn as a share of the canvas.
//
// BM_LayerDragRelease: the release that ends such a drag, four frames of it
// shown untimed before: the move committed with its history entry and the
// refresh after it (median and 95th percentile), with the area redrawn.
//
// BM_FullRefresh: a full recomposite and upload of the same document, set
// against the memory-bandwidth floor of the bytes it must touch (every
// layer read once, the frame written, read for the upload and the
// transparency count, the bitmap written), measured with memcpy split over
// all cores here.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchLayeredDocument.h"
#include "BenchPercentile.h"
#include "core/Parallel.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

constexpr uint32_t kWidth = 8000;
constexpr uint32_t kHeight = 6000;
constexpr int32_t kLayers = 10;
constexpr int32_t kPaintLayer = 5;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 4;

std::unique_ptr<EngineService> TenLayers(ManualUiDispatcher& ui) {
    auto service = BenchLayeredDocument(ui, kWidth, kHeight, kLayers, 500);
    Engine& engine = MutableEngine(service);
    engine.LayerList().SetActiveLayer(engine.LayerList().GetAllLayerIds()[kPaintLayer]);
    service->RefreshComposite();
    return service;
}

void BM_BoundedRefresh(benchmark::State& state) {
    ManualUiDispatcher ui;
    auto service = TenLayers(ui);
    std::vector<double> times, edits;
    double uploaded = 0;
    int step = 0;
    for (auto _ : state) {
        const float x = static_cast<float>(3000 + (step * 37) % 2000);
        const float y = static_cast<float>(2000 + (step * 53) % 1500);
        const auto colour = static_cast<uint8_t>(step++ * 11);
        const auto editStart = std::chrono::steady_clock::now();
        MutableEngine(service).Painting().DrawRect(x, y, x + 9, y + 9, {colour, 30, 90, 255}, true, 1);
        const auto start = std::chrono::steady_clock::now();
        service->RefreshComposite();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        times.push_back(elapsed.count() * 1000.0);
        edits.push_back(std::chrono::duration<double, std::milli>(start - editStart).count());
        const auto region = *service->LastPresentationUploadRegion;
        uploaded += static_cast<double>(region.X1 - region.X0) * (region.Y1 - region.Y0) * 4;
    }
    state.counters["median_ms"] = Percentile(times, 0.5);
    state.counters["p95_ms"] = Percentile(times, 0.95);
    state.counters["uploaded_bytes"] = uploaded / static_cast<double>(times.size());
    state.counters["edit_median_ms"] = Percentile(edits, 0.5);
}
BENCHMARK(BM_BoundedRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

double CopyMillisecondsPerFrame(bool allCores = false);

void BM_RasterShapeEdit(benchmark::State& state) {
    ManualUiDispatcher ui;
    auto service = BenchLayeredDocument(ui, kWidth, kHeight, 1, 0);
    service->RefreshComposite();
    std::vector<double> edits, refreshes;
    int step = 0;
    for (auto _ : state) {
        RectShape rect;
        rect.Name = "Rectangle";
        rect.X1 = static_cast<float>(3000 + (step * 37) % 2000);
        rect.Y1 = static_cast<float>(2000 + (step * 53) % 1500);
        rect.X2 = rect.X1 + 10;
        rect.Y2 = rect.Y1 + 10;
        rect.Stroke = 1;
        rect.Color = {static_cast<uint8_t>(step++ * 11), 30, 90, 255};
        const auto start = std::chrono::steady_clock::now();
        service->DrawSymmetricVectorShape(rect);
        const auto edited = std::chrono::steady_clock::now();
        service->RefreshComposite();
        const auto refreshed = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(edited - start).count());
        edits.push_back(std::chrono::duration<double, std::milli>(edited - start).count());
        refreshes.push_back(std::chrono::duration<double, std::milli>(refreshed - edited).count());
    }
    const double edit = Percentile(edits, 0.5);
    state.counters["edit_median_ms"] = edit;
    state.counters["refresh_median_ms"] = Percentile(refreshes, 0.5);
    state.counters["x_layer_copy"] = edit / CopyMillisecondsPerFrame();
    state.counters["x_goal"] = edit / 5.0;
}
BENCHMARK(BM_RasterShapeEdit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

// The time memcpy takes over one frame: its read and write bandwidth, on one
// core (what one copy of a layer costs) or split over all of them (the
// machine's bandwidth, which a refresh on all cores can reach).
double CopyMillisecondsPerFrame(bool allCores) {
    std::vector<uint8_t> from(kFrameBytes, 1), to(kFrameBytes, 0);
    constexpr int64_t kSlice = int64_t{1} << 20;
    const int64_t slices = (static_cast<int64_t>(kFrameBytes) + kSlice - 1) / kSlice;
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (allCores) {
            ParallelFor(0, slices, [&](int64_t first, int64_t last) {
                const size_t begin = static_cast<size_t>(first * kSlice);
                const size_t end = std::min(kFrameBytes, static_cast<size_t>(last * kSlice));
                std::memcpy(to.data() + begin, from.data() + begin, end - begin);
            });
        } else {
            std::memcpy(to.data(), from.data(), kFrameBytes);
        }
        benchmark::DoNotOptimize(to.data());
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The ten layers with a 300 x 200 patch on a layer of its own above them,
// the layer active and the document drawn, dragged 7 pixels right and 3
// down a frame: the steps timed (through the refresh after each) and the
// area each drew again.
struct PatchDrag {
    ManualUiDispatcher Ui;
    std::unique_ptr<EngineService> Service = TenLayers(Ui);
    std::vector<double> Times;
    double Redrawn = 0;
    float X = 0, Y = 0;

    PatchDrag() {
        Engine& engine = MutableEngine(Service);
        engine.LayerList().AddLayer("Patch");
        engine.Painting().DrawRect(3000, 2000, 3299, 2199, {30, 160, 90, 255}, true, 1);
        Service->RefreshComposite();
    }

    // The next frame's place.
    void Advance() {
        X += 7;
        Y += 3;
    }

    template <typename Step>
    void Time(benchmark::State& state, Step&& step) {
        const auto start = std::chrono::steady_clock::now();
        step();
        Service->RefreshComposite();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        Times.push_back(elapsed.count() * 1000.0);
        const auto region = *Service->LastPresentationUploadRegion;
        Redrawn += static_cast<double>(region.X1 - region.X0) * (region.Y1 - region.Y0);
    }

    void Report(benchmark::State& state) const {
        state.counters["median_ms"] = Percentile(Times, 0.5);
        state.counters["p95_ms"] = Percentile(Times, 0.95);
        state.counters["canvas_share"] = Redrawn / static_cast<double>(Times.size()) / (double(kWidth) * kHeight);
    }
};

void BM_LayerDragFrame(benchmark::State& state) {
    PatchDrag drag;
    for (auto _ : state) {
        drag.Advance();
        drag.Time(state, [&] { drag.Service->ShowActiveLayerAt(drag.X, drag.Y); });
    }
    drag.Report(state);
}
BENCHMARK(BM_LayerDragFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_LayerDragRelease(benchmark::State& state) {
    PatchDrag drag;
    for (auto _ : state) {
        const float startX = drag.X, startY = drag.Y;
        for (int frame = 0; frame < 4; ++frame) {
            drag.Advance();
            drag.Service->ShowActiveLayerAt(drag.X, drag.Y);
            drag.Service->RefreshComposite();
        }
        drag.Time(state, [&] { drag.Service->CommitActiveLayerMove(startX, startY, drag.X, drag.Y); });
    }
    drag.Report(state);
}
BENCHMARK(BM_LayerDragRelease)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FullRefresh(benchmark::State& state) {
    ManualUiDispatcher ui;
    auto service = TenLayers(ui);
    // A copy moves two frames of bytes (one read, one written).
    const double floorPerFrameMs = CopyMillisecondsPerFrame(true) / 2;
    // Layers read, frame written, frame read twice, bitmap written.
    const double framesTouched = kLayers + 4;
    std::vector<double> times;
    for (auto _ : state) {
        Document& document = MutableEngine(service).MutableDocument();
        document.Dirty = true;
        document.DirtyRect.reset();  // no bounds: the whole canvas
        const auto start = std::chrono::steady_clock::now();
        service->RefreshComposite();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        times.push_back(elapsed.count() * 1000.0);
    }
    state.counters["median_ms"] = Percentile(times, 0.5);
    state.counters["floor_ms"] = floorPerFrameMs * framesTouched;
    state.counters["x_floor"] = Percentile(times, 0.5) / (floorPerFrameMs * framesTouched);
}
BENCHMARK(BM_FullRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace zamo
