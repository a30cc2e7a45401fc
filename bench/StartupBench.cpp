// Start-up of the real zamo executable under the offscreen platform, from
// the moment the process is spawned to the first frame the main window
// paints, with an empty configuration folder each run.
//
// BM_StartupToFirstFrame starts with an empty document. The phases come
// from the time stamps of the diagnostics log:
//   to_main_ms      spawn to Program.Main (loading and linking)
//   toolkit_ms      Program.Main to the start-up sequence (QApplication, tables)
//   startup_ms      the start-up sequence to the first painted frame
// and peak_rss_kb is the process's peak resident memory at that frame.
// Each iteration also starts a bare Qt window (BareQtWindow.cpp) the same
// way and times it to its first paint: median_ms and bare_window_ms are the
// medians of both, x_bare_window their ratio and x_goal the ratio to the
// 300 ms goal.
//
// BM_OpenPngToFirstFrame starts it with a photographic 6000 x 4000 PNG on
// the command line (decoded while the window is built and shown empty; the
// first frame timed is the first that shows the picture) and, in the same
// iteration, a process that decodes the same
// file with libvips (VipsDecode.cpp) to its exit: median_ms and vips_ms are
// the medians of both, x_vips_decode their ratio, peak_mb the editor's peak
// resident memory at its first frame and x_pixels that peak over the
// image's RGBA bytes (vips_peak_mb the decoder's). Each iteration also
// starts the editor without a file: empty_peak_mb is its peak at its first
// frame, and x_document_pixels what the picture adds to it (peak_mb less
// empty_peak_mb) over the image's RGBA bytes, 1 when the picture costs its
// pixels alone.
//
// ZAMO_BENCH_PROGRAM, when set, names another zamo executable to start in
// place of this build's (to set two builds side by side).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchPercentile.h"
#include "BenchPhotograph.h"
#include "io/ImageCodecs.h"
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

// A fresh, empty configuration and state folder and the environment that
// points the editor at them.
struct Sandbox {
    fs::path Home;
    std::vector<std::string> Variables;
    std::vector<char*> Envp;

    Sandbox() : Home(fs::temp_directory_path() / ("zamo-startup-bench-" + std::to_string(::getpid()))) {}
    ~Sandbox() { fs::remove_all(Home); }

    void Reset() {
        fs::remove_all(Home);
        fs::create_directories(Home / "config");
        fs::create_directories(Home / "state");
        Variables = {"XDG_CONFIG_HOME=" + (Home / "config").string(), "XDG_STATE_HOME=" + (Home / "state").string(),
                     "QT_QPA_PLATFORM=offscreen"};
        for (char** e = environ; *e; ++e) {
            const std::string_view v(*e);
            if (!v.starts_with("XDG_CONFIG_HOME=") && !v.starts_with("XDG_STATE_HOME=") &&
                !v.starts_with("QT_QPA_PLATFORM="))
                Variables.emplace_back(v);
        }
        Envp.clear();
        for (auto& v : Variables) Envp.push_back(v.data());
        Envp.push_back(nullptr);
    }
    fs::path Log() const { return Home / "state" / "Zamo" / "durv-fullscreen-debug.log"; }
};

struct ZamoRun {
    double FrameMs = 0;
    double ToMainMs = 0;
    double ToolkitMs = 0;
    double StartupMs = 0;
    long PeakKb = 0;
};

// Starts zamo with the arguments and waits for its first painted frame;
// the error text when it did not get there.
std::optional<std::string> RunZamo(Sandbox& sandbox, std::vector<std::string> arguments, ZamoRun& run) {
    sandbox.Reset();
    const char* other = std::getenv("ZAMO_BENCH_PROGRAM");
    std::string program = other != nullptr && *other != '\0' ? other : ZAMO_EXECUTABLE;
    std::vector<char*> argv{program.data()};
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto spawned = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), sandbox.Envp.data()) != 0)
        return "zamo could not be started";
    std::string log;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((log = ReadAll(sandbox.Log())).find("[startup] first frame painted") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run.PeakKb = PeakResidentKilobytes(pid);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);

    const auto main = EntryTime(log, "Program.Main entered.");
    const auto startup = EntryTime(log, "App.OnFrameworkInitializationCompleted entered.");
    const auto frame = EntryTime(log, "[startup] first frame painted");
    if (!main || !startup || !frame) return "the diagnostics log has no first frame";
    run.FrameMs = Milliseconds(*frame - spawned);
    run.ToMainMs = Milliseconds(*main - spawned);
    run.ToolkitMs = Milliseconds(*startup - *main);
    run.StartupMs = Milliseconds(*frame - *startup);
    return std::nullopt;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    Sandbox sandbox;
    std::vector<double> zamo, bare, toMain, toolkit, toFrame;
    long peakKb = 0;
    for (auto _ : state) {
        ZamoRun run;
        if (auto error = RunZamo(sandbox, {}, run)) {
            state.SkipWithError(error->c_str());
            break;
        }
        state.SetIterationTime(run.FrameMs / 1000.0);
        zamo.push_back(run.FrameMs);
        toMain.push_back(run.ToMainMs);
        toolkit.push_back(run.ToolkitMs);
        toFrame.push_back(run.StartupMs);
        peakKb = std::max(peakKb, run.PeakKb);

        const double bareMs = BareWindowMilliseconds(sandbox.Envp.data());
        if (bareMs < 0) {
            state.SkipWithError("the bare Qt window did not paint");
            break;
        }
        bare.push_back(bareMs);
    }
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

constexpr int32_t PngWidth = 6000;
constexpr int32_t PngHeight = 4000;

fs::path WritePhotographicPng(const fs::path& path) {
    const std::vector<uint8_t> pixels = zamo::bench::Photograph(PngWidth, PngHeight);
    const std::vector<uint8_t> png = zamo::ImageCodecs::EncodePng(pixels, PngWidth, PngHeight);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return path;
}

// Spawn to exit of the libvips decode of the file, in milliseconds, with
// its peak resident memory; a negative time when it failed.
double VipsDecodeMilliseconds(const fs::path& file, char** envp, long& peakKb) {
    char program[] = VIPS_DECODE_EXECUTABLE;
    std::string name = file.string();
    char* argv[] = {program, name.data(), nullptr};
    const auto spawned = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp) != 0) return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    peakKb = usage.ru_maxrss;
    return Milliseconds(Clock::now() - spawned);
}

void BM_OpenPngToFirstFrame(benchmark::State& state) {
    Sandbox sandbox;
    const fs::path png = fs::temp_directory_path() / ("zamo-open-bench-" + std::to_string(::getpid()) + ".png");
    WritePhotographicPng(png);
    std::vector<double> zamo, vips;
    long peakKb = 0, vipsPeakKb = 0, emptyPeakKb = 0;
    for (auto _ : state) {
        ZamoRun run, empty;
        if (auto error = RunZamo(sandbox, {png.string()}, run)) {
            state.SkipWithError(error->c_str());
            break;
        }
        state.SetIterationTime(run.FrameMs / 1000.0);
        zamo.push_back(run.FrameMs);
        peakKb = std::max(peakKb, run.PeakKb);
        if (auto error = RunZamo(sandbox, {}, empty)) {
            state.SkipWithError(error->c_str());
            break;
        }
        emptyPeakKb = std::max(emptyPeakKb, empty.PeakKb);
        long decodePeak = 0;
        const double vipsMs = VipsDecodeMilliseconds(png, sandbox.Envp.data(), decodePeak);
        if (vipsMs < 0) {
            state.SkipWithError("the libvips decode failed");
            break;
        }
        vips.push_back(vipsMs);
        vipsPeakKb = std::max(vipsPeakKb, decodePeak);
    }
    fs::remove(png);
    if (zamo.empty() || vips.empty()) return;
    const double median = Percentile(zamo, 0.5);
    constexpr double pixelBytes = double{PngWidth} * PngHeight * 4;
    state.counters["median_ms"] = median;
    state.counters["vips_ms"] = Percentile(vips, 0.5);
    state.counters["x_vips_decode"] = median / Percentile(vips, 0.5);
    state.counters["peak_mb"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["vips_peak_mb"] = static_cast<double>(vipsPeakKb) / 1024.0;
    state.counters["x_pixels"] = static_cast<double>(peakKb) * 1024.0 / pixelBytes;
    state.counters["empty_peak_mb"] = static_cast<double>(emptyPeakKb) / 1024.0;
    state.counters["x_document_pixels"] = static_cast<double>(peakKb - emptyPeakKb) * 1024.0 / pixelBytes;
}

BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPngToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
