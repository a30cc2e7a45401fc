#pragma once

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/Parallel.h"
#include "document/Layer.h"

// The filter benchmarks' photo-sized layer: 8000 x 6000 RGBA of seeded
// noise, and the loop that restores it untimed before each run of the
// operation, on all cores (argument 0) or one (argument 1).
namespace zamo::bench {

inline constexpr int FilterW = 8000, FilterH = 6000;

inline const std::vector<uint8_t>& FilterSource() {
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> px(static_cast<size_t>(FilterW) * FilterH * 4);
        std::mt19937 random(3);
        for (auto& b : px) b = static_cast<uint8_t>(random() & 0xFF);
        return px;
    }();
    return pixels;
}

template <typename Op>
void RunOnFilterLayer(benchmark::State& state, const char* who, Op op) {
    const bool serial = state.range(0) == 1;
    ScopedForceSerial force(serial);
    auto layer = Layer::WithPixels("bench", FilterW, FilterH, FilterSource(), LayerType::Raster);
    for (auto _ : state) {
        state.PauseTiming();
        layer->Pixels = FilterSource();
        state.ResumeTiming();
        op(*layer);
        benchmark::DoNotOptimize(layer->Pixels.data());
    }
    state.SetLabel(std::string(who) + (serial ? " one core" : " all cores"));
}

}  // namespace zamo::bench
