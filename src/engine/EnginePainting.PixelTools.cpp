/*
 * Runs the red-eye and spot removal strokes, plus the begin, end and cancel steps they share. A
 * stroke first captures the active layer's baseline in stroke_, then each batch of dabs edits the
 * layer's pixels in place. Ending compares the layer with that baseline to make a history entry,
 * while cancelling writes the baseline back. Each tool keeps a small record of its layer and the
 * document's earlier Modified flag, and batches aimed at another layer are dropped. The live state
 * in stroke_ is the same one the brush uses, so the baseline has to be captured before the first
 * dab.
 */
#include <algorithm>
#include <cstring>

#include "engine/Engine.h"
#include "engine/EnginePainting.h"
#include "engine/LayerPixelOps.h"

namespace zamo {

void EnginePainting::BeginStrokeInternal() {
    Layer* layer = engine_.EditableActiveLayer();
    if (!layer) return;
    // Cleared before the capture, so that a GeometryBefore or dirty rectangle left from an earlier
    // stroke cannot end up in this one's history entry.
    stroke_.Live = LiveStroke{};
    stroke_.CaptureBaseline(*layer);
    stroke_.Wet.reset();
}

// Does nothing without a running stroke. If the layer has been removed meanwhile, no history is
// written, but the live state is still dropped at the end.
void EnginePainting::EndStrokeInternal(uint64_t layerId, std::string label) {
    if (!stroke_.Live.Running()) return;
    const int32_t position = Doc().LayerIndexById(layerId);
    if (position >= 0) {
        const Layer& layer = *Doc().Layers[static_cast<size_t>(position)];
        // A held geometry takes precedence over the byte comparison: before and after are then
        // stored as whole layer states, pushed to the document directly instead of being queued.
        if (stroke_.Live.GeometryBefore) {
            engine_.RecordingDocument().PushLayerGeometrySnapshot(position, std::move(*stroke_.Live.GeometryBefore),
                                                                  LayerPixelOps::CaptureLayerGeometryState(layer),
                                                                  std::move(label));
        } else {
            const std::span<const uint8_t> before = stroke_.Live.BaselineBytes();
            // Both ranges are given with their ends, so a difference in length counts as a change
            // too. A stroke that altered no byte leaves no history entry.
            if (!std::equal(before.begin(), before.end(), layer.Pixels.begin(), layer.Pixels.end())) {
                PendingHistoryItem item;
                item.LayerId = layerId;
                item.LayerPosition = position;
                // Copied out of the baseline view, because the live stroke state behind it is
                // reset below while the queued item lives on.
                item.Before.assign(before.begin(), before.end());
                item.After = layer.Pixels;
                item.Label = std::move(label);
                item.BeforeGeneration = stroke_.Live.BaselineGeneration;
                engine_.History().EnqueueStrokeHistory(std::move(item));
            }
        }
    }
    stroke_.Live = LiveStroke{};
}

// Pixels are put back only while the live stroke still belongs to this layer. The document flags
// and the stroke state are reset in either case.
void EnginePainting::CancelStrokeInternal(uint64_t layerId, bool previousModified) {
    Layer* layer = Doc().GetLayerByIdMut(layerId);
    if (layer && stroke_.Live.Running() && stroke_.Live.LayerId == layerId) {
        // What the layer covered while the stroke ran must be drawn again.
        engine_.MarkPaintedRegion(*layer, LayerPixelOps::WholeLayerRect(*layer));
        const std::span<const uint8_t> baseline = stroke_.Live.BaselineBytes();
        // The pixels put back are the baseline's, and so are their effect
        // shape and shape stroke.
        std::optional<uint64_t> restored;
        if (stroke_.Live.GeometryBefore) {
            LayerOps::ApplyGeometryState(*layer, *stroke_.Live.GeometryBefore);
            restored = layer->ContentGeneration();
        } else if (baseline.size() == layer->Pixels.size()) {
            // The sizes were compared first, since copying a baseline larger than the layer's
            // buffer would write past its end.
            std::copy(baseline.begin(), baseline.end(), layer->Pixels.begin());
            restored = stroke_.Live.BaselineGeneration;
        }
        Doc().MarkLayerPixelsChanged(*layer);
        if (restored) layer->CarryEffectShape(*restored);
    }
    // Takes back the value from before the stroke, for example false for a document that had no
    // changes. Dirty and ChangeCounter still move on, because the pixels on screen have changed
    // once more.
    Doc().Modified = previousModified;
    Doc().Dirty = true;
    ++Doc().ChangeCounter;
    stroke_.Live = LiveStroke{};
    stroke_.Wet.reset();
}

bool EnginePainting::BeginRetouchStroke(RetouchStroke& stroke) {
    const Layer* layer = engine_.EditableActiveLayer();
    if (!layer) return false;
    BeginStrokeInternal();
    // Modified is read before any dab is drawn, so that cancelling can return exactly this value.
    stroke = {true, layer->Id, Doc().Modified};
    return true;
}

template <typename Dabs>
void EnginePainting::RetouchDabs(const RetouchStroke& stroke, Dabs&& dabs) {
    Layer* layer = engine_.EditableActiveLayer();
    // The baseline belongs to the layer the stroke began on, so a batch arriving after the active
    // layer changed is ignored. The test on retouchOps_ also lets the callers' lambdas use it
    // without a check.
    if (!stroke.Active || !engine_.retouchOps_ || !layer || layer->Id != stroke.LayerId) return;
    const auto ox = static_cast<float>(Layer::WholePixels(layer->OffsetX));
    const auto oy = static_cast<float>(Layer::WholePixels(layer->OffsetY));
    const std::optional<PixelRect> reach = dabs(*layer, engine_.Selection().LayerLocalSelectionMask(*layer), ox, oy);
    if (!reach) return;
    // The spot removal blends coverage in from around the spot; a
    // transparency-locked layer keeps every pixel's, as under the brush.
    if (LayerPixelOps::IsTransparencyLocked(*layer))
        if (const std::optional<std::span<const uint8_t>> baseline = stroke_.BaselineOf(layer->Id))
            LayerPixelOps::ApplyTransparencyLockRegion(layer->Pixels, *baseline, layer->Width, *reach);
    engine_.MarkPaintedRegion(*layer, *reach);
    Doc().Dirty = true;
    ++Doc().ChangeCounter;
}

namespace {

// The points in the layer's pixels, and the layer pixels a dab of the size
// around them can reach; none for no points.
std::optional<PixelRect> ToLayer(const Layer& layer, std::span<const PointF> points, float size, float ox, float oy,
                                 std::vector<PointF>& local) {
    // Also guards the reads of points[0] below.
    if (points.empty()) return std::nullopt;
    float minX = points[0].X, maxX = points[0].X, minY = points[0].Y, maxY = points[0].Y;
    local.reserve(points.size());
    for (const PointF& p : points) {
        // The local points are in layer pixels, while the bounds stay in canvas coordinates, which
        // is what LayerRectOfCanvasBox takes. With an offset of 10, a canvas x of 25 becomes 15
        // here but enters the bounds as 25.
        local.push_back({p.X - ox, p.Y - oy});
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    // The full size, not half of it, is added on each side, plus two pixels. One point at x 100
    // with size 10 gives a box from 88 to 112, and a size of 0.25 still reaches 3 pixels.
    const float reach = std::max(1.0f, size) + 2;
    return LayerPixelOps::LayerRectOfCanvasBox(layer, minX - reach, minY - reach, maxX + reach, maxY + reach);
}

}  // namespace

bool EnginePainting::BeginRedEyeStroke() { return BeginRetouchStroke(redEye_); }

void EnginePainting::RedEyeDabBatch(std::span<const PointF> points, float size, float opacity, float tolerance) {
    RetouchDabs(redEye_, [&](Layer& layer, DrawOps::SelectionMask mask, float ox, float oy) {
        std::vector<PointF> local;
        const std::optional<PixelRect> reach = ToLayer(layer, points, size, ox, oy, local);
        if (reach) engine_.retouchOps_->DrawRedeyeRemoval(layer, mask, local, size, opacity, tolerance);
        return reach;
    });
}

void EnginePainting::CancelRetouchStroke(RetouchStroke& stroke) {
    if (!stroke.Active) return;
    // Cleared first, so a second cancel or a later end of the same stroke does nothing.
    stroke.Active = false;
    CancelStrokeInternal(stroke.LayerId, stroke.WasModified);
}

void EnginePainting::EndRetouchStroke(RetouchStroke& stroke, std::string label) {
    if (!stroke.Active) return;
    stroke.Active = false;
    EndStrokeInternal(stroke.LayerId, std::move(label));
    // EndStrokeInternal may only have queued its entry; committing here puts it into the history
    // before the caller goes on.
    engine_.History().CommitPendingStrokeHistory();
    engine_.MarkDocumentChanged();
}

void EnginePainting::EndRedEyeStroke() { EndRetouchStroke(redEye_, "Red-eye Removal"); }

void EnginePainting::CancelRedEyeStroke() { CancelRetouchStroke(redEye_); }

bool EnginePainting::BeginSpotRemovalStroke() { return BeginRetouchStroke(spotRemoval_); }

void EnginePainting::SpotRemovalDabBatch(std::span<const PointF> points, float size, float opacity) {
    RetouchDabs(spotRemoval_, [&](Layer& layer, DrawOps::SelectionMask mask, float ox, float oy) {
        std::vector<PointF> local;
        const std::optional<PixelRect> reach = ToLayer(layer, points, size, ox, oy, local);
        if (reach) engine_.retouchOps_->DrawSpotRemoval(layer, mask, local, size, opacity);
        return reach;
    });
}

void EnginePainting::EndSpotRemovalStroke() { EndRetouchStroke(spotRemoval_, "Spot Removal"); }

void EnginePainting::CancelSpotRemovalStroke() { CancelRetouchStroke(spotRemoval_); }

}  // namespace zamo
