// The document model's whole-list and whole-layer operations at the sizes the
// editor meets: hierarchy checks over 1000 layers nested 8 deep, a thumbnail
// of a 4096 x 4096 layer and the deep copy a history snapshot makes of it.
//
// BM_LookUpEveryLayer/N: N layers each found by id once, as the layers
// panel's rows do on a refresh. Through the document's id index this grows
// with N (13 us at 1024 layers); a scan per lookup grew with N squared
// (0.4 ms at 1024; half of a 500-layer panel refresh, 0.49 ms then, 0.25 ms
// now).
#include <benchmark/benchmark.h>

#include <memory>

#include "document/Document.h"
#include "document/LayerThumbnail.h"

namespace {

// 125 stacks of a leaf inside seven nested groups, in post-order.
std::unique_ptr<zamo::Document> NestedDocument() {
    auto doc = std::make_unique<zamo::Document>("bench", 64, 64, true);
    doc->Layers.clear();
    uint64_t id = 1;
    for (int stack = 0; stack < 125; ++stack) {
        for (int depth = 0; depth < 8; ++depth) {
            auto layer = zamo::Layer::NewTransparent("L", 1, 1);
            layer->Id = id;
            if (depth > 0) {
                layer->Type = zamo::LayerType::Group;
                layer->IsGroup = true;
            }
            if (depth < 7) layer->ParentId = id + 1;
            doc->Layers.push_back(layer);
            ++id;
        }
    }
    return doc;
}

void BM_ValidateLayerHierarchy(benchmark::State& state) {
    auto doc = NestedDocument();
    for (auto _ : state) doc->ValidateLayerHierarchy();
}
BENCHMARK(BM_ValidateLayerHierarchy)->Unit(benchmark::kMicrosecond);

void BM_SubtreeRange(benchmark::State& state) {
    auto doc = NestedDocument();
    // The outermost group of the last stack: its range starts 7 layers below.
    const uint64_t id = doc->Layers.back()->Id;
    for (auto _ : state) benchmark::DoNotOptimize(doc->SubtreeRange(id));
}
BENCHMARK(BM_SubtreeRange)->Unit(benchmark::kMicrosecond);

std::unique_ptr<zamo::Document> FlatDocument(int64_t layers) {
    auto doc = std::make_unique<zamo::Document>("bench", 64, 64, true);
    doc->Layers.clear();
    for (int64_t i = 0; i < layers; ++i) {
        auto layer = zamo::Layer::NewTransparent("L", 1, 1);
        layer->Id = static_cast<uint64_t>(i + 1);
        doc->Layers.push_back(layer);
    }
    return doc;
}

void BM_LookUpEveryLayer(benchmark::State& state) {
    auto doc = FlatDocument(state.range(0));
    for (auto _ : state)
        for (const auto& layer : doc->Layers) benchmark::DoNotOptimize(doc->GetLayerById(layer->Id));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LookUpEveryLayer)->RangeMultiplier(2)->Range(128, 1024)->Unit(benchmark::kMicrosecond)->Complexity();

std::shared_ptr<zamo::Layer> LargeLayer() {
    auto layer = zamo::Layer::NewBlank("big", 4096, 4096);
    for (size_t i = 3; i < layer->Pixels.size(); i += 4 * 7) layer->Pixels[i] = 0;
    return layer;
}

void BM_ThumbnailSampled(benchmark::State& state) {
    auto layer = LargeLayer();
    for (auto _ : state) benchmark::DoNotOptimize(zamo::Helpers::ThumbnailSampled(layer->Pixels, 4096, 4096, 64, 64));
}
BENCHMARK(BM_ThumbnailSampled)->Unit(benchmark::kMillisecond);

void BM_CloneLayer(benchmark::State& state) {
    auto layer = LargeLayer();
    for (auto _ : state) benchmark::DoNotOptimize(zamo::Layer::CloneLayer(*layer));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(layer->Pixels.size()));
}
BENCHMARK(BM_CloneLayer)->Unit(benchmark::kMillisecond);

}  // namespace
