// Start-up of the editor: the real executable from process start to its
// first painted main window (layout-shot mode, which quits after the first
// paint), with the child's peak memory; and, in process, what building the
// window itself costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>

#include "app/MainWindow.h"
#include "shell/I18nService.h"
#include "shell/MainViewModel.h"
#include "shell/MemorySettingsStore.h"
#include "shell/SettingsStoreHost.h"

extern char** environ;

namespace {

void BM_StartToFirstPaint(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zamo-startup-bench";
    std::filesystem::create_directories(folder);
    const std::string shotDir = "ZAMO_LAYOUT_SHOT_DIR=" + folder.string();
    const std::string config = "XDG_CONFIG_HOME=" + (folder / "config").string();
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "ZAMO_LAYOUT_SHOT=1", shotDir, config};
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("QT_QPA_PLATFORM=")) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char program[] = ZAMO_EXECUTABLE;
    char* argv[] = {program, nullptr};
    long peakKb = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("cannot start zamo");
            return;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("zamo did not exit cleanly");
            return;
        }
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    state.counters["peak_rss_mb"] = static_cast<double>(peakKb) / 1024.0;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartToFirstPaint)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

QApplication& Application() {
    static int argc = 1;
    static char name[] = "zamo_bench_startup";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(argc, argv);
    return application;
}

// Building the window: the menus from the menu model, the bars, the dock host.
void BM_BuildMainWindow(benchmark::State& state) {
    Application();
    zamo::SettingsStoreHost::SetCurrent(std::make_shared<zamo::MemorySettingsStore>());
    zamo::I18nService::Instance().Initialize("en");
    zamo::MainViewModel viewModel;
    for (auto _ : state) {
        zamo::MainWindow window(viewModel);
        window.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.winId());
    }
}
BENCHMARK(BM_BuildMainWindow)->Unit(benchmark::kMillisecond);

}  // namespace
