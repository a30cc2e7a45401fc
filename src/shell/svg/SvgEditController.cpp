/*
 * Each entry point fetches the active session, refreshes the mapping and then offers the event to
 * the gesture controllers in a fixed order. A press chooses by the tool and by whether the session
 * holds a scene; a move or release goes to the gesture already running. The controllers share
 * context_, which holds the session binding, the mapping and the tool, so the refresh has to come
 * before the mapping is read. BuildOverlay collects the drawing along the same split between scene
 * and flat path.
 */
#include "shell/svg/SvgEditController.h"

#include <string>

#include "engine/SvgEditSession.h"
#include "svg/SvgSceneHitTest.h"

namespace zamo {

// The other controllers are built from context_ by their member initialisers, and two of them also
// take gradients_ or nodes_, so the order of declaration in the class has to stay as it is.
SvgEditController::SvgEditController(SvgEditHost host, SvgEditView view) : context_(std::move(host), std::move(view)) {}

// ---- Session binding ----

void SvgEditController::RefreshMappingIfNeeded() {
    // This runs on each move too, so the reset must depend on the result; resetting every time
    // would end a drag at its first move.
    if (context_.BindActiveSession()) ResetSessionState();
}

void SvgEditController::ResetSessionState() {
    nodes_.Reset();
    objects_.Reset();
    freeform_.Reset();
    shapes_.Reset();
    context_.PreviewDirty = false;
}

// ---- Rules ----

bool SvgEditController::IsSceneAnchorTool(std::optional<ToolKind> tool) {
    return tool == ToolKind::SvgAddAnchor || tool == ToolKind::SvgDeleteAnchor || tool == ToolKind::SvgConvertAnchor;
}

// Works by exclusion: a new tool counts as supported until it is listed here. So does no tool at
// all, since an empty optional equals none of the values.
bool SvgEditController::IsSceneToolSupported(std::optional<ToolKind> tool) {
    return !(tool == ToolKind::Pen || IsSceneAnchorTool(tool) || tool == ToolKind::SvgFreeform);
}

// The branches follow the exclusions in IsSceneToolSupported; a tool refused there without a text
// of its own here gets the last message.
void SvgEditController::RefuseSceneUnsupportedTool(std::optional<ToolKind> tool) const {
    if (tool == ToolKind::Pen)
        context_.Status(
            "The Pen tool draws on a flat path; this object is a scene group. Use Direct Select to move objects.");
    else if (IsSceneAnchorTool(tool))
        context_.Status(
            "Anchor tools edit a flat path; this object is a scene group. Use Direct Select to move objects.");
    else if (tool == ToolKind::SvgFreeform)
        context_.Status(
            "Freeform drawing edits a flat path; this object is a scene group. Use Direct Select to move objects.");
    else
        context_.Status("This tool is unavailable for a scene object.");
}

// ---- Entry points ----

bool SvgEditController::HandlePress(float canvasX, float canvasY, KeyModifiers modifiers) {
    const auto session = context_.ActiveSession();
    if (!session) return false;
    RefreshMappingIfNeeded();
    if (!context_.Mapping()) return false;
    const SvgCanvasMapping mapping = *context_.Mapping();
    const std::optional<ToolKind> tool = context_.Tool();
    // Comes before the split between scene and flat path because sampling works on both.
    if (tool == ToolKind::Eyedropper) return HandleEyedropperPress(*session, mapping, canvasX, canvasY);
    // The node drag is dropped first because moves and releases fall through to nodes_ once no
    // shape is being drawn.
    if (SvgShapeCreateController::IsShapeTool(tool)) {
        nodes_.DropDrag();
        return shapes_.HandleShapeCreatePress(*session, mapping, canvasX, canvasY);
    }
    if (const svg::SvgScenePtr scene = session->Scene()) {
        SvgNodeController::SceneEditTarget target;
        const bool hasTarget = SvgNodeController::TryResolveSceneEditTarget(*session, target);
        // Has to precede the support test, which refuses the anchor tools. SvgAddAnchor edits
        // nodes when the selection resolves to a target, and otherwise ends in the status message
        // below.
        if (IsSceneAnchorTool(tool) && hasTarget)
            return nodes_.HandleSceneAnchorPress(*session, target, mapping, canvasX, canvasY);
        if (!IsSceneToolSupported(tool)) {
            RefuseSceneUnsupportedTool(tool);
            // A refused press still counts as handled, so the caller does not act on it as well.
            return true;
        }
        // A node under the pointer wins over the object it belongs to; a miss goes on to the
        // object press.
        if (tool == ToolKind::VectorSelect && hasTarget && nodes_.HitsSceneNode(target, mapping, canvasX, canvasY))
            return nodes_.HandleSceneAnchorPress(*session, target, mapping, canvasX, canvasY);
        return objects_.HandleObjectPress(scene, *session, mapping, canvasX, canvasY, modifiers);
    }
    if (tool == ToolKind::Pen) return nodes_.HandlePenPress(*session, mapping, canvasX, canvasY, modifiers);
    if (tool == ToolKind::SvgAddAnchor) return nodes_.HandleAddAnchorPress(*session, mapping, canvasX, canvasY);
    if (tool == ToolKind::SvgDeleteAnchor) return nodes_.HandleDeleteAnchorPress(*session, mapping, canvasX, canvasY);
    if (tool == ToolKind::SvgConvertAnchor) return nodes_.HandleConvertAnchorPress(*session, mapping, canvasX, canvasY);
    if (tool == ToolKind::SvgFreeform) return freeform_.HandleFreeformPress(*session, mapping, canvasX, canvasY);
    // Any other tool, or none, ends up here on a flat path.
    return nodes_.HandleFlatNodePress(*session, mapping, canvasX, canvasY, modifiers);
}

bool SvgEditController::HandleMove(float canvasX, float canvasY, KeyModifiers modifiers) {
    const auto session = context_.ActiveSession();
    if (!session) return false;
    RefreshMappingIfNeeded();
    const std::optional<SvgCanvasMapping>& mapping = context_.Mapping();
    // The order of these tests decides who gets the move when several gestures could claim it.
    // Only shapes and gradient knobs test the mapping; the later branches take raw canvas
    // coordinates.
    if (shapes_.IsDrawing() && mapping) {
        shapes_.HandleShapeCreateMove(*mapping, canvasX, canvasY);
        return true;
    }
    if (gradients_.ActiveGradientHandle() != SvgGradientKnobController::GradientHandle::None && mapping) {
        gradients_.MoveGradientHandle(*session, *mapping, canvasX, canvasY);
        return true;
    }
    if (context_.Tool() == ToolKind::SvgFreeform && freeform_.IsDrawing())
        return freeform_.HandleFreeformMove(canvasX, canvasY);
    if (objects_.HasMarquee()) {
        objects_.HandleMarqueeMove(canvasX, canvasY);
        return true;
    }
    if (objects_.HasObjectDrag() && session->Scene())
        return objects_.HandleObjectMove(session->Scene(), *session, canvasX, canvasY, modifiers);
    if (nodes_.DragKind() == SvgDragKind::None) return false;
    return nodes_.HandleNodeDrag(*session, canvasX, canvasY, modifiers);
}

// There is no early return without a session: the controllers are handed a null pointer instead,
// so a gesture can still be ended. Refreshing first means a release after a session change meets
// gestures that were already reset.
bool SvgEditController::HandleRelease() {
    RefreshMappingIfNeeded();
    const auto session = context_.ActiveSession();
    if (shapes_.IsDrawing()) {
        shapes_.Release(session.get());
        return true;
    }
    if (gradients_.Release()) return true;
    if (freeform_.IsDrawing()) {
        freeform_.CommitFreeformStroke();
        return true;
    }
    // nodes_ is released only when objects_ reports that it had nothing to release.
    return objects_.Release(session.get()) || nodes_.Release();
}

// ---- Keys ----

bool SvgEditController::WouldHandleKey(CanvasKey key, KeyModifiers modifiers) {
    (void)modifiers;
    const auto session = context_.ActiveSession();
    if (!session) return false;
    // Although it only asks a question, this can bind another session and reset the gestures.
    RefreshMappingIfNeeded();
    return nodes_.WouldHandleKey(*session, key);
}

bool SvgEditController::HandleKey(CanvasKey key, KeyModifiers modifiers) {
    const auto session = context_.ActiveSession();
    if (!session) return false;
    RefreshMappingIfNeeded();
    return nodes_.HandleKey(*session, key, modifiers);
}

// ---- Eyedropper ----

bool SvgEditController::HandleEyedropperPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX,
                                              float canvasY) {
    // Stays empty on a flat path or when no object is hit, and is passed on that way to mean
    // nothing under the pointer.
    std::optional<Guid> source;
    if (session.Scene()) {
        const svg::SvgSceneHit hit =
            svg::SvgSceneHitTest::HitTestObject(session.Scene(), SvgEditContext::ToUserPoint(mapping, canvasX, canvasY),
                                                context_.UserTolerance(mapping, SvgEditContext::ScreenHitTolerancePx));
        if (hit.Found) source = hit.NodeId;
    }
    std::string reason;
    const SvgEditHost& host = context_.Host();
    // The reason is shown only on failure, and an unset callback is skipped. The press is reported
    // as handled either way.
    if (host.SamplePaint && !host.SamplePaint(source, reason)) context_.Status(reason);
    context_.Invalidate();
    return true;
}

// ---- Overlay ----

std::vector<SvgOverlayItem> SvgEditController::BuildOverlay() {
    std::vector<SvgOverlayItem> items;
    const auto session = context_.ActiveSession();
    if (!session) return items;
    RefreshMappingIfNeeded();
    if (!context_.Mapping()) return items;
    const SvgCanvasMapping mapping = *context_.Mapping();
    // The shape preview is added to the overlay below, not drawn in its place.
    if (shapes_.IsDrawing()) shapes_.DrawShapeCreatePreview(items, mapping);
    const svg::SvgScenePtr scene = session->Scene();
    if (!scene || SvgNodeController::CanEditNodes(*session)) {
        nodes_.DrawNodeOverlay(items, *session, mapping);
        freeform_.DrawFreeformStroke(items, mapping);
    } else {
        objects_.DrawObjectOverlay(items, *session, *scene, mapping);
        objects_.DrawMarquee(items, mapping);
    }
    return items;
}

}  // namespace zamo
