// Start-up of the real zamo executable under the offscreen platform, from
// the moment the process is spawned to the first frame the main window
// paints, with an empty configuration folder each run. The phases come from
// the time stamps of the diagnostics log:
//   to_main_ms      spawn to Program.Main (loading and linking)
//   toolkit_ms      Program.Main to the start-up sequence (QApplication, tables)
//   startup_ms      the start-up sequence to the first painted frame
// and peak_rss_kb is the process's peak resident memory at that frame.
// Each iteration also starts a bare Qt window (BareQtWindow.cpp) the same
// way and times it to its first paint: median_ms and bare_window_ms are the
// medians of both, x_bare_window their ratio and x_goal the ratio to the
// 300 ms goal.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchPercentile.h"
#include "shell/platform/DateTimeOffset.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;
using zamo::Percentile;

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

// Spawn to the bare window's first paint (its line on standard output), in
// milliseconds; a negative value when it could not be started or did not
// paint within 30 s.
double BareWindowMilliseconds(char** envp) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char program[] = BARE_WINDOW_EXECUTABLE;
    char* argv[] = {program, nullptr};
    const auto spawned = Clock::now();
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, program, &actions, nullptr, argv, envp) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    double elapsed = -1;
    if (started) {
        std::string line;
        char c = 0;
        while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n') line += c;
        if (line == "first frame painted") elapsed = Milliseconds(Clock::now() - spawned);
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(pipeEnds[0]);
    return elapsed;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    const fs::path home = fs::temp_directory_path() / ("zamo-startup-bench-" + std::to_string(::getpid()));
    std::vector<double> zamo, bare, toMain, toolkit, toFrame;
    long peakKb = 0;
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
        zamo.push_back(Milliseconds(*frame - spawned));
        toMain.push_back(Milliseconds(*main - spawned));
        toolkit.push_back(Milliseconds(*startup - *main));
        toFrame.push_back(Milliseconds(*frame - *startup));
        peakKb = std::max(peakKb, peak);

        const double bareMs = BareWindowMilliseconds(envp.data());
        if (bareMs < 0) {
            state.SkipWithError("the bare Qt window did not paint");
            break;
        }
        bare.push_back(bareMs);
    }
    fs::remove_all(home);
    if (zamo.empty() || bare.empty()) return;
    const double median = Percentile(zamo, 0.5);
    state.counters["median_ms"] = median;
    state.counters["to_main_ms"] = Percentile(toMain, 0.5);
    state.counters["toolkit_ms"] = Percentile(toolkit, 0.5);
    state.counters["startup_ms"] = Percentile(toFrame, 0.5);
    state.counters["peak_rss_kb"] = static_cast<double>(peakKb);
    state.counters["bare_window_ms"] = Percentile(bare, 0.5);
    state.counters["x_bare_window"] = median / Percentile(bare, 0.5);
    state.counters["x_goal"] = median / 300.0;
}

BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
