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
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchOwnPeak.h"
#include "BenchPhotograph.h"
#include "PeerBench.h"
#include "VipsPeer.h"
#include "io/ImageCodecs.h"

namespace zamo {
namespace {

constexpr int32_t Width = 6000;
constexpr int32_t Height = 4000;

void BM_PngOpenBesideVips(benchmark::State& state) {
    StartVips();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zamo-bench-png-open-" + std::to_string(::getpid()) + ".png");
    {
        const std::vector<uint8_t> png = ImageCodecs::EncodePng(bench::Photograph(Width, Height), Width, Height);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    PeerTimings timings;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        timings.Iterate(
            state,
            [&] {
                ours = std::max(ours, OwnPeakMb([&] {
                                    const RgbaImage image = ImageCodecs::LoadRgbaFromPath(file);
                                    benchmark::DoNotOptimize(image.Rgba.data());
                                }));
            },
            [&] {
                theirs = std::max(theirs, OwnPeakMb([&] {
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
