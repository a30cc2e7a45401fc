// The layer stack compositor on a 4096 x 4096 document of 20 raster layers
// (opaque, partly transparent, half-transparent, masked, Multiply, Screen and
// Overlay, two clipped) and a Curves adjustment: the full composite on all
// cores beside a plain read of every layer's bytes (the memory floor of the
// composite), and a 256 x 256 region as a brush stroke's dirty area needs.
// Run on an idle machine: the ratio to the floor needs every core.
// A clipped stack: on a 4000 x 3000 canvas, over an opaque background, a
// 1000 x 800 base with three layers clipped to it, composited whole into a
// buffer the caller keeps.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "composite/CompositeOps.h"
#include "core/Parallel.h"

namespace {

using namespace zamo;

constexpr uint32_t Side = 4096;
constexpr size_t Bytes = size_t{Side} * Side * 4;

// Noise colours; alpha from the shape: 255, 0 outside painted blocks, or a
// fixed value.
enum class Shape { Opaque, Blocks, Half, Soft };

std::shared_ptr<Layer> MakeLayer(uint64_t id, Shape shape, uint32_t seed) {
    std::vector<uint8_t> pixels(Bytes);
    std::mt19937 rng(seed);
    const uint32_t blockX = rng() % 512 + 64;
    const uint32_t blockY = rng() % 512 + 64;
    for (uint32_t y = 0; y < Side; ++y) {
        for (uint32_t x = 0; x < Side; ++x) {
            uint8_t* p = pixels.data() + (static_cast<size_t>(y) * Side + x) * 4;
            const uint32_t v = rng();
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v >> 16);
            switch (shape) {
                case Shape::Opaque: p[3] = 255; break;
                case Shape::Blocks: p[3] = ((x / blockX + y / blockY) % 3 == 0) ? 255 : 0; break;
                case Shape::Half: p[3] = 128; break;
                case Shape::Soft: p[3] = static_cast<uint8_t>(128 + (v >> 25)); break;
            }
        }
    }
    auto layer = Layer::WithPixels("Layer", Side, Side, std::move(pixels), LayerType::Raster);
    layer->Id = id;
    return layer;
}

struct Document {
    LayerList layers;

    Document() {
        uint64_t id = 1;
        layers.push_back(MakeLayer(id++, Shape::Opaque, 1));
        for (uint32_t i = 0; i < 6; ++i) layers.push_back(MakeLayer(id++, Shape::Blocks, 10 + i));
        for (uint32_t i = 0; i < 4; ++i) layers.push_back(MakeLayer(id++, Shape::Half, 20 + i));
        for (uint32_t i = 0; i < 3; ++i) {
            auto masked = MakeLayer(id++, Shape::Blocks, 30 + i);
            std::vector<uint8_t> mask(size_t{Side} * Side);
            for (size_t p = 0; p < mask.size(); ++p) mask[p] = static_cast<uint8_t>(p % Side / 16 + i * 40);
            masked->Mask = std::move(mask);
            masked->MaskBounds = LayerMaskBounds{0, 0, static_cast<int32_t>(Side), static_cast<int32_t>(Side)};
            layers.push_back(masked);
        }
        for (BlendMode mode : {BlendMode::Multiply, BlendMode::Screen, BlendMode::Overlay}) {
            auto layer = MakeLayer(id++, Shape::Soft, 40 + static_cast<uint32_t>(mode));
            layer->BlendMode = mode;
            layers.push_back(layer);
        }
        for (uint32_t i = 0; i < 2; ++i) {
            auto clipped = MakeLayer(id++, Shape::Blocks, 50 + i);
            clipped->ClippingMask = true;
            layers.push_back(clipped);
        }
        layers.push_back(MakeLayer(id++, Shape::Blocks, 60));
        auto curves = std::make_shared<Layer>();
        curves->Id = id++;
        Adjustment adjustment;
        std::vector<uint8_t> table(256);
        for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>(i / 2 + 64);
        adjustment.LutR = adjustment.LutG = adjustment.LutB = table;
        curves->Adjustment = adjustment;
        layers.push_back(curves);
    }
};

const Document& SharedDocument() {
    static const Document document;
    return document;
}

void FullComposite(benchmark::State& state) {
    const Document& document = SharedDocument();
    for (auto _ : state) {
        std::vector<uint8_t> image = CompositeOps::CompositeTiled(document.layers, {}, Side, Side);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 20 * static_cast<int64_t>(Bytes));
}
BENCHMARK(FullComposite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same into a buffer the caller keeps, as the engine's display buffer:
// the bottom layer is opaque, so what the buffer held makes no difference,
// and the page faults of a fresh 64 MiB image are left out.
void FullCompositeIntoBuffer(benchmark::State& state) {
    const Document& document = SharedDocument();
    std::vector<uint8_t> image(Bytes);
    for (auto _ : state) {
        CompositeOps::CompositeTiledIntoRangeCore(document.layers, {}, Side, Side, 0, 0, Side, Side, image, 0,
                                                  static_cast<int32_t>(document.layers.size()));
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 20 * static_cast<int64_t>(Bytes));
}
BENCHMARK(FullCompositeIntoBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every layer's bytes read once, rows in parallel: what the composite cannot
// go below.
void ReadAllLayerBytes(benchmark::State& state) {
    const Document& document = SharedDocument();
    for (auto _ : state) {
        std::atomic<uint64_t> total{0};
        ParallelFor(0, Side, [&](int64_t first, int64_t end) {
            uint64_t sum = 0;
            for (const auto& layer : document.layers) {
                if (layer->Pixels.empty()) continue;
                const auto* words = reinterpret_cast<const uint64_t*>(layer->Pixels.data());
                for (size_t i = static_cast<size_t>(first) * Side / 2; i < static_cast<size_t>(end) * Side / 2; ++i) {
                    sum += words[i];
                }
            }
            total += sum;
        });
        benchmark::DoNotOptimize(total.load());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 20 * static_cast<int64_t>(Bytes));
}
BENCHMARK(ReadAllLayerBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void RegionComposite(benchmark::State& state) {
    const Document& document = SharedDocument();
    std::vector<uint8_t> display(Bytes);
    constexpr int32_t X = 1500;
    constexpr int32_t Y = 2100;
    for (auto _ : state) {
        for (int32_t y = Y; y < Y + 256; ++y) std::memset(display.data() + (size_t{Side} * y + X) * 4, 0, 256 * 4);
        CompositeOps::CompositeTiledIntoRangeCore(document.layers, {}, Side, Side, X, Y, X + 256, Y + 256, display, 0,
                                                  static_cast<int32_t>(document.layers.size()));
        benchmark::DoNotOptimize(display.data());
    }
}
BENCHMARK(RegionComposite)->Unit(benchmark::kMillisecond);

// Noise of the given alpha over width x height at (x, y).
std::shared_ptr<Layer> NoiseLayer(uint64_t id, uint32_t width, uint32_t height, float x, float y, uint8_t alpha,
                                  uint32_t seed) {
    std::vector<uint8_t> pixels(size_t{width} * height * 4);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const uint32_t v = rng();
        pixels[i] = static_cast<uint8_t>(v), pixels[i + 1] = static_cast<uint8_t>(v >> 8);
        pixels[i + 2] = static_cast<uint8_t>(v >> 16), pixels[i + 3] = alpha;
    }
    auto layer = Layer::WithPixels("Layer", width, height, std::move(pixels), LayerType::Raster);
    layer->Id = id;
    layer->OffsetX = x;
    layer->OffsetY = y;
    return layer;
}

void ClippedStack(benchmark::State& state) {
    constexpr int32_t W = 4000, H = 3000;
    static const LayerList layers = [] {
        LayerList list{NoiseLayer(1, W, H, 0, 0, 255, 1), NoiseLayer(2, 1000, 800, 1500, 1100, 200, 2)};
        for (uint32_t i = 0; i < 3; ++i) {
            auto clipped = NoiseLayer(3 + i, 1000, 800, 1500, 1100, 160, 3 + i);
            clipped->ClippingMask = true;
            clipped->BlendMode = i == 1 ? BlendMode::Multiply : BlendMode::Normal;
            list.push_back(clipped);
        }
        return list;
    }();
    std::vector<uint8_t> image(size_t{W} * H * 4);
    for (auto _ : state) {
        CompositeOps::CompositeTiled(layers, {}, W, H, image);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(ClippedStack)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
