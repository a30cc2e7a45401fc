// Layer transforms, moves and previews, the clone stamp and the recolor tool.
#include "shell/engine/EngineService.h"

namespace zamo {

namespace {

// The result is an argument, so the tool call that produced it has finished before the refresh
// starts. It is passed back unchanged, error or not, which lets the clone and recolor methods
// refresh and return in one statement.
template <typename Kind>
std::optional<Kind> Refreshed(EngineService& service, std::optional<Kind> result) {
    service.RefreshComposite();
    service.NotifyDocumentChanged();
    return result;
}

// Drops the pressure, which the recolor tool's batch call does not take, and keeps the order of
// the samples.
std::vector<PointF> Points(std::span<const EngineService::StrokeSample> samples) {
    std::vector<PointF> points;
    points.reserve(samples.size());
    for (const auto& s : samples) points.push_back({s.X, s.Y});
    return points;
}

}  // namespace

// No selection gives an empty scope. Otherwise the span views the mask's own bytes without copying
// them, so use it at once and do not keep it past a change of the selection.
Engine::SelectionScope EngineService::SelectionScope() const {
    const auto& selection = engine_->GetSelectionMask();
    if (!selection) return std::nullopt;
    return std::span<const uint8_t>(*selection);
}

Engine::TransformOutcome EngineService::TransformActiveLayer(const FreeTransformParams& params,
                                                             LayerResample::Interpolation interpolation) {
    // An empty scope can mean two things, that the caller did not ask for one or that nothing is
    // selected; the engine gets the same value in both cases.
    const Engine::SelectionScope scope = params.SelectionScope ? SelectionScope() : std::nullopt;
    const Engine::TransformOutcome outcome = engine_->TransformLayer(
        ActiveLayerId(), "Transform Layer", scope, params.TranslateX, params.TranslateY, params.ScaleX, params.ScaleY,
        params.AngleRad, params.PivotX, params.PivotY, interpolation);
    // The parameters are remembered just for a transform that was applied, so an attempt with
    // another outcome leaves the previous LastFreeTransform in place.
    if (outcome == Engine::TransformOutcome::Applied) LastFreeTransform = params;
    RefreshAndNotify();
    return outcome;
}

Engine::TransformOutcome EngineService::TransformActiveLayerPerspective(std::span<const PointF> sourceCorners,
                                                                        std::span<const PointF> destinationCorners,
                                                                        bool selectionScope) {
    // Unlike the free transform, this one and the warp and liquify below leave LastFreeTransform
    // untouched. They refresh whatever the outcome.
    const auto outcome =
        engine_->TransformLayerPerspective(ActiveLayerId(), sourceCorners, destinationCorners, "Transform Perspective",
                                           selectionScope ? SelectionScope() : std::nullopt);
    RefreshAndNotify();
    return outcome;
}

Engine::TransformOutcome EngineService::TransformActiveLayerWarp(std::span<const PointF> sourcePoints,
                                                                 std::span<const PointF> destinationPoints,
                                                                 bool selectionScope) {
    const auto outcome = engine_->TransformLayerWarp(ActiveLayerId(), sourcePoints, destinationPoints, "Transform Warp",
                                                     selectionScope ? SelectionScope() : std::nullopt);
    RefreshAndNotify();
    return outcome;
}

Engine::TransformOutcome EngineService::TransformActiveLayerLiquify(std::span<const Engine::LiquifyStamp> stamps,
                                                                    bool selectionScope) {
    // Liquify has no engine call of its own name: its stamps go in as a displacement of the layer.
    const auto outcome = engine_->TransformLayerDisplacement(ActiveLayerId(), stamps, "Transform Liquify",
                                                             selectionScope ? SelectionScope() : std::nullopt);
    RefreshAndNotify();
    return outcome;
}

bool EngineService::FlipActiveLayer(bool horizontal) {
    const bool flipped = horizontal ? engine_->FlipLayerHorizontal(ActiveLayerId(), "Flip Layer Horizontal")
                                    : engine_->FlipLayerVertical(ActiveLayerId(), "Flip Layer Vertical");
    RefreshAndNotify();
    return flipped;
}

// Takes a distance to move by, while CommitActiveLayerMove takes the positions before and after;
// both give the engine the same description.
void EngineService::TranslateActiveLayer(float dx, float dy) {
    engine_->TranslateLayer(ActiveLayerId(), "Move Layer", dx, dy);
    RefreshAndNotify();
}

void EngineService::CommitActiveLayerMove(float beforeX, float beforeY, float afterX, float afterY) {
    engine_->CommitLayerMove(ActiveLayerId(), "Move Layer", beforeX, beforeY, afterX, afterY);
    RefreshAndNotify();
}

// The layer is chosen here, as the one active at this moment; the commit and cancel calls name no
// layer. Beginning alone does not refresh.
bool EngineService::BeginTransformPreview() { return engine_->BeginTransformPreview(ActiveLayerId()); }

void EngineService::CommitTransformPreview(std::string description) {
    engine_->CommitTransformPreview(std::move(description));
    RefreshAndNotify();
}

void EngineService::CancelTransformPreview() {
    engine_->CancelTransformPreview();
    RefreshAndNotify();
}

// Does not refresh, so the caller decides when the restored state is shown, for instance after
// applying the next step of the preview.
bool EngineService::RestoreTransformPreviewBaseline() { return engine_->RestoreTransformPreviewBaseline(); }

bool EngineService::ApplyFilterPreview(const std::string& filterId, const JsonValue* parameters) {
    const bool changed = engine_->ApplyFilterPreview(filterId, parameters);
    // A filter that changed nothing costs no refresh and sends no notification.
    if (changed) RefreshAndNotify();
    return changed;
}

bool EngineService::RestorePreviewPixels(uint64_t layerId, const PixelBuffer& pixels, uint32_t width, uint32_t height,
                                         int32_t activeIndex) {
    const bool restored = engine_->RestorePreviewPixels(layerId, pixels, width, height, activeIndex);
    if (restored) RefreshAndNotify();
    return restored;
}

// ---- Clone stamp ----

std::optional<CloneSourceInfo> EngineService::SetCloneSource(float x, float y) {
    // Choosing a source paints nothing, so Changed is raised without a refresh, whether or not the
    // tool returned a source.
    auto info = engine_->GetCloneTool().SetSource(x, y);
    Changed();
    return info;
}

void EngineService::ClearCloneSource() {
    engine_->GetCloneTool().ClearSource();
    RefreshAndNotify();
}

std::optional<CloneErrorKind> EngineService::BeginCloneStroke(float x, float y, float pressure) {
    const auto error = engine_->GetCloneTool().BeginStroke(x, y, pressure);
    // In the clone and recolor calls an empty optional means success. A stroke that could not
    // begin returns its error before any refresh.
    if (error) return error;
    return Refreshed(*this, error);
}

std::optional<CloneErrorKind> EngineService::CloneStrokeBatch(std::span<const StrokeSample> samples) {
    CloneTool& tool = engine_->GetCloneTool();
    for (const StrokeSample& s : samples)
        if (auto error = tool.StrokeTo(s.X, s.Y, s.Pressure)) return error;
    return Refreshed(*this, std::optional<CloneErrorKind>());
}

std::optional<CloneErrorKind> EngineService::EndCloneStroke() {
    const auto error = engine_->GetCloneTool().EndStroke();
    // The stroke goes into the history only if it ended without an error, and before the refresh,
    // so listeners already find it there. The refresh itself happens in both cases.
    if (!error) engine_->CommitPendingStrokeHistory();
    return Refreshed(*this, error);
}

void EngineService::CancelCloneStroke() {
    engine_->GetCloneTool().CancelStroke();
    RefreshAndNotify();
}

// ---- Recolor ----

void EngineService::SetRecolorSource(const std::optional<RecolorSource>& source) {
    // Only sets up the tool for later recoloring; no pixel changes, so nothing is refreshed.
    engine_->GetRecolorTool().SetSourceOverride(source);
}

std::optional<RecolorSource> EngineService::SampleRecolorSource(float x, float y) {
    return engine_->GetRecolorTool().SampleAndLockSource(x, y);
}

bool EngineService::FloodRecolor(float x, float y) {
    // Paints with the engine's current brush colour, so SetBrush must have set the wanted colour
    // beforehand.
    const bool changed = engine_->GetRecolorTool().FloodRecolor(engine_->BrushColor, x, y);
    if (changed) RefreshAndNotify();
    return changed;
}

std::optional<RecolorErrorKind> EngineService::BeginRecolorStroke(float x, float y) {
    // The brush colour is handed over here and not again by the batches, which carry points alone.
    const auto error = engine_->GetRecolorTool().BeginStroke(engine_->BrushColor, x, y);
    if (error) return error;
    return Refreshed(*this, error);
}

std::optional<RecolorErrorKind> EngineService::RecolorStrokeBatch(std::span<const StrokeSample> samples) {
    const std::vector<PointF> points = Points(samples);
    // The tool gets the whole batch in one call, and the refresh follows even when it reports an
    // error, unlike in CloneStrokeBatch.
    return Refreshed(*this, engine_->GetRecolorTool().StrokeBatch(points));
}

std::optional<RecolorErrorKind> EngineService::EndRecolorStroke() {
    const auto error = engine_->GetRecolorTool().EndStroke();
    // As with the clone stamp, a stroke that ended in an error is not committed to the history,
    // though the presentation is still refreshed.
    if (!error) engine_->CommitPendingStrokeHistory();
    return Refreshed(*this, error);
}

void EngineService::CancelRecolorStroke() {
    engine_->GetRecolorTool().CancelStroke();
    RefreshAndNotify();
}

// ---- Puppet warp ----

namespace {

// A pin that moved shows once its warp is previewed.
PuppetWarpStatus PreviewAfter(PuppetWarpTool& tool, PuppetWarpStatus status) {
    // The status was computed as an argument, so the pin is already in place when the preview
    // runs. What is returned is the status of the pin step, not that of the preview.
    if (status == PuppetWarpStatus::Ok) tool.Preview();
    return status;
}

}  // namespace

PuppetWarpStatus EngineService::AddPuppetWarpPin(float x, float y) {
    const PuppetWarpStatus status = PreviewAfter(engine_->PuppetWarp(), engine_->PuppetWarp().AddPin(x, y));
    // A refused pin changes nothing on screen: the preview and the refresh are both skipped. The
    // edit is still provisional, and Changed is not raised directly here.
    if (status == PuppetWarpStatus::Ok) Refresh();
    return status;
}

PuppetWarpStatus EngineService::MovePuppetWarpPin(int32_t index, float x, float y) {
    // Moving works like adding: pin first, then preview, then refresh, each step depending on the
    // pin's status being Ok.
    const PuppetWarpStatus status = PreviewAfter(engine_->PuppetWarp(), engine_->PuppetWarp().MovePin(index, x, y));
    if (status == PuppetWarpStatus::Ok) Refresh();
    return status;
}

PuppetWarpStatus EngineService::CommitPuppetWarp() {
    // The commit goes through the engine rather than straight to the tool, as the pin calls and
    // EndPuppetWarp do. With any status but Ok there is no refresh or notification.
    const PuppetWarpStatus status = engine_->CommitPuppetWarp();
    if (status == PuppetWarpStatus::Ok) RefreshAndNotifyOnce();
    return status;
}

PuppetWarpStatus EngineService::EndPuppetWarp() {
    // Ends the session on the tool itself without calling the engine's commit, so a warp that is
    // to be kept must go through CommitPuppetWarp.
    const PuppetWarpStatus status = engine_->PuppetWarp().EndSession();
    if (status == PuppetWarpStatus::Ok) RefreshAndNotifyOnce();
    return status;
}

}  // namespace zamo
