// A quarter turn and a bilinear halving of a one-layer 4000 x 3000 document
// (history snapshots included, as the editor runs them), beside libvips
// turning (vips_rot) and resizing (vips_resize with the linear kernel) the
// same pixels into memory in the same run.
#include <vector>

#include "PeerBench.h"
#include "VipsPeer.h"
#include "document/DocumentTransforms.h"

namespace zamo {
namespace {

constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;

std::vector<uint8_t> Pattern() {
    std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 31 + i / 4096);
    return pixels;
}

// Argument 0: rotate 90 degrees clockwise; 1: bilinear resize to half.
void BM_TransformBesideVips(benchmark::State& state) {
    StartVips();
    const bool resize = state.range(0) != 0;
    const std::vector<uint8_t> pixels = Pattern();
    PeerTimings timings;
    for (auto _ : state) {
        state.PauseTiming();
        Document doc("bench", kWidth, kHeight, false);
        auto layer = Layer::WithPixels("L", kWidth, kHeight, pixels, LayerType::Raster);
        layer->Id = doc.AllocateLayerId();
        doc.Layers.push_back(layer);
        state.ResumeTiming();
        timings.Iterate(
            state,
            [&] {
                if (resize)
                    DocumentTransforms::ResizeImage(doc, kWidth / 2, kHeight / 2, true);
                else
                    DocumentTransforms::TransformDocument(doc, DocumentTransform::Rotate90Clockwise);
            },
            [&] {
                VipsImage* in = VipsImageOver(pixels, kWidth, kHeight);
                VipsImage* out = nullptr;
                const int failed = resize ? vips_resize(in, &out, 0.5, "kernel", VIPS_KERNEL_LINEAR, nullptr)
                                          : vips_rot(in, &out, VIPS_ANGLE_D90, nullptr);
                if (failed) vips_error_exit("vips");
                VipsEvaluate(out);
                g_object_unref(in);
            });
    }
    timings.Report(state, "vips");
}
BENCHMARK(BM_TransformBesideVips)
    ->ArgNames({"resize"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
