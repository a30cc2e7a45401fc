// Start-up of the real zamo executable under the offscreen platform, from
// the moment the process is spawned to the first frame the main window
// paints, with an empty configuration folder each run. The phases come from
// the time stamps of the diagnostics log:
//   to_main_ms      spawn to Program.Main (loading and linking)
//   toolkit_ms      Program.Main to the start-up sequence (QApplication, tables)
//   startup_ms      the start-up sequence to the first painted frame
// and peak_rss_kb is the process's peak resident memory at that frame.
// Run with --benchmark_repetitions=10 for the median of ten runs.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "shell/platform/DateTimeOffset.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The time stamp of the log entry holding `message`.
std::optional<Clock::time_point> EntryTime(const std::string& log, std::string_view message) {
    const size_t at = log.find(message);
    if (at == std::string::npos) return std::nullopt;
    const size_t lineStart = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
    const auto stamp = zamo::DateTimeOffset::ParseIso(log.substr(lineStart, log.find(' ', lineStart) - lineStart));
    if (!stamp) return std::nullopt;
    constexpr int64_t unixEpochTicks = 621'355'968'000'000'000;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::nanoseconds((stamp->UtcTicks() - unixEpochTicks) * 100)));
}

long PeakResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return 0;
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_StartupToFirstFrame(benchmark::State& state) {
    const fs::path home = fs::temp_directory_path() / ("zamo-startup-bench-" + std::to_string(::getpid()));
    for (auto _ : state) {
        fs::remove_all(home);
        fs::create_directories(home / "config");
        fs::create_directories(home / "state");
        const std::string config = "XDG_CONFIG_HOME=" + (home / "config").string();
        const std::string stateHome = "XDG_STATE_HOME=" + (home / "state").string();
        std::vector<std::string> variables{config, stateHome, "QT_QPA_PLATFORM=offscreen"};
        for (char** e = environ; *e; ++e) {
            const std::string_view v(*e);
            if (!v.starts_with("XDG_CONFIG_HOME=") && !v.starts_with("XDG_STATE_HOME=") &&
                !v.starts_with("QT_QPA_PLATFORM="))
                variables.emplace_back(v);
        }
        std::vector<char*> envp;
        for (auto& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        char program[] = ZAMO_EXECUTABLE;
        char* argv[] = {program, nullptr};
        const fs::path logPath = home / "state" / "Zamo" / "durv-fullscreen-debug.log";

        const auto spawned = Clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("zamo could not be started");
            break;
        }
        std::string log;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((log = ReadAll(logPath)).find("[startup] first frame painted") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const long peak = PeakResidentKilobytes(pid);
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);

        const auto main = EntryTime(log, "Program.Main entered.");
        const auto startup = EntryTime(log, "App.OnFrameworkInitializationCompleted entered.");
        const auto frame = EntryTime(log, "[startup] first frame painted");
        if (!main || !startup || !frame) {
            state.SkipWithError("the diagnostics log has no first frame");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*frame - spawned).count());
        state.counters["to_main_ms"] = Milliseconds(*main - spawned);
        state.counters["toolkit_ms"] = Milliseconds(*startup - *main);
        state.counters["startup_ms"] = Milliseconds(*frame - *startup);
        state.counters["peak_rss_kb"] = static_cast<double>(peak);
    }
    fs::remove_all(home);
}

BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
