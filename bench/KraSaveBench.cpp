// KRA save of ten photographic 4000 x 3000 paint layers (480 MB of raw
// pixels) into memory, as the editor streams it to its file: the layers'
// tiles, the merged image and the archive around them (BM_KraSave), and the
// saved file opened again (BM_KraOpen). Counters: the file size in MB, the
// layers read back, what the open adds to the process's peak memory
// (peak_mb, the layers' own pixels being 458 MB) and the raw pixel bytes
// per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "BenchOwnPeak.h"
#include "BenchPhotograph.h"
#include "core/Files.h"
#include "document/Layer.h"
#include "io/ExchangeFormats.h"
#include "io/kra/IKraExchange.h"
#include "io/kra/KraImportResult.h"

namespace zamo {
namespace {

constexpr uint32_t Width = 4000;
constexpr uint32_t Height = 3000;
constexpr int LayerCount = 10;

LayerList PaintLayers() {
    LayerList layers;
    for (int i = 0; i < LayerCount; ++i) {
        layers.push_back(Layer::WithPixels("Layer " + std::to_string(i + 1), Width, Height,
                                           bench::Photographic(i, Width, Height), LayerType::Raster));
        layers.back()->Id = static_cast<uint64_t>(i + 1);
    }
    return layers;
}

std::vector<uint8_t> Saved(const LayerList& layers) {
    MemorySink sink;
    ExchangeFormats::Kra()->SaveKraToStream(layers, Width, Height, layers.back()->Pixels, "bench", sink, std::nullopt);
    return sink.Take();
}

void BM_KraSave(benchmark::State& state) {
    const LayerList layers = PaintLayers();
    size_t size = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> file = Saved(layers);
        size = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_mb"] = static_cast<double>(size) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * LayerCount * Width * Height * 4);
}
BENCHMARK(BM_KraSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The same file opened from memory into layers, as the editor opens it.
void BM_KraOpen(benchmark::State& state) {
    const std::vector<uint8_t> file = Saved(PaintLayers());
    size_t layers = 0;
    double peak = 0;
    for (auto _ : state) {
        peak = std::max(peak, OwnPeakMb([&] {
                            const KraImportResult result = ExchangeFormats::Kra()->ImportKraDocumentFromBytes(file);
                            layers = result.Layers.size();
                            benchmark::DoNotOptimize(result.Layers.data());
                        }));
    }
    state.counters["layers"] = static_cast<double>(layers);
    state.counters["peak_mb"] = peak;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * LayerCount * Width * Height * 4);
}
BENCHMARK(BM_KraOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
}  // namespace zamo
