#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Engine.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"

namespace zamo::test {

// The active layer as the canvas shows it: its extent and the canvas's
// pixels, transparent where the layer does not reach, and its paint's maps.
struct SeenLayer {
    uint32_t Width = 0, Height = 0;
    float OffsetX = 0, OffsetY = 0;
    std::vector<uint8_t> Canvas;
    // Wet paint's maps, as the layer holds them.
    std::optional<std::vector<uint8_t>> Wetness, Heights;
    bool operator==(const SeenLayer&) const = default;

    static SeenLayer Of(const EngineService& engine) {
        const Document& doc = engine.Engine().GetDocument();
        const Layer& layer = *doc.ActiveLayerRef();
        SeenLayer seen{layer.Width,
                       layer.Height,
                       layer.OffsetX,
                       layer.OffsetY,
                       std::vector<uint8_t>(static_cast<size_t>(doc.Width) * doc.Height * 4, 0),
                       layer.WetnessMap,
                       layer.Heightmap};
        for (uint32_t y = 0; y < layer.Height; ++y)
            for (uint32_t x = 0; x < layer.Width; ++x) {
                const int64_t cx = x + static_cast<int64_t>(layer.OffsetX);
                const int64_t cy = y + static_cast<int64_t>(layer.OffsetY);
                if (cx < 0 || cy < 0 || cx >= doc.Width || cy >= doc.Height) continue;
                std::copy_n(layer.Pixels.begin() + (static_cast<size_t>(y) * layer.Width + x) * 4, 4,
                            seen.Canvas.begin() + (static_cast<size_t>(cy) * doc.Width + cx) * 4);
            }
        return seen;
    }
};

// The active layer made 48 x 32 at (20, 16), or the whole canvas, checkered
// in 4-pixel squares of clear and opaque colour (red and blue in turn), with
// no history.
inline void MakePatchyLayer(EngineService& engine, bool wholeCanvas = false) {
    Engine& e = MutableEngine(engine);
    const Document& doc = e.GetDocument();
    Layer& layer = *e.MutableDocument().ActiveLayerRef();
    layer.Width = wholeCanvas ? doc.Width : 48;
    layer.Height = wholeCanvas ? doc.Height : 32;
    layer.OffsetX = wholeCanvas ? 0 : 20;
    layer.OffsetY = wholeCanvas ? 0 : 16;
    layer.Pixels.assign(static_cast<size_t>(layer.Width) * layer.Height * 4, 0);
    for (uint32_t y = 0; y < layer.Height; ++y)
        for (uint32_t x = 0; x < layer.Width; ++x) {
            if ((x / 4 + y / 4) % 2) continue;
            const bool red = (x / 8 + y / 8) % 2;
            uint8_t* p = layer.Pixels.data() + (static_cast<size_t>(y) * layer.Width + x) * 4;
            p[0] = red ? 220 : static_cast<uint8_t>(x * 3);
            p[1] = red ? 30 : static_cast<uint8_t>(y * 5);
            p[2] = red ? 40 : 200;
            p[3] = 255;
        }
    e.Rendering().ResetTileLayersFromDocument();
}

// Pixels of after that differ from before, and those that change where
// they may not: outside the selection, or, with the transparency lock, any
// pixel's coverage and any clear pixel at all.
struct StrokeReach {
    size_t Changed = 0, Strayed = 0;

    static StrokeReach Of(const SeenLayer& before, const SeenLayer& after, const std::vector<uint8_t>* selection,
                          bool transparencyLocked) {
        StrokeReach reach;
        for (size_t i = 0; i < before.Canvas.size(); i += 4) {
            const bool same = std::equal(&before.Canvas[i], &before.Canvas[i] + 4, &after.Canvas[i]);
            if (!same) ++reach.Changed;
            bool kept = same || !selection || (*selection)[i / 4];
            if (transparencyLocked)
                kept = kept && after.Canvas[i + 3] == before.Canvas[i + 3] && (before.Canvas[i + 3] || same);
            if (!kept) ++reach.Strayed;
        }
        return reach;
    }
};

}  // namespace zamo::test
