// Path nodes: selecting and dragging anchors and handles, the add, delete and
// convert anchor tools, the pen, freeform strokes; and scene shapes drawn by
// dragging, and the eyedropper.
#include <algorithm>
#include <cmath>

#include "engine/SvgEditSession.h"
#include "shell/svg/SvgEditController.h"
#include "svg/PathBooleanOps.h"
#include "svg/PathHitTest.h"
#include "svg/PathNodeOps.h"
#include "svg/SvgSceneHitTest.h"
#include "svg/SvgSceneOps.h"

namespace zamo {

using svg::SvgPathDocument;
using svg::SvgPoint;
using svg::SvgSubPath;
namespace PathNodeOps = svg::PathNodeOps;
namespace PathHitTest = svg::PathHitTest;

namespace {

bool Finite(SvgPoint p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// The index is not checked. It must come from a hit test on this same document or be range-checked
// by the caller.
const SvgSubPath& SubPathAt(const SvgPathDocument& document, int index) {
    return (*document.SubPaths)[static_cast<size_t>(index)];
}

}  // namespace

// The excluded subpath and node name the anchor being dragged, so that it does not snap to itself;
// -1 for both excludes nothing.
SvgSnapResult SvgEditController::SnapPoint(const SvgPathDocument& document, SvgPoint p, KeyModifiers modifiers,
                                           int excludedSubPath, int excludedNode) const {
    const SvgSnapSettings settings = Snapping();
    const auto [width, height] = CanvasSize();
    SvgSnapReferences references;
    // The grid, canvas edges and guides are canvas lines, taken into the
    // shape's user space through its placement.
    references.GridStep = host_.GridStep ? host_.GridStep() : 0.0f;
    references.ExcludedSubPath = excludedSubPath;
    references.ExcludedNode = excludedNode;
    references.CanvasMaxX = width;
    references.CanvasMaxY = height;
    references.Guides = Guides();
    // Without a placement there is no frame to carry canvas lines into user space, and the
    // tolerance below drops to 0.
    references.Frame = mapping_ ? &*mapping_ : nullptr;
    return SvgSnap::Snap(document, p.X, p.Y, mapping_ ? UserTolerance(*mapping_, ScreenSnapTolerancePx) : 0.0f,
                         SvgSnap::ResolveModes(modifiers, true, settings), settings, references);
}

// A hit selects the node and arms the drag for the part that was hit. A miss changes nothing, so
// callers clear the selection themselves. Resetting previewDirty_ marks a gesture that has not
// previewed yet, which HandleNodeDrag relies on when a write is refused.
bool SvgEditController::NodeHit(const SvgPathDocument& document, const SvgCanvasMapping& mapping, float canvasX,
                                float canvasY) {
    const PathHitTest::NodeHit hit = PathHitTest::HitTestNode(document, false, ToUserPoint(mapping, canvasX, canvasY),
                                                              UserTolerance(mapping, ScreenHitTolerancePx));
    if (!hit.Found) return false;
    selectedSubPath_ = hit.SubPathIndex;
    selectedNode_ = hit.NodeIndex;
    dragKind_ = hit.Part == svg::SvgNodePart::Point ? SvgDragKind::Anchor : SvgDragKind::ControlPoint;
    dragPart_ = hit.Part;
    previewDirty_ = false;
    return true;
}

// Existing nodes win over segments: Alt inserts an anchor only where the press misses every node,
// and Alt on an anchor starts a drag. The press is consumed in all cases.
bool SvgEditController::HandleFlatNodePress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX,
                                            float canvasY, KeyModifiers modifiers) {
    const auto document = session.Document();
    if (!NodeHit(*document, mapping, canvasX, canvasY)) {
        bool inserted = false;
        if (HasAny(modifiers, KeyModifiers::Alt)) {
            const PathHitTest::SegmentHit hit = PathHitTest::HitTestSegment(
                *document, ToUserPoint(mapping, canvasX, canvasY), UserTolerance(mapping, ScreenHitTolerancePx));
            if (hit.Found) {
                const SvgSubPath& subPath = SubPathAt(*document, hit.SubPathIndex);
                const SvgSubPath updated = PathNodeOps::InsertNodeOnSegment(subPath, hit.SegmentIndex, hit.T);
                // An insert that gives back the same nodes changed nothing, so no edit is made for
                // it.
                if (updated.Nodes != subPath.Nodes &&
                    session.ReplaceDocument(PathNodeOps::ReplaceSubPath(document, hit.SubPathIndex, updated),
                                            "Insert anchor on segment")) {
                    Preview(session);
                    previewDirty_ = true;
                    selectedSubPath_ = hit.SubPathIndex;
                    // The new anchor follows the node that starts the segment: a hit on segment 2
                    // selects node 3.
                    selectedNode_ = hit.SegmentIndex + 1;
                    dragKind_ = SvgDragKind::None;
                    NotifySessionEdited();
                    inserted = true;
                }
            }
        }
        // Reached by a plain miss and also by an insert that failed or was refused, so an old
        // selection does not survive either.
        if (!inserted) {
            selectedSubPath_ = selectedNode_ = -1;
            dragKind_ = SvgDragKind::None;
        }
    }
    Invalidate();
    return true;
}

// The three anchor tools fetch the document to edit themselves. Only plain selecting and dragging
// uses the path in `target`.
bool SvgEditController::HandleSceneAnchorPress(SvgEditSession& session, const SceneEditTarget& target,
                                               const SvgCanvasMapping& mapping, float canvasX, float canvasY) {
    const std::optional<ToolKind> tool = Tool();
    if (tool == ToolKind::SvgAddAnchor) return HandleAddAnchorPress(session, mapping, canvasX, canvasY);
    if (tool == ToolKind::SvgDeleteAnchor) return HandleDeleteAnchorPress(session, mapping, canvasX, canvasY);
    if (tool == ToolKind::SvgConvertAnchor) return HandleConvertAnchorPress(session, mapping, canvasX, canvasY);
    if (!NodeHit(*target.Path, mapping, canvasX, canvasY)) {
        selectedSubPath_ = selectedNode_ = -1;
        dragKind_ = SvgDragKind::None;
    }
    Invalidate();
    return true;
}

bool SvgEditController::HandleAddAnchorPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX,
                                             float canvasY) {
    const auto document = EditDocument(session);
    // The reach is 27 screen pixels, three times the node tolerance of 9, so the click need only
    // come near the curve.
    const PathHitTest::SegmentHit hit =
        PathHitTest::HitTestSegment(*document, ToUserPoint(mapping, canvasX, canvasY), UserTolerance(mapping, 27));
    // A miss still counts as handled and leaves the selection as it was; the delete and convert
    // tools do the same.
    if (!hit.Found) return true;
    const SvgSubPath& subPath = SubPathAt(*document, hit.SubPathIndex);
    const SvgSubPath updated = PathNodeOps::InsertNodeOnSegment(subPath, hit.SegmentIndex, hit.T);
    if (updated.Nodes == subPath.Nodes) return true;
    WriteEdit(session, PathNodeOps::ReplaceSubPath(document, hit.SubPathIndex, updated), "Insert anchor");
    Preview(session);
    previewDirty_ = true;
    selectedSubPath_ = hit.SubPathIndex;
    selectedNode_ = hit.SegmentIndex + 1;
    NotifySessionEdited();
    Invalidate();
    return true;
}

bool SvgEditController::HandleDeleteAnchorPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX,
                                                float canvasY) {
    const auto document = EditDocument(session);
    const PathHitTest::NodeHit hit = PathHitTest::HitTestNode(*document, false, ToUserPoint(mapping, canvasX, canvasY),
                                                              UserTolerance(mapping, ScreenHitTolerancePx));
    // Only the anchor itself can be deleted; a press on one of its handles is consumed without
    // effect.
    if (!hit.Found || hit.Part != svg::SvgNodePart::Point) return true;
    const SvgSubPath& subPath = SubPathAt(*document, hit.SubPathIndex);
    const SvgSubPath updated = PathNodeOps::DeleteNode(subPath, hit.NodeIndex);
    // An unchanged node list is how DeleteNode's refusal shows, and the status line is the only
    // sign the user gets of it.
    if (updated.Nodes == subPath.Nodes) {
        Status("Cannot delete: the subpath needs at least 2 nodes (3 when closed)");
        return true;
    }
    WriteEdit(session, PathNodeOps::ReplaceSubPath(document, hit.SubPathIndex, updated), "Delete anchor");
    Preview(session);
    previewDirty_ = true;
    // Later nodes move down by one index, so the old selection would point at a different anchor.
    selectedSubPath_ = selectedNode_ = -1;
    NotifySessionEdited();
    Invalidate();
    return true;
}

bool SvgEditController::HandleConvertAnchorPress(SvgEditSession& session, const SvgCanvasMapping& mapping,
                                                 float canvasX, float canvasY) {
    const auto document = EditDocument(session);
    const PathHitTest::NodeHit hit = PathHitTest::HitTestNode(*document, false, ToUserPoint(mapping, canvasX, canvasY),
                                                              UserTolerance(mapping, ScreenHitTolerancePx));
    if (!hit.Found || hit.Part != svg::SvgNodePart::Point) return true;
    const SvgSubPath& subPath = SubPathAt(*document, hit.SubPathIndex);
    using Kind = PathNodeOps::SvgNodeKind;
    // Each click moves the anchor one step on: corner to smooth, smooth to symmetric, and whatever
    // else to corner. Three effective clicks bring a corner back to a corner.
    const Kind current = PathNodeOps::ClassifyNode(subPath, hit.NodeIndex);
    const Kind target = current == Kind::Corner   ? Kind::Smooth
                        : current == Kind::Smooth ? Kind::Symmetric
                                                  : Kind::Corner;
    const SvgSubPath updated = PathNodeOps::ConvertNode(subPath, hit.NodeIndex, target);
    // Leaves before the status text, so a conversion without effect is not announced.
    if (updated.Nodes == subPath.Nodes) return true;
    WriteEdit(session, PathNodeOps::ReplaceSubPath(document, hit.SubPathIndex, updated), "Convert anchor");
    Preview(session);
    previewDirty_ = true;
    selectedSubPath_ = hit.SubPathIndex;
    selectedNode_ = hit.NodeIndex;
    Status(std::string("Anchor is now ") + (target == Kind::Corner   ? "corner"
                                            : target == Kind::Smooth ? "smooth"
                                                                     : "symmetric"));
    NotifySessionEdited();
    Invalidate();
    return true;
}

// ---- Pen ----

SvgSubPath SvgEditController::ShapePenHandle(const SvgSubPath& subPath, int nodeIndex, float handleX, float handleY,
                                             bool breakPair, std::optional<SvgPoint>& pendingOutHandle) {
    // Cleared first, so that each early return below reports no pending handle. The method works
    // on a copy of the nodes and returns a new subpath; `subPath` itself stays as it was.
    pendingOutHandle.reset();
    if (nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= subPath.NodeCount()) return subPath;
    const SvgPoint h{handleX, handleY};
    std::vector<svg::SvgPathNode> nodes = *subPath.Nodes;
    svg::SvgPathNode& node = nodes[static_cast<size_t>(nodeIndex)];
    const SvgPoint p = node.Point;
    // A handle closer than 0.001 units to its anchor counts as a plain click, so a press without a
    // real drag adds no handles.
    if (!Finite(h) || std::hypot(h.X - p.X, h.Y - p.Y) < 0.001f) return subPath;
    if (nodeIndex > 0) {
        // The incoming handle is the dragged one reflected through the anchor: anchor (10, 10)
        // with handle (14, 12) gives (6, 8).
        const SvgPoint mirrored{2 * p.X - h.X, 2 * p.Y - h.Y};
        node.SegmentKind = svg::SvgSegmentKind::Cubic;
        node.InControl = mirrored;
        // Breaking the pair leaves no outgoing handle, so HandlePenPress does not turn the next
        // segment into a cubic; the drag then shapes just the incoming curve.
        node.OutControl = breakPair ? std::nullopt : std::optional<SvgPoint>(h);
        svg::SvgPathNode& previous = nodes[static_cast<size_t>(nodeIndex) - 1];
        // The cubic needs a control at its start too. A previous node without one borrows the
        // mirrored point, while an existing handle is kept.
        if (!previous.OutControl) previous.OutControl = mirrored;
    } else {
        // The first node has no incoming segment to bend, so breakPair makes no difference here.
        // The handle is also passed back, for HandlePenPress to apply when the second anchor is
        // added.
        node.OutControl = h;
        pendingOutHandle = h;
    }
    return {svg::MakeList(std::move(nodes)), subPath.Closed, subPath.Style};
}

// The cases are tried in order: close the path being drawn, grab its last anchor again, take up or
// close another open subpath, and only then add an anchor. The tests for existing anchors use the
// raw pointer position; snapping applies to the new anchor alone.
bool SvgEditController::HandlePenPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX,
                                       float canvasY, KeyModifiers modifiers) {
    const SvgPoint p = ToUserPoint(mapping, canvasX, canvasY);
    if (!Finite(p)) return true;
    const float tolerance = UserTolerance(mapping, ScreenHitTolerancePx);
    auto document = session.Document();
    const auto count = static_cast<int>(document->SubPaths->size());
    // An index past the end of the current document counts as no path in progress, so a stale
    // value cannot reach SubPathAt.
    const bool extending = penSubPathIndex_ >= 0 && penSubPathIndex_ < count;
    auto near = [&](SvgPoint q) { return std::hypot(q.X - p.X, q.Y - p.Y) <= tolerance; };
    if (extending) {
        const SvgSubPath& subPath = SubPathAt(*document, penSubPathIndex_);
        const auto& nodes = *subPath.Nodes;
        // Two nodes are required, so pressing a lone first anchor falls through to the next case
        // and grabs its handle.
        if (nodes.size() >= 2 && !subPath.Closed && near(nodes.front().Point)) {
            const SvgSubPath closed = PathNodeOps::CloseSubPath(subPath, 0.001f);
            if (!(closed == subPath) &&
                session.ReplaceDocument(PathNodeOps::ReplaceSubPath(document, penSubPathIndex_, closed),
                                        "Close pen subpath"))
                Preview(session);
            // The pen lets go of the path even if closing changed nothing or was refused.
            penSubPathIndex_ = -1;
            penDraggingHandle_ = false;
            Invalidate();
            return true;
        }
        // Pressing the last anchor adds no node; it selects it and lets the following drag reshape
        // its handles.
        if (!nodes.empty() && near(nodes.back().Point)) {
            selectedSubPath_ = penSubPathIndex_;
            selectedNode_ = static_cast<int>(nodes.size()) - 1;
            dragKind_ = SvgDragKind::Anchor;
            dragPart_ = svg::SvgNodePart::Point;
            penDraggingHandle_ = true;
            Invalidate();
            return true;
        }
    } else {
        const PathHitTest::NodeHit hit = PathHitTest::HitTestNode(*document, false, p, tolerance);
        if (hit.Found && hit.Part == svg::SvgNodePart::Point) {
            const SvgSubPath& s = SubPathAt(*document, hit.SubPathIndex);
            const auto last = static_cast<int>(s.NodeCount()) - 1;
            // The last anchor of an open subpath makes that subpath the one being drawn, and the
            // next press extends it.
            if (!s.Closed && hit.NodeIndex == last) {
                penSubPathIndex_ = hit.SubPathIndex;
                selectedSubPath_ = hit.SubPathIndex;
                selectedNode_ = hit.NodeIndex;
                dragKind_ = SvgDragKind::Anchor;
                dragPart_ = svg::SvgNodePart::Point;
                // A handle still waiting from another path must not end up on this one.
                penPendingOutHandle_.reset();
                penDraggingHandle_ = true;
                Invalidate();
                return true;
            }
            // A single-node subpath was already taken by the case above, where its only node is
            // the last. If the close is refused, control falls through and a new subpath is
            // started at this point.
            if (!s.Closed && hit.NodeIndex == 0 && s.NodeCount() >= 2) {
                const SvgSubPath closed = PathNodeOps::CloseSubPath(s, 0.001f);
                if (!(closed == s) &&
                    session.ReplaceDocument(PathNodeOps::ReplaceSubPath(document, hit.SubPathIndex, closed),
                                            "Close pen subpath")) {
                    Preview(session);
                    penSubPathIndex_ = -1;
                    penDraggingHandle_ = false;
                    selectedSubPath_ = hit.SubPathIndex;
                    selectedNode_ = -1;
                    NotifySessionEdited();
                    Invalidate();
                    return true;
                }
            }
        }
    }
    // Nothing is excluded, because the new anchor is not part of the document yet.
    const SvgSnapResult snapped = SnapPoint(*document, p, modifiers, -1, -1);
    const SvgPoint s{snapped.X, snapped.Y};
    if (extending) {
        SvgSubPath subPath = SubPathAt(*document, penSubPathIndex_);
        // The handle dragged out of the first anchor has to be on that node before the append,
        // since the step below reads it to choose a curve. It is then cleared so that it applies
        // once.
        if (penPendingOutHandle_) {
            if (subPath.NodeCount() > 0) {
                std::vector<svg::SvgPathNode> nodes = *subPath.Nodes;
                nodes.back().OutControl = *penPendingOutHandle_;
                subPath.Nodes = svg::MakeList(std::move(nodes));
            }
            penPendingOutHandle_.reset();
        }
        subPath = PathNodeOps::AppendNode(subPath, s);
        if (subPath.NodeCount() >= 2) {
            std::vector<svg::SvgPathNode> nodes = *subPath.Nodes;
            const svg::SvgPathNode& before = nodes[nodes.size() - 2];
            // A handle on the anchor before makes the new segment a curve. Both of its controls
            // start at the same point: an outgoing handle at (14, 12) gives the new node an
            // incoming one at (14, 12), until a drag replaces it in ShapePenHandle.
            if (before.OutControl) {
                nodes.back().SegmentKind = svg::SvgSegmentKind::Cubic;
                nodes.back().InControl = before.OutControl;
                subPath.Nodes = svg::MakeList(std::move(nodes));
            }
        }
        document = PathNodeOps::ReplaceSubPath(document, penSubPathIndex_, subPath);
    } else {
        document = PathNodeOps::AppendSubPath(document, PathNodeOps::StartSubPath(s));
        // Taken after the append, when the new subpath is the last one in the list.
        penSubPathIndex_ = static_cast<int>(document->SubPaths->size()) - 1;
    }
    session.ReplaceDocument(document, "Draw pen anchor");
    Preview(session);
    selectedSubPath_ = penSubPathIndex_;
    selectedNode_ = static_cast<int>(SubPathAt(*session.Document(), penSubPathIndex_).NodeCount()) - 1;
    dragKind_ = SvgDragKind::Anchor;
    dragPart_ = svg::SvgNodePart::Point;
    // Leaves the new anchor armed, so moving before the release pulls out its handles in
    // HandleNodeDrag instead of moving the anchor.
    penDraggingHandle_ = true;
    NotifySessionEdited();
    Invalidate();
    return true;
}

// One drag step, in one of three forms: shaping a new pen handle, moving an anchor, or moving a
// handle. False means the step was not carried out, because there is no placement or selected
// node, the point is not finite, or the write was refused before a preview.
bool SvgEditController::HandleNodeDrag(SvgEditSession& session, float canvasX, float canvasY, KeyModifiers modifiers) {
    RefreshMappingIfNeeded();
    const auto document = EditDocument(session);
    if (!mapping_ || selectedSubPath_ < 0 || selectedNode_ < 0 ||
        static_cast<size_t>(selectedSubPath_) >= document->SubPaths->size())
        return false;
    const SvgPoint p = ToUserPoint(*mapping_, canvasX, canvasY);
    if (!Finite(p)) return false;
    const bool anchor = dragKind_ == SvgDragKind::Anchor;
    // A dragged anchor is excluded from its own snapping, or it would stick to where it already
    // is. A handle drag excludes no node.
    const SvgSnapResult snapped =
        SnapPoint(*document, p, modifiers, anchor ? selectedSubPath_ : -1, anchor ? selectedNode_ : -1);
    lastSnapMode_ = snapped.Mode;
    const bool alt = HasAny(modifiers, KeyModifiers::Alt);
    const SvgSubPath& subPath = SubPathAt(*document, selectedSubPath_);
    SvgSubPath updated;
    if (anchor && penDraggingHandle_) {
        std::optional<SvgPoint> pending;
        updated = ShapePenHandle(subPath, selectedNode_, snapped.X, snapped.Y, alt, pending);
        // ShapePenHandle clears its out-parameter, so a local is passed: a drag that yields no
        // pending handle must not wipe the stored one.
        if (pending) penPendingOutHandle_ = pending;
    } else if (anchor) {
        updated = PathNodeOps::MoveNodeTo(subPath, selectedNode_, snapped.X, snapped.Y);
    } else {
        // A part other than InControl is moved as the outgoing handle.
        updated = PathNodeOps::MoveControlPoint(subPath, selectedNode_, dragPart_ != svg::SvgNodePart::InControl, !alt,
                                                snapped.X, snapped.Y);
    }
    const bool accepted =
        WriteEdit(session, PathNodeOps::ReplaceSubPath(document, selectedSubPath_, updated), "Move anchor");
    // A refused write ends the step only while the gesture has shown nothing. After an earlier
    // preview, the preview and repaint run again.
    if (!accepted && !previewDirty_) return false;
    if (Preview(session)) previewDirty_ = true;
    Invalidate();
    return true;
}

// ---- Freeform ----

bool SvgEditController::HandleFreeformPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX,
                                            float canvasY) {
    // Freeform strokes belong to flat paths; on a scene the press is consumed and no sample is
    // taken.
    if (session.Scene()) return true;
    freeformPoints_.clear();
    const SvgPoint p = ToUserPoint(mapping, canvasX, canvasY);
    if (Finite(p)) freeformPoints_.push_back(p);
    return true;
}

// Needs the start sample stored by HandleFreeformPress, because the spacing is measured from the
// last one.
bool SvgEditController::HandleFreeformMove(float canvasX, float canvasY) {
    if (!mapping_) return false;
    const SvgPoint p = ToUserPoint(*mapping_, canvasX, canvasY);
    if (!Finite(p)) return false;
    const SvgPoint last = freeformPoints_.back();
    // The minimum spacing is in screen pixels, so zooming in records finer detail. Distance counts
    // from the last stored sample, which lets slow movement add up until it is far enough.
    if (std::hypot(p.X - last.X, p.Y - last.Y) < UserTolerance(*mapping_, FreeformMinSpacingPx)) return false;
    freeformPoints_.push_back(p);
    // Set from the second sample on, so a press without movement leaves no stroke pending.
    freeformStrokePending_ = true;
    Invalidate();
    return true;
}

SvgSubPath SvgEditController::CloseFreeformStrokeIfNearStart(const SvgSubPath& stroke) const {
    // With two nodes or fewer there is no area to enclose, and without a placement the pixel
    // tolerance cannot be converted.
    if (stroke.Closed || stroke.NodeCount() <= 2 || !mapping_) return stroke;
    const SvgPoint first = stroke.Nodes->front().Point, last = stroke.Nodes->back().Point;
    const float tolerance = UserTolerance(*mapping_, FreeformCloseTolerancePx);
    if (std::hypot(first.X - last.X, first.Y - last.Y) > tolerance) return stroke;
    return PathNodeOps::CloseSubPath(stroke, tolerance);
}

void SvgEditController::CommitFreeformStroke() {
    // The samples are taken out and the state reset before the checks, so each way out leaves no
    // stroke pending.
    const std::vector<SvgPoint> samples = std::move(freeformPoints_);
    freeformPoints_.clear();
    freeformStrokePending_ = false;
    const auto session = ActiveSession();
    if (!session || samples.size() < 2) {
        Invalidate();
        return;
    }
    SvgSubPath stroke = PathNodeOps::StartSubPath(samples.front());
    for (size_t i = 1; i < samples.size(); ++i) stroke = PathNodeOps::AppendNode(stroke, samples[i]);
    const auto document = session->Document();
    const svg::SvgBounds existing = svg::SvgGeometry::GetBounds(*document->SubPaths);
    // The larger side of what the document already holds, not of the stroke itself. The 0 keeps
    // inverted bounds from giving a negative extent.
    const float extent = std::max({existing.MaxX - existing.MinX, existing.MaxY - existing.MinY, 0.0f});
    // At 50 percent smoothing and an extent of 500, the tolerance is 500 * 0.01 = 5 units. With an
    // extent of 0 it is 0.
    const float tolerance =
        extent > 0 ? extent * static_cast<float>(session->FreeformSmoothingPercent() * 0.0002) : 0.0f;
    // Simplifying comes first, so the closing test counts the reduced nodes: a stroke that shrinks
    // to two nodes stays open.
    stroke = CloseFreeformStrokeIfNearStart(svg::PathBooleanOps::Simplify(stroke, tolerance));
    if (session->ReplaceDocument(PathNodeOps::AppendSubPath(document, stroke), "Draw freeform stroke")) {
        Preview(*session);
        previewDirty_ = true;
        // The stroke was appended, so it is the last subpath. It is selected as a whole, with no
        // single node.
        selectedSubPath_ = static_cast<int>(session->Document()->SubPaths->size()) - 1;
        selectedNode_ = -1;
        NotifySessionEdited();
    }
    Invalidate();
}

// ---- Scene shapes ----

namespace {
constexpr std::string_view SceneShapesText =
    "Scene shapes are drawn on a scene object; this shape is edited as a flat path.";
}

bool SvgEditController::HandleShapeCreatePress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX,
                                               float canvasY) {
    // A set tool marks a shape drag in progress. It is cleared first, so a press on a flat path
    // cannot carry on an earlier drag.
    shapeCreateTool_.reset();
    dragKind_ = SvgDragKind::None;
    if (session.Scene()) {
        shapeCreateTool_ = Tool();
        // Start and current point begin equal, so a click without a drag has no extent and is
        // turned down at commit.
        shapeCreateStart_ = shapeCreateCurrent_ = ToUserPoint(mapping, canvasX, canvasY);
    } else {
        Status(std::string(SceneShapesText));
    }
    Invalidate();
    return true;
}

// Returns null for a drag that is too small or a tool that draws no shape. The label is set in
// either case, because CommitShapeCreate uses it in its hint to the user.
svg::SvgNodePtr SvgEditController::BuildShapeCreateNode(ToolKind tool, SvgPoint start, SvgPoint end, float minExtent,
                                                        std::string& label) {
    // Sorting the corners makes the drag direction irrelevant for box shapes: from (10, 8) to (4,
    // 2) gives x 4, y 2, width 6 and height 6.
    const float x = std::min(start.X, end.X), y = std::min(start.Y, end.Y);
    const float w = std::max(start.X, end.X) - x, h = std::max(start.Y, end.Y) - y;
    const bool boxTooSmall = minExtent > w || minExtent > h;
    switch (tool) {
        case ToolKind::Line: {
            label = "line";
            // A line is measured by its length, not its box, so a horizontal line of height 0 is
            // allowed.
            if (minExtent > std::hypot(end.X - start.X, end.Y - start.Y)) return nullptr;
            auto node = std::make_shared<svg::SvgLineSceneNode>();
            node->Name = "Line";
            // The ends stay as drawn, unsorted; the sorted box would lose which diagonal the line
            // follows.
            node->X1 = start.X, node->Y1 = start.Y, node->X2 = end.X, node->Y2 = end.Y;
            // A line encloses no area and would be invisible with a fill alone, so it gets a black
            // outline 1 unit wide. The other shapes keep the style their node starts with.
            node->Style.Fill = svg::SvgPaint::None();
            node->Style.Stroke = svg::SvgPaint::Solid(Rgba{0, 0, 0, 255});
            node->Style.StrokeWidth = 1;
            return node;
        }
        case ToolKind::Rectangle: {
            label = "rectangle";
            if (boxTooSmall) return nullptr;
            auto node = std::make_shared<svg::SvgRectSceneNode>();
            node->Name = "Rectangle";
            node->X = x, node->Y = y, node->Width = w, node->Height = h;
            return node;
        }
        case ToolKind::Ellipse: {
            label = "ellipse";
            if (boxTooSmall) return nullptr;
            auto node = std::make_shared<svg::SvgEllipseSceneNode>();
            node->Name = "Ellipse";
            // A box from 4 to 10 gives centre 7 and radius 3.
            node->CenterX = x + w * 0.5f, node->CenterY = y + h * 0.5f;
            node->RadiusX = w * 0.5f, node->RadiusY = h * 0.5f;
            return node;
        }
        case ToolKind::Polygon:
        case ToolKind::Star: {
            const bool star = tool == ToolKind::Star;
            label = star ? "star" : "polygon";
            if (boxTooSmall) return nullptr;
            auto node = std::make_shared<svg::SvgPolySceneNode>();
            node->Name = star ? "Star" : "Polygon";
            node->Closed = true;
            node->Points = svg::MakeList(
                star ? svg::SvgSceneOps::BuildStarPoints(DefaultStarPoints, x, y, w, h, DefaultStarInnerRatio)
                     : svg::SvgSceneOps::BuildRegularPolygon(DefaultPolygonSides, x, y, w, h));
            return node;
        }
        default: label = "shape"; return nullptr;
    }
}

void SvgEditController::CommitShapeCreate(SvgEditSession& session, ToolKind tool) {
    shapeCreateTool_.reset();
    // The minimum is a screen distance converted to user units, so the same hand movement is
    // enough at each zoom level. Without a placement the number is used unconverted.
    const float minExtent = mapping_ ? UserTolerance(*mapping_, MinShapeCreatePx) : MinShapeCreatePx;
    std::string label;
    const svg::SvgNodePtr node = BuildShapeCreateNode(tool, shapeCreateStart_, shapeCreateCurrent_, minExtent, label);
    const svg::SvgScenePtr scene = session.Scene();
    if (!node) {
        Status("Drag to draw a " + label);
    } else if (!scene) {
        Status(std::string(SceneShapesText));
    } else {
        // The shape becomes a child of the scene root, whatever is selected.
        const svg::SvgSceneEditResult inserted = svg::SvgSceneOps::Insert(scene, scene->Root->NodeId, node);
        if (!inserted.Success) {
            Status(inserted.Reason.value_or("The shape could not be added to the scene"));
        } else if (!session.ReplaceScene(inserted.Document, "Draw " + label)) {
            Status("The shape could not be added to the scene");
        } else {
            // Selected only after the session has accepted the scene, since the id does not exist
            // in it before. The panels are notified last, when selection and preview are up to
            // date.
            session.SetSelectedObjects({node->NodeId});
            Preview(session);
            previewDirty_ = true;
            NotifySelectionChanged();
            NotifySessionEdited();
            Status("Added " + label);
        }
    }
    Invalidate();
}

// ---- Eyedropper ----

bool SvgEditController::HandleEyedropperPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX,
                                              float canvasY) {
    // An empty source is passed on as well, both for a miss and for a flat path, so that the host
    // supplies the fitting reason for the status line. On success the host reports for itself.
    std::optional<Guid> source;
    if (session.Scene()) {
        const svg::SvgSceneHit hit = svg::SvgSceneHitTest::HitTestObject(
            session.Scene(), ToUserPoint(mapping, canvasX, canvasY), UserTolerance(mapping, ScreenHitTolerancePx));
        if (hit.Found) source = hit.NodeId;
    }
    std::string reason;
    if (host_.SamplePaint && !host_.SamplePaint(source, reason)) Status(reason);
    Invalidate();
    return true;
}

}  // namespace zamo
