// Layer effects on a 4096 x 4096 canvas: one layer, a disc of radius 1500,
// with a drop shadow (size 50), an outer glow (size 20), an inside stroke
// (size 10) and an inner bevel (size 20) (`/0`), or the shadow alone (`/1`);
// the re-render also takes each of the others alone (`/2` to `/4`). The first
// render composites the layer with its effects from nothing; the re-render
// follows a one-tile (256 x 256) stroke on the layer, recompositing what the
// engine marks dirty for it (`dirty_px`): its median (`median_ms`) against
// one 16.7 ms frame (`frames`). Each is compared
// with the composite of the same document without effects (`x_plain`).
// The stroke alone: inside, centred and outside (`/0` to `/2`) strokes of a
// 4000 x 3000 layer with soft edges, of size 10 and 50.
// The sampled Gaussian blur under the glows and bevels of layer styles that
// KRA files bring, on a 4000 x 3000 coverage field, sigma 5, 20 and 60, on
// every core (`/0`) or one (`/1`).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "BenchPercentile.h"
#include "composite/NoEffectRenderer.h"
#include "core/Parallel.h"
#include "engine/Engine.h"
#include "fx/EffectGenerators.h"
#include "fx/FxHelpers.h"
#include "fx/LayerEffectRenderer.h"

namespace zamo {
namespace {

constexpr int32_t kCanvas = 4096;

std::shared_ptr<LayerEffect> Effect(const char* kind, float size) {
    auto e = std::make_shared<LayerEffect>();
    e->SetKind(kind);
    e->SetEnabled(true);
    e->SetOpacity(0.75f);
    e->SetColor({20, 20, 20, 255});
    e->SetSize(size);
    e->SetAngle(120);
    e->SetDistance(20);
    e->SetAltitude(30);
    e->SetDepth(100);
    return e;
}

// The four effects (`/0`), or one of them alone: the shadow (`/1`), the
// glow (`/2`), the stroke (`/3`), the bevel (`/4`).
EffectStack Styles(int64_t which) {
    EffectStack all{Effect("DropShadow", 50), Effect("OuterGlow", 20), Effect("Stroke", 10), Effect("BevelEmboss", 20)};
    if (which == 0) return all;
    return {all[static_cast<size_t>(which - 1)]};
}

std::unique_ptr<Engine> StyledDocument(std::optional<int64_t> styles) {
    auto engine = std::make_unique<Engine>("bench", kCanvas, kCanvas, true);
    engine->Painting().DrawEllipse(2048, 2048, 1500, 1500, {200, 120, 40, 255}, true, 1);
    engine->History().CommitPendingStrokeHistory();
    if (styles)
        engine->Effects().CommitLayerEffects(engine->LayerList().ActiveLayerId(), Styles(*styles));
    else
        engine->Rendering().SetCompositeServices({std::make_shared<const NoEffectRenderer>()});
    return engine;
}

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The composite of the document without effects, once, in seconds.
double PlainSeconds() {
    static const double seconds = [] {
        auto plain = StyledDocument(std::nullopt);
        std::vector<uint8_t> out(static_cast<size_t>(kCanvas) * kCanvas * 4);
        plain->Rendering().CompositeInto(out, 0, 0, kCanvas, kCanvas);
        double best = 1e9;
        for (int i = 0; i < 3; ++i)
            best = std::min(best, Seconds([&] { plain->Rendering().CompositeInto(out, 0, 0, kCanvas, kCanvas); }));
        return best;
    }();
    return seconds;
}

constexpr double kFrameSeconds = 1.0 / 60.0;

void BM_FirstRender(benchmark::State& state) {
    auto engine = StyledDocument(state.range(0));
    std::vector<uint8_t> out(static_cast<size_t>(kCanvas) * kCanvas * 4);
    double total = 0;
    for (auto _ : state) {
        engine->GetDocument().Layers[0]->EffectCache.Invalidate();
        const double s = Seconds([&] { engine->Rendering().CompositeInto(out, 0, 0, kCanvas, kCanvas); });
        total += s;
        state.SetIterationTime(s);
    }
    state.counters["x_plain"] = total / static_cast<double>(state.iterations()) / PlainSeconds();
}

void BM_RerenderAfterOneTileStroke(benchmark::State& state) {
    auto engine = StyledDocument(state.range(0));
    std::vector<uint8_t> out(static_cast<size_t>(kCanvas) * kCanvas * 4);
    engine->Rendering().CompositeInto(out, 0, 0, kCanvas, kCanvas);
    double total = 0;
    double pixels = 0;
    std::vector<double> times;
    uint8_t shade = 0;
    for (auto _ : state) {
        // A stroke that stays within one tile on the disc's edge.
        engine->Painting().DrawRect(3456, 1920, 3456 + 255, 1920 + 255, {shade, 60, 200, 255}, true, 1);
        shade = static_cast<uint8_t>(shade + 37);
        const Document& document = engine->GetDocument();
        const PixelRect dirty = document.EffectDirtyRect
                                    ? document.DirtyRect->Union(*document.EffectDirtyRect)
                                    : document.DirtyRect.value_or(PixelRect{0, 0, kCanvas, kCanvas});
        const double s =
            Seconds([&] { engine->Rendering().CompositeRegionInto(out, dirty.X0, dirty.Y0, dirty.X1, dirty.Y1); });
        pixels += static_cast<double>(dirty.Width() * dirty.Height());
        engine->MutableDocument().ClearDirty();
        total += s;
        times.push_back(s);
        state.SetIterationTime(s);
    }
    const double mean = total / static_cast<double>(state.iterations());
    const double median = Percentile(times, 0.5);
    state.counters["x_plain"] = mean / PlainSeconds();
    state.counters["frames"] = median / kFrameSeconds;
    state.counters["median_ms"] = median * 1e3;
    state.counters["dirty_px"] = pixels / static_cast<double>(state.iterations());
}

BENCHMARK(BM_FirstRender)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RerenderAfterOneTileStroke)
    ->DenseRange(0, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

// The alpha of a 4000 x 3000 layer: a disc and a ring whose edges fade over
// three pixels, and a hard-edged block.
std::vector<uint8_t> StrokedShape() {
    constexpr int32_t W = 4000, H = 3000;
    std::vector<uint8_t> alpha(static_cast<size_t>(W) * H);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const float disc = 1100.0f - std::hypot(x - 1300.0f, y - 1500.0f);
            const float ring = 300.0f - std::abs(700.0f - std::hypot(x - 2900.0f, y - 1200.0f));
            const float edge = std::max(disc, ring) / 3.0f;
            const bool block = x >= 2400 && x < 3700 && y >= 2200 && y < 2800;
            alpha[static_cast<size_t>(y) * W + x] =
                block ? 255 : static_cast<uint8_t>(255.0f * std::clamp(edge, 0.0f, 1.0f));
        }
    return alpha;
}

void BM_StrokeLargeLayer(benchmark::State& state) {
    static const std::vector<uint8_t> alpha = StrokedShape();
    const auto position = static_cast<StrokePosition>(state.range(0));
    const auto size = static_cast<float>(state.range(1));
    for (auto _ : state) {
        std::vector<uint8_t> stroke =
            EffectGenerators::GenerateStroke(alpha, 4000, 3000, position, {20, 20, 20, 255}, size, 1);
        benchmark::DoNotOptimize(stroke.data());
    }
}

BENCHMARK(BM_StrokeLargeLayer)
    ->Args({0, 10})
    ->Args({1, 10})
    ->Args({2, 10})
    ->Args({2, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SampledGaussianBlur(benchmark::State& state) {
    static const std::vector<float> field = [] {
        const std::vector<uint8_t> alpha = StrokedShape();
        return std::vector<float>(alpha.begin(), alpha.end());
    }();
    const auto sigma = static_cast<float>(state.range(0));
    const ScopedForceSerial serial(state.range(1) == 1);
    for (auto _ : state) {
        std::vector<float> blurred = FxHelpers::SampledGaussianBlurF32(field, 4000, 3000, sigma);
        benchmark::DoNotOptimize(blurred.data());
    }
}

BENCHMARK(BM_SampledGaussianBlur)->ArgsProduct({{5, 20, 60}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zamo
