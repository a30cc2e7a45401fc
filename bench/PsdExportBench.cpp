// PSD export of an 8000 x 6000 document with 50 layers, on all cores and on
// one (serial:1). Full-canvas layers would hold 9.6 GB of pixels, more than a
// shared machine should give one benchmark, so each layer is 1600 x 1200 (a
// twenty-fifth of the canvas) at its own place over it, with photographic
// noise that packs little; the composite is the full canvas. Counters: the
// file size in MB and the raw pixel bytes per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Parallel.h"
#include "document/Layer.h"
#include "io/psd/PsdExporter.h"

namespace zamo {
namespace {

constexpr int32_t CanvasWidth = 8000;
constexpr int32_t CanvasHeight = 6000;
constexpr uint32_t LayerWidth = 1600;
constexpr uint32_t LayerHeight = 1200;
constexpr int LayerCount = 50;

std::vector<uint8_t> Shaded(uint32_t w, uint32_t h, uint32_t seed) {
    std::vector<uint8_t> pixels(size_t{w} * h * 4);
    uint32_t state = 0x9E3779B9u ^ (seed * 7919 + 1);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            uint8_t* p = pixels.data() + (size_t{y} * w + x) * 4;
            const double shade = 0.5 + 0.5 * std::sin((x + seed * 97) * 0.004) * std::cos(y * 0.003);
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::clamp(
                    static_cast<int>(shade * (180 + 25 * c)) + static_cast<int>((state >> (8 * c)) & 15) - 8, 0, 255));
            p[3] = 255;
        }
    return pixels;
}

struct Document {
    LayerList Layers;
    std::vector<uint8_t> Composite;
    uint64_t RawBytes = 0;
};

const Document& Sample() {
    static const Document doc = [] {
        Document d;
        for (int i = 0; i < LayerCount; ++i) {
            auto layer =
                Layer::WithPixels("Layer " + std::to_string(i), LayerWidth, LayerHeight,
                                  Shaded(LayerWidth, LayerHeight, static_cast<uint32_t>(i)), LayerType::Raster);
            layer->OffsetX = static_cast<float>((i % 5) * LayerWidth);
            layer->OffsetY = static_cast<float>((i / 5 % 5) * LayerHeight);
            layer->Id = static_cast<uint64_t>(i + 1);
            d.RawBytes += layer->Pixels.size();
            d.Layers.push_back(std::move(layer));
        }
        d.Composite = Shaded(CanvasWidth, CanvasHeight, 99);
        d.RawBytes += d.Composite.size();
        return d;
    }();
    return doc;
}

void BM_PsdExport(benchmark::State& state) {
    const Document& doc = Sample();
    const ScopedForceSerial serial(state.range(0) != 0);
    size_t size = 0;
    for (auto _ : state) {
        std::vector<uint8_t> bytes = psd::PsdExporter::ExportPsdBytes(
            doc.Layers, CanvasWidth, CanvasHeight, doc.Composite, ColorMode::Rgb, BitsPerChannel::Eight, {}, false);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["file_mb"] = static_cast<double>(size) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.RawBytes));
}
BENCHMARK(BM_PsdExport)->ArgName("serial")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zamo
