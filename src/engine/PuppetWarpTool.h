#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/PixelRect.h"

namespace zamo {

class Engine;
class Layer;

enum class PuppetWarpStatus : int32_t {
    Ok = 0,
    NoSession = 1,
    NoLayer = 2,
    NoSelection = 3,
    LockedLayer = 4,
    NotRaster = 5,
    InvalidPin = 6,
    TooFewPins = 7,
    NoChanges = 8,
};

// Deforms the selected part of a raster layer by pins. Each pin has a rest
// position (where it was dropped) and a target (where it was dragged); the
// Delaunay mesh of the rest positions is mapped triangle by triangle onto the
// targets. A preview writes the warped pixels straight into the layer without
// history; a commit records one "Puppet Warp" entry and re-bases the session
// on the result, so that warping goes on from there. Pin coordinates are the
// layer's own pixels (canvas position less the layer's offset).
//
// A session belongs to the layer at the size it had when it began: once the
// layer is gone or resized, the session ends (NoLayer) rather than write
// rows of the old width into the new buffer.
class PuppetWarpTool {
public:
    explicit PuppetWarpTool(Engine& engine) : engine_(engine) {}
    PuppetWarpTool(const PuppetWarpTool&) = delete;
    PuppetWarpTool& operator=(const PuppetWarpTool&) = delete;

    // Cancels an open session first. Needs a selection (its mask is the
    // region warped, soft edges blending) and an unlocked raster layer.
    PuppetWarpStatus BeginSession(uint64_t layerId);
    // InvalidPin for a coordinate that is not finite.
    PuppetWarpStatus AddPin(float x, float y);
    // Moves the pin's target; TooFewPins for an index that names no pin.
    PuppetWarpStatus MovePin(int32_t index, float x, float y);
    // TooFewPins unless the pins make at least one triangle.
    PuppetWarpStatus Preview();
    // NoChanges when the layer holds the session's base (no preview ran).
    PuppetWarpStatus Commit();
    // Commits, then closes the session: Ok also when there was nothing to
    // commit.
    PuppetWarpStatus EndSession();
    // Puts the base back into the layer and closes the session; no history.
    void Cancel();
    // Closes the session, leaving the layer as it is.
    void ResetSession();

    bool IsActive() const { return active_; }
    uint64_t LayerId() const { return layerId_; }
    int32_t PinCount() const { return static_cast<int32_t>(restX_.size()); }
    std::span<const float> RestXs() const { return restX_; }
    std::span<const float> RestYs() const { return restY_; }
    std::span<const float> TargetXs() const { return targetX_; }
    std::span<const float> TargetYs() const { return targetY_; }
    // Three pin indices per triangle; empty until the next preview or
    // commit rebuilds it after a pin was added.
    std::span<const int32_t> Triangles() const { return triangles_; }

private:
    void RebuildMesh();
    // The session's layer while it still has the session's size; otherwise
    // null.
    Layer* SessionLayer() const;
    // Rows first..end - 1 of the region: the output mixed into the layer by
    // the selection mask.
    void ApplyToLayer(Layer& layer, const PixelRect& region, int32_t first, int32_t end);
    // The layer-pixel box the warp can have changed: the targets' bounds.
    PixelRect TargetBox() const;

    Engine& engine_;
    bool active_ = false;
    uint64_t layerId_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::vector<uint8_t> base_;
    // The layer's content generation when base_ was taken.
    uint64_t baseGeneration_ = 0;
    std::vector<uint8_t> output_;
    std::vector<uint8_t> mask_;
    std::vector<float> restX_, restY_, targetX_, targetY_;
    std::vector<int32_t> triangles_;
    // Where the layer may differ from the base since the last commit.
    PixelRect previewed_{};
};

}  // namespace zamo
