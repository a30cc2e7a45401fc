// Native-format save and load of ten 4000 x 3000 layers (480 MB of raw
// pixels), photographic and mostly empty. Throughput counts raw pixel bytes;
// peak_rss_mb is the process's peak resident size so far, so run one case
// per process (--benchmark_filter) to read it per case. BM_SaveFile saves to
// a file as the editor does, and BM_LoadFile opens one as the editor does
// (its peak counts from the load on). BM_SaveBesidePigz saves ten photographic
// 2048 x 2048 layers to a file and, in the same run, times pigz -1 (every
// core) compressing the same raw bytes from a file to /dev/null; its
// x_peak_pixels is the process's peak resident size over the layers' raw
// bytes (the document itself counts once).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BenchPhotograph.h"
#include "PeerBench.h"
#include "io/native/ZamoNativeCodec.h"

namespace zamo {
namespace {

constexpr uint32_t PhotoWidth = 4000;
constexpr uint32_t PhotoHeight = 3000;
constexpr int LayerCount = 10;

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::vector<uint8_t> Photographic(int seed, uint32_t Width = PhotoWidth, uint32_t Height = PhotoHeight) {
    return bench::Photographic(seed, Width, Height);
}

// Transparent but for a painted band.
std::vector<uint8_t> MostlyEmpty(int seed) {
    constexpr uint32_t Width = PhotoWidth, Height = PhotoHeight;
    std::vector<uint8_t> pixels(size_t{Width} * Height * 4, 0);
    const uint32_t top = 100 + static_cast<uint32_t>(seed) * 200;
    for (uint32_t y = top; y < top + 150; ++y)
        for (uint32_t x = 500; x < 1500; ++x) {
            uint8_t* p = pixels.data() + (size_t{y} * Width + x) * 4;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 40;
            p[3] = 255;
        }
    return pixels;
}

NativeDocumentResult Build(bool photo, uint32_t Width = PhotoWidth, uint32_t Height = PhotoHeight) {
    NativeDocumentResult doc;
    doc.Name = photo ? "Photographic" : "Mostly empty";
    doc.CanvasWidth = Width;
    doc.CanvasHeight = Height;
    for (int i = 0; i < LayerCount; ++i) {
        auto layer = Layer::WithPixels("Layer " + std::to_string(i), Width, Height,
                                       photo ? Photographic(i, Width, Height) : MostlyEmpty(i), LayerType::Raster);
        layer->Id = static_cast<uint64_t>(i + 1);
        doc.Layers.push_back(std::move(layer));
    }
    return doc;
}

// Built on first use, so a process that runs one case holds one document.
const NativeDocumentResult& Document(bool photographic) {
    if (photographic) {
        static const NativeDocumentResult photo = Build(true);
        return photo;
    }
    static const NativeDocumentResult empty = Build(false);
    return empty;
}

constexpr int64_t RawBytes = int64_t{PhotoWidth} * PhotoHeight * 4 * LayerCount;

// A file in the system's temporary folder, removed when done.
struct TemporaryFile {
    std::filesystem::path Path;
    explicit TemporaryFile(const std::string& name)
        : Path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {}
    ~TemporaryFile() { std::filesystem::remove(Path); }
};

void BM_Save(benchmark::State& state) {
    const NativeDocumentResult& doc = Document(state.range(0) != 0);
    size_t fileBytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> file = ZamoNativeCodec::EncodeNativeDocument(doc);
        fileBytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.SetBytesProcessed(state.iterations() * RawBytes);
    state.counters["file_mb"] = static_cast<double>(fileBytes) / 1e6;
    state.counters["peak_rss_mb"] = PeakRssMb();
}

void BM_SaveFile(benchmark::State& state) {
    const NativeDocumentResult& doc = Document(state.range(0) != 0);
    const TemporaryFile file("zamo-bench-save.zamo");
    for (auto _ : state) ZamoNativeCodec::SaveNativeDocument(doc, file.Path);
    state.SetBytesProcessed(state.iterations() * RawBytes);
    state.counters["file_mb"] = static_cast<double>(std::filesystem::file_size(file.Path)) / 1e6;
    state.counters["peak_rss_mb"] = PeakRssMb();
}

void BM_SaveBesidePigz(benchmark::State& state) {
    constexpr uint32_t side = 2048;
    const NativeDocumentResult doc = Build(true, side, side);
    const TemporaryFile raw("zamo-bench-raw.bin"), saved("zamo-bench-pigz.zamo");
    {
        std::ofstream out(raw.Path, std::ios::binary);
        for (const auto& layer : doc.Layers)
            out.write(reinterpret_cast<const char*>(layer->Pixels.data()),
                      static_cast<std::streamsize>(layer->Pixels.size()));
    }
    const std::string pigz = "pigz -1 -c '" + raw.Path.string() + "' > /dev/null";
    PeerTimings timings;
    for (auto _ : state) {
        timings.Iterate(
            state, [&] { ZamoNativeCodec::SaveNativeDocument(doc, saved.Path); },
            [&] {
                if (std::system(pigz.c_str()) != 0) state.SkipWithError("pigz failed");
            });
    }
    timings.Report(state, "pigz");
    state.counters["x_peak_pixels"] = PeakRssMb() * 1024.0 * 1024.0 / (double{side} * side * 4 * LayerCount);
}

void BM_Load(benchmark::State& state) {
    const std::vector<uint8_t> file = ZamoNativeCodec::EncodeNativeDocument(Document(state.range(0) != 0));
    for (auto _ : state) {
        NativeDocumentResult read = ZamoNativeCodec::LoadNativeDocument(file);
        benchmark::DoNotOptimize(read.Layers.data());
    }
    state.SetBytesProcessed(state.iterations() * RawBytes);
    state.counters["peak_rss_mb"] = PeakRssMb();
}

// Forgets the process's peak resident size so far, so that PeakRssMb reads
// the peak from here on.
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Opens a saved file as the editor does, from its path, with neither the
// document it was saved from nor the file's bytes in memory: x_peak_pixels
// is the peak resident size while loading over the layers' raw bytes.
void BM_LoadFile(benchmark::State& state) {
    const TemporaryFile file("zamo-bench-load.zamo");
    ZamoNativeCodec::SaveNativeDocument(Build(state.range(0) != 0), file.Path);
    ResetPeakRss();
    for (auto _ : state) {
        NativeDocumentResult read = ZamoNativeCodec::LoadNativeDocument(file.Path);
        benchmark::DoNotOptimize(read.Layers.data());
    }
    state.SetBytesProcessed(state.iterations() * RawBytes);
    state.counters["peak_rss_mb"] = PeakRssMb();
    state.counters["x_peak_pixels"] = PeakRssMb() * 1024.0 * 1024.0 / static_cast<double>(RawBytes);
}

// Argument 1: photographic layers; 0: mostly empty ones.
BENCHMARK(BM_Save)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveFile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveBesidePigz)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadFile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zamo
