// Whole-document transforms at editor sizes: the row kernels on one 4096 x
// 4096 RGBA layer (resample to half size, quarter turn and flip, shifted copy) and a
// whole rotation of a 2048 x 2048 document of four layers, history snapshots
// included. Rows run in parallel; compare with --benchmark_filter and
// the serial variants (serial:1).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/Parallel.h"
#include "document/DocumentTransforms.h"
#include "document/RasterGridOps.h"

namespace {

// Bytes repeat exactly from run to run. The i * 31 term alone has a period of 256 and would make
// all rows of a 4096-wide image identical; i / 4096 adds 4 from one 16384-byte row to the next, so
// a misplaced row would differ.
std::vector<uint8_t> Pattern(uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 31 + i / 4096);
    return pixels;
}

constexpr uint32_t kSide = 4096;

void BM_Resample(benchmark::State& state) {
    const bool bilinear = state.range(0) != 0;
    // Named so that it lives to the end of the function and covers the whole timing loop; a
    // temporary would end on this line.
    const zamo::ScopedForceSerial serial(state.range(1) != 0);
    const std::vector<uint8_t> source = Pattern(kSide, kSide);
    // Allocated once, so the loop times the resampling into memory already in place.
    std::vector<uint8_t> destination(static_cast<size_t>(kSide / 2) * (kSide / 2) * 4);
    for (auto _ : state) {
        zamo::RasterGridOps::Resample({source, kSide, kSide}, {destination, kSide / 2, kSide / 2}, 4, bilinear);
        benchmark::DoNotOptimize(destination.data());
    }
}
BENCHMARK(BM_Resample)->ArgNames({"bilinear", "serial"})->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_Orient(benchmark::State& state) {
    // The argument is the enumerator's numeric value, so reordering DocumentTransform silently
    // changes what the 0 and 3 rows measure.
    const auto kind = static_cast<zamo::DocumentTransform>(state.range(0));
    const zamo::ScopedForceSerial serial(state.range(1) != 0);
    const std::vector<uint8_t> source = Pattern(kSide, kSide);
    // The result is returned, so producing its storage counts in the time, unlike in BM_Resample.
    for (auto _ : state) benchmark::DoNotOptimize(zamo::RasterGridOps::Orient({source, kSide, kSide}, 4, kind));
}
BENCHMARK(BM_Orient)->ArgNames({"kind", "serial"})->ArgsProduct({{0, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_CopyShifted(benchmark::State& state) {
    const std::vector<uint8_t> source = Pattern(kSide, kSide);
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state) {
        // With a shift of 100 on both axes, 3996 x 3996 pixels of source and destination overlap.
        zamo::RasterGridOps::CopyShifted({source, kSide, kSide}, {destination, kSide, kSide}, 4, 100, -100);
        benchmark::DoNotOptimize(destination.data());
    }
}
BENCHMARK(BM_CopyShifted)->Unit(benchmark::kMillisecond);

void BM_RotateDocument(benchmark::State& state) {
    zamo::Document doc("bench", 2048, 2048, false);
    for (int i = 0; i < 3; ++i) {
        auto layer = zamo::Layer::WithPixels("L", 2048, 2048, Pattern(2048, 2048), zamo::LayerType::Raster);
        layer->Id = doc.AllocateLayerId();
        doc.Layers.push_back(layer);
    }
    for (auto _ : state) {
        // Each iteration turns the previous one's result; the square canvas keeps its size, so the
        // work stays equal.
        zamo::DocumentTransforms::TransformDocument(doc, zamo::DocumentTransform::Rotate90Clockwise);
        state.PauseTiming();
        // Dropped untimed, so snapshots (64 MiB of pixels for four layers) don't pile up across
        // iterations.
        doc.ClearHistory();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RotateDocument)->Unit(benchmark::kMillisecond);

}  // namespace
