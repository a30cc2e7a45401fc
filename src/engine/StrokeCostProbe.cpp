/*
 * Paints a diagonal stroke on a temporary engine and measures how long its last segments and one
 * composite take. The warm-up segments and a first composite run before the clock starts, which
 * keeps their cost out of the figure. Both composites go through CompositeProbe and write into the
 * same buffer, allocated ahead of the timing.
 */
#include "engine/StrokeCostProbe.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "brush/BrushTip.h"
#include "core/Numerics.h"
#include "engine/Engine.h"

namespace zamo::StrokeCostProbe {

namespace {

// Composites what the probe stroke dirtied (or the whole canvas) into the
// buffer, as a presentation refresh would.
void CompositeProbe(Engine& engine, std::vector<uint8_t>& buffer, int32_t width, int32_t height) {
    const auto& dirty = engine.GetDocument().DirtyRect;
    if (dirty)
        engine.Rendering().CompositeRegionInto(buffer, dirty->X0, dirty->Y0, dirty->X1, dirty->Y1);
    else
        engine.Rendering().CompositeInto(buffer, 0, 0, width, height);
}

}  // namespace

double TimeStroke(std::string documentName, int32_t width, int32_t height, int32_t layerCount, float step, int warmUp) {
    Engine engine(std::move(documentName), width, height, true);
    // Adds one layer fewer than layerCount: a count of 3 gives Layer_1 and Layer_2.
    for (int32_t i = 1; i < layerCount; ++i) engine.LayerList().AddLayer("Layer_" + std::to_string(i));
    engine.BrushColor = {0, 0, 0, 255};
    BrushTip tip;
    tip.Size = 24;
    tip.Hardness = 0.8f;
    engine.Painting().SetBrushTip(tip);
    float cx = static_cast<float>(width) * 0.5f, cy = static_cast<float>(height) * 0.5f;
    engine.Painting().BeginStroke(cx, cy, 1.0f);
    for (int i = 1; i <= warmUp; ++i) engine.Painting().StrokeTo(cx + step * i, cy + step * i, 1.0f);
    std::vector<uint8_t> buffer(CheckedRgbaBytes(width, height));
    CompositeProbe(engine, buffer, width, height);
    auto start = std::chrono::steady_clock::now();
    // Carries on from the last warm-up point: with warmUp 3 and step 10, the timed points lie 40
    // to 80 pixels from the centre on each axis.
    for (int i = warmUp + 1; i <= warmUp + 5; ++i) engine.Painting().StrokeTo(cx + step * i, cy + step * i, 1.0f);
    CompositeProbe(engine, buffer, width, height);
    double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The clock has already been read, so ending the stroke is not counted.
    engine.Painting().EndStroke();
    return std::max(0.1, elapsed);
}

}  // namespace zamo::StrokeCostProbe
