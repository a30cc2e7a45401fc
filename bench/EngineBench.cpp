// The engine's bookkeeping around every edit at the sizes the editor meets:
// undo and redo of a stroke and of a deletion over 20 layers of 4096 x 4096,
// the tile resync after a one-pixel edit of a 16384 x 16384 layer, a
// preview snapshot after a one-tile edit, and the layers panel's thumbnails
// of the most one-pixel layers a PSD holds.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Engine.h"

namespace zamo {

// The benchmarks edit pixels the way tools do, behind the engine's back.
struct EngineTestAccess {
    static Document& Doc(Engine& engine) { return *engine.document_; }
};

namespace {

// Marks one pixel of the layer at index as painted.
void PaintPixel(Engine& engine, int32_t index, int32_t x, int32_t y, uint8_t value) {
    Document& doc = EngineTestAccess::Doc(engine);
    Layer& layer = *doc.Layers[static_cast<size_t>(index)];
    layer.SetPixel(x, y, Rgba{value, value, value, 255});
    doc.MarkLayerPixelsChanged(layer, {x, y, x + 1, y + 1});
}

// A canvas of 4096 x 4096 with 20 opaque layers and one stroke in the
// history.
std::unique_ptr<Engine> TwentyLayers() {
    auto engine = std::make_unique<Engine>("bench", 4096, 4096, false);
    Document& doc = EngineTestAccess::Doc(*engine);
    for (int i = 1; i < 20; ++i) {
        auto layer = Layer::NewBlank("L", 4096, 4096);
        layer->Id = doc.AllocateLayerId();
        doc.Layers.push_back(layer);
    }
    engine->Rendering().ResetTileLayersFromDocument();
    engine->Rendering().SyncTileLayers();
    PendingHistoryItem item;
    item.LayerId = doc.Layers[10]->Id;
    item.Before.assign(64 * 64 * 4, 255);
    item.After.assign(64 * 64 * 4, 0);
    item.Label = "Brush Stroke (Round)";
    item.Rect = PixelRect{100, 100, 164, 164};
    engine->History().EnqueueStrokeHistory(std::move(item));
    engine->History().CommitPendingStrokeHistory();
    return engine;
}

void BM_UndoRedoStroke20Layers4096(benchmark::State& state) {
    auto engine = TwentyLayers();
    for (auto _ : state) {
        engine->History().Undo();
        engine->Rendering().SyncTileLayers();
        engine->History().Redo();
        engine->Rendering().SyncTileLayers();
    }
}
BENCHMARK(BM_UndoRedoStroke20Layers4096)->Unit(benchmark::kMillisecond);

// Undoing a deletion brings back a copy of the layer: only that one is
// mirrored anew, the other nineteen keep their tiles.
void BM_UndoRedoDelete20Layers4096(benchmark::State& state) {
    auto engine = TwentyLayers();
    engine->LayerList().DeleteLayer(engine->GetDocument().Layers[10]->Id);
    for (auto _ : state) {
        engine->History().Undo();
        engine->Rendering().SyncTileLayers();
        engine->History().Redo();
        engine->Rendering().SyncTileLayers();
    }
}
BENCHMARK(BM_UndoRedoDelete20Layers4096)->Unit(benchmark::kMillisecond);

void BM_OnePixelResync16384(benchmark::State& state) {
    Engine engine("bench", 16384, 16384, true);
    engine.Rendering().SyncTileLayers();
    const uint64_t id = engine.GetDocument().Layers[0]->Id;
    uint8_t value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PaintPixel(engine, 0, 9000, 9000, ++value);
        state.ResumeTiming();
        engine.Rendering().SyncTileLayers();
    }
    // Only the tile under the pixel was copied again: its generation counts
    // every iteration, every other tile kept the one of the first sync.
    const int64_t touched = TiledLayer::KeyOf(9000 / 256, 9000 / 256);
    state.counters["touched_tile_generation"] = static_cast<double>(engine.Rendering().TileGeneration(id, touched));
    state.counters["other_tile_generation"] =
        static_cast<double>(engine.Rendering().TileGeneration(id, TiledLayer::KeyOf(0, 0)));
}
BENCHMARK(BM_OnePixelResync16384)->Unit(benchmark::kMicrosecond);

void BM_SnapshotAfterOneTileEdit4096(benchmark::State& state) {
    Engine engine("bench", 4096, 4096, false);
    engine.Rendering().CreatePreviewSnapshot();
    uint8_t value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PaintPixel(engine, 0, 3000, 1000, ++value);
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine.Rendering().CreatePreviewSnapshot());
    }
}
BENCHMARK(BM_SnapshotAfterOneTileEdit4096)->Unit(benchmark::kMicrosecond);

// Every thumbnail of 32,767 one-pixel layers, each asked for after its
// layer changed, as the layers panel asks for them after an open: each
// costs its layer alone, not a pass over every layer.
void BM_ThumbnailsOf32767OnePixelLayers(benchmark::State& state) {
    Engine engine("bench", 1000, 1000, true);
    Document& doc = EngineTestAccess::Doc(engine);
    for (int i = 1; i < 32767; ++i) {
        auto layer = Layer::NewBlank("L", 1, 1);
        layer->Id = doc.AllocateLayerId();
        doc.Layers.push_back(layer);
    }
    engine.Rendering().SyncTileLayers();
    uint8_t value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++value;
        for (int32_t i = 1; i < 32767; ++i) PaintPixel(engine, i, 0, 0, value);
        state.ResumeTiming();
        for (const auto& layer : doc.Layers)
            benchmark::DoNotOptimize(engine.Thumbnails().GetLayerThumbnail(layer->Id, 48));
    }
}
BENCHMARK(BM_ThumbnailsOf32767OnePixelLayers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
