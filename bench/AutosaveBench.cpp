// The recovery draft of an 8000 x 6000 document of twenty layers (about
// 5 GB of memory: run it alone).
//
// BM_RecoveryDraft: per pass, the time the user-interface thread spends
// before the capture hands over to its worker (ui_ms: the snapshot, whose
// layers share the document's pixels), and the
// time until the draft is in the store and the result is back on the
// user-interface thread (total_ms). The store is a real one on disk.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

#include "BenchLayeredDocument.h"
#include "BenchPercentile.h"
#include "shell/documents/DocumentRecoveryService.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/platform/AppPaths.h"
#include "shell/platform/IEnvironment.h"
#include "shell/settings/FileSettingsStore.h"

namespace zamo {
namespace {

constexpr uint32_t kWidth = 8000;
constexpr uint32_t kHeight = 6000;
constexpr int32_t kLayers = 20;

std::shared_ptr<EngineService> TwentyLayers(ManualUiDispatcher& ui) {
    std::shared_ptr<EngineService> service = BenchLayeredDocument(ui, kWidth, kHeight, kLayers, 250);
    service->RefreshComposite();
    MutableEngine(service).MutableDocument().Modified = true;
    return service;
}

// Points the settings folder at a scratch folder of the benchmark's own.
class ScratchEnvironment final : public IEnvironment {
public:
    explicit ScratchEnvironment(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::optional<std::string> GetVariable(std::string_view name) const override {
        if (name == "XDG_CONFIG_HOME" || name == "XDG_DATA_HOME" || name == "XDG_CACHE_HOME") return folder_.string();
        if (name == "HOME") return folder_.string();
        return std::nullopt;
    }
    std::optional<std::filesystem::path> UserDatabaseHome() const override { return folder_; }
    uint32_t UserId() const override { return static_cast<uint32_t>(getuid()); }
    std::optional<std::filesystem::path> ExecutableDirectory() const override { return std::nullopt; }

private:
    std::filesystem::path folder_;
};

void BM_RecoveryDraft(benchmark::State& state) {
    ManualUiDispatcher ui;
    const auto folder = std::filesystem::temp_directory_path() / "zamo-autosave-bench";
    std::filesystem::create_directories(folder);
    ScratchEnvironment environment(folder);
    AppPaths paths(environment);
    auto store = std::make_shared<FileSettingsStore>(paths);
    DocumentRecoveryService recovery{[&] { return store; }};
    auto tab = std::make_shared<DocumentViewModel>(TwentyLayers(ui), std::nullopt);
    std::vector<double> uiTimes, totals;
    for (auto _ : state) {
        std::optional<bool> written;
        const auto start = std::chrono::steady_clock::now();
        recovery.CaptureInBackground(ui, tab, [&](bool ok) { written = ok; });
        const auto handedOver = std::chrono::steady_clock::now();
        ui.RunUntil([&] { return written.has_value(); }, std::chrono::minutes(5));
        const auto finished = std::chrono::steady_clock::now();
        if (!written || !*written) state.SkipWithError("the draft was not written");
        state.SetIterationTime(std::chrono::duration<double>(finished - start).count());
        uiTimes.push_back(std::chrono::duration<double, std::milli>(handedOver - start).count());
        totals.push_back(std::chrono::duration<double, std::milli>(finished - start).count());
    }
    state.counters["ui_ms"] = Percentile(uiTimes, 0.5);
    state.counters["ui_p95_ms"] = Percentile(uiTimes, 0.95);
    state.counters["total_ms"] = Percentile(totals, 0.5);
    recovery.ClearRecovery();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RecoveryDraft)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace zamo
