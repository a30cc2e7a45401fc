// Wavelet denoise (default settings and five levels) and decorative borders
// (a band of 200 pixels) on an 8000 x 6000 RGBA image, each on all cores and
// on one: compare zamo/all against zamo/one.
#include <benchmark/benchmark.h>

#include <random>

#include "core/Parallel.h"
#include "document/Layer.h"
#include "filter/ProceduralBorderOps.h"
#include "filter/WaveletOps.h"

namespace {

constexpr int W = 8000, H = 6000;

const std::vector<uint8_t>& Source() {
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> px(static_cast<size_t>(W) * H * 4);
        std::mt19937 random(3);
        for (auto& b : px) b = static_cast<uint8_t>(random() & 0xFF);
        return px;
    }();
    return pixels;
}

template <typename Op>
void Run(benchmark::State& state, Op op) {
    const bool serial = state.range(0) == 1;
    zamo::ScopedForceSerial force(serial);
    auto layer = zamo::Layer::WithPixels("bench", W, H, Source(), zamo::LayerType::Raster);
    for (auto _ : state) {
        state.PauseTiming();
        layer->Pixels = Source();
        state.ResumeTiming();
        op(*layer);
        benchmark::DoNotOptimize(layer->Pixels.data());
    }
    state.SetLabel(serial ? "one core" : "all cores");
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
