// 10,000 shapes of mixed kinds (rectangles, ellipses, stars, polygons,
// arrows, hearts, lines and free paths with strokes, turns and translucent
// fills) redrawn on a 4096 x 4096 vector layer: on every core in bands of
// rows, and on one core (argument 1), which gives the same bytes.
#include <benchmark/benchmark.h>

#include "../tests/vector/MixedShapes.h"
#include "core/Parallel.h"
#include "vector/VectorLayerRaster.h"

namespace {

void RasterizeMixedLayer(benchmark::State& state) {
    const bool oneCore = state.range(0) != 0;
    auto layer = zamo::Layer::NewVector("bench", 4096, 4096);
    std::get<zamo::VectorData>(layer->Data).Shapes = zamo::vector::test::MixedShapes(10000, 4096, 4096);
    const zamo::ScopedForceSerial serial(oneCore);
    for (auto _ : state) {
        zamo::vector::VectorOps::ClearVectorBg(*layer);
        zamo::vector::VectorOps::RasterizeVectorLayer(*layer);
        benchmark::DoNotOptimize(layer->Pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(RasterizeMixedLayer)->ArgName("one_core")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
