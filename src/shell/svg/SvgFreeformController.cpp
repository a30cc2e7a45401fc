// Freeform strokes: samples at least a few screen pixels apart, simplified
// by the session's smoothing at the release and appended to the flat path.
#include "shell/svg/SvgFreeformController.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/SvgEditSession.h"
#include "shell/svg/SvgEditContext.h"
#include "shell/svg/SvgNodeController.h"
#include "svg/PathBooleanOps.h"
#include "svg/PathNodeOps.h"

namespace zamo {

using svg::SvgPoint;
using svg::SvgSubPath;
namespace PathNodeOps = svg::PathNodeOps;
namespace Colors = SvgOverlayColors;

// Answers true even when the session holds a scene, so the press is taken without starting a
// stroke; on a flat path it drops earlier samples and stores the first one.
bool SvgFreeformController::HandleFreeformPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX,
                                                float canvasY) {
    if (session.Scene()) return true;
    freeformPoints_.clear();
    const SvgPoint p = SvgEditContext::ToUserPoint(mapping, canvasX, canvasY);
    // A point that is not finite leaves the list empty, and IsDrawing() then stays false.
    // HandleFreeformMove reads the last sample, so it needs that check to have passed first.
    if (SvgEditContext::IsFinite(p)) freeformPoints_.push_back(p);
    return true;
}

bool SvgFreeformController::HandleFreeformMove(float canvasX, float canvasY) {
    const std::optional<SvgCanvasMapping>& mapping = context_.Mapping();
    if (!mapping) return false;
    const SvgPoint p = SvgEditContext::ToUserPoint(*mapping, canvasX, canvasY);
    if (!SvgEditContext::IsFinite(p)) return false;
    const SvgPoint last = freeformPoints_.back();
    // The distance is taken from the last kept sample, not the last mouse position, so slow small
    // moves add up until they pass the spacing. The spacing is given in pixels and converted
    // through the mapping.
    if (std::hypot(p.X - last.X, p.Y - last.Y) < context_.UserTolerance(*mapping, FreeformMinSpacingPx)) return false;
    freeformPoints_.push_back(p);
    // Set from the second sample on, so a plain click leaves no trail to draw.
    freeformStrokePending_ = true;
    context_.Invalidate();
    return true;
}

SvgSubPath SvgFreeformController::CloseFreeformStrokeIfNearStart(const SvgSubPath& stroke) const {
    const std::optional<SvgCanvasMapping>& mapping = context_.Mapping();
    if (stroke.Closed || stroke.NodeCount() <= 2 || !mapping) return stroke;
    const SvgPoint first = stroke.Nodes->front().Point, last = stroke.Nodes->back().Point;
    const float tolerance = context_.UserTolerance(*mapping, FreeformCloseTolerancePx);
    // A gap exactly as wide as the tolerance still closes the stroke.
    if (std::hypot(first.X - last.X, first.Y - last.Y) > tolerance) return stroke;
    return PathNodeOps::CloseSubPath(stroke, tolerance);
}

void SvgFreeformController::CommitFreeformStroke() {
    const std::vector<SvgPoint> samples = std::move(freeformPoints_);
    // A moved-from vector has no guaranteed content; clearing it makes IsDrawing() false for
    // certain before any early return.
    freeformPoints_.clear();
    freeformStrokePending_ = false;
    const auto session = context_.ActiveSession();
    if (!session || samples.size() < 2) {
        context_.Invalidate();
        return;
    }
    SvgSubPath stroke = PathNodeOps::StartSubPath(samples.front());
    for (size_t i = 1; i < samples.size(); ++i) stroke = PathNodeOps::AppendNode(stroke, samples[i]);
    const auto document = session->Document();
    const svg::SvgBounds existing = svg::SvgGeometry::GetBounds(*document->SubPaths);
    const float extent = std::max({existing.MaxX - existing.MinX, existing.MaxY - existing.MinY, 0.0f});
    // The tolerance follows the size of the path already there, not of the new stroke. With an
    // extent of 100 and smoothing at 50 it is 100 * 0.01 = 1 user unit; without any extent it is
    // 0.
    const float tolerance =
        extent > 0 ? extent * static_cast<float>(session->FreeformSmoothingPercent() * 0.0002) : 0.0f;
    // Simplifying comes first, so the closing test counts the remaining nodes: a stroke reduced to
    // two stays open.
    stroke = CloseFreeformStrokeIfNearStart(svg::PathBooleanOps::Simplify(stroke, tolerance));
    if (session->ReplaceDocument(PathNodeOps::AppendSubPath(document, stroke), "Draw freeform stroke")) {
        context_.Preview(*session);
        context_.PreviewDirty = true;
        // The new stroke was appended last, so its index is the new count less one.
        nodes_.SelectSubPath(static_cast<int>(session->Document()->SubPaths->size()) - 1);
        context_.NotifySessionEdited();
    }
    context_.Invalidate();
}

void SvgFreeformController::DrawFreeformStroke(std::vector<SvgOverlayItem>& items,
                                               const SvgCanvasMapping& mapping) const {
    if (!freeformStrokePending_ || freeformPoints_.size() < 2) return;
    for (size_t i = 1; i < freeformPoints_.size(); ++i) {
        const auto a = context_.Screen(mapping, freeformPoints_[i - 1]);
        const auto b = context_.Screen(mapping, freeformPoints_[i]);
        // A segment with an end that has no screen position is skipped; the rest of the trail is
        // still drawn.
        if (a && b) items.push_back(SvgOverlayMarks::Line(*a, *b, Colors::Accent, Colors::AccentWidth));
    }
}

void SvgFreeformController::Reset() {
    freeformPoints_.clear();
    freeformStrokePending_ = false;
}

}  // namespace zamo
