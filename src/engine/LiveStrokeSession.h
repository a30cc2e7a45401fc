#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "brush/BuildUpState.h"
#include "brush/WetPaintState.h"
#include "composite/ByteArrayPool.h"
#include "document/Layer.h"
#include "document/Point2.h"
#include "engine/LiveStroke.h"

namespace zamo {

// Everything a stroke painted sample by sample carries from one sample to the
// next: the live stroke with its baseline, the rhythm of its dabs, the wet
// paint on the brush, the Sketch style's trail, the scratch buffer a
// flow-limited stroke paints into, and the composite of the layers below the
// stroke's layer. Empty while no stroke runs; the trail outlives a stroke so
// that the next Sketch stroke on the layer continues it.
class LiveStrokeSession {
public:
    // The composite of the layers below the stroke's layer (canvas-sized), so
    // refreshing the stroke costs the same however many layers lie below it;
    // LayerIndex 0 when there is none.
    struct BelowComposite {
        std::vector<uint8_t> Pixels;
        int32_t LayerIndex = -1;
    };

    LiveStroke Live;
    // One per symmetric branch of the stroke.
    std::vector<BuildUpState> BuildUp;
    // The paint a wet brush carries through one stroke.
    std::optional<WetPaintState> Wet;
    // The Sketch style's last dab positions, in the stroke layer's pixels.
    std::vector<PointF> SketchTrail;
    std::optional<ByteArrayPool::Lease> Scratch;
    bool ScratchActive = false;
    BelowComposite Below;

    bool Running() const { return Live.Running(); }
    // Starts the live stroke's baseline as a copy of the layer's pixels.
    void CaptureBaseline(const Layer& layer);
    // The running stroke's baseline when it belongs to the layer.
    std::optional<std::span<const uint8_t>> BaselineOf(uint64_t layerId) const;

    // A cleared scratch of width x height RGBA pixels, reusing the one held
    // when it is large enough; none (and not active) for an empty size or one
    // beyond the pool's limit. True when the stroke paints into it.
    bool PrepareScratch(uint32_t width, uint32_t height);
    void ReleaseScratch();
    // The stroke paints into the scratch rather than the layer.
    bool PaintsToScratch() const { return Scratch && ScratchActive; }

    // Zeroed canvas-sized below-composite pixels of bytes length, reusing the
    // buffer; the caller composites into them and sets LayerIndex.
    std::span<uint8_t> ClearedBelowPixels(size_t bytes);
    // The below composite may stand in for layers 0 .. LayerIndex - 1 of a
    // list of layerCount layers over a canvas of canvasBytes.
    bool BelowUsable(int32_t layerCount, size_t canvasBytes) const;

    // Drops the live stroke, its scratch and its wet paint; the trail and the
    // below-composite buffer stay for the next stroke.
    void Release();
    // Forgets everything, for a document that is being replaced.
    void Reset();
};

}  // namespace zamo
