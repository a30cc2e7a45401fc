// Decoding a photographic 6000 x 4000 PNG from its file as the editor opens
// one (ImageCodecs::LoadRgbaFromPath), and in the same run libvips decoding
// the same file into memory in this process: zamo_ms and vips_ms are the
// medians, ratio theirs over each other (below 1 Zamo is faster). The peaks
// are what each decode adds to this process's resident size (the kernel's
// high-water mark is reset before it), x_peak_pixels ours over the image's
// RGBA bytes: 1 means the pixels are all a decode holds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PeerBench.h"
#include "VipsPeer.h"
#include "io/ImageCodecs.h"

namespace zamo {
namespace {

constexpr int32_t Width = 6000;
constexpr int32_t Height = 4000;

// Smooth shading with sensor-like noise, as a photograph compresses.
std::vector<uint8_t> Photographic() {
    std::vector<uint8_t> pixels(size_t{Width} * Height * 4);
    uint32_t noise = 0x9E3779B9u;
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            uint8_t* p = pixels.data() + (size_t(y) * Width + x) * 4;
            const double shade = 0.5 + 0.5 * std::sin(x * 0.003) * std::cos(y * 0.002);
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::clamp(
                    static_cast<int>(shade * (170 + 30 * c)) + static_cast<int>((noise >> (8 * c)) & 7), 0, 255));
            p[3] = 255;
        }
    return pixels;
}

double StatusMb(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + std::string(key).size(), nullptr) / 1024.0;
    return 0;
}

// What the call adds to the process's peak resident size, in MB.
template <typename Run>
double PeakGrowthMb(Run&& run) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = StatusMb("VmRSS:");
    run();
    return StatusMb("VmHWM:") - before;
}

void BM_PngOpenBesideVips(benchmark::State& state) {
    StartVips();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zamo-bench-png-open-" + std::to_string(::getpid()) + ".png");
    {
        const std::vector<uint8_t> png = ImageCodecs::EncodePng(Photographic(), Width, Height);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    PeerTimings timings;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        timings.Iterate(
            state,
            [&] {
                ours = std::max(ours, PeakGrowthMb([&] {
                                    const RgbaImage image = ImageCodecs::LoadRgbaFromPath(file);
                                    benchmark::DoNotOptimize(image.Rgba.data());
                                }));
            },
            [&] {
                theirs = std::max(theirs, PeakGrowthMb([&] {
                                      VipsImage* image = vips_image_new_from_file(file.c_str(), "access",
                                                                                  VIPS_ACCESS_SEQUENTIAL, nullptr);
                                      if (!image) vips_error_exit("vips_image_new_from_file");
                                      VipsEvaluate(image);
                                  }));
            });
    }
    std::filesystem::remove(file);
    timings.Report(state, "vips");
    state.counters["zamo_peak_mb"] = ours;
    state.counters["vips_peak_mb"] = theirs;
    state.counters["x_peak_pixels"] = ours * 1024.0 * 1024.0 / (double{Width} * Height * 4);
}

BENCHMARK(BM_PngOpenBesideVips)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
