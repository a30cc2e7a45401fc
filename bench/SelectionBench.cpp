// Selection masks at 8000 x 6000: feather of radius 50, grow of 20 and a
// magic-wand region on a photo-like buffer. OpenCV does the same in the same
// iterations for the ratio: the feather as its exact distance transform with
// the same ramp, the grow as a dilation by a cross repeated (the city-block
// distance ours uses).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "PeerBench.h"
#include "core/Parallel.h"
#include "engine/SelectionOps.h"

namespace zamo {
namespace {

constexpr uint32_t W = 8000, H = 6000;

// An ellipse and a rectangle, as a drawn selection would be.
const SelectionMask& Mask() {
    static const SelectionMask mask = [] {
        SelectionMask m = SelectionOps::CreateEllipseMask(W, H, 3000, 3000, 2000, 1500);
        const SelectionMask r = SelectionOps::CreateRectMask(W, H, 4500, 1000, 7000, 5000);
        return SelectionOps::CombineMasks(&m, r, SelectionMode::Add);
    }();
    return mask;
}

// Ours on all cores (serial:0) or one (serial:1), each iteration beside
// OpenCV on as many threads doing the same.
void BM_Feather50(benchmark::State& state) {
    const bool serial = state.range(0) != 0;
    const ScopedForceSerial force(serial);
    cv::setNumThreads(serial ? 1 : -1);  // -1: OpenCV's own default, all cores
    PeerTimings timings;
    for (auto _ : state) {
        SelectionMask m = Mask();
        cv::Mat dst;
        timings.Iterate(
            state, [&] { SelectionOps::FeatherMask(m, W, H, 50.0f); },
            [&] {
                // The same feather: the exact Euclidean distance to the
                // selection, ramped by smoothstep within the radius.
                cv::Mat src(H, W, CV_8UC1, const_cast<uint8_t*>(Mask().data()));
                cv::Mat outside, distance;
                cv::compare(src, 0, outside, cv::CMP_EQ);
                cv::distanceTransform(outside, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
                cv::Mat t = 1.0 - cv::min(distance * (1.0 / 50.0), 1.0);
                cv::Mat ramp = t.mul(t).mul(3.0 - 2.0 * t) * 255.0;
                ramp.convertTo(dst, CV_8U);
                src.copyTo(dst, src);
            });
        benchmark::DoNotOptimize(m.data());
        benchmark::DoNotOptimize(dst.data);
    }
    timings.Report(state, "opencv");
}
BENCHMARK(BM_Feather50)->ArgName("serial")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Grow20(benchmark::State& state) {
    const bool serial = state.range(0) != 0;
    const ScopedForceSerial force(serial);
    cv::setNumThreads(serial ? 1 : -1);  // -1: OpenCV's own default, all cores
    const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(3, 3));
    PeerTimings timings;
    for (auto _ : state) {
        SelectionMask m = Mask();
        cv::Mat dst;
        timings.Iterate(
            state, [&] { SelectionOps::GrowMask(m, W, H, 20); },
            [&] {
                cv::Mat src(H, W, CV_8UC1, const_cast<uint8_t*>(Mask().data()));
                cv::dilate(src, dst, cross, cv::Point(-1, -1), 20);
            });
        benchmark::DoNotOptimize(m.data());
        benchmark::DoNotOptimize(dst.data);
    }
    timings.Report(state, "opencv");
}
BENCHMARK(BM_Grow20)->ArgName("serial")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MagicWandPhoto(benchmark::State& state) {
    // Smooth gradients with a little noise: a sky-like region around the seed.
    static const std::vector<uint8_t> photo = [] {
        std::vector<uint8_t> p(static_cast<size_t>(W) * H * 4);
        uint32_t noise = 12345;
        for (uint32_t y = 0; y < H; ++y)
            for (uint32_t x = 0; x < W; ++x) {
                noise = noise * 1664525u + 1013904223u;
                uint8_t* px = p.data() + (static_cast<size_t>(y) * W + x) * 4;
                px[0] = static_cast<uint8_t>(x * 255 / W);
                px[1] = static_cast<uint8_t>(y * 255 / H);
                px[2] = static_cast<uint8_t>(128 + (noise >> 29));
                px[3] = 255;
            }
        return p;
    }();
    for (auto _ : state) benchmark::DoNotOptimize(SelectionOps::MagicWandMask(photo, W, H, 4000, 3000, 32).data());
}
BENCHMARK(BM_MagicWandPhoto)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
