// KRA save of ten photographic 4000 x 3000 paint layers (480 MB of raw
// pixels) into memory, as the editor streams it to its file: the layers'
// tiles, the merged image and the archive around them. Counters: the file
// size in MB and the raw pixel bytes per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BenchPhotograph.h"
#include "core/Files.h"
#include "document/Layer.h"
#include "io/ExchangeFormats.h"
#include "io/kra/IKraExchange.h"

namespace zamo {
namespace {

constexpr uint32_t Width = 4000;
constexpr uint32_t Height = 3000;
constexpr int LayerCount = 10;

void BM_KraSave(benchmark::State& state) {
    LayerList layers;
    for (int i = 0; i < LayerCount; ++i) {
        layers.push_back(Layer::WithPixels("Layer " + std::to_string(i + 1), Width, Height,
                                           bench::Photographic(i, Width, Height), LayerType::Raster));
        layers.back()->Id = static_cast<uint64_t>(i + 1);
    }
    const std::vector<uint8_t> composite = layers.back()->Pixels;
    size_t size = 0;
    for (auto _ : state) {
        MemorySink sink;
        ExchangeFormats::Kra()->SaveKraToStream(layers, Width, Height, composite, "bench", sink, std::nullopt);
        size = sink.Bytes().size();
        benchmark::DoNotOptimize(sink.Bytes().data());
    }
    state.counters["file_mb"] = static_cast<double>(size) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * LayerCount * Width * Height * 4);
}
BENCHMARK(BM_KraSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
}  // namespace zamo
