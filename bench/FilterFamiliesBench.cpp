// Wavelet denoise (default settings and five levels), decorative borders (a
// band of 200 pixels) and the noise pattern (fbm, cellular) on an 8000 x 6000
// RGBA image, and oil paint at radius 30 on 4 megapixels, each on all cores
// and on one: compare zamo/all against zamo/one.
#include <benchmark/benchmark.h>

#include "BenchFilterImage.h"
#include "filter/NoisePatternOps.h"
#include "filter/ProceduralBorderOps.h"
#include "filter/StylizeOps.h"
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

// Oil paint at its largest radius on 4 megapixels (the top-left 2000 x 2000
// of the image): the sliding window makes the cost grow with r, not r^2.
void BM_OilPaint30At4Mp(benchmark::State& state) {
    static const zamo::JsonValue params = zamo::ParseJson(R"({"radius": 30})");
    Run(state, [](zamo::Layer& l) {
        auto tile = zamo::Layer::WithPixels("tile", 2000, 2000,
                                            std::vector<uint8_t>(l.Pixels.begin(), l.Pixels.begin() + 2000 * 2000 * 4),
                                            zamo::LayerType::Raster);
        zamo::StylizeOps::ApplyOilPaint(*tile, &params);
        benchmark::DoNotOptimize(tile->Pixels.data());
    });
}

// The noise pattern at photo size: fractal Perlin of six octaves, and
// cellular distance noise.
void BM_NoisePatternFbm6(benchmark::State& state) {
    static const zamo::JsonValue params = zamo::ParseJson(R"({"fractal_type": "fbm", "fractal_octaves": 6})");
    Run(state, [](zamo::Layer& l) { zamo::NoisePatternOps::ApplyNoisePattern(l, &params); });
}
void BM_NoisePatternCellular(benchmark::State& state) {
    static const zamo::JsonValue params = zamo::ParseJson(R"({"noise_type": "cellular", "scale": 40})");
    Run(state, [](zamo::Layer& l) { zamo::NoisePatternOps::ApplyNoisePattern(l, &params); });
}

// Argument 0: all cores; 1: one core.
#define ZAMO_FAMILY_BENCH(fn) BENCHMARK(fn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)
ZAMO_FAMILY_BENCH(BM_WaveletDenoise2);
ZAMO_FAMILY_BENCH(BM_WaveletDenoise5);
ZAMO_FAMILY_BENCH(BM_PearlBorder);
ZAMO_FAMILY_BENCH(BM_MarbleBorder);
ZAMO_FAMILY_BENCH(BM_OrnateCornerFrame);
ZAMO_FAMILY_BENCH(BM_OilPaint30At4Mp);
ZAMO_FAMILY_BENCH(BM_NoisePatternFbm6);
ZAMO_FAMILY_BENCH(BM_NoisePatternCellular);

}  // namespace
