/*
 * Connects the clone stamp and the recolor tool to the service: calls go to the tool object the
 * engine's Painting() owns, and edits are followed by a refresh and a notification. Both tools run
 * a stroke as begin, batches, then end or cancel, and a successful end commits the pending history
 * as an undoable step. Errors come back as an optional kind, where empty means success. Settings
 * and sources persist in the tools, not here.
 */
#include "shell/engine/PixelToolEdits.h"

#include <vector>

#include "shell/engine/EngineEditing.h"

// The clone stamp and the recolor tool.
namespace zamo {

namespace {

// Keeps the positions and drops the pressure, which the recolor stroke does not take.
std::vector<PointF> Points(std::span<const PaintEdits::StrokeSample> samples) {
    std::vector<PointF> points;
    points.reserve(samples.size());
    for (const auto& s : samples) points.push_back({s.X, s.Y});
    return points;
}

}  // namespace

// Lets a method refresh, notify and hand back its result in one return statement. The argument is
// evaluated first, so an engine call written inside the parentheses has finished before the
// refresh.
template <typename Kind>
std::optional<Kind> PixelToolEdits::Refreshed(std::optional<Kind> result) {
    RefreshAndNotify();
    return result;
}

// ---- Clone stamp ----

void PixelToolEdits::SetCloneSettings(const CloneConfig& config) {
    Core().Painting().GetCloneTool().SetSettings(config);
}

CloneConfig PixelToolEdits::CloneSettings() const { return Core().Painting().GetCloneTool().Settings(); }

const CloneTool& PixelToolEdits::GetCloneTool() const { return Core().Painting().GetCloneTool(); }

std::optional<CloneSourceInfo> PixelToolEdits::SetCloneSource(float x, float y) {
    auto info = Core().Painting().GetCloneTool().SetSource(x, y);
    // Choosing a source paints nothing, so listeners are told but the view is not refreshed.
    Notify();
    return info;
}

std::optional<CloneSourceInfo> PixelToolEdits::GetCloneSourceInfo() const {
    return Core().Painting().GetCloneTool().SourceInfo();
}

void PixelToolEdits::ClearCloneSource() {
    Core().Painting().GetCloneTool().ClearSource();
    RefreshAndNotify();
}

std::optional<CloneErrorKind> PixelToolEdits::BeginCloneStroke(float x, float y, float pressure) {
    // The stamp copies pixels: while the active layer's mask is the one
    // edited, a stroke would change the pixels the user did not choose.
    const std::optional<uint64_t> editedMask = Core().Masks().EditingMask();
    // Only the active layer's own mask blocks the stamp; with another layer's mask being edited
    // the stroke goes on to the tool.
    if (editedMask && *editedMask == Core().LayerList().ActiveLayerId())
        return CloneErrorKind::LayerMaskEditingUnsupported;
    const auto error = Core().Painting().GetCloneTool().BeginStroke(x, y, pressure);
    // A stroke that failed to begin returns at once, with no refresh. Past this line error is
    // empty, so Refreshed reports success.
    if (error) return error;
    return Refreshed(error);
}

std::optional<CloneErrorKind> PixelToolEdits::CloneStrokeBatch(std::span<const PaintEdits::StrokeSample> samples) {
    CloneTool& tool = Core().Painting().GetCloneTool();
    // Samples are handed over one by one, and the first error ends the batch: if the third of five
    // fails, the last two are not tried.
    for (const PaintEdits::StrokeSample& s : samples)
        if (auto error = tool.StrokeTo(s.X, s.Y, s.Pressure)) return error;
    return Refreshed(std::optional<CloneErrorKind>());
}

std::optional<CloneErrorKind> PixelToolEdits::EndCloneStroke() {
    const auto error = Core().Painting().GetCloneTool().EndStroke();
    // History is committed only after a clean end; the refresh below runs for a failed end too.
    if (!error) Core().History().CommitPendingStrokeHistory();
    return Refreshed(error);
}

void PixelToolEdits::CancelCloneStroke() {
    Core().Painting().GetCloneTool().CancelStroke();
    RefreshAndNotify();
}

// ---- Recolor ----

void PixelToolEdits::SetRecolorConfig(const RecolorConfig& config) {
    Core().Painting().GetRecolorTool().SetConfig(config);
}

const RecolorConfig& PixelToolEdits::GetRecolorConfig() const { return Core().Painting().GetRecolorTool().Config(); }

void PixelToolEdits::SetRecolorSource(const std::optional<RecolorSource>& source) {
    Core().Painting().GetRecolorTool().SetSourceOverride(source);
}

std::optional<RecolorSource> PixelToolEdits::SampleRecolorSource(float x, float y) {
    return Core().Painting().GetRecolorTool().SampleAndLockSource(x, y);
}

void PixelToolEdits::ClearRecolorSession() { Core().Painting().GetRecolorTool().ClearSession(); }

bool PixelToolEdits::RecolorStrokeInProgress() const { return Core().Painting().GetRecolorTool().StrokeInProgress(); }

bool PixelToolEdits::FloodRecolor(float x, float y) {
    // The brush colour at the moment of the call is the one painted. False means nothing changed,
    // and then nothing is refreshed.
    const bool changed = Core().Painting().GetRecolorTool().FloodRecolor(Core().BrushColor, x, y);
    if (changed) RefreshAndNotify();
    return changed;
}

std::optional<RecolorErrorKind> PixelToolEdits::BeginRecolorStroke(float x, float y) {
    // The brush colour is passed at the start only; RecolorStrokeBatch sends points without one.
    const auto error = Core().Painting().GetRecolorTool().BeginStroke(Core().BrushColor, x, y);
    if (error) return error;
    return Refreshed(error);
}

std::optional<RecolorErrorKind> PixelToolEdits::RecolorStrokeBatch(std::span<const PaintEdits::StrokeSample> samples) {
    const std::vector<PointF> points = Points(samples);
    // The whole batch is one call to the tool, and the refresh follows whether or not it returned
    // an error.
    return Refreshed(Core().Painting().GetRecolorTool().StrokeBatch(points));
}

std::optional<RecolorErrorKind> PixelToolEdits::EndRecolorStroke() {
    const auto error = Core().Painting().GetRecolorTool().EndStroke();
    // As with the clone stamp, a failed end commits no history.
    if (!error) Core().History().CommitPendingStrokeHistory();
    return Refreshed(error);
}

void PixelToolEdits::CancelRecolorStroke() {
    Core().Painting().GetRecolorTool().CancelStroke();
    // Refreshed even after a cancel, so the view does not keep showing the abandoned stroke.
    RefreshAndNotify();
}

}  // namespace zamo
