#pragma once

// A photo-sized document for the shell benchmarks: an opaque background and
// layers-1 overlapping translucent rectangles, each on a layer of its own,
// stepping `step` pixels right (and 0.6 x step down) per layer.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"

namespace zamo {

inline std::unique_ptr<EngineService> BenchLayeredDocument(IUiDispatcher& ui, uint32_t width, uint32_t height,
                                                           int32_t layers, int32_t step) {
    auto service = std::make_unique<EngineService>(ui, width, height);
    Engine& engine = MutableEngine(service);
    engine.Painting().DrawRect(0, 0, static_cast<float>(width), static_cast<float>(height), {240, 240, 235, 255}, true,
                               1);
    for (int32_t i = 1; i < layers; ++i) {
        engine.LayerList().AddLayer("Layer " + std::to_string(i));
        const auto at = static_cast<float>(i * step);
        const auto red = static_cast<uint8_t>(i * 250 / layers);
        engine.Painting().DrawRect(at, at * 0.6f, at + 2500, at * 0.6f + 2000, {red, 80, 160, 180}, true, 1);
    }
    return service;
}

}  // namespace zamo
