#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/ArrangeOps.h"
#include "document/FreeTransformParams.h"
#include "document/PixelRect.h"
#include "document/Point2.h"
#include "engine/LayerResample.h"
#include "engine/LayerTransformTypes.h"
#include "engine/PuppetWarpTool.h"
#include "shell/engine/EngineEditFamily.h"

namespace zamo {

class Layer;

// EngineService's layer transforms, moves, transform previews and the puppet
// warp (TransformEdits.cpp). Each works on the active layer, with the
// engine's selection as its scope when asked (none without a selection),
// refreshes and notifies.
class TransformEdits : public EngineEditFamily<TransformEdits> {
public:
    // The parameters of the last free transform, kept for the canvas.
    std::optional<FreeTransformParams> LastFreeTransform;
    // A layer just placed: the next free transform opened on it fits it to
    // the canvas (when it is larger) and centres it there. Any session that
    // opens takes it.
    std::optional<uint64_t> PlacedLayerToFit;

    TransformOutcome TransformActiveLayer(const FreeTransformParams& params,
                                          LayerResample::Interpolation interpolation);
    // Step and Repeat on the layer (EngineTransforms::StepAndRepeat), with
    // the selection as its scope when the parameters ask for it.
    TransformOutcome StepAndRepeat(uint64_t layerId, const FreeTransformParams& params,
                                   LayerResample::Interpolation interpolation);
    // The perspective, warp and liquify keep to the selection only when
    // selectionScope is set.
    TransformOutcome TransformActiveLayerPerspective(std::span<const PointF> sourceCorners,
                                                     std::span<const PointF> destinationCorners, bool selectionScope);
    TransformOutcome TransformActiveLayerWarp(std::span<const PointF> sourcePoints,
                                              std::span<const PointF> destinationPoints, bool selectionScope);
    TransformOutcome TransformActiveLayerLiquify(std::span<const LiquifyStamp> stamps, bool selectionScope);
    bool FlipActiveLayer(bool horizontal);
    // "Move Layer": moves the active layer by (dx, dy), recorded.
    void TranslateActiveLayer(float dx, float dy);
    // "Move Layer": records the move tool's drag or arrow-key nudge of the
    // active layer, which ShowActiveLayerAt showed; its linked layers (and a
    // group's layers) move along.
    void CommitActiveLayerMove(float beforeX, float beforeY, float afterX, float afterY);
    // The move tool's drag of the whole active layer: the layer, and the
    // layers that move with it, show at the offset, nothing recorded, until
    // CommitActiveLayerMove records the move.
    void ShowActiveLayerAt(float offsetX, float offsetY);
    // Aligns or distributes the layers (see EngineTransforms), as one history
    // entry named description.
    ArrangeOutcome AlignLayers(std::span<const uint64_t> ids, AlignTarget target, std::optional<PixelRect> reference,
                               std::string description);
    ArrangeOutcome DistributeLayers(std::span<const uint64_t> ids, DistributeAxis axis, std::string description);
    // A transform preview is open on the active layer.
    bool TransformPreviewActive() const;
    bool BeginTransformPreview();
    void CommitTransformPreview(std::string description);
    void CancelTransformPreview();
    bool RestoreTransformPreviewBaseline();

    // ---- Puppet warp ----
    // A pin edit previews the warp and recomposites when the preview was
    // made; the commit and the end of a session refresh and raise Changed
    // once when they return Ok.
    // The warp session as it stands: its layer and pins.
    const PuppetWarpTool& PuppetWarp() const;
    PuppetWarpStatus BeginPuppetWarp(uint64_t layerId);
    PuppetWarpStatus AddPuppetWarpPin(float x, float y);
    PuppetWarpStatus MovePuppetWarpPin(int32_t index, float x, float y);
    PuppetWarpStatus CommitPuppetWarp();
    PuppetWarpStatus EndPuppetWarp();

protected:
    TransformEdits() = default;

private:
    // The engine's selection as a transform scope.
    SelectionScope ActiveSelectionScope() const;
    // The layers moving with the active one shown moved by (dx, dy),
    // unrecorded.
    void ShowLayersMovingWithActiveBy(float dx, float dy);
    // A layer shown at these offsets, unrecorded: what it covered and
    // covers is drawn again.
    void ShowLayerAt(Layer& layer, float offsetX, float offsetY);
};

}  // namespace zamo
