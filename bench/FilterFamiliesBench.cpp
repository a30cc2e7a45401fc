// Wavelet denoise (default settings and five levels) and decorative borders
// (a band of 200 pixels) on an 8000 x 6000 RGBA image, each on all cores and
// on one: compare zamo/all against zamo/one.
#include <benchmark/benchmark.h>

#include "BenchFilterImage.h"
#include "filter/ProceduralBorderOps.h"
#include "filter/WaveletOps.h"

namespace {

constexpr int W = zamo::bench::FilterW, H = zamo::bench::FilterH;

template <typename Op>
void Run(benchmark::State& state, Op op) {
    zamo::bench::RunOnFilterLayer(state, "zamo", op);
}

void BM_WaveletDenoise2(benchmark::State& state) {
    Run(state, [](zamo::Layer& l) { zamo::WaveletOps::DenoiseRgba(l.Pixels, W, H, 2, 0.5f); });
}
void BM_WaveletDenoise5(benchmark::State& state) {
    Run(state, [](zamo::Layer& l) { zamo::WaveletOps::DenoiseRgba(l.Pixels, W, H, 5, 0.5f); });
}

const zamo::JsonValue& WideBand() {
    static const zamo::JsonValue params = zamo::ParseJson(R"({"size": 200})");
    return params;
}
void BM_PearlBorder(benchmark::State& state) {
    Run(state, [](zamo::Layer& l) { zamo::ProceduralBorderOps::ApplyPearlBorder(l, &WideBand()); });
}
void BM_MarbleBorder(benchmark::State& state) {
    Run(state, [](zamo::Layer& l) { zamo::ProceduralBorderOps::ApplyMarbleBorder(l, &WideBand()); });
}
void BM_OrnateCornerFrame(benchmark::State& state) {
    Run(state, [](zamo::Layer& l) { zamo::ProceduralBorderOps::ApplyOrnateCornerFrame(l, &WideBand()); });
}

// Argument 0: all cores; 1: one core.
#define ZAMO_FAMILY_BENCH(fn) BENCHMARK(fn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)
ZAMO_FAMILY_BENCH(BM_WaveletDenoise2);
ZAMO_FAMILY_BENCH(BM_WaveletDenoise5);
ZAMO_FAMILY_BENCH(BM_PearlBorder);
ZAMO_FAMILY_BENCH(BM_MarbleBorder);
ZAMO_FAMILY_BENCH(BM_OrnateCornerFrame);

}  // namespace
