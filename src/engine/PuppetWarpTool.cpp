/*
 * Runs a pin-driven warp session on one raster layer. Beginning a session copies the layer's
 * pixels into a base and projects the canvas selection onto the layer; pins then only edit
 * coordinate arrays. A preview warps the base, not the layer's current pixels, into an output
 * buffer and mixes that into the layer through the mask, so repeated drags never add up. A commit
 * hands the base to the history as the earlier state and makes the layer's present pixels the new
 * base, while a cancel copies the base back.
 */
#include "engine/PuppetWarpTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <variant>

#include "core/Numerics.h"
#include "engine/Engine.h"
#include "vector/MeshDelaunay.h"
#include "vector/MeshWarpKernel.h"

namespace zamo {

namespace {

bool IsPaintLocked(const Layer& layer) {
    return layer.Locked || (layer.EffectiveLockFlags() & LayerLockFlags::Paint) != LayerLockFlags::None;
}

// The selection over the layer's pixels, one byte per layer pixel: a layer
// pixel lies on the canvas at the layer's whole-pixel offset, as everywhere
// else the layer is drawn or selected.
std::vector<uint8_t> ProjectSelectionToLayer(const Document& document, const Layer& layer,
                                             const std::vector<uint8_t>& selection) {
    const size_t w = layer.Width, h = layer.Height;
    std::vector<uint8_t> mask(w * h, 0);
    const int64_t cw = document.Width, ch = document.Height;
    // A selection too short for the canvas gives an all-zero mask, which leaves the layer's pixels
    // unchanged in ApplyToLayer.
    if (cw <= 0 || ch <= 0 || selection.size() < static_cast<size_t>(cw * ch)) return mask;
    const int64_t ox = Layer::WholePixels(layer.OffsetX), oy = Layer::WholePixels(layer.OffsetY);
    for (size_t i = 0; i < h; ++i) {
        const int64_t cy = oy + static_cast<int64_t>(i);
        if (cy < 0 || cy >= ch) continue;
        // Layer columns that lie on the canvas. With a canvas 100 wide and a layer 50 wide, offset
        // -10 gives columns 10 to 49 and offset 80 gives columns 0 to 19; the rest of the mask
        // stays 0.
        const int64_t first = std::clamp<int64_t>(-ox, 0, static_cast<int64_t>(w));
        const int64_t last = std::clamp<int64_t>(cw - ox, 0, static_cast<int64_t>(w));
        for (int64_t j = first; j < last; ++j)
            mask[i * w + static_cast<size_t>(j)] = selection[static_cast<size_t>(cy * cw + ox + j)];
    }
    return mask;
}

// Nearest, halves away from zero, clamped to a byte.
uint8_t RoundToByteAwayFromZero(float v) { return ClampToByte(RoundAwayFromZero(v)); }

}  // namespace

PuppetWarpStatus PuppetWarpTool::BeginSession(uint64_t layerId) {
    // This must come before the layer is read: an open session on the same layer first puts its
    // base back, and the new base is copied from those pixels.
    Cancel();
    Document& document = engine_.MutableDocument();
    const Layer* layer = document.GetLayerById(layerId);
    if (!layer) return PuppetWarpStatus::NoLayer;
    const std::optional<SelectionMask>& selection = engine_.Selection().GetSelectionMask();
    if (!selection) return PuppetWarpStatus::NoSelection;
    if (IsPaintLocked(*layer)) return PuppetWarpStatus::LockedLayer;
    const size_t bytes = static_cast<size_t>(layer->Width) * layer->Height * 4;
    // The exact buffer size matters because later copies and row offsets assume four bytes for
    // every pixel of width_ by height_.
    if (layer->Type != LayerType::Raster || !std::holds_alternative<RasterData>(layer->Data) || layer->Width == 0 ||
        layer->Height == 0 || layer->Pixels.size() != bytes)
        return PuppetWarpStatus::NotRaster;

    active_ = true;
    layerId_ = layerId;
    width_ = layer->Width;
    height_ = layer->Height;
    base_ = layer->Pixels;
    baseGeneration_ = layer->ContentGeneration();
    mask_ = ProjectSelectionToLayer(document, *layer, *selection);
    // Pins, mesh and the previewed box start empty: Cancel reset them.
    output_.assign(bytes, 0);
    return PuppetWarpStatus::Ok;
}

// A new pin starts with its target on its rest position, so it pulls nothing until moved. The
// triangles hold pin indices, so the old mesh is dropped and the next Preview or Commit builds one
// that includes the pin.
PuppetWarpStatus PuppetWarpTool::AddPin(float x, float y) {
    if (!active_) return PuppetWarpStatus::NoSession;
    if (!std::isfinite(x) || !std::isfinite(y)) return PuppetWarpStatus::InvalidPin;
    restX_.push_back(x);
    restY_.push_back(y);
    targetX_.push_back(x);
    targetY_.push_back(y);
    triangles_.clear();
    return PuppetWarpStatus::Ok;
}

// Only the target changes, so the mesh stays valid and a drag costs no new triangulation.
PuppetWarpStatus PuppetWarpTool::MovePin(int32_t index, float x, float y) {
    if (!active_) return PuppetWarpStatus::NoSession;
    if (index < 0 || index >= PinCount()) return PuppetWarpStatus::TooFewPins;
    if (!std::isfinite(x) || !std::isfinite(y)) return PuppetWarpStatus::InvalidPin;
    targetX_[static_cast<size_t>(index)] = x;
    targetY_[static_cast<size_t>(index)] = y;
    return PuppetWarpStatus::Ok;
}

void PuppetWarpTool::RebuildMesh() {
    triangles_.clear();
    if (restX_.size() < 3) return;
    for (const vector::MeshTriangle& t : vector::MeshDelaunay::Triangulate(restX_, restY_))
        triangles_.insert(triangles_.end(), {t.A, t.B, t.C});
}

// The layer is looked up by id on each use and no pointer is kept between calls, so a deleted or
// resized layer is noticed before its buffer is touched.
Layer* PuppetWarpTool::SessionLayer() const {
    Layer* layer = engine_.MutableDocument().GetLayerByIdMut(layerId_);
    if (!layer || layer->Width != width_ || layer->Height != height_ ||
        layer->Pixels.size() != static_cast<size_t>(width_) * height_ * 4)
        return nullptr;
    return layer;
}

PixelRect PuppetWarpTool::TargetBox() const {
    if (targetX_.empty()) return {};
    const auto [minX, maxX] = std::minmax_element(targetX_.begin(), targetX_.end());
    const auto [minY, maxY] = std::minmax_element(targetY_.begin(), targetY_.end());
    // One pixel of margin past the kernel's own floor and ceiling.
    const auto edge = [](float v) { return SaturateToInt64(v); };
    // The ends are exclusive. Targets from x 10.2 to 20.5 give 10 - 1 = 9 and 21 + 2 = 23, so
    // columns 9 to 22 before the layer's size limits them.
    return PixelRect::Clamped(edge(std::floor(*minX)) - 1, edge(std::floor(*minY)) - 1, edge(std::ceil(*maxX)) + 2,
                              edge(std::ceil(*maxY)) + 2, width_, height_);
}

PuppetWarpStatus PuppetWarpTool::Preview() {
    if (!active_ || base_.empty() || output_.empty()) return PuppetWarpStatus::NoSession;
    // The mesh depends only on the rest positions, which change with a new
    // pin or a commit, and both empty it: a drag reuses it.
    if (triangles_.empty()) RebuildMesh();
    if (triangles_.empty()) return PuppetWarpStatus::TooFewPins;
    Layer* layer = SessionLayer();
    if (!layer) {
        // There is no matching layer to restore, so the session is only cleared.
        ResetSession();
        return PuppetWarpStatus::NoLayer;
    }
    // Outside the targets' box the output is the base; what an earlier
    // preview changed is written back too. Each band of rows goes into the
    // layer as soon as the kernel has drawn it.
    const PixelRect box = TargetBox();
    // If the last preview covered columns 10 to 39 and the targets now span 30 to 59, columns 10
    // to 59 are rewritten; 10 to 29 get the base back.
    const PixelRect region = previewed_.IsEmpty() ? box : (box.IsEmpty() ? previewed_ : previewed_.Union(box));
    vector::MeshWarpKernel::WarpCore(
        output_, base_, static_cast<int32_t>(width_), static_cast<int32_t>(height_), restX_, restY_, targetX_, targetY_,
        triangles_, true, [&](int32_t first, int32_t end) {
            // The kernel's band may reach past the region, so its rows are cut to the region; a
            // band wholly outside gives an empty loop.
            ApplyToLayer(*layer, region, std::max(first, region.Y0), std::min(end, region.Y1));
        });
    // Only the new box is remembered, because the rest of the region has just gone back to the
    // base.
    previewed_ = box;
    Document& document = engine_.MutableDocument();
    document.MarkLayerPixelsChanged(*layer, region);
    document.Dirty = true;
    ++document.ChangeCounter;
    return PuppetWarpStatus::Ok;
}

void PuppetWarpTool::ApplyToLayer(Layer& layer, const PixelRect& region, int32_t first, int32_t end) {
    // Along a row, runs of one mask value at a time: a fully selected run is
    // the warped bytes, an unselected one stays, and a soft edge mixes base
    // and warp.
    for (int32_t y = first; y < end; ++y) {
        const size_t row = static_cast<size_t>(y) * width_;
        const uint8_t* mask = mask_.data() + row;
        int32_t x = region.X0;
        while (x < region.X1) {
            const uint8_t m = mask[x];
            int32_t next = x + 1;
            while (next < region.X1 && mask[next] == m) ++next;
            const size_t p = (row + static_cast<size_t>(x)) * 4, count = static_cast<size_t>(next - x) * 4;
            uint8_t* out = layer.Pixels.data() + p;
            const uint8_t* warped = output_.data() + p;
            if (m == 255) {
                std::memcpy(out, warped, count);
            } else if (m != 0) {
                // With mask 128, base 100 and warped 200 the share is about 0.502 and the byte
                // becomes 150. Alpha is mixed in the same way as the colours.
                const float share = m / 255.0f;
                const uint8_t* base = base_.data() + p;
                for (size_t c = 0; c < count; ++c)
                    out[c] = RoundToByteAwayFromZero(static_cast<float>(base[c]) +
                                                     share * (static_cast<float>(warped[c]) - base[c]));
            }
            x = next;
        }
    }
}

// Draws nothing itself: it records the pixels that the last Preview left in the layer. Every early
// return comes before the history is touched.
PuppetWarpStatus PuppetWarpTool::Commit() {
    if (!active_ || base_.empty()) return PuppetWarpStatus::NoSession;
    if (triangles_.empty()) RebuildMesh();
    if (triangles_.empty()) return PuppetWarpStatus::TooFewPins;
    Layer* layer = SessionLayer();
    if (!layer) {
        // SessionLayer has just failed, so Cancel finds nothing to restore and only clears the
        // session.
        Cancel();
        return PuppetWarpStatus::NoLayer;
    }
    if (layer->Pixels == base_) return PuppetWarpStatus::NoChanges;

    Document& document = engine_.MutableDocument();
    const int32_t index = document.LayerIndexById(layerId_);
    // Strokes still waiting in the queue are committed first, so that their entries come before
    // the warp's.
    engine_.History().CommitPendingStrokeHistory();
    // The base is the state before the warp and must be pushed before it is replaced below.
    document.PushDrawSnapshotFull(index, base_, "Puppet Warp", baseGeneration_);
    document.Dirty = true;
    ++document.ChangeCounter;
    document.Modified = true;

    base_ = layer->Pixels;
    baseGeneration_ = layer->ContentGeneration();
    // The dragged positions become the rest positions, since the new base already shows the warp.
    // The next preview thus starts from pins that pull nothing, and the mesh of the old rest
    // positions is dropped.
    restX_ = targetX_;
    restY_ = targetY_;
    triangles_.clear();
    previewed_ = {};
    return PuppetWarpStatus::Ok;
}

// Closes the session whatever Commit answers; TooFewPins, for example, is passed on, but the pins
// are gone afterwards.
PuppetWarpStatus PuppetWarpTool::EndSession() {
    if (!active_) return PuppetWarpStatus::NoSession;
    const PuppetWarpStatus status = Commit();
    ResetSession();
    return status == PuppetWarpStatus::NoChanges ? PuppetWarpStatus::Ok : status;
}

// Goes back to the last commit, or to the start of the session if there was none, because Commit
// replaces the base. Without an open session it just clears the fields.
void PuppetWarpTool::Cancel() {
    if (active_ && !base_.empty()) {
        if (Layer* layer = SessionLayer()) {
            // SessionLayer has checked that the layer's buffer still has the session's size, so
            // the base fits exactly.
            std::copy(base_.begin(), base_.end(), layer->Pixels.begin());
            Document& document = engine_.MutableDocument();
            document.MarkLayerPixelsChanged(*layer);
            // The pixels put back have their effect shape and shape stroke again.
            layer->CarryEffectShape(baseGeneration_);
            document.Dirty = true;
            ++document.ChangeCounter;
        }
    }
    ResetSession();
}

// Touches no layer pixels. baseGeneration_ keeps its old value, which BeginSession replaces along
// with the base.
void PuppetWarpTool::ResetSession() {
    active_ = false;
    layerId_ = 0;
    width_ = height_ = 0;
    base_ = {};
    output_ = {};
    mask_ = {};
    restX_.clear();
    restY_.clear();
    targetX_.clear();
    targetY_.clear();
    triangles_.clear();
    previewed_ = {};
}

}  // namespace zamo
