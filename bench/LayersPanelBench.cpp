// The layers panel's data as a document changes.
//
// BM_LayerRefreshOneLayerChange: 500 layers, one layer's opacity changed,
// then the refresh of the rows (which keeps every row and copies the
// records into them): median and 95th percentile.
//
// BM_LayerThumbnailAfterStroke: an 8000 x 6000 layer painted with a small
// rectangle, then its row's thumbnail brought up to date (about 400 MB of
// memory with the composite): median and 95th percentile.
//
// BM_SendTopLayerToBack/N: N layers, the top one sent to the back from the
// panel and the step undone; grows with N, not N squared.
//
// BM_ArrangeChosenLayers/N: N layers, every other one chosen, brought to
// the front as one step and undone.
//
// BM_GroupChosenLayers/N: N small layers, every other one chosen, grouped
// and undone.
//
// BM_SnapDropInsideAGroup/N: N layers in one group, the gap a drag of one of
// them snaps to, as each move of the pointer asks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BenchPercentile.h"
#include "engine/Engine.h"
#include "engine/EngineLayerList.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {
namespace {

struct Workspace {
    Workspace() { SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>()); }
    ManualUiDispatcher ui;
    EngineManager engines{ui};
    MainViewModel vm{engines, ui};
    std::shared_ptr<EngineService> Open(uint32_t w, uint32_t h) {
        auto service = engines.OpenEmpty(w, h);
        vm.Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
        vm.Tabs().OnActiveDocumentChanged();
        return service;
    }
};

void BM_LayerRefreshOneLayerChange(benchmark::State& state) {
    Workspace workspace;
    auto service = workspace.Open(256, 256);
    for (int i = 1; i < 500; ++i) MutableEngine(service).LayerList().AddLayer("Layer " + std::to_string(i));
    workspace.vm.Features().LayersFeature().RefreshLayers();
    const uint64_t id = MutableEngine(service).LayerList().GetAllLayerIds()[250];
    const int64_t rebuilds = workspace.vm.Features().LayersFeature().LayerRowRebuildCount();
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        MutableEngine(service).LayerProperties().SetLayerOpacity(id, (step++ % 2) ? 0.5f : 0.75f);
        const auto start = std::chrono::steady_clock::now();
        workspace.vm.Features().LayersFeature().RefreshLayers();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        times.push_back(elapsed.count() * 1000.0);
    }
    state.counters["median_ms"] = Percentile(times, 0.5);
    state.counters["p95_ms"] = Percentile(times, 0.95);
    state.counters["row_rebuilds"] =
        static_cast<double>(workspace.vm.Features().LayersFeature().LayerRowRebuildCount() - rebuilds);
}
BENCHMARK(BM_LayerRefreshOneLayerChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// A document of count small layers in the panel.
struct Stack {
    explicit Stack(int64_t count) : service(workspace.Open(16, 16)) {
        for (int64_t i = 1; i < count; ++i) MutableEngine(service).LayerList().AddLayer("Layer " + std::to_string(i));
        Layers().RefreshLayers();
    }
    LayersViewModel& Layers() { return workspace.vm.Features().LayersFeature(); }
    // Every other row chosen, the first of them active.
    void ChooseEveryOther() {
        Layers().SelectLayerRow(0);
        for (int32_t row = 2; row < static_cast<int32_t>(Layers().Layers().size()); row += 2)
            Layers().ToggleLayerInSelection(row);
    }
    Workspace workspace;
    std::shared_ptr<EngineService> service;
};

template <typename Edit>
void TimeEditAndUndo(benchmark::State& state, Stack& stack, Edit&& edit) {
    for (auto _ : state) {
        edit();
        stack.service->Undo();
    }
    state.SetComplexityN(state.range(0));
}

void BM_SendTopLayerToBack(benchmark::State& state) {
    Stack stack(state.range(0));
    TimeEditAndUndo(state, stack, [&] {
        stack.Layers().SelectLayerRow(0);
        stack.Layers().MoveLayerToBottom();
    });
}
BENCHMARK(BM_SendTopLayerToBack)->RangeMultiplier(2)->Range(64, 512)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ArrangeChosenLayers(benchmark::State& state) {
    Stack stack(state.range(0));
    TimeEditAndUndo(state, stack, [&] {
        stack.ChooseEveryOther();
        stack.Layers().MoveLayerToTop();
    });
}
BENCHMARK(BM_ArrangeChosenLayers)->RangeMultiplier(2)->Range(64, 512)->Unit(benchmark::kMillisecond)->Complexity();

void BM_GroupChosenLayers(benchmark::State& state) {
    Stack stack(state.range(0));
    TimeEditAndUndo(state, stack, [&] {
        stack.ChooseEveryOther();
        stack.workspace.vm.FindCommand("GroupLayersCommand")->Execute({});
    });
}
BENCHMARK(BM_GroupChosenLayers)->RangeMultiplier(2)->Range(64, 512)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SnapDropInsideAGroup(benchmark::State& state) {
    Stack stack(state.range(0));
    EngineLayerList& list = MutableEngine(stack.service).LayerList();
    const uint64_t group = list.AddGroup("Group");
    for (uint64_t id : list.GetAllLayerIds())
        if (id != group) list.ReparentLayer(id, true, group);
    stack.Layers().RefreshLayers();
    const auto rows = static_cast<int32_t>(stack.Layers().Layers().size());
    int32_t step = 0;
    for (auto _ : state) {
        const int32_t source = 1 + step % (rows - 1);
        benchmark::DoNotOptimize(stack.Layers().SnapDropBoundary(source, (step++ * 7) % rows));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SnapDropInsideAGroup)->RangeMultiplier(2)->Range(64, 512)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_LayerThumbnailAfterStroke(benchmark::State& state) {
    Workspace workspace;
    auto service = workspace.Open(8000, 6000);
    MutableEngine(service).Painting().DrawRect(0, 0, 8000, 6000, {240, 240, 235, 255}, true, 1);
    workspace.vm.Features().LayersFeature().RefreshLayers();
    LayerItemViewModel& row = *workspace.vm.Features().LayersFeature().Layers().front();
    row.Pictures().RefreshThumbnail();
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        const auto at = static_cast<float>(1000 + (step * 37) % 5000);
        MutableEngine(service).Painting().DrawRect(at, at * 0.6f, at + 40, at * 0.6f + 40,
                                                   {static_cast<uint8_t>(step++ * 13), 40, 90, 255}, true, 1);
        const auto start = std::chrono::steady_clock::now();
        row.Pictures().RefreshThumbnail();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        times.push_back(elapsed.count() * 1000.0);
    }
    state.counters["median_ms"] = Percentile(times, 0.5);
    state.counters["p95_ms"] = Percentile(times, 0.95);
}
BENCHMARK(BM_LayerThumbnailAfterStroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace zamo
