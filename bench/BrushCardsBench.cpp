// The brushes panel's card pictures and its scrolling, offscreen.
//
// BM_CardPreviews/cold: the stroke previews of 200 cards (the built-in cards
// in four colours, each a distinct picture) rendered by a fresh cache, from
// the first request until the last picture is back on the user-interface
// thread. BM_CardPreviews/warm: the same 200 requests answered by a cache
// that holds them all (no render starts).
//
// BM_ScrollCardList/grid and /stacked: the brushes panel with 200 cards,
// scrolled by 24 pixels a frame through its list and painted each frame;
// median and 95th percentile of a frame, and the share of frames within the
// 16.7 ms a 60 Hz display allows (over60).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include "BenchApplication.h"
#include "BenchPercentile.h"
#include "app/brush/BrushesPanel.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/brush/BrushCatalog.h"
#include "shell/brush/BrushLibraryStorage.h"
#include "shell/brush/BrushPreviewCache.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/tools/ToolSettingsViewModel.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

constexpr size_t CardCount = 200;

QApplication& Application() { return bench::Application("zamo_bench_brush_cards"); }

// Requests the 200 previews and runs the dispatcher until all are back.
void RequestAll(BrushPreviewCache& cache, ManualUiDispatcher& ui) {
    static constexpr uint32_t Colors[] = {0xFF000000u, 0xFFC03020u, 0xFF2050C0u, 0xFF30A040u};
    const auto& cards = BrushCatalog::All();
    std::vector<Task<BrushPreviewImagePtr>> pending;
    pending.reserve(CardCount);
    for (size_t i = 0; i < CardCount; ++i) {
        const auto& card = *cards[i % cards.size()];
        pending.push_back(cache.GetAsync(card.Style(), Colors[i / cards.size()], BrushPreviewCache::CardSize.Width,
                                         BrushPreviewCache::CardSize.Height, card.HardnessScale(), card.SizeScale(),
                                         card.Parameters()));
    }
    ui.RunUntil(
        [&] {
            for (const auto& task : pending)
                if (!task.IsCompleted()) return false;
            return true;
        },
        std::chrono::minutes(5));
}

void BM_CardPreviews(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    ManualUiDispatcher ui;
    auto shared = std::make_shared<BrushPreviewCache>(ui);
    if (warm) RequestAll(*shared, ui);
    const int64_t before = shared->RenderCount();
    int64_t renders = 0;
    for (auto _ : state) {
        if (warm) {
            RequestAll(*shared, ui);
        } else {
            auto cache = std::make_shared<BrushPreviewCache>(ui);
            RequestAll(*cache, ui);
            renders += cache->RenderCount();
        }
    }
    if (warm) renders = shared->RenderCount() - before;
    state.counters["renders_per_pass"] = static_cast<double>(renders) / static_cast<double>(state.iterations());
    shared->Detach();
    state.SetLabel(warm ? "warm cache" : "cold cache");
}
BENCHMARK(BM_CardPreviews)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollCardList(benchmark::State& state) {
    const bool stacked = state.range(0) != 0;
    Application();
    SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
    const fs::path folder = fs::temp_directory_path() / ("zamo-bench-brush-cards-" + std::to_string(getpid()));
    fs::create_directories(folder);
    {
        // The built-in cards and enough custom ones to make 200.
        BrushLibraryStorage::LibraryData data;
        for (size_t i = BrushCatalog::All().size(); i < CardCount; ++i) {
            BrushLibraryStorage::CustomBrushData entry;
            entry.Id = "custom-" + std::to_string(i);
            entry.DisplayName = entry.Title = "Custom " + std::to_string(i);
            entry.Style = BrushCatalog::All()[i % BrushCatalog::All().size()]->Style();
            data.CustomBrushes.push_back(entry);
        }
        BrushLibraryStorage(folder / "brush_library.json").Save(data);
    }
    ManualUiDispatcher ui;
    EngineManager engines(ui);
    MainViewModel vm(engines, ui);
    vm.Features().Brushes().SetLibraryStorage(std::make_unique<BrushLibraryStorage>(folder / "brush_library.json"));
    vm.Features().Brushes().LoadBrushLibrary();
    vm.Features().BrushFeature().SetBrushStackedLayout(stacked);
    BrushesPanel panel(vm, vm.Features().BrushFeature(), vm.Features().ToolSettingsFeature());
    panel.resize(260, 700);
    panel.show();
    const auto& cache = vm.Features().Brushes().PreviewCache();
    ui.RunUntil([&] { return cache->InFlightCount() == 0; }, std::chrono::minutes(5));
    QCoreApplication::processEvents();
    auto* scroll = panel.findChild<QScrollArea*>();
    QScrollBar* bar = scroll->verticalScrollBar();

    std::vector<double> frames;
    int position = 0;
    int direction = 1;
    for (auto _ : state) {
        if (position + 24 > bar->maximum()) direction = -1;
        if (position - 24 < 0) direction = 1;
        position += 24 * direction;
        const auto start = std::chrono::steady_clock::now();
        bar->setValue(position);
        scroll->viewport()->repaint();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        frames.push_back(elapsed.count() * 1000.0);
    }
    size_t within = 0;
    for (double ms : frames) within += ms <= 1000.0 / 60.0 ? 1 : 0;
    state.counters["median_ms"] = Percentile(frames, 0.5);
    state.counters["p95_ms"] = Percentile(frames, 0.95);
    state.counters["over60"] = static_cast<double>(within) / static_cast<double>(frames.size());
    state.counters["cards"] = static_cast<double>(vm.Features().Brushes().BrushCards().size());
    state.SetLabel(stacked ? "stacked rows" : "grid");
    cache->Detach();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_ScrollCardList)
    ->ArgName("stacked")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

}  // namespace
}  // namespace zamo
