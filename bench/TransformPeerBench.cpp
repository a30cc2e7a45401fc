// A quarter turn and a bilinear halving of a one-layer 4000 x 3000 document
// (history snapshots included, as the editor runs them), beside libvips
// turning (vips_rot) and resizing (vips_resize with the linear kernel) the
// same pixels into memory in the same run.
#include <vips/vips.h>

#include <vector>

#include "PeerBench.h"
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

void StartVips() {
    static const bool started = VIPS_INIT("zamo_bench_transform_peer") == 0;
    if (!started) vips_error_exit("vips_init");
}

// Runs make(in, &out) over the pixels and evaluates the result into memory.
template <typename Make>
void VipsInto(const std::vector<uint8_t>& pixels, Make make) {
    VipsImage* in = vips_image_new_from_memory(pixels.data(), pixels.size(), kWidth, kHeight, 4, VIPS_FORMAT_UCHAR);
    in->Type = VIPS_INTERPRETATION_sRGB;
    VipsImage* out = nullptr;
    if (make(in, &out) != 0) vips_error_exit("vips");
    size_t size = 0;
    void* memory = vips_image_write_to_memory(out, &size);
    if (!memory) vips_error_exit("vips_image_write_to_memory");
    benchmark::DoNotOptimize(memory);
    g_free(memory);
    g_object_unref(out);
    g_object_unref(in);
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
                VipsInto(pixels, [&](VipsImage* in, VipsImage** out) {
                    return resize ? vips_resize(in, out, 0.5, "kernel", VIPS_KERNEL_LINEAR, nullptr)
                                  : vips_rot(in, out, VIPS_ANGLE_D90, nullptr);
                });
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
