// The local fills on a 2000 x 2000 layer with a square hole in its middle,
// beside OpenCV's diffusion fill of the same image in the same run; PatchMatch
// on a 300 x 200 hole in a 4000 x 3000 photo-like layer on every core and on
// one; and one red-eye dab batch on a 24-megapixel layer, which must fit a
// stroke frame.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "core/Parallel.h"
#include "vision/InpaintOps.h"

namespace zamo {
namespace {

constexpr uint32_t Side = 2000;

const std::vector<uint8_t>& Noise() {
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> px(size_t{Side} * Side * 4);
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((i * 2654435761u) >> 24);
        return px;
    }();
    return pixels;
}

InpaintOps::HoleMask SquareHole(int64_t size) {
    InpaintOps::HoleMask hole(size_t{Side} * Side, 0);
    for (int64_t y = 1000; y < 1000 + size; ++y)
        for (int64_t x = 1000; x < 1000 + size; ++x) hole[size_t(y) * Side + size_t(x)] = 1;
    return hole;
}

void BM_Fill(benchmark::State& state, InpaintMethod method) {
    const InpaintOps::HoleMask hole = SquareHole(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto layer = Layer::WithPixels("L", Side, Side, Noise(), LayerType::Raster);
        state.ResumeTiming();
        InpaintOps::RunInpaint(*layer, hole, method, 3);
        benchmark::DoNotOptimize(layer->Pixels.size());
    }
}
BENCHMARK_CAPTURE(BM_Fill, Telea, InpaintMethod::Telea)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fill, PatchMatch, InpaintMethod::PatchMatch)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fill, Criminisi, InpaintMethod::Criminisi)->Arg(64)->Unit(benchmark::kMillisecond);

// Smooth light falling across the frame, a texture of fine detail and
// sensor noise: what a photograph offers the patch search.
std::vector<uint8_t> PhotoLike(uint32_t w, uint32_t h) {
    std::vector<uint8_t> px(size_t{w} * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const double light = 0.5 + 0.5 * std::sin(x * 0.0011 + y * 0.0007);
            const double grain = 20 * std::sin(x * 0.21) * std::cos(y * 0.17);
            const uint32_t noise = ((x * 2654435761u) ^ (y * 40503u)) >> 27;
            uint8_t* p = &px[(size_t{y} * w + x) * 4];
            p[0] = uint8_t(std::clamp(60 + 150 * light + grain + noise, 0.0, 255.0));
            p[1] = uint8_t(std::clamp(80 + 110 * light - grain + noise, 0.0, 255.0));
            p[2] = uint8_t(std::clamp(40 + 90 * light + 0.5 * grain + noise, 0.0, 255.0));
            p[3] = 255;
        }
    return px;
}

// range(0): 1 for all cores, 0 for one.
void BM_PatchMatchPhoto(benchmark::State& state) {
    constexpr uint32_t w = 4000, h = 3000;
    static const std::vector<uint8_t> photo = PhotoLike(w, h);
    InpaintOps::HoleMask hole(size_t{w} * h, 0);
    for (uint32_t y = 1400; y < 1600; ++y) std::fill_n(hole.begin() + int64_t(size_t{y} * w + 1850), 300, 1);
    const ScopedForceSerial serial(state.range(0) == 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto layer = Layer::WithPixels("L", w, h, photo, LayerType::Raster);
        state.ResumeTiming();
        InpaintOps::RunInpaint(*layer, hole, InpaintMethod::PatchMatch, 3);
        benchmark::DoNotOptimize(layer->Pixels.size());
    }
}
BENCHMARK(BM_PatchMatchPhoto)->ArgName("allCores")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenCvTelea(benchmark::State& state) {
    constexpr int side = static_cast<int>(Side);
    cv::Mat rgba(side, side, CV_8UC4, const_cast<uint8_t*>(Noise().data())), rgb, out;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    cv::Mat mask(side, side, CV_8UC1, cv::Scalar(0));
    mask(cv::Rect(1000, 1000, int(state.range(0)), int(state.range(0)))).setTo(255);
    for (auto _ : state) {
        cv::inpaint(rgb, mask, out, 3, cv::INPAINT_TELEA);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_OpenCvTelea)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_RedEyeBatch(benchmark::State& state) {
    auto layer =
        Layer::WithPixels("L", 6000, 4000, std::vector<uint8_t>(size_t{6000} * 4000 * 4, 128), LayerType::Raster);
    const std::vector<InpaintOps::DabPoint> dabs{{3000, 2000}, {3004, 2001}, {3008, 2003}, {3012, 2004}};
    for (auto _ : state) InpaintOps::DrawRedeyeRemoval(*layer, std::nullopt, dabs, 40, 1, 0.3f);
}
BENCHMARK(BM_RedEyeBatch)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zamo
