// Switching brush card while a 4096 x 4096 document is open: the time from
// picking the card until the first dab of the next stroke has been painted
// with it (the card's settings copied, the brush handed to the engine, the
// stroke begun). The stroke is ended and undone outside the timing, so
// every iteration paints on the same layer.
#include <benchmark/benchmark.h>

#include <memory>

#include "shell/brush/BrushCatalog.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {
namespace {

void BM_SwitchCardThenDab(benchmark::State& state) {
    SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
    ManualUiDispatcher ui;
    EngineManager engines(ui);
    MainViewModel vm(engines, ui);
    auto engine = engines.OpenEmpty(4096, 4096);
    vm.Tabs().OnActiveDocumentChanged();
    const auto& cards = BrushCatalog::All();
    size_t next = 0;
    for (auto _ : state) {
        vm.Features().BrushFeature().SelectBrushCard(cards[next]);
        engine->BeginStroke(2048, 2048, 1);
        state.PauseTiming();
        engine->EndStroke();
        engine->Undo();
        next = (next + 1) % cards.size();
        state.ResumeTiming();
    }
    state.SetLabel("all built-in cards in turn");
}
BENCHMARK(BM_SwitchCardThenDab)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
