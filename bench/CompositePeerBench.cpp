// Ten raster layers composited whole at 4096 x 4096 and 8192 x 8192 (about
// 0.7 and 2.7 GB of layers: run one size per process on a shared machine),
// by Zamo and by libvips (vips_composite over the same bytes, written to
// memory) in the same run. An opaque noise bottom layer under nine layers of
// noise with blocks of holes or a varying partial alpha, all Normal, or with
// the middle one in Soft Light (the second argument). Zamo writes into a
// fresh zeroed image (third argument 0) or replaces the pixels of a buffer
// the caller keeps (1). floor_ms is every layer's bytes read once and the output's
// written once on all cores, x_floor Zamo's median over it.
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "PeerBench.h"
#include "VipsPeer.h"
#include "composite/CompositeOps.h"
#include "core/Parallel.h"

namespace zamo {
namespace {

constexpr int32_t kLayers = 10;
constexpr int32_t kSoftLightLayer = 5;

uint32_t Hash(uint64_t v) {
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdull;
    v ^= v >> 33;
    return static_cast<uint32_t>(v);
}

std::shared_ptr<Layer> NoiseLayer(int32_t side, int32_t index) {
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4);
    ParallelFor(0, side, [&](int64_t first, int64_t end) {
        for (int64_t y = first; y < end; ++y) {
            for (int64_t x = 0; x < side; ++x) {
                uint8_t* p = pixels.data() + (static_cast<size_t>(y) * side + x) * 4;
                const uint32_t v = Hash((static_cast<uint64_t>(index) << 40) ^ (static_cast<uint64_t>(y) << 20) ^ x);
                p[0] = static_cast<uint8_t>(v);
                p[1] = static_cast<uint8_t>(v >> 8);
                p[2] = static_cast<uint8_t>(v >> 16);
                if (index == 0)
                    p[3] = 255;
                else if (index % 2 == 1)
                    p[3] = ((x / (97 + index) + y / (61 + index)) % 3 == 0) ? 0 : 255;
                else
                    p[3] = static_cast<uint8_t>(128 + (v >> 25));
            }
        }
    });
    auto layer = Layer::WithPixels("Layer", static_cast<uint32_t>(side), static_cast<uint32_t>(side), std::move(pixels),
                                   LayerType::Raster);
    layer->Id = static_cast<uint64_t>(index) + 1;
    return layer;
}

struct Stack {
    int32_t Side = 0;
    LayerList Layers;
};

// One stack at a time: the larger one alone is 2.7 GB.
Stack& SharedStack(int32_t side) {
    static Stack stack;
    if (stack.Side != side) {
        stack.Layers.clear();
        stack.Side = side;
        for (int32_t i = 0; i < kLayers; ++i) stack.Layers.push_back(NoiseLayer(side, i));
    }
    return stack;
}

// The stack through vips_composite, evaluated into a fresh memory buffer.
void VipsComposite(const Stack& stack, bool softLight) {
    std::vector<VipsImage*> in;
    for (const auto& layer : stack.Layers) in.push_back(VipsImageOver(layer->Pixels, stack.Side, stack.Side));
    std::vector<int> modes(kLayers - 1, VIPS_BLEND_MODE_OVER);
    if (softLight) modes[kSoftLightLayer - 1] = VIPS_BLEND_MODE_SOFT_LIGHT;
    VipsImage* out = nullptr;
    if (vips_composite(in.data(), &out, kLayers, modes.data(), nullptr) != 0) vips_error_exit("vips_composite");
    VipsImage* bytes = nullptr;
    if (vips_cast_uchar(out, &bytes, nullptr) != 0) vips_error_exit("vips_cast_uchar");
    VipsEvaluate(bytes);
    g_object_unref(out);
    for (VipsImage* image : in) g_object_unref(image);
}

// Seconds to read every layer's bytes and write the output's once, rows in
// parallel: the median of five.
double FloorSeconds(const Stack& stack, std::vector<uint8_t>& output) {
    const auto side = static_cast<size_t>(stack.Side);
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        runs.push_back(PeerTimings::Time([&] {
            std::atomic<uint64_t> total{0};
            ParallelFor(0, stack.Side, [&](int64_t first, int64_t end) {
                uint64_t sum = 0;
                for (const auto& layer : stack.Layers) {
                    const auto* words = reinterpret_cast<const uint64_t*>(layer->Pixels.data());
                    for (size_t w = static_cast<size_t>(first) * side / 2; w < static_cast<size_t>(end) * side / 2; ++w)
                        sum += words[w];
                }
                std::memset(output.data() + static_cast<size_t>(first) * side * 4, static_cast<int>(sum & 1),
                            static_cast<size_t>(end - first) * side * 4);
                total += sum;
            });
            benchmark::DoNotOptimize(total.load());
        }));
    }
    return Percentile(runs, 0.5);
}

void BM_CompositeTenLayers(benchmark::State& state) {
    StartVips();
    const auto side = static_cast<int32_t>(state.range(0));
    const bool softLight = state.range(1) != 0;
    const bool kept = state.range(2) != 0;
    Stack& stack = SharedStack(side);
    stack.Layers[kSoftLightLayer]->BlendMode = softLight ? BlendMode::SoftLight : BlendMode::Normal;
    std::vector<uint8_t> output(static_cast<size_t>(side) * side * 4);
    const double floor = FloorSeconds(stack, output);

    PeerTimings timings;
    for (auto _ : state) {
        timings.Iterate(
            state,
            [&] {
                if (kept) {
                    CompositeOps::CompositeTiled(stack.Layers, {}, side, side, output);
                    benchmark::DoNotOptimize(output.data());
                } else {
                    std::vector<uint8_t> image = CompositeOps::CompositeTiled(stack.Layers, {}, side, side);
                    benchmark::DoNotOptimize(image.data());
                }
            },
            [&] { VipsComposite(stack, softLight); });
    }
    timings.Report(state, "vips");
    state.counters["floor_ms"] = floor * 1000;
    state.counters["x_floor"] = state.counters["zamo_ms"] / (floor * 1000);
}
BENCHMARK(BM_CompositeTenLayers)
    ->ArgNames({"side", "softlight", "kept"})
    ->ArgsProduct({{4096, 8192}, {0, 1}, {0, 1}})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
