#include "shell/engine/PixelToolEdits.h"

#include <vector>

#include "shell/engine/EngineEditing.h"

// The clone stamp and the recolor tool.
namespace zamo {

namespace {

std::vector<PointF> Points(std::span<const PaintEdits::StrokeSample> samples) {
    std::vector<PointF> points;
    points.reserve(samples.size());
    for (const auto& s : samples) points.push_back({s.X, s.Y});
    return points;
}

}  // namespace

template <typename Kind>
std::optional<Kind> PixelToolEdits::Refreshed(std::optional<Kind> result) {
    RefreshAndNotify();
    return result;
}

// ---- Clone stamp ----

void PixelToolEdits::SetCloneSettings(const CloneConfig& config) { Core().GetCloneTool().SetSettings(config); }

CloneConfig PixelToolEdits::CloneSettings() const { return Core().GetCloneTool().Settings(); }

const CloneTool& PixelToolEdits::GetCloneTool() const { return Core().GetCloneTool(); }

std::optional<CloneSourceInfo> PixelToolEdits::SetCloneSource(float x, float y) {
    auto info = Core().GetCloneTool().SetSource(x, y);
    Notify();
    return info;
}

std::optional<CloneSourceInfo> PixelToolEdits::GetCloneSourceInfo() const { return Core().GetCloneTool().SourceInfo(); }

void PixelToolEdits::ClearCloneSource() {
    Core().GetCloneTool().ClearSource();
    RefreshAndNotify();
}

std::optional<CloneErrorKind> PixelToolEdits::BeginCloneStroke(float x, float y, float pressure) {
    const auto error = Core().GetCloneTool().BeginStroke(x, y, pressure);
    if (error) return error;
    return Refreshed(error);
}

std::optional<CloneErrorKind> PixelToolEdits::CloneStrokeBatch(std::span<const PaintEdits::StrokeSample> samples) {
    CloneTool& tool = Core().GetCloneTool();
    for (const PaintEdits::StrokeSample& s : samples)
        if (auto error = tool.StrokeTo(s.X, s.Y, s.Pressure)) return error;
    return Refreshed(std::optional<CloneErrorKind>());
}

std::optional<CloneErrorKind> PixelToolEdits::EndCloneStroke() {
    const auto error = Core().GetCloneTool().EndStroke();
    if (!error) Core().CommitPendingStrokeHistory();
    return Refreshed(error);
}

void PixelToolEdits::CancelCloneStroke() {
    Core().GetCloneTool().CancelStroke();
    RefreshAndNotify();
}

// ---- Recolor ----

void PixelToolEdits::SetRecolorConfig(const RecolorConfig& config) { Core().GetRecolorTool().SetConfig(config); }

const RecolorConfig& PixelToolEdits::GetRecolorConfig() const { return Core().GetRecolorTool().Config(); }

void PixelToolEdits::SetRecolorSource(const std::optional<RecolorSource>& source) {
    Core().GetRecolorTool().SetSourceOverride(source);
}

std::optional<RecolorSource> PixelToolEdits::SampleRecolorSource(float x, float y) {
    return Core().GetRecolorTool().SampleAndLockSource(x, y);
}

void PixelToolEdits::ClearRecolorSession() { Core().GetRecolorTool().ClearSession(); }

bool PixelToolEdits::RecolorStrokeInProgress() const { return Core().GetRecolorTool().StrokeInProgress(); }

bool PixelToolEdits::FloodRecolor(float x, float y) {
    const bool changed = Core().GetRecolorTool().FloodRecolor(Core().BrushColor, x, y);
    if (changed) RefreshAndNotify();
    return changed;
}

std::optional<RecolorErrorKind> PixelToolEdits::BeginRecolorStroke(float x, float y) {
    const auto error = Core().GetRecolorTool().BeginStroke(Core().BrushColor, x, y);
    if (error) return error;
    return Refreshed(error);
}

std::optional<RecolorErrorKind> PixelToolEdits::RecolorStrokeBatch(std::span<const PaintEdits::StrokeSample> samples) {
    const std::vector<PointF> points = Points(samples);
    return Refreshed(Core().GetRecolorTool().StrokeBatch(points));
}

std::optional<RecolorErrorKind> PixelToolEdits::EndRecolorStroke() {
    const auto error = Core().GetRecolorTool().EndStroke();
    if (!error) Core().CommitPendingStrokeHistory();
    return Refreshed(error);
}

void PixelToolEdits::CancelRecolorStroke() {
    Core().GetRecolorTool().CancelStroke();
    RefreshAndNotify();
}

}  // namespace zamo
