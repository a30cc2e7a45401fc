// Opening an 8000 x 6000 PSD with 50 layers (BenchPsdDocument.h, written once
// by our own exporter in the set-up) against psd_tools (python3, every layer
// decoded to pixels) and ImageMagick (convert, every layer read) opening the
// same file in the same run; each iteration runs ours and the peer in turn.
// The CMYK case (cmyk:1) opens the same layers written as CMYK with a press
// profile (ghostscript's default CMYK profile) in the file, so every layer is
// converted through the profile's table.
// Counters: each one's median time and the ratio (below 1: Zamo is faster),
// and each one's peak resident memory in MB with the ratio. Ours is the
// growth of this process's peak over the import (the peak is reset before
// it); a peer's is its process's peak, interpreter included.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchOwnPeak.h"
#include "BenchPercentile.h"
#include "BenchPsdDocument.h"
#include "PeerBench.h"
#include "core/Files.h"
#include "io/ExchangeFormats.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

constexpr const char* CmykProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// The exported file with an ICC profile resource (1039) added after its
// other resources.
std::vector<uint8_t> WithProfile(std::vector<uint8_t> file, const std::vector<uint8_t>& profile) {
    auto u32At = [&](size_t at) {
        return uint32_t{file[at]} << 24 | uint32_t{file[at + 1]} << 16 | uint32_t{file[at + 2]} << 8 | file[at + 3];
    };
    const size_t resourcesAt = 26 + 4 + u32At(26);
    const uint32_t resources = u32At(resourcesAt);
    std::vector<uint8_t> block = {'8', 'B', 'I', 'M', 1039 >> 8, 1039 & 0xFF, 0, 0};
    for (int shift : {24, 16, 8, 0}) block.push_back(static_cast<uint8_t>(profile.size() >> shift));
    block.insert(block.end(), profile.begin(), profile.end());
    if (block.size() & 1) block.push_back(0);
    const uint32_t grown = resources + static_cast<uint32_t>(block.size());
    for (int i = 0; i < 4; ++i) file[resourcesAt + i] = static_cast<uint8_t>(grown >> (24 - 8 * i));
    file.insert(file.begin() + static_cast<ptrdiff_t>(resourcesAt + 4 + resources), block.begin(), block.end());
    return file;
}

fs::path WriteSample(bool cmyk) {
    const bench::Document& doc = bench::Sample();
    std::vector<uint8_t> bytes = ExchangeFormats::Psd()->ExportPsdBytes(
        doc.Layers, bench::CanvasWidth, bench::CanvasHeight, doc.Composite, cmyk ? ColorMode::Cmyk : ColorMode::Rgb,
        BitsPerChannel::Eight, {}, false);
    if (cmyk) bytes = WithProfile(std::move(bytes), ReadFileBytes(CmykProfile, 1 << 24));
    const fs::path file = fs::temp_directory_path() /
                          ("zamo-psd-import-bench-" + std::to_string(getpid()) + (cmyk ? "-cmyk" : "") + ".psd");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

const fs::path& SampleFile(bool cmyk) {
    static const fs::path rgb = WriteSample(false);
    if (!cmyk) return rgb;
    static const fs::path withProfile = WriteSample(true);
    return withProfile;
}

void RemoveSamples() {
    std::error_code ignored;
    for (const char* suffix : {"", "-cmyk"})
        fs::remove(fs::temp_directory_path() / ("zamo-psd-import-bench-" + std::to_string(getpid()) + suffix + ".psd"),
                   ignored);
}

// Runs the command line through /bin/sh and returns the child's peak
// resident memory in MB, or a negative value when it fails.
double PeerPeakMb(const std::string& command) {
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

bool Available(const std::string& probe) { return std::system((probe + " >/dev/null 2>&1").c_str()) == 0; }

struct Peer {
    const char* Name;
    std::string Probe;
    std::string Command;  // %s: the file
};

const Peer& PeerAt(int index) {
    static const std::vector<Peer> peers = {
        {"psd_tools", "/usr/bin/python3 -c 'import psd_tools'",
         "/usr/bin/python3 -c 'import sys; from psd_tools import PSDImage\n"
         "psd = PSDImage.open(sys.argv[1])\n"
         "[layer.numpy() for layer in psd.descendants() if not layer.is_group()]' "},
        {"magick", "command -v convert", "convert "},
    };
    return peers[static_cast<size_t>(index)];
}

void BM_PsdImportAgainstPeer(benchmark::State& state) {
    const Peer& peer = PeerAt(static_cast<int>(state.range(0)));
    const bool cmyk = state.range(1) != 0;
    if (!Available(peer.Probe)) {
        state.SkipWithError((std::string(peer.Name) + " is not installed").c_str());
        return;
    }
    if (cmyk && !fs::exists(CmykProfile)) {
        state.SkipWithError("the CMYK profile of package libgs-common is not installed");
        return;
    }
    static const bool cleanUp = [] { return std::atexit(RemoveSamples) == 0; }();
    benchmark::DoNotOptimize(cleanUp);
    const fs::path& file = SampleFile(cmyk);
    std::string command = peer.Command + "'" + file.string() + "'";
    if (std::string(peer.Name) == "magick") command += " null:";
    command += " >/dev/null 2>&1";
    PeerTimings timings;
    std::vector<double> ourPeak, theirPeak;
    size_t layers = 0;
    for (auto _ : state) {
        timings.Iterate(
            state,
            [&] {
                ourPeak.push_back(OwnPeakMb([&] {
                    const PsdImportResult result = ExchangeFormats::Psd()->ImportPsdDocument(file);
                    layers = result.Layers.size();
                    benchmark::DoNotOptimize(result.Layers.data());
                }));
            },
            [&] {
                const double peak = PeerPeakMb(command);
                if (peak < 0) state.SkipWithError((std::string(peer.Name) + " failed to read the file").c_str());
                theirPeak.push_back(peak);
            });
    }
    timings.Report(state, peer.Name);
    if (!ourPeak.empty()) {
        const double ours = Percentile(ourPeak, 0.5), theirs = Percentile(theirPeak, 0.5);
        state.counters["zamo_peak_mb"] = ours;
        state.counters[std::string(peer.Name) + "_peak_mb"] = theirs;
        state.counters["peak_ratio"] = theirs > 0 ? ours / theirs : 0;
    }
    state.counters["layers"] = static_cast<double>(layers);
    state.counters["file_mb"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
}
BENCHMARK(BM_PsdImportAgainstPeer)
    ->ArgNames({"peer", "cmyk"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
