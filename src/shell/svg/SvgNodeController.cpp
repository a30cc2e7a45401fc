// Path nodes: which path they belong to, selecting and dragging anchors and
// handles, the add, delete and convert anchor tools, the pen, the node keys
// and the node overlay.
#include "shell/svg/SvgNodeController.h"

#include <algorithm>
#include <cmath>

#include "engine/SvgEditSession.h"
#include "shell/svg/SvgEditContext.h"
#include "svg/PathHitTest.h"
#include "svg/PathNodeOps.h"
#include "svg/SvgScene.h"

namespace zamo {

using svg::SvgPathDocument;
using svg::SvgPoint;
using svg::SvgSubPath;
namespace PathNodeOps = svg::PathNodeOps;
namespace PathHitTest = svg::PathHitTest;
namespace Colors = SvgOverlayColors;

namespace {

// The index isn't checked here: callers pass one that comes from a hit test or that they have
// compared with the subpath count.
const SvgSubPath& SubPathAt(const SvgPathDocument& document, int index) {
    return (*document.SubPaths)[static_cast<size_t>(index)];
}

}  // namespace

// ---- Which path the nodes belong to ----

bool SvgNodeController::TryResolveSceneEditTarget(const SvgEditSession& session, SceneEditTarget& target) {
    // Cleared first, so a false return leaves an empty target and never one from an earlier call.
    target = {};
    const svg::SvgScenePtr& scene = session.Scene();
    // Node editing needs one single path. With none or several objects selected there is no scene
    // target.
    if (!scene || session.SelectedObjects().size() != 1) return false;
    const svg::SvgNodePtr node = scene->FindNode(session.SelectedObjects()[0]);
    const auto* path = dynamic_cast<const svg::SvgPathSceneNode*>(node.get());
    if (!path) return false;
    // Hit tests and edits map the canvas point through the canvas mapping alone and ignore the
    // node's own transform. So a path qualifies only if its transform is the identity within 1e-6;
    // one moved by E = 5 is refused, as its nodes would be drawn and hit in the wrong place.
    const svg::SvgMatrix& t = path->Transform;
    const auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-6f; };
    if (!near(t.A, 1) || !near(t.B, 0) || !near(t.C, 0) || !near(t.D, 1) || !near(t.E, 0) || !near(t.F, 0))
        return false;
    target = {path->NodeId, path->Path};
    return true;
}

std::shared_ptr<const SvgPathDocument> SvgNodeController::EditDocument(const SvgEditSession& session) {
    // Falls back to the session's flat document when no scene path qualifies. With a scene open
    // that fallback isn't the selected object, which is why the key handling asks CanEditNodes
    // first.
    SceneEditTarget target;
    return TryResolveSceneEditTarget(session, target) ? target.Path : session.Document();
}

bool SvgNodeController::WriteEdit(SvgEditSession& session, const std::shared_ptr<const SvgPathDocument>& updated,
                                  const std::string& description) {
    // Resolves the target in the same way as EditDocument, so an edit goes back to where its
    // document was read, provided the selection hasn't changed in between. The result says whether
    // the session took the edit.
    SceneEditTarget target;
    if (TryResolveSceneEditTarget(session, target))
        return session.ReplaceScenePath(target.NodeId, updated, description);
    return session.ReplaceDocument(updated, description);
}

bool SvgNodeController::CanEditNodes(const SvgEditSession& session) {
    // Without a scene the flat document is the one being edited, so its nodes can be edited with
    // no object selected.
    if (!session.Scene()) return true;
    SceneEditTarget target;
    return TryResolveSceneEditTarget(session, target);
}

bool SvgNodeController::HitsSceneNode(const SceneEditTarget& target, const SvgCanvasMapping& mapping, float canvasX,
                                      float canvasY) const {
    // Only asks. Unlike NodeHit it leaves the selection and the drag state as they are.
    return HitTestNodeAt(*target.Path, mapping, canvasX, canvasY).Found;
}

// ---- State ----

void SvgNodeController::SelectNode(int subPathIndex, int nodeIndex) {
    selectedSubPath_ = subPathIndex;
    selectedNode_ = nodeIndex;
    // Selecting from outside ends a running drag, which would otherwise go on with the newly
    // selected node.
    dragKind_ = SvgDragKind::None;
    context_.Invalidate();
}

void SvgNodeController::SelectSubPath(int subPathIndex) {
    selectedSubPath_ = subPathIndex;
    // No node is selected within the subpath, so NodeEditable is false and the delete and arrow
    // keys do nothing. The drag state isn't touched and no repaint is asked for.
    selectedNode_ = -1;
}

void SvgNodeController::Reset() {
    // Clearing both cache keys along with the contours forces GetContours to build anew for the
    // next session, even if its revision number happens to repeat.
    contourVersion_ = -1;
    contourDocument_ = nullptr;
    contourCache_.clear();
    selectedNode_ = selectedSubPath_ = -1;
    dragKind_ = SvgDragKind::None;
    dragPart_ = svg::SvgNodePart::Point;
    lastSnapMode_ = SvgSnapMode::None;
    penSubPathIndex_ = -1;
    penDraggingHandle_ = false;
    penPendingOutHandle_.reset();
}

bool SvgNodeController::Release() {
    // False tells the caller that no drag was running. The pen's subpath and its pending handle
    // are kept on purpose of the next press, which extends the same subpath and uses that handle.
    if (dragKind_ == SvgDragKind::None) return false;
    dragKind_ = SvgDragKind::None;
    lastSnapMode_ = SvgSnapMode::None;
    penDraggingHandle_ = false;
    return true;
}

// ---- Presses and the drag ----

SvgSnapResult SvgNodeController::SnapPoint(const SvgPathDocument& document, SvgPoint p, KeyModifiers modifiers,
                                           int excludedSubPath, int excludedNode) const {
    const SvgSnapSettings settings = context_.Snapping();
    const auto [width, height] = context_.CanvasSize();
    SvgSnapReferences references;
    // The grid, canvas edges and guides are canvas lines, taken into the
    // shape's user space through its placement.
    references.GridStep = context_.Host().GridStep ? context_.Host().GridStep() : 0.0f;
    // A dragged anchor is left out of the references, or it would snap to its own position.
    // Callers pass -1 for both when no node is to be left out.
    references.ExcludedSubPath = excludedSubPath;
    references.ExcludedNode = excludedNode;
    references.CanvasMaxX = width;
    references.CanvasMaxY = height;
    references.Guides = context_.Guides();
    references.Frame = context_.Mapping() ? &*context_.Mapping() : nullptr;
    // Without a mapping there is no scale to turn screen pixels into user units, so the tolerance
    // is zero and the references get no frame.
    return SvgSnap::Snap(
        document, p.X, p.Y,
        context_.Mapping() ? context_.UserTolerance(*context_.Mapping(), SvgEditContext::ScreenSnapTolerancePx) : 0.0f,
        SvgSnap::ResolveModes(modifiers, true, settings), settings, references);
}

PathHitTest::NodeHit SvgNodeController::HitTestNodeAt(const SvgPathDocument& document, const SvgCanvasMapping& mapping,
                                                      float canvasX, float canvasY) const {
    // The screen tolerance is turned into user units through the mapping, because the test itself
    // runs in user space.
    return PathHitTest::HitTestNode(document, false, SvgEditContext::ToUserPoint(mapping, canvasX, canvasY),
                                    context_.UserTolerance(mapping, SvgEditContext::ScreenHitTolerancePx));
}

bool SvgNodeController::NodeHit(const SvgPathDocument& document, const SvgCanvasMapping& mapping, float canvasX,
                                float canvasY) {
    const PathHitTest::NodeHit hit = HitTestNodeAt(document, mapping, canvasX, canvasY);
    // A miss changes nothing here; whether the selection is then cleared is up to the caller.
    if (!hit.Found) return false;
    selectedSubPath_ = hit.SubPathIndex;
    selectedNode_ = hit.NodeIndex;
    dragKind_ = hit.Part == svg::SvgNodePart::Point ? SvgDragKind::Anchor : SvgDragKind::ControlPoint;
    dragPart_ = hit.Part;
    // A new drag begins with nothing previewed. HandleNodeDrag reads this flag to tell whether a
    // refused move follows earlier ones that were shown.
    context_.PreviewDirty = false;
    return true;
}

bool SvgNodeController::HandleFlatNodePress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX,
                                            float canvasY, KeyModifiers modifiers) {
    const auto document = session.Document();
    // A node under the pointer wins over everything else, even with Alt held. Only after a miss
    // does Alt try to insert an anchor on the segment. The press is reported as handled in each
    // case.
    if (!NodeHit(*document, mapping, canvasX, canvasY)) {
        bool inserted = false;
        if (HasAny(modifiers, KeyModifiers::Alt)) {
            const PathHitTest::SegmentHit hit =
                PathHitTest::HitTestSegment(*document, SvgEditContext::ToUserPoint(mapping, canvasX, canvasY),
                                            context_.UserTolerance(mapping, SvgEditContext::ScreenHitTolerancePx));
            if (hit.Found) {
                const SvgSubPath& subPath = SubPathAt(*document, hit.SubPathIndex);
                const SvgSubPath updated = PathNodeOps::InsertNodeOnSegment(subPath, hit.SegmentIndex, hit.T);
                // An operation that hands back the same Nodes changed nothing, so no edit is
                // written. The other node tools use the same test.
                if (updated.Nodes != subPath.Nodes &&
                    session.ReplaceDocument(PathNodeOps::ReplaceSubPath(document, hit.SubPathIndex, updated),
                                            "Insert anchor on segment")) {
                    context_.Preview(session);
                    context_.PreviewDirty = true;
                    selectedSubPath_ = hit.SubPathIndex;
                    // The new anchor comes right after the segment's start node: inserting on
                    // segment 2 selects node 3.
                    selectedNode_ = hit.SegmentIndex + 1;
                    dragKind_ = SvgDragKind::None;
                    context_.NotifySessionEdited();
                    inserted = true;
                }
            }
        }
        if (!inserted) {
            // Reached when the press hit nothing, or when an insertion changed nothing or was
            // refused; the selection is dropped then.
            selectedSubPath_ = selectedNode_ = -1;
            dragKind_ = SvgDragKind::None;
        }
    }
    context_.Invalidate();
    return true;
}

bool SvgNodeController::HandleSceneAnchorPress(SvgEditSession& session, const SceneEditTarget& target,
                                               const SvgCanvasMapping& mapping, float canvasX, float canvasY) {
    const std::optional<ToolKind> tool = context_.Tool();
    // The three anchor tools come before the plain hit test, since a press with them edits the
    // path at once and starts no drag. They resolve the document again through EditDocument, so
    // they don't need the target.
    if (tool == ToolKind::SvgAddAnchor) return HandleAddAnchorPress(session, mapping, canvasX, canvasY);
    if (tool == ToolKind::SvgDeleteAnchor) return HandleDeleteAnchorPress(session, mapping, canvasX, canvasY);
    if (tool == ToolKind::SvgConvertAnchor) return HandleConvertAnchorPress(session, mapping, canvasX, canvasY);
    if (!NodeHit(*target.Path, mapping, canvasX, canvasY)) {
        // A press beside the nodes clears the node selection, but still counts as handled.
        selectedSubPath_ = selectedNode_ = -1;
        dragKind_ = SvgDragKind::None;
    }
    context_.Invalidate();
    return true;
}

bool SvgNodeController::HandleAddAnchorPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX,
                                             float canvasY) {
    const auto document = EditDocument(session);
    const PathHitTest::SegmentHit hit = PathHitTest::HitTestSegment(
        *document, SvgEditContext::ToUserPoint(mapping, canvasX, canvasY), context_.UserTolerance(mapping, 27));
    // A miss is reported as handled and keeps the selection, so a near miss with the tool isn't
    // passed on as another kind of press.
    if (!hit.Found) return true;
    const SvgSubPath& subPath = SubPathAt(*document, hit.SubPathIndex);
    const SvgSubPath updated = PathNodeOps::InsertNodeOnSegment(subPath, hit.SegmentIndex, hit.T);
    if (updated.Nodes == subPath.Nodes) return true;
    WriteEdit(session, PathNodeOps::ReplaceSubPath(document, hit.SubPathIndex, updated), "Insert anchor");
    context_.Preview(session);
    context_.PreviewDirty = true;
    selectedSubPath_ = hit.SubPathIndex;
    // The inserted node follows the segment's start node, as with the Alt insertion.
    selectedNode_ = hit.SegmentIndex + 1;
    context_.NotifySessionEdited();
    context_.Invalidate();
    return true;
}

bool SvgNodeController::HandleDeleteAnchorPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX,
                                                float canvasY) {
    const auto document = EditDocument(session);
    const PathHitTest::NodeHit hit = HitTestNodeAt(*document, mapping, canvasX, canvasY);
    // Handles can be hit too, but only a press on the anchor itself deletes it.
    if (!hit.Found || hit.Part != svg::SvgNodePart::Point) return true;
    const SvgSubPath& subPath = SubPathAt(*document, hit.SubPathIndex);
    const SvgSubPath updated = PathNodeOps::DeleteNode(subPath, hit.NodeIndex);
    // DeleteNode returns the nodes unchanged when too few would remain; the user is told why
    // instead of an empty edit being written.
    if (updated.Nodes == subPath.Nodes) {
        context_.Status("Cannot delete: the subpath needs at least 2 nodes (3 when closed)");
        return true;
    }
    WriteEdit(session, PathNodeOps::ReplaceSubPath(document, hit.SubPathIndex, updated), "Delete anchor");
    context_.Preview(session);
    context_.PreviewDirty = true;
    // Indices behind the deleted node move down by one: after node 2 goes, the old node 3 is the
    // new node 2. Clearing the selection keeps it from pointing at a neighbour.
    selectedSubPath_ = selectedNode_ = -1;
    context_.NotifySessionEdited();
    context_.Invalidate();
    return true;
}

bool SvgNodeController::HandleConvertAnchorPress(SvgEditSession& session, const SvgCanvasMapping& mapping,
                                                 float canvasX, float canvasY) {
    const auto document = EditDocument(session);
    const PathHitTest::NodeHit hit = HitTestNodeAt(*document, mapping, canvasX, canvasY);
    if (!hit.Found || hit.Part != svg::SvgNodePart::Point) return true;
    const SvgSubPath& subPath = SubPathAt(*document, hit.SubPathIndex);
    using Kind = PathNodeOps::SvgNodeKind;
    const Kind current = PathNodeOps::ClassifyNode(subPath, hit.NodeIndex);
    // Each press moves one step round the cycle: corner, smooth, symmetric, then corner again.
    // Three presses on a corner lead back to a corner.
    const Kind target = current == Kind::Corner   ? Kind::Smooth
                        : current == Kind::Smooth ? Kind::Symmetric
                                                  : Kind::Corner;
    const SvgSubPath updated = PathNodeOps::ConvertNode(subPath, hit.NodeIndex, target);
    // If converting changes nothing, there is no edit and no status text, and the selection stays
    // as it was.
    if (updated.Nodes == subPath.Nodes) return true;
    WriteEdit(session, PathNodeOps::ReplaceSubPath(document, hit.SubPathIndex, updated), "Convert anchor");
    context_.Preview(session);
    context_.PreviewDirty = true;
    selectedSubPath_ = hit.SubPathIndex;
    selectedNode_ = hit.NodeIndex;
    context_.Status(std::string("Anchor is now ") + (target == Kind::Corner   ? "corner"
                                                     : target == Kind::Smooth ? "smooth"
                                                                              : "symmetric"));
    context_.NotifySessionEdited();
    context_.Invalidate();
    return true;
}

// ---- Pen ----

SvgSubPath SvgNodeController::ShapePenHandle(const SvgSubPath& subPath, int nodeIndex, float handleX, float handleY,
                                             bool breakPair, std::optional<SvgPoint>& pendingOutHandle) {
    // Reset before the early returns, so a handle from an earlier call can't be taken for the
    // result of this one.
    pendingOutHandle.reset();
    if (nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= subPath.NodeCount()) return subPath;
    const SvgPoint h{handleX, handleY};
    std::vector<svg::SvgPathNode> nodes = *subPath.Nodes;
    svg::SvgPathNode& node = nodes[static_cast<size_t>(nodeIndex)];
    const SvgPoint p = node.Point;
    // A handle closer than 0.001 to its anchor is ignored, so a click with hardly any movement
    // leaves the node as it is, without a curve of no length.
    if (!SvgEditContext::IsFinite(h) || std::hypot(h.X - p.X, h.Y - p.Y) < 0.001f) return subPath;
    if (nodeIndex > 0) {
        // Reflects the handle through the anchor: anchor (10, 10) and handle (14, 12) give (6, 8).
        // The reflection shapes the incoming segment and the handle itself the outgoing one, which
        // is left out when the pair is broken.
        const SvgPoint mirrored{2 * p.X - h.X, 2 * p.Y - h.Y};
        node.SegmentKind = svg::SvgSegmentKind::Cubic;
        node.InControl = mirrored;
        node.OutControl = breakPair ? std::nullopt : std::optional<SvgPoint>(h);
        svg::SvgPathNode& previous = nodes[static_cast<size_t>(nodeIndex) - 1];
        // The incoming segment also needs a control point at its start. The previous node gets the
        // mirrored point only if it has no outgoing handle, so one drawn earlier is kept.
        if (!previous.OutControl) previous.OutControl = mirrored;
    } else {
        // The first node has no incoming segment to shape. Its handle is also returned as pending,
        // so the next pen press can set it on the last node before appending.
        node.OutControl = h;
        pendingOutHandle = h;
    }
    return {svg::MakeList(std::move(nodes)), subPath.Closed, subPath.Style};
}

bool SvgNodeController::HandlePenPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX,
                                       float canvasY, KeyModifiers modifiers) {
    const SvgPoint p = SvgEditContext::ToUserPoint(mapping, canvasX, canvasY);
    // A point that can't be mapped to finite user coordinates is swallowed rather than drawn.
    if (!SvgEditContext::IsFinite(p)) return true;
    const float tolerance = context_.UserTolerance(mapping, SvgEditContext::ScreenHitTolerancePx);
    // The pen reads and writes the flat document directly and doesn't go through EditDocument and
    // WriteEdit as the anchor tools do.
    auto document = session.Document();
    const auto count = static_cast<int>(document->SubPaths->size());
    // The remembered index is checked against the current count, since the document may have lost
    // subpaths since the last press. A stale index counts as no subpath in progress, and the press
    // may then start a new one.
    const bool extending = penSubPathIndex_ >= 0 && penSubPathIndex_ < count;
    auto near = [&](SvgPoint q) { return std::hypot(q.X - p.X, q.Y - p.Y) <= tolerance; };
    if (extending) {
        const SvgSubPath& subPath = SubPathAt(*document, penSubPathIndex_);
        const auto& nodes = *subPath.Nodes;
        // Pressing the first anchor closes the subpath, given at least two nodes. This is tested
        // before the last anchor, so when both lie within reach, closing wins.
        if (nodes.size() >= 2 && !subPath.Closed && near(nodes.front().Point)) {
            const SvgSubPath closed = PathNodeOps::CloseSubPath(subPath, 0.001f);
            if (!(closed == subPath) &&
                session.ReplaceDocument(PathNodeOps::ReplaceSubPath(document, penSubPathIndex_, closed),
                                        "Close pen subpath")) {
                context_.Preview(session);
                context_.NotifySessionEdited();
            }
            // The pen lets go of the subpath even if the close changed nothing or was refused, so
            // the next press doesn't extend it.
            penSubPathIndex_ = -1;
            penDraggingHandle_ = false;
            context_.Invalidate();
            return true;
        }
        // Pressing the last anchor adds no node; it starts a drag that shapes that anchor's
        // handle.
        if (!nodes.empty() && near(nodes.back().Point)) {
            selectedSubPath_ = penSubPathIndex_;
            selectedNode_ = static_cast<int>(nodes.size()) - 1;
            dragKind_ = SvgDragKind::Anchor;
            dragPart_ = svg::SvgNodePart::Point;
            penDraggingHandle_ = true;
            context_.Invalidate();
            return true;
        }
    } else {
        const PathHitTest::NodeHit hit = PathHitTest::HitTestNode(*document, false, p, tolerance);
        if (hit.Found && hit.Part == svg::SvgNodePart::Point) {
            const SvgSubPath& s = SubPathAt(*document, hit.SubPathIndex);
            const auto last = static_cast<int>(s.NodeCount()) - 1;
            // Pressing the end of an open subpath resumes it. This comes before the first-anchor
            // test, so a subpath with one node, whose index 0 is also its last, is resumed and not
            // closed.
            if (!s.Closed && hit.NodeIndex == last) {
                penSubPathIndex_ = hit.SubPathIndex;
                selectedSubPath_ = hit.SubPathIndex;
                selectedNode_ = hit.NodeIndex;
                dragKind_ = SvgDragKind::Anchor;
                dragPart_ = svg::SvgNodePart::Point;
                // A pending handle may belong to a subpath drawn before; without this the next
                // press would put it on the resumed one.
                penPendingOutHandle_.reset();
                penDraggingHandle_ = true;
                context_.Invalidate();
                return true;
            }
            if (!s.Closed && hit.NodeIndex == 0 && s.NodeCount() >= 2) {
                const SvgSubPath closed = PathNodeOps::CloseSubPath(s, 0.001f);
                // If the close changes nothing or is refused, control falls through and the press
                // starts a new subpath at this point.
                if (!(closed == s) &&
                    session.ReplaceDocument(PathNodeOps::ReplaceSubPath(document, hit.SubPathIndex, closed),
                                            "Close pen subpath")) {
                    context_.Preview(session);
                    penSubPathIndex_ = -1;
                    penDraggingHandle_ = false;
                    selectedSubPath_ = hit.SubPathIndex;
                    selectedNode_ = -1;
                    context_.NotifySessionEdited();
                    context_.Invalidate();
                    return true;
                }
            }
        }
    }
    // Snapping comes after the hit tests, so closing and resuming are decided by the point
    // pressed, not by the one it snaps to. No node is left out, as the new anchor isn't in the
    // document yet.
    const SvgSnapResult snapped = SnapPoint(*document, p, modifiers, -1, -1);
    const SvgPoint s{snapped.X, snapped.Y};
    if (extending) {
        SvgSubPath subPath = SubPathAt(*document, penSubPathIndex_);
        // The handle drawn on the first anchor is applied before the append, so the segment to the
        // new anchor can start with it. It is used once and then cleared.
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
            // If the previous anchor has an outgoing handle, the new segment becomes a cubic whose
            // end control starts at that same point. Dragging on then replaces it through
            // ShapePenHandle.
            if (before.OutControl) {
                nodes.back().SegmentKind = svg::SvgSegmentKind::Cubic;
                nodes.back().InControl = before.OutControl;
                subPath.Nodes = svg::MakeList(std::move(nodes));
            }
        }
        document = PathNodeOps::ReplaceSubPath(document, penSubPathIndex_, subPath);
    } else {
        document = PathNodeOps::AppendSubPath(document, PathNodeOps::StartSubPath(s));
        // The new subpath is appended at the end: with three subpaths before, its index is 3.
        penSubPathIndex_ = static_cast<int>(document->SubPaths->size()) - 1;
    }
    session.ReplaceDocument(document, "Draw pen anchor");
    context_.Preview(session);
    selectedSubPath_ = penSubPathIndex_;
    // The node index is read from the session's document after the edit, where the new anchor is
    // the last node.
    selectedNode_ = static_cast<int>(SubPathAt(*session.Document(), penSubPathIndex_).NodeCount()) - 1;
    dragKind_ = SvgDragKind::Anchor;
    dragPart_ = svg::SvgNodePart::Point;
    // The drag starts with the press itself, so moving before the release shapes the new anchor's
    // handle instead of moving the anchor.
    penDraggingHandle_ = true;
    context_.NotifySessionEdited();
    context_.Invalidate();
    return true;
}

bool SvgNodeController::HandleNodeDrag(SvgEditSession& session, float canvasX, float canvasY, KeyModifiers modifiers) {
    const auto document = EditDocument(session);
    // Without a mapping or a selected node there is nothing to drag, and a subpath index that is
    // past the end is refused before it is used.
    if (!context_.Mapping() || selectedSubPath_ < 0 || selectedNode_ < 0 ||
        static_cast<size_t>(selectedSubPath_) >= document->SubPaths->size())
        return false;
    const SvgPoint p = SvgEditContext::ToUserPoint(*context_.Mapping(), canvasX, canvasY);
    if (!SvgEditContext::IsFinite(p)) return false;
    const bool anchor = dragKind_ == SvgDragKind::Anchor;
    // Only an anchor drag leaves its node out of the snap references; a dragged handle may snap to
    // its own anchor.
    const SvgSnapResult snapped =
        SnapPoint(*document, p, modifiers, anchor ? selectedSubPath_ : -1, anchor ? selectedNode_ : -1);
    // Kept for DrawNodeOverlay, which marks the node while a snap is active.
    lastSnapMode_ = snapped.Mode;
    const bool alt = HasAny(modifiers, KeyModifiers::Alt);
    const SvgSubPath& subPath = SubPathAt(*document, selectedSubPath_);
    SvgSubPath updated;
    if (anchor && penDraggingHandle_) {
        std::optional<SvgPoint> pending;
        updated = ShapePenHandle(subPath, selectedNode_, snapped.X, snapped.Y, alt, pending);
        // ShapePenHandle returns a pending handle only for the first node. An empty result doesn't
        // wipe out one kept from an earlier move.
        if (pending) penPendingOutHandle_ = pending;
    } else if (anchor) {
        updated = PathNodeOps::MoveNodeTo(subPath, selectedNode_, snapped.X, snapped.Y);
    } else {
        // The first flag picks the outgoing handle unless the incoming one was hit. Alt turns the
        // second flag off, as it breaks the handle pair in the pen branch.
        updated = PathNodeOps::MoveControlPoint(subPath, selectedNode_, dragPart_ != svg::SvgNodePart::InControl, !alt,
                                                snapped.X, snapped.Y);
    }
    const bool accepted =
        WriteEdit(session, PathNodeOps::ReplaceSubPath(document, selectedSubPath_, updated), "Move anchor");
    // A refused move ends as unhandled only if nothing has been previewed yet. Otherwise the drag
    // goes on and the preview is brought back to the session's state.
    if (!accepted && !context_.PreviewDirty) return false;
    if (context_.Preview(session)) context_.PreviewDirty = true;
    context_.Invalidate();
    return true;
}

// ---- Keys ----

bool SvgNodeController::WouldHandleKey(const SvgEditSession& session, CanvasKey key) const {
    // Answers without changing anything. It must accept the same keys under the same conditions as
    // HandleKey, though an arrow key accepted here may still move nothing.
    switch (key) {
        case CanvasKey::Backspace:
        case CanvasKey::Delete:
        case CanvasKey::Left:
        case CanvasKey::Right:
        case CanvasKey::Up:
        case CanvasKey::Down: return NodeEditable(session);
        // Tab needs no selection, just one node in the document, since CycleSelection can start
        // from none.
        case CanvasKey::Tab: return CanEditNodes(session) && EditDocument(session)->NodeCount() > 0;
        default: return false;
    }
}

bool SvgNodeController::NodeEditable(const SvgEditSession& session) const {
    // The indices can outlive the document they were taken from, so both are checked against the
    // current one. HandleKey relies on this before it uses them unchecked.
    if (!CanEditNodes(session) || selectedSubPath_ < 0 || selectedNode_ < 0) return false;
    const auto document = EditDocument(session);
    return static_cast<size_t>(selectedSubPath_) < document->SubPaths->size() &&
           static_cast<size_t>(selectedNode_) <
               (*document->SubPaths)[static_cast<size_t>(selectedSubPath_)].NodeCount();
}

bool SvgNodeController::CycleSelection(const SvgEditSession& session, bool backwards) {
    // All nodes are laid out in one row, subpath by subpath. With subpaths of 2 and 3 nodes, the
    // step forward from (0, 1) leads to (1, 0).
    std::vector<std::pair<int, int>> pairs;
    const auto document = EditDocument(session);
    for (size_t s = 0; s < document->SubPaths->size(); ++s)
        for (size_t n = 0; n < (*document->SubPaths)[s].NodeCount(); ++n)
            pairs.emplace_back(static_cast<int>(s), static_cast<int>(n));
    if (pairs.empty()) return false;
    const auto n = static_cast<int>(pairs.size());
    const auto found = std::find(pairs.begin(), pairs.end(), std::pair{selectedSubPath_, selectedNode_});
    int next;
    // With no selection, or one that no longer exists, the cycle starts at the first node, or at
    // the last when going backwards.
    if (found == pairs.end()) {
        next = backwards ? n - 1 : 0;
    } else {
        const auto i = static_cast<int>(found - pairs.begin());
        // Adding n keeps the remainder from going negative: with five nodes, going back from 0
        // gives (0 - 1 + 5) % 5 = 4.
        next = backwards ? (i - 1 + n) % n : (i + 1 + n) % n;
    }
    selectedSubPath_ = pairs[static_cast<size_t>(next)].first;
    selectedNode_ = pairs[static_cast<size_t>(next)].second;
    dragKind_ = SvgDragKind::None;
    return true;
}

float SvgNodeController::NudgeStep(bool large) const {
    // The step is meant in screen pixels and turned into user units through the mapping. Without a
    // mapping, the pixel number is used as it is.
    const float pixels = large ? 10.0f : 1.0f;
    return context_.Mapping() ? context_.UserTolerance(*context_.Mapping(), pixels) : pixels;
}

bool SvgNodeController::HandleKey(SvgEditSession& session, CanvasKey key, KeyModifiers modifiers) {
    const bool shift = HasAny(modifiers, KeyModifiers::Shift);
    if (key == CanvasKey::Tab) {
        // False when there is no node to go to, so the caller can use Tab for something else.
        if (!CanEditNodes(session) || !CycleSelection(session, shift)) return false;
        context_.Invalidate();
        return true;
    }
    const bool arrow =
        key == CanvasKey::Left || key == CanvasKey::Right || key == CanvasKey::Up || key == CanvasKey::Down;
    if (key != CanvasKey::Backspace && key != CanvasKey::Delete && !arrow) return false;
    if (!NodeEditable(session)) return false;
    const auto document = EditDocument(session);
    const svg::SvgSubPath& subPath = (*document->SubPaths)[static_cast<size_t>(selectedSubPath_)];
    if (!arrow) {
        const svg::SvgSubPath updated = PathNodeOps::DeleteNode(subPath, selectedNode_);
        // The key counts as handled even though nothing was deleted, because the status text has
        // answered it.
        if (updated.Nodes == subPath.Nodes) {
            context_.Status("Cannot delete: the subpath needs at least 2 nodes (3 when closed)");
            return true;
        }
        WriteEdit(session, PathNodeOps::ReplaceSubPath(document, selectedSubPath_, updated), "Edit path");
        context_.Preview(session);
        // Cleared as in the delete tool, since the old index would now name another node or none.
        selectedNode_ = selectedSubPath_ = -1;
        context_.Invalidate();
        return true;
    }
    const float step = NudgeStep(shift);
    const float dx = key == CanvasKey::Left ? -step : key == CanvasKey::Right ? step : 0.0f;
    // Y grows downwards, so Up is the negative step.
    const float dy = key == CanvasKey::Up ? -step : key == CanvasKey::Down ? step : 0.0f;
    const svg::SvgSubPath moved = PathNodeOps::MoveNode(subPath, selectedNode_, dx, dy);
    // A node that didn't move makes no edit, and the key is reported as not handled.
    if (moved.Nodes == subPath.Nodes) return false;
    WriteEdit(session, PathNodeOps::ReplaceSubPath(document, selectedSubPath_, moved), "Edit path");
    if (context_.Preview(session)) context_.PreviewDirty = true;
    context_.Invalidate();
    return true;
}

// ---- Overlay ----

const std::vector<std::vector<SvgPoint>>& SvgNodeController::GetContours(const SvgEditSession& session,
                                                                         const svg::SvgPathDocument& editDoc) {
    // Both keys must match. The revision catches edits, and the address catches a different path
    // being shown at the same revision.
    if (contourVersion_ == session.Revision() && contourDocument_ == &editDoc) return contourCache_;
    contourCache_.clear();
    // A subpath with fewer than two nodes gets an empty contour instead of none, so that contour j
    // still belongs to subpath j. DrawNodeOverlay looks up Closed by that index.
    for (const svg::SvgSubPath& subPath : *editDoc.SubPaths)
        contourCache_.push_back(subPath.NodeCount() >= 2 ? svg::PathHitTest::Flatten(subPath)
                                                         : std::vector<SvgPoint>{});
    contourVersion_ = session.Revision();
    contourDocument_ = &editDoc;
    ++contourBuilds_;
    return contourCache_;
}

void SvgNodeController::DrawNodeOverlay(std::vector<SvgOverlayItem>& items, const SvgEditSession& session,
                                        const SvgCanvasMapping& mapping) {
    // Held for the whole draw, because the contours and nodes below are read from this one
    // document.
    const auto editDoc = EditDocument(session);
    const auto& contours = GetContours(session, *editDoc);
    for (size_t j = 0; j < contours.size(); ++j) {
        const auto& contour = contours[j];
        for (size_t i = 1; i < contour.size(); ++i) {
            // A line is drawn only if both ends have a place on the screen; otherwise that piece
            // is skipped and the rest of the outline still appears.
            const auto a = context_.Screen(mapping, contour[i - 1]), b = context_.Screen(mapping, contour[i]);
            if (a && b) items.push_back(SvgOverlayMarks::Line(*a, *b, Colors::Accent, Colors::AccentWidth));
        }
        // The flattened contour is drawn as open pieces, so a closed subpath gets one more line
        // from its last point to its first.
        if ((*editDoc->SubPaths)[j].Closed && !contour.empty()) {
            const auto a = context_.Screen(mapping, contour.back()), b = context_.Screen(mapping, contour.front());
            if (a && b) items.push_back(SvgOverlayMarks::Line(*a, *b, Colors::Accent, Colors::AccentWidth));
        }
    }
    const auto& subPaths = *editDoc->SubPaths;
    // The selection is checked against this document, as it may be stale; without a valid one, no
    // handles and no snap mark are drawn.
    const bool hasSelection =
        selectedSubPath_ >= 0 && selectedNode_ >= 0 && static_cast<size_t>(selectedSubPath_) < subPaths.size() &&
        static_cast<size_t>(selectedNode_) < subPaths[static_cast<size_t>(selectedSubPath_)].NodeCount();
    if (hasSelection) {
        const svg::SvgPathNode& node =
            (*subPaths[static_cast<size_t>(selectedSubPath_)].Nodes)[static_cast<size_t>(selectedNode_)];
        // Handles are shown for the selected node alone, and a missing control is skipped. The
        // circle is added after its line and has its own fill.
        for (const auto& control : {node.InControl, node.OutControl}) {
            if (!control) continue;
            const auto a = context_.Screen(mapping, node.Point), b = context_.Screen(mapping, *control);
            if (!a || !b) continue;
            items.push_back(SvgOverlayMarks::Line(*a, *b, Colors::Accent, Colors::HandleWidth));
            items.push_back(SvgOverlayMarks::Circle(*b, 6, Colors::Accent, Colors::HandleWidth, Colors::White));
        }
    }
    for (size_t s = 0; s < subPaths.size(); ++s) {
        const auto& nodes = *subPaths[s].Nodes;
        for (size_t n = 0; n < nodes.size(); ++n) {
            // Nodes with coordinates that aren't finite get no square, but keep their index, so
            // the selected one is still matched correctly.
            if (!std::isfinite(nodes[n].Point.X) || !std::isfinite(nodes[n].Point.Y)) continue;
            const auto c = context_.Screen(mapping, nodes[n].Point);
            if (!c) continue;
            const bool selected = static_cast<int>(s) == selectedSubPath_ && static_cast<int>(n) == selectedNode_;
            items.push_back(SvgOverlayMarks::Square(*c, 3, selected ? Colors::Accent : Colors::White));
        }
    }
    // The snap mark needs a running drag, and Release clears both conditions. It sits on the
    // node's anchor even when a handle is being dragged. Around a screen point (100, 50) its
    // corners are (100, 44), (106, 50), (100, 56) and (94, 50).
    if (dragKind_ != SvgDragKind::None && lastSnapMode_ != SvgSnapMode::None && hasSelection) {
        const SvgPoint p =
            (*subPaths[static_cast<size_t>(selectedSubPath_)].Nodes)[static_cast<size_t>(selectedNode_)].Point;
        if (const auto c = context_.Screen(mapping, p))
            items.push_back({SvgOverlayItem::Shape::Polygon,
                             {{c->X, c->Y - 6}, {c->X + 6, c->Y}, {c->X, c->Y + 6}, {c->X - 6, c->Y}},
                             0,
                             0,
                             Colors::Accent,
                             Colors::HandleWidth,
                             Colors::Snap});
    }
}

}  // namespace zamo
