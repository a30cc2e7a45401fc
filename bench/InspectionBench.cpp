// Pixel statistics of a 6000 x 4000 composite (24 megapixels), as the image
// information dialog and the histogram panel compute them, in pixels per
// second.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/Parallel.h"
#include "io/inspection/CompositeInspection.h"

namespace {

constexpr int Width = 6000, Height = 4000;

const std::vector<uint8_t>& Composite() {
    // Filled once, on the first call, which both benchmarks make before timing. Alpha is random
    // like the colours, so the statistics meet transparent, partly covered and opaque pixels
    // alike.
    static const std::vector<uint8_t> rgba = [] {
        std::vector<uint8_t> px(static_cast<size_t>(Width) * Height * 4);
        std::mt19937 random(3);
        for (auto& byte : px) byte = static_cast<uint8_t>(random());
        return px;
    }();
    return rgba;
}

void BM_InspectRgba(benchmark::State& state) {
    const std::vector<uint8_t>& composite = Composite();
    // Argument 0 holds the work to one thread for the whole loop; 1 leaves it free to use the
    // cores.
    const zamo::ScopedForceSerial serial(state.range(0) == 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(zamo::CompositeInspection::InspectRgba(composite, Width, Height, true));
    state.SetItemsProcessed(state.iterations() * int64_t{Width} * Height);
}
BENCHMARK(BM_InspectRgba)->ArgName("parallel")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_InspectAlpha(benchmark::State& state) {
    const std::vector<uint8_t>& composite = Composite();
    for (auto _ : state) benchmark::DoNotOptimize(zamo::CompositeInspection::InspectAlpha(composite, Width, Height));
    state.SetItemsProcessed(state.iterations() * int64_t{Width} * Height);
}
BENCHMARK(BM_InspectAlpha)->Unit(benchmark::kMillisecond);

}  // namespace

// The BENCHMARK lines register themselves during static initialisation, so this main runs those of
// every file linked into the program. A second BENCHMARK_MAIN there would define main twice.
BENCHMARK_MAIN();
