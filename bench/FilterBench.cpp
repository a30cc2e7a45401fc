// The everyday filters on an 8000 x 6000 RGBA image: Gaussian blur radius 20,
// unsharp mask and median 3, each on all cores and on one, and OpenCV doing
// the same operation in the same run. Compare the ratios of the reported
// times: zamo/all against opencv/all, zamo/all against zamo/one.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include "BenchFilterImage.h"
#include "core/Parallel.h"
#include "filter/ColorModeOps.h"
#include "filter/FilterOps.h"

namespace {

constexpr int W = zamo::bench::FilterW, H = zamo::bench::FilterH;

const std::vector<uint8_t>& Source() { return zamo::bench::FilterSource(); }

template <typename Op>
void RunZamo(benchmark::State& state, Op op) {
    zamo::bench::RunOnFilterLayer(state, "zamo", op);
}

template <typename Op>
void RunOpenCv(benchmark::State& state, Op op) {
    const bool serial = state.range(0) == 1;
    const int threads = cv::getNumThreads();
    if (serial) cv::setNumThreads(1);
    cv::Mat src(H, W, CV_8UC4, const_cast<uint8_t*>(Source().data()));
    cv::Mat dst;
    for (auto _ : state) {
        op(src, dst);
        benchmark::DoNotOptimize(dst.data);
    }
    cv::setNumThreads(threads);
    state.SetLabel(serial ? "opencv one core" : "opencv all cores");
}

// Sigma 20: 121 taps per pass.
void BM_Gaussian20_Zamo(benchmark::State& state) {
    RunZamo(state, [](zamo::Layer& l) { zamo::FilterOps::ApplyGaussianBlur(l, 20); });
}
void BM_Gaussian20_OpenCv(benchmark::State& state) {
    RunOpenCv(state, [](const cv::Mat& src, cv::Mat& dst) {
        cv::GaussianBlur(src, dst, cv::Size(121, 121), 20, 20, cv::BORDER_REPLICATE);
    });
}

void BM_UnsharpMask_Zamo(benchmark::State& state) {
    RunZamo(state, [](zamo::Layer& l) { zamo::FilterOps::ApplyUnsharpMask(l, 1.5f, 1.0f); });
}
// The same recipe: a 1.5 sigma blur and original + (original - blurred) x 1.
void BM_UnsharpMask_OpenCv(benchmark::State& state) {
    RunOpenCv(state, [](const cv::Mat& src, cv::Mat& dst) {
        cv::Mat blurred;
        cv::GaussianBlur(src, blurred, cv::Size(11, 11), 1.5, 1.5, cv::BORDER_REPLICATE);
        cv::addWeighted(src, 2.0, blurred, -1.0, 0, dst);
    });
}

void BM_Median3_Zamo(benchmark::State& state) {
    RunZamo(state, [](zamo::Layer& l) { zamo::ColorModeOps::MedianFilter(l, 1); });
}
void BM_Median3_OpenCv(benchmark::State& state) {
    RunOpenCv(state, [](const cv::Mat& src, cv::Mat& dst) { cv::medianBlur(src, dst, 3); });
}

// Argument 0: all cores; 1: one core.
#define ZAMO_FILTER_BENCH(fn) BENCHMARK(fn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)
ZAMO_FILTER_BENCH(BM_Gaussian20_Zamo);
ZAMO_FILTER_BENCH(BM_Gaussian20_OpenCv);
ZAMO_FILTER_BENCH(BM_UnsharpMask_Zamo);
ZAMO_FILTER_BENCH(BM_UnsharpMask_OpenCv);
ZAMO_FILTER_BENCH(BM_Median3_Zamo);
ZAMO_FILTER_BENCH(BM_Median3_OpenCv);

}  // namespace
