/*
 * Runs layer transforms through the engine and keeps the views in step. One-shot transforms
 * resolve the active layer and an optional selection scope, call the engine and refresh. A drag
 * instead places layers directly, unrecorded, through ShowActiveLayerAt, and CommitActiveLayerMove
 * later turns it into one recorded move. Transform previews and puppet warp sessions are opened,
 * changed and then committed or ended, with their state held by the engine.
 */
#include "shell/engine/TransformEdits.h"

#include <cmath>

#include "engine/EngineTransforms.h"
#include "shell/engine/EngineEditing.h"

// Layer transforms, moves, transform previews and the puppet warp.
namespace zamo {

// The scope is a view into the engine's mask, not a copy, so it is made right before the call that
// uses it and must not be kept past a change of the selection. A mask that selects nothing still
// gives a scope; only a missing mask gives none.
SelectionScope TransformEdits::ActiveSelectionScope() const {
    const auto& selection = Core().Selection().GetSelectionMask();
    if (!selection) return std::nullopt;
    return std::span<const uint8_t>(*selection);
}

TransformOutcome TransformEdits::TransformActiveLayer(const FreeTransformParams& params,
                                                      LayerResample::Interpolation interpolation) {
    const SelectionScope scope = params.SelectionScope ? ActiveSelectionScope() : std::nullopt;
    const TransformOutcome outcome = Core().Transforms().TransformLayer(
        Core().LayerList().ActiveLayerId(), "Transform Layer", scope, params.TranslateX, params.TranslateY,
        params.ScaleX, params.ScaleY, params.AngleRad, params.PivotX, params.PivotY, interpolation);
    // Only an applied transform is remembered; after any other outcome the previous parameters
    // stay. StepAndRepeat writes the same field under the same rule.
    if (outcome == TransformOutcome::Applied) LastFreeTransform = params;
    RefreshAndNotify();
    return outcome;
}

TransformOutcome TransformEdits::StepAndRepeat(uint64_t layerId, const FreeTransformParams& params,
                                               LayerResample::Interpolation interpolation) {
    const SelectionScope scope = params.SelectionScope ? ActiveSelectionScope() : std::nullopt;
    const TransformOutcome outcome = Core().Transforms().StepAndRepeat(layerId, params, scope, interpolation);
    if (outcome == TransformOutcome::Applied) LastFreeTransform = params;
    RefreshAndNotify();
    return outcome;
}

TransformOutcome TransformEdits::TransformActiveLayerPerspective(std::span<const PointF> sourceCorners,
                                                                 std::span<const PointF> destinationCorners,
                                                                 bool selectionScope) {
    // The corners go to the engine unchecked, so the outcome is the only word on whether they were
    // usable; the refresh below runs either way.
    const auto outcome = Core().Transforms().TransformLayerPerspective(
        Core().LayerList().ActiveLayerId(), sourceCorners, destinationCorners, "Transform Perspective",
        selectionScope ? ActiveSelectionScope() : std::nullopt);
    RefreshAndNotify();
    return outcome;
}

TransformOutcome TransformEdits::TransformActiveLayerWarp(std::span<const PointF> sourcePoints,
                                                          std::span<const PointF> destinationPoints,
                                                          bool selectionScope) {
    const auto outcome = Core().Transforms().TransformLayerWarp(Core().LayerList().ActiveLayerId(), sourcePoints,
                                                                destinationPoints, "Transform Warp",
                                                                selectionScope ? ActiveSelectionScope() : std::nullopt);
    RefreshAndNotify();
    return outcome;
}

TransformOutcome TransformEdits::TransformActiveLayerLiquify(std::span<const LiquifyStamp> stamps,
                                                             bool selectionScope) {
    const auto outcome =
        Core().Transforms().TransformLayerDisplacement(Core().LayerList().ActiveLayerId(), stamps, "Transform Liquify",
                                                       selectionScope ? ActiveSelectionScope() : std::nullopt);
    RefreshAndNotify();
    return outcome;
}

bool TransformEdits::FlipActiveLayer(bool horizontal) {
    // Comes before the active layer is read, so the flip works on the layer that is active once
    // the held gesture is over.
    EndHeldGesture();
    const uint64_t id = Core().LayerList().ActiveLayerId();
    const bool flipped = horizontal ? Core().Transforms().FlipLayerHorizontal(id, "Flip Layer Horizontal")
                                    : Core().Transforms().FlipLayerVertical(id, "Flip Layer Vertical");
    RefreshAndNotify();
    return flipped;
}

void TransformEdits::TranslateActiveLayer(float dx, float dy) {
    Core().Transforms().TranslateLayer(Core().LayerList().ActiveLayerId(), "Move Layer", dx, dy);
    RefreshAndNotify();
}

// The active layer needs no step back, as the engine is given both of its offsets. With a drag
// from x 10 to 25, a linked layer shown at 65 returns by -15 to 50, and the engine's move brings
// it to 65 again; without the step back it would land at 80.
void TransformEdits::CommitActiveLayerMove(float beforeX, float beforeY, float afterX, float afterY) {
    // The linked layers shown moved go back first: the engine moves them
    // with the layer and records it.
    ShowLayersMovingWithActiveBy(beforeX - afterX, beforeY - afterY);
    Core().Transforms().CommitLayerMove(Core().LayerList().ActiveLayerId(), "Move Layer", beforeX, beforeY, afterX,
                                        afterY);
    RefreshAndNotify();
}

ArrangeOutcome TransformEdits::AlignLayers(std::span<const uint64_t> ids, AlignTarget target,
                                           std::optional<PixelRect> reference, std::string description) {
    const auto outcome = Core().Transforms().AlignLayers(ids, target, reference, std::move(description));
    // Layers already in place give a count of 0, and then the views are neither redrawn nor
    // notified.
    if (outcome.Moved > 0) RefreshAndNotify();
    return outcome;
}

ArrangeOutcome TransformEdits::DistributeLayers(std::span<const uint64_t> ids, DistributeAxis axis,
                                                std::string description) {
    const auto outcome = Core().Transforms().DistributeLayers(ids, axis, std::move(description));
    if (outcome.Moved > 0) RefreshAndNotify();
    return outcome;
}

void TransformEdits::ShowActiveLayerAt(float offsetX, float offsetY) {
    Layer* layer = Core().MutableDocument().ActiveLayerRef();
    // A drag step that ends on the same offsets costs no redraw.
    if (!layer || (layer->OffsetX == offsetX && layer->OffsetY == offsetY)) return;
    // Measured before the layer is placed, since placing it changes the offsets read here. The
    // linked layers follow by the step, not to the position: going from 10 to 12 and then 15
    // shifts them by 2 and then 3, so they keep their distance.
    const float dx = offsetX - layer->OffsetX, dy = offsetY - layer->OffsetY;
    ShowLayerAt(*layer, offsetX, offsetY);
    ShowLayersMovingWithActiveBy(dx, dy);
    Refresh();
}

void TransformEdits::ShowLayersMovingWithActiveBy(float dx, float dy) {
    if (dx == 0 && dy == 0) return;
    Document& document = Core().MutableDocument();
    for (const Layer* sibling : Core().LayerList().LayersMovingWith(Core().LayerList().ActiveLayerId())) {
        // The list gives read-only layers, so each is looked up again by id for a version that can
        // be changed; an id that is not found is skipped.
        Layer* other = document.GetLayerByIdMut(sibling->Id);
        if (other) ShowLayerAt(*other, other->OffsetX + dx, other->OffsetY + dy);
    }
}

// The order matters: the content generation, the content rectangle and the covered area are taken
// while the layer is still at its old place. Once it is placed, the old area and the content go to
// MarkLayerMoved, so both the spot it left and the one it now covers are redrawn. The content
// rectangle is measured once and handed back at the end to be kept.
void TransformEdits::ShowLayerAt(Layer& layer, float offsetX, float offsetY) {
    const uint64_t generation = layer.ContentGeneration();
    EngineTransforms& transforms = Core().Transforms();
    const PixelRect content = transforms.MovedContentOf(layer);
    const std::optional<PixelRect> before = transforms.MoveFootprint(layer, content);
    LayerOps::PlaceLayer(layer, offsetX, offsetY);
    transforms.MarkLayerMoved(layer, before, content);
    // Needs the generation read before the move, which tells the layer which content its effect
    // shape belonged to.
    layer.CarryEffectShape(generation);
    transforms.KeepMovedContent(layer, content);
}

bool TransformEdits::TransformPreviewActive() const { return Core().Transforms().TransformPreviewActive(); }

bool TransformEdits::BeginTransformPreview() {
    return Core().Transforms().BeginTransformPreview(Core().LayerList().ActiveLayerId());
}

void TransformEdits::CommitTransformPreview(std::string description) {
    Core().Transforms().CommitTransformPreview(std::move(description));
    RefreshAndNotify();
}

void TransformEdits::CancelTransformPreview() {
    Core().Transforms().CancelTransformPreview();
    RefreshAndNotify();
}

// Neither refreshes nor notifies, unlike the commit and the cancel of the preview.
bool TransformEdits::RestoreTransformPreviewBaseline() { return Core().Transforms().RestoreTransformPreviewBaseline(); }

// ---- Puppet warp ----

namespace {

// A pin that moved shows once its warp is previewed.
PuppetWarpStatus PreviewAfter(PuppetWarpTool& tool, PuppetWarpStatus status) {
    // The pin edit has already run by now, as the argument of this call. A refused pin therefore
    // skips the preview here and the refresh in the caller.
    if (status == PuppetWarpStatus::Ok) tool.Preview();
    return status;
}

}  // namespace

const PuppetWarpTool& TransformEdits::PuppetWarp() const { return Core().Transforms().PuppetWarp(); }

PuppetWarpStatus TransformEdits::BeginPuppetWarp(uint64_t layerId) {
    // Works on the layer given, which need not be the active one, and leaves the views alone.
    return Core().Transforms().PuppetWarp().BeginSession(layerId);
}

PuppetWarpStatus TransformEdits::AddPuppetWarpPin(float x, float y) {
    const PuppetWarpStatus status =
        PreviewAfter(Core().Transforms().PuppetWarp(), Core().Transforms().PuppetWarp().AddPin(x, y));
    if (status == PuppetWarpStatus::Ok) Refresh();
    return status;
}

PuppetWarpStatus TransformEdits::MovePuppetWarpPin(int32_t index, float x, float y) {
    const PuppetWarpStatus status =
        PreviewAfter(Core().Transforms().PuppetWarp(), Core().Transforms().PuppetWarp().MovePin(index, x, y));
    // Refresh without a notification: while pins are dragged only the picture changes, and Changed
    // waits for the commit or the end of the session.
    if (status == PuppetWarpStatus::Ok) Refresh();
    return status;
}

PuppetWarpStatus TransformEdits::CommitPuppetWarp() {
    // The commit goes through the engine's transforms, while EndPuppetWarp closes the session on
    // the tool itself.
    const PuppetWarpStatus status = Core().Transforms().CommitPuppetWarp();
    if (status == PuppetWarpStatus::Ok) RefreshAndNotifyOnce();
    return status;
}

PuppetWarpStatus TransformEdits::EndPuppetWarp() {
    const PuppetWarpStatus status = Core().Transforms().PuppetWarp().EndSession();
    if (status == PuppetWarpStatus::Ok) RefreshAndNotifyOnce();
    return status;
}

}  // namespace zamo
