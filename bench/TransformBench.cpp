// A free transform committed on an 8000 x 6000 layer (rotation 15 degrees,
// scale 0.8) on all cores, with OpenCV's warpAffine of the same matrix and
// interpolation timed in the same iterations: the "zamo/opencv" counter is
// the ratio of the two times. The commit also copies the layer's new state
// into the history entry, which OpenCV's warp alone does not. Then the recolor stroke's cost per dab at
// size 200.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "engine/Engine.h"
#include "engine/RecolorOps.h"

namespace {

constexpr int W = 8000, H = 6000;
constexpr float Angle = 0.2617994f, Scale = 0.8f, Pivot = 4000;

const std::vector<uint8_t>& Source() {
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> px(static_cast<size_t>(W) * H * 4);
        std::mt19937 random(5);
        for (auto& b : px) b = static_cast<uint8_t>(random() & 0xFF);
        return px;
    }();
    return pixels;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void FreeTransformCommit(benchmark::State& state) {
    const auto interpolation = static_cast<zamo::LayerResample::Interpolation>(state.range(0));
    zamo::Engine engine("bench", W, H, true);
    const uint64_t id = engine.LayerList().ActiveLayerId();
    cv::Mat src(H, W, CV_8UC4, const_cast<uint8_t*>(Source().data()));
    cv::Mat dst;
    double zamoSeconds = 0, cvSeconds = 0;
    for (auto _ : state) {
        zamo::Document& doc = engine.MutableDocument();
        zamo::Layer& layer = *doc.GetLayerByIdMut(id);
        layer.Pixels = Source();
        layer.Width = W;
        layer.Height = H;
        layer.OffsetX = layer.OffsetY = 0;
        layer.MarkContentChanged();
        doc.ClearHistory();

        auto start = std::chrono::steady_clock::now();
        engine.Transforms().TransformLayer(id, "Transform Layer", std::nullopt, 0, 0, Scale, Scale, Angle, Pivot, Pivot,
                                           interpolation);
        const double zamo = Seconds(start);
        zamoSeconds += zamo;
        state.SetIterationTime(zamo);

        // The same forward matrix, shifted to the output rectangle's corner.
        const zamo::Layer& out = *engine.GetDocument().GetLayerById(id);
        const double c = std::cos(Angle) * Scale, s = std::sin(Angle) * Scale;
        cv::Mat m = (cv::Mat_<double>(2, 3) << c, -s, Pivot - c * Pivot + s * Pivot - out.OffsetX, s, c,
                     Pivot - s * Pivot - c * Pivot - out.OffsetY);
        // A commit makes a new layer buffer: OpenCV gets a new one too.
        dst.release();
        start = std::chrono::steady_clock::now();
        cv::warpAffine(
            src, dst, m, cv::Size(static_cast<int>(out.Width), static_cast<int>(out.Height)),
            interpolation == zamo::LayerResample::Interpolation::Bicubic ? cv::INTER_CUBIC : cv::INTER_LINEAR,
            cv::BORDER_CONSTANT);
        cvSeconds += Seconds(start);
        benchmark::DoNotOptimize(dst.data);
    }
    state.counters["opencv_ms"] = benchmark::Counter(cvSeconds * 1000 / static_cast<double>(state.iterations()));
    state.counters["zamo/opencv"] = benchmark::Counter(zamoSeconds / cvSeconds);
    state.SetLabel(interpolation == zamo::LayerResample::Interpolation::Bicubic ? "bicubic" : "bilinear");
}
BENCHMARK(FreeTransformCommit)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A stroke of size 200 across a red image: 81 dabs, each recolouring its
// whole footprint (fresh coverage every iteration).
void RecolorDabsAtSize200(benchmark::State& state) {
    constexpr uint32_t w = 2400, h = 400;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = 200, px[i + 1] = 40, px[i + 2] = 30, px[i + 3] = 255;
    const auto source = zamo::RecolorOps::SampleSource(px, w, h, 10, 10, 3);
    const zamo::Rgba target{40, 200, 60, 255};
    int64_t dabs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto stroke = zamo::RecolorStroke::Create(px, std::nullopt, w, h, 3, target, 100, 200, source);
        state.ResumeTiming();
        stroke->ApplyTo(w, h, true, true, 2100, 200, 100, 0.45f, 0.595f, 1);
        benchmark::DoNotOptimize(stroke->WorkingPixels().data());
        dabs += 81;
    }
    state.SetItemsProcessed(dabs);
    state.SetLabel("items = dabs");
}
BENCHMARK(RecolorDabsAtSize200)->Unit(benchmark::kMillisecond);

}  // namespace
