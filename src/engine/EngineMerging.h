#pragma once

#include <cstdint>

namespace zamo {

class Document;
class Engine;

// Layers of one document composited into one raster layer: Flatten Image,
// Merge Visible and Merge Down. Each commits the queued strokes first,
// records one history entry and rebuilds the tile mirror.
class EngineMerging {
public:
    explicit EngineMerging(Engine& engine) : engine_(engine) {}
    EngineMerging(const EngineMerging&) = delete;
    EngineMerging& operator=(const EngineMerging&) = delete;

    // The whole stack as displayed becomes one raster layer "Flattened"
    // ("Flatten Image").
    void FlattenLayers();
    // The visible top-level pixel layers become one raster layer "Merged" of
    // their own composite ("Merge Visible"); false when fewer than two. The
    // visible groups and adjustment layers between them go in too, and those
    // below them when the merged layers would look otherwise over them, so
    // the canvas stays as it was.
    bool MergeVisible();
    // Composites the raster layer onto the raster layer below it in canvas
    // space (mask, opacity, fill, mode and effects applied, the lower layer
    // grown to hold the result) and removes it ("Merge Down"). False when
    // there is no raster layer below, either is not raster, or the lower one
    // is locked.
    bool MergeDown(uint64_t upperLayerId);

private:
    Document& Doc() const;

    Engine& engine_;
};

}  // namespace zamo
