/*
 * Turns presses, moves, releases and keys on vector shapes into a selection, a drag and at most
 * one engine edit per drag. A press on a handle of the selected shape opens a drag session holding
 * a copy of the shape; moves only rebuild a preview from that copy, and the release hands the
 * result to the engine. The selection is a plain index into the active layer's shape list, so code
 * that reads the shape checks the index against the current list first. The overlay methods change
 * nothing and map document points to the screen. In SVG edit mode, input goes to a separate
 * controller that is built on demand.
 */
#include "shell/canvas/VectorController.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/engine/EngineService.h"
#include "shell/svg/SvgEditController.h"
#include "shell/tools/ToolKinds.h"
#include "vector/FlowchartOps.h"
#include "vector/VectorEditOps.h"

namespace zamo {

namespace {

namespace Edit = vector::VectorEditOps;

constexpr double RotateOffsetPx = 24;
constexpr double PortSnapPx = 12;

// Lines, arrows and connectors show their two ends instead of a box.
bool ShowsEndpoints(const VectorShape& shape) {
    return std::holds_alternative<LineShape>(shape) || std::holds_alternative<ArrowShape>(shape) ||
           std::holds_alternative<ConnectorShape>(shape);
}

bool IsEndpointHandle(VectorEditHandle h) {
    return h == VectorEditHandle::StartEndpoint || h == VectorEditHandle::EndEndpoint;
}

// The angle is in radians. Y grows downwards here, so a positive angle turns clockwise on screen:
// (1, 0) about the origin by a quarter turn gives (0, 1), which lies below.
PointF RotateAbout(float x, float y, float cx, float cy, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {cx + c * (x - cx) - s * (y - cy), cy + s * (x - cx) + c * (y - cy)};
}

// Box is not rotated; callers turn its points about (Cx, Cy) by Angle. Hit testing and drawing
// both start from this frame, which keeps the handles where they are drawn.
struct ShapeFrame {
    ShapeBox Box;
    float Cx, Cy, Angle;
};

// The pivot is the centre of the painted bounds, not the midpoint of the stored ends. Using
// another centre in one place would shift rotated handles away from their shape.
ShapeFrame FrameOf(const VectorShape& shape) {
    const ShapeBox b = Edit::PaintedBounds(shape);
    return {b, (b.X1 + b.X2) / 2, (b.Y1 + b.Y2) / 2, ShapeBase(shape).Angle};
}

}  // namespace

VectorController::VectorController(CanvasContext& context) : context_(context) {}

// Defined here because the header only forward-declares SvgEditController, and the unique_ptr
// needs the complete type to destroy it.
VectorController::~VectorController() = default;

// Reads selectedShapeIndex_, so callers store the new index first. The callback hears of it before
// the workspace does, and either may be absent.
void VectorController::NotifyVectorShapeSelectionChanged() {
    if (VectorShapeSelectionChanged) VectorShapeSelectionChanged(selectedShapeIndex_);
    if (ICanvasWorkspace* workspace = context_.Workspace()) workspace->VectorShapeSelected(selectedShapeIndex_);
}

// An index means nothing in another layer's list, so a change of active layer ends both drag and
// selection. The new id is stored before anyone is told, and -1 is announced only if something was
// selected.
void VectorController::ForgetVectorSelectionIfLayerChanged() {
    EngineService* service = context_.Engine();
    if (!service) return;
    const uint64_t active = service->ActiveLayerId();
    if (active == vectorSelectionLayerId_) return;
    vectorSelectionLayerId_ = active;
    vectorDrag_.reset();
    connectorSnapTarget_.reset();
    if (selectedShapeIndex_ < 0) return;
    selectedShapeIndex_ = -1;
    NotifyVectorShapeSelectionChanged();
}

void VectorController::SelectVectorShape(int32_t index) {
    EngineService* service = context_.Engine();
    if (!service) return;
    ForgetVectorSelectionIfLayerChanged();
    const std::vector<VectorShape>* live = service->ActiveVectorShapes();
    // With three shapes, indices 0 to 2 pass, while 3 or -5 becomes -1, the value for no
    // selection.
    if (!live || index < 0 || index >= static_cast<int32_t>(live->size())) index = -1;
    // Compared after the layer check, which may already have cleared and announced the selection;
    // asking for -1 then announces nothing twice. Selecting the current shape again also leaves a
    // running drag alone.
    if (index == selectedShapeIndex_) return;
    vectorDrag_.reset();
    selectedShapeIndex_ = index;
    NotifyVectorShapeSelectionChanged();
    context_.Repaint();
}

// Handles of the selected shape are tried first, so they win over other shapes lying under the
// pointer. Only a press that misses them all goes on to pick a shape.
void VectorController::PressVectorSelect(PointF point) {
    EngineService* service = context_.Engine();
    if (!service) return;
    const EngineService& engine = *service;
    const float scale = static_cast<float>(context_.Camera().LogicalScale());
    const std::vector<VectorShape>* live = engine.ActiveVectorShapes();
    if (selectedShapeIndex_ >= 0 && live && selectedShapeIndex_ < static_cast<int32_t>(live->size())) {
        const VectorShape& shape = (*live)[static_cast<size_t>(selectedShapeIndex_)];
        const ShapeFrame f = FrameOf(shape);
        VectorEditHandle handle;
        if (ShowsEndpoints(shape)) {
            const VectorShapeBase& b = ShapeBase(shape);
            // The stored ends are unrotated, so they are turned into place before being compared
            // with the pointer.
            handle = Edit::HitTestLineHandle(RotateAbout(b.X1, b.Y1, f.Cx, f.Cy, f.Angle),
                                             RotateAbout(b.X2, b.Y2, f.Cx, f.Cy, f.Angle), b.Stroke, f.Box, point,
                                             scale, f.Angle);
        } else {
            handle = Edit::HitTestHandle(f.Box, f.Angle, point, scale);
        }
        if (handle != VectorEditHandle::None) {
            // The clone keeps the starting geometry even if the live list changes during the drag.
            // Preview stays empty until the first move, and vectorDragMoved_ lets the release tell
            // a click from a drag.
            vectorDrag_ = VectorDragSession{service->ActiveLayerId(),
                                            selectedShapeIndex_,
                                            handle,
                                            point,
                                            VectorShapeExtensions::CloneShape(shape),
                                            std::nullopt};
            vectorDragMoved_ = false;
            return;
        }
    }

    // Picking starts no drag, so a newly picked shape is moved only by a later press.
    SelectShapeAt(point);
}

// Uses the engine without a null check; both callers have already made sure there is one.
void VectorController::SelectShapeAt(PointF point) {
    EngineService* service = context_.Engine();
    const EngineService& engine = *service;
    // Repeated clicks on one spot walk through every shape under it.
    const std::vector<std::pair<uint64_t, int32_t>> hits = engine.HitTestAllVectorShapes(point.X, point.Y);
    int32_t next = -1;
    if (!hits.empty()) {
        // Layer and index must both match, since the same index can occur on several layers.
        const auto at = std::find(hits.begin(), hits.end(), std::pair{service->ActiveLayerId(), selectedShapeIndex_});
        // When the selection is not among the hits, k is the last position, so the step below
        // wraps to the first hit. With three hits, a selection at position 0 leads to 1, and one
        // at position 2 leads to (2 + 1) % 3 = 0.
        const size_t k = at == hits.end() ? hits.size() - 1 : static_cast<size_t>(at - hits.begin());
        const auto& [layer, index] = hits[(k + 1) % hits.size()];
        // The layer change clears the old selection first, announcing -1.
        if (layer != service->ActiveLayerId()) service->SetActiveLayer(layer);
        // Has to come after SetActiveLayer and before the new index is stored. Left for later, the
        // next call would see a changed layer and wipe the fresh selection.
        ForgetVectorSelectionIfLayerChanged();
        next = index;
    }
    // Without a hit this is -1, so a click on empty canvas clears the selection.
    selectedShapeIndex_ = next;
    NotifyVectorShapeSelectionChanged();
    if (ICanvasWorkspace* workspace = context_.Workspace(); next >= 0 && workspace) workspace->ShowShapeProperties();
    context_.Repaint();
}

// Each preview is computed from the original shape and the first pointer position, never from the
// previous preview. Rounding therefore does not build up, and pressing or letting go of a modifier
// takes full effect at the next move.
void VectorController::HandleVectorSelectMove(PointF point, KeyModifiers modifiers) {
    EngineService* service = context_.Engine();
    if (!vectorDrag_ || !service) return;
    vectorDragMoved_ = true;
    VectorDragSession& drag = *vectorDrag_;
    VectorShape preview = Edit::TransformShape(drag.Handle, drag.Original, HasAny(modifiers, KeyModifiers::Control),
                                               HasAny(modifiers, KeyModifiers::Alt), drag.PointerStart, point,
                                               HasAny(modifiers, KeyModifiers::Shift));
    // Cleared on each move, so an end pulled out of a port's reach stops snapping and loses its
    // marker.
    connectorSnapTarget_.reset();
    const EngineService& engine = *service;
    if (IsEndpointHandle(drag.Handle) && std::holds_alternative<ConnectorShape>(drag.Original) &&
        engine.GetLayerConnectable(drag.LayerId)) {
        const std::optional<std::vector<VectorShape>> shapes = engine.LayerShapes(drag.LayerId);
        // The list may have changed under the drag; a shape that is gone
        // no longer snaps.
        if (shapes && drag.ShapeIndex < static_cast<int32_t>(shapes->size())) {
            connectorSnapTarget_ = NearestConnectorPort(*shapes, point);
            if (connectorSnapTarget_) {
                VectorShapeBase& b = ShapeBase(preview);
                // The port's coordinates replace those the transform gave this end, so the preview
                // touches the port exactly. The release later reads them back from the preview.
                if (drag.Handle == VectorEditHandle::EndEndpoint) {
                    b.X2 = connectorSnapTarget_->X;
                    b.Y2 = connectorSnapTarget_->Y;
                } else {
                    b.X1 = connectorSnapTarget_->X;
                    b.Y1 = connectorSnapTarget_->Y;
                }
            }
        }
    }
    drag.Preview = std::move(preview);
    context_.Repaint();
}

void VectorController::HandleVectorSelectRelease() {
    EngineService* service = context_.Engine();
    if (!vectorDrag_ || !service) return;
    // Session and snap are taken out and the members cleared before the engine or any listener is
    // called, so none of them finds a drag still running.
    const VectorDragSession drag = std::move(*vectorDrag_);
    const std::optional<ConnectorSnap> snap = connectorSnapTarget_;
    vectorDrag_.reset();
    connectorSnapTarget_.reset();
    if (!vectorDragMoved_) {
        // A click inside the selected shape reaches the next shape under
        // it, so overlapping shapes can all be picked; a click on one of
        // its handles changes nothing.
        if (drag.Handle == VectorEditHandle::Move)
            SelectShapeAt(drag.PointerStart);
        else
            context_.Repaint();
        return;
    }
    const EngineService& engine = *service;
    const VectorShape& before = drag.Original;
    const VectorShape& after = drag.Preview ? *drag.Preview : before;
    // The shape may have gone while the pointer was held (an undo from the
    // keyboard, a panel edit): the drag is dropped rather than misapplied.
    const std::optional<std::vector<VectorShape>> shapes = engine.LayerShapes(drag.LayerId);
    if (!shapes || drag.ShapeIndex < 0 || drag.ShapeIndex >= static_cast<int32_t>(shapes->size())) {
        context_.Repaint();
        return;
    }
    // A drag that ends with the bounds and angle it began with reaches neither engine call below,
    // unless an end sits on a port.
    const bool boundsChanged = Edit::BoundsChanged(VectorShapeExtensions::NormalizedBounds(before),
                                                   VectorShapeExtensions::NormalizedBounds(after));
    const bool angleChanged = !std::holds_alternative<FreePathShape>(before) &&
                              Edit::AngleChanged(ShapeBase(before).Angle, ShapeBase(after).Angle);
    const VectorShapeBase& a = ShapeBase(after);
    // Whether the layer is connectable is asked again, because it may have changed since the last
    // move.
    const bool usableSnap = snap && IsEndpointHandle(drag.Handle) && std::holds_alternative<ConnectorShape>(before) &&
                            engine.GetLayerConnectable(drag.LayerId);
    // A snapped end is retargeted instead of transformed, never both, so one drag makes one engine
    // edit. Only the dragged end is passed; the other one is not part of the call.
    if (usableSnap) {
        const bool end = drag.Handle == VectorEditHandle::EndEndpoint;
        service->RetargetConnectorEndpoint(drag.LayerId, drag.ShapeIndex, end, end ? a.X2 : a.X1, end ? a.Y2 : a.Y1,
                                           ConnectorEndpoint{snap->ShapeId, snap->Port});
    } else if (boundsChanged || angleChanged) {
        service->TransformVectorShape(drag.LayerId, drag.ShapeIndex, a.X1, a.Y1, a.X2, a.Y2, a.Angle);
    }
    // The index is unchanged, but the shape behind it may have new geometry that listeners show.
    NotifyVectorShapeSelectionChanged();
    context_.Repaint();
}

// Dropping the session is enough to undo the drag, since moves change only the preview. The shape
// stays selected.
bool VectorController::CancelVectorDrag() {
    if (!vectorDrag_) return false;
    vectorDrag_.reset();
    connectorSnapTarget_.reset();
    context_.Pointer.Drawing = false;
    context_.Repaint();
    return true;
}

std::optional<VectorController::VectorSelectionGeometry> VectorController::VectorSelectionOverlay() const {
    EngineService* service = context_.Engine();
    if (!service || context_.Tool() != ToolKind::VectorSelect || selectedShapeIndex_ < 0) return std::nullopt;
    const std::vector<VectorShape>* live = service->ActiveVectorShapes();
    if (!live || selectedShapeIndex_ >= static_cast<int32_t>(live->size())) return std::nullopt;
    // This is the committed shape, not the preview: during a drag the frame and handles stay put
    // while VectorDragPreviewOutline shows the new position.
    const VectorShape& shape = (*live)[static_cast<size_t>(selectedShapeIndex_)];
    const ShapeFrame f = FrameOf(shape);
    const CanvasCamera& camera = context_.Camera();
    auto map = [&](float x, float y) {
        const PointF r = RotateAbout(x, y, f.Cx, f.Cy, f.Angle);
        return camera.ToScreen(r.X, r.Y).value_or(PointD{0, 0});
    };
    const float top = f.Box.Y1;
    // Dividing by the scale keeps the handle 24 screen units from the box at any zoom. At scale 2
    // it lies 12 document units above the top, so a top of 100 gives 88. The lower limit prevents
    // a division by zero.
    const float rotateY = static_cast<float>(top - RotateOffsetPx / std::max(0.0001, camera.LogicalScale()));
    VectorSelectionGeometry g;
    g.LineLike = ShowsEndpoints(shape);
    g.Frame = {map(f.Box.X1, f.Box.Y1), map(f.Box.X2, f.Box.Y1), map(f.Box.X2, f.Box.Y2), map(f.Box.X1, f.Box.Y2)};
    if (g.LineLike) {
        const VectorShapeBase& b = ShapeBase(shape);
        // Start first, then end. These are the stored ends, which can differ from the corners of
        // the painted box, though both turn about the same centre.
        g.Handles = {map(b.X1, b.Y1), map(b.X2, b.Y2)};
    } else {
        const float l = f.Box.X1, r = f.Box.X2, b = f.Box.Y2;
        // Row by row from the top left, leaving out the centre.
        g.Handles = {map(l, top),  map(f.Cx, top), map(r, top),  map(l, f.Cy),
                     map(r, f.Cy), map(l, b),      map(f.Cx, b), map(r, b)};
    }
    g.StemStart = map(f.Cx, top);
    g.RotateHandle = map(f.Cx, rotateY);
    return g;
}

std::vector<PointD> VectorController::VectorDragPreviewOutline() const {
    if (!vectorDrag_ || !vectorDrag_->Preview) return {};
    const VectorShape& shape = *vectorDrag_->Preview;
    // Taken from the preview's own bounds, so the pivot travels with the shape as it is moved or
    // resized.
    const ShapeFrame f = FrameOf(shape);
    auto map = [&](float x, float y) {
        const PointF r = RotateAbout(x, y, f.Cx, f.Cy, f.Angle);
        return context_.Camera().ToScreen(r.X, r.Y).value_or(PointD{0, 0});
    };
    if (ShowsEndpoints(shape)) {
        const VectorShapeBase& b = ShapeBase(shape);
        return {map(b.X1, b.Y1), map(b.X2, b.Y2)};
    }
    // The first corner is repeated as a fifth point, so that drawing the list as a polyline closes
    // the box.
    return {map(f.Box.X1, f.Box.Y1), map(f.Box.X2, f.Box.Y1), map(f.Box.X2, f.Box.Y2), map(f.Box.X1, f.Box.Y2),
            map(f.Box.X1, f.Box.Y1)};
}

std::optional<VectorController::ConnectorSnap> VectorController::NearestConnectorPort(
    std::span<const VectorShape> shapes, PointF at) const {
    // 12 screen units, whatever the zoom.
    const float radius = static_cast<float>(PortSnapPx / std::max(0.0001, context_.Camera().LogicalScale()));
    const vector::FlowchartOps::NearestPort port =
        vector::FlowchartOps::FindNearestPort(shapes, at.X, at.Y, {}, radius);
    if (!port.Found || !port.Shape) return std::nullopt;
    // Holds the shape's id and the port position rather than a pointer, so the snap can be kept
    // after the caller's shape list is gone.
    return ConnectorSnap{ShapeBase(*port.Shape).ShapeId, port.Port, port.X, port.Y};
}

std::optional<PointD> VectorController::ConnectorSnapMarker() const {
    if (!connectorSnapTarget_) return std::nullopt;
    // The snap is stored in document units and mapped at each call, so the marker follows the
    // camera.
    return context_.Camera().ToScreen(connectorSnapTarget_->X, connectorSnapTarget_->Y);
}

std::vector<VectorController::PortMarker> VectorController::ConnectionPorts() const {
    std::vector<PortMarker> ports;
    EngineService* service = context_.Engine();
    if (!service) return ports;
    const EngineService& engine = *service;
    if (!engine.GetLayerConnectable(service->ActiveLayerId())) return ports;
    const std::vector<VectorShape>* live = engine.ActiveVectorShapes();
    if (!live) return ports;
    for (const VectorShape& shape : *live) {
        if (std::holds_alternative<ConnectorShape>(shape) || std::holds_alternative<FreePathShape>(shape)) continue;
        for (VectorPortKind kind :
             {VectorPortKind::Top, VectorPortKind::Right, VectorPortKind::Bottom, VectorPortKind::Left}) {
            const PointF p = vector::FlowchartOps::ResolvePort(shape, kind);
            const std::optional<PointD> q = context_.Camera().ToScreen(p.X, p.Y);
            // A port without a screen position is left out; the selection frame instead falls back
            // to (0, 0), as it needs a fixed number of corners.
            if (!q) continue;
            // The port kind has to match as well, or all four ports of the target shape would be
            // marked.
            const bool snapped = connectorSnapTarget_ && connectorSnapTarget_->ShapeId == ShapeBase(shape).ShapeId &&
                                 connectorSnapTarget_->Port == kind;
            ports.push_back({*q, snapped});
        }
    }
    return ports;
}

bool VectorController::DragMove(const PointerInput& e) {
    if (!vectorDrag_) return false;
    // A handle drag goes on beside the canvas.
    HandleVectorSelectMove(context_.Camera().ToCanvasUnclamped(e.Position.X, e.Position.Y), e.Modifiers);
    return true;
}

bool VectorController::Release() {
    if (!vectorDrag_) return false;
    context_.Pointer.Drawing = false;
    HandleVectorSelectRelease();
    return true;
}

bool VectorController::HandleKey(const KeyInput& e) {
    if (DeletesSelectedShape(e)) {
        DeleteSelectedShape();
        return true;
    }
    // If the command does not run, Enter is not used up: it falls through to the Escape test and
    // returns false.
    if (e.Key == CanvasKey::Enter && context_.Tool() == ToolKind::VectorSelect && selectedShapeIndex_ >= 0 &&
        context_.RunWorkspaceCommand("AcceptVectorShapeChangesCommand"))
        return true;
    if (e.Key != CanvasKey::Escape) return false;
    // Escape works in two steps: the first press ends a running drag and keeps the selection, the
    // next one clears it.
    if (CancelVectorDrag()) return true;
    // Without a drag, Escape lets the selected shape go.
    if (context_.Tool() != ToolKind::VectorSelect || selectedShapeIndex_ < 0 || InSvgEditMode()) return false;
    selectedShapeIndex_ = -1;
    NotifyVectorShapeSelectionChanged();
    context_.Repaint();
    return true;
}

// Also guards DeleteSelectedShape, which relies on an engine being there and on an index of at
// least 0.
bool VectorController::DeletesSelectedShape(const KeyInput& e) const {
    return (e.Key == CanvasKey::Delete || e.Key == CanvasKey::Backspace) && context_.Tool() == ToolKind::VectorSelect &&
           selectedShapeIndex_ >= 0 && context_.Engine() && !InSvgEditMode();
}

void VectorController::DeleteSelectedShape() {
    EngineService& service = *context_.Engine();
    const uint64_t layer = service.ActiveLayerId();
    const std::vector<VectorShape>* live = service.ActiveVectorShapes();
    if (live && selectedShapeIndex_ < static_cast<int32_t>(live->size())) {
        if (service.IsLayerLocked(layer))
            context_.ShowStatus("Code.EditStatus.TheActiveLayerIsLocked");
        else
            service.DeleteVectorShape(layer, selectedShapeIndex_);
    }
    CancelVectorDrag();
    // Once a shape is removed, its old index would name the one that followed it, so the index
    // must not be kept.
    selectedShapeIndex_ = -1;
    NotifyVectorShapeSelectionChanged();
    context_.Repaint();
}

// Resets without comparing layer ids. ForgetVectorSelectionIfLayerChanged returns early when the
// ids match or no engine is set, and would then keep a selection made in the old engine.
void VectorController::EngineSwapped() {
    vectorDrag_.reset();
    connectorSnapTarget_.reset();
    EngineService* service = context_.Engine();
    vectorSelectionLayerId_ = service ? service->ActiveLayerId() : 0;
    if (selectedShapeIndex_ >= 0) {
        selectedShapeIndex_ = -1;
        NotifyVectorShapeSelectionChanged();
    }
}

// ---- SVG edit mode ----

bool VectorController::InSvgEditMode() const {
    const ICanvasWorkspace* workspace = context_.Workspace();
    return workspace && workspace->IsSvgEditMode();
}

// The controller is tied to the workspace present when it is built, and later calls return the
// same one until WorkspaceChanged drops it. The view's callbacks hold references to the camera and
// to this object, so both must outlive the controller.
SvgEditController* VectorController::Svg() {
    ICanvasWorkspace* workspace = context_.Workspace();
    if (!svgController_ && workspace) {
        CanvasCamera& camera = context_.Camera();
        SvgEditView view;
        // Screen pixels per document pixel, the fit to the window included.
        view.EffectiveZoom = [&camera] { return camera.LogicalScale() > 0 ? camera.LogicalScale() : 1.0; };
        view.ToScreen = [&camera](float x, float y) { return camera.ToScreen(x, y); };
        view.Invalidate = [this] { context_.Repaint(); };
        svgController_ = std::make_unique<SvgEditController>(workspace->SvgEditHostForCanvas(), std::move(view));
    }
    return svgController_.get();
}

std::vector<SvgOverlayItem> VectorController::SvgOverlay() {
    // Checked before Svg() is called, so drawing outside SVG edit mode does not build a
    // controller.
    if (!InSvgEditMode()) return {};
    SvgEditController* svg = Svg();
    return svg ? svg->BuildOverlay() : std::vector<SvgOverlayItem>{};
}

bool VectorController::WouldHandleSvgKey(const KeyInput& e) {
    if (!InSvgEditMode()) return false;
    SvgEditController* svg = Svg();
    return svg && svg->WouldHandleKey(e.Key, e.Modifiers);
}

// Points are left unclamped, so an edit can reach beyond the document's edge. Raising
// svgPointerDown_ is what routes the following moves and the release to the controller.
bool VectorController::PressSvg(const PointerInput& e) {
    if (!context_.Engine() || !InSvgEditMode()) return false;
    const PointF at = context_.Camera().ToCanvasUnclamped(e.Position.X, e.Position.Y);
    if (SvgEditController* svg = Svg()) svg->HandlePress(at.X, at.Y, e.Modifiers);
    svgPointerDown_ = true;
    context_.Pointer.Drawing = false;
    context_.Repaint();
    return true;
}

bool VectorController::SvgDragMove(const PointerInput& e) {
    // Tests the press flag rather than the mode, and uses the existing controller instead of
    // Svg(), so a gesture is never continued by a controller that missed its press.
    if (!svgPointerDown_ || !svgController_) return false;
    const PointF at = context_.Camera().ToCanvasUnclamped(e.Position.X, e.Position.Y);
    svgController_->HandleMove(at.X, at.Y, e.Modifiers);
    context_.Repaint();
    return true;
}

bool VectorController::SvgRelease() {
    if (!svgPointerDown_) return false;
    svgPointerDown_ = false;
    if (svgController_) svgController_->HandleRelease();
    context_.Repaint();
    return true;
}

bool VectorController::HandleSvgEditKey(const KeyInput& e) {
    // The controller is asked first, so it can use Enter or Escape for itself before they accept
    // or leave the edit.
    if (SvgEditController* svg = Svg(); svg && svg->HandleKey(e.Key, e.Modifiers)) {
        context_.Repaint();
        return true;
    }
    if (e.Key == CanvasKey::Enter) return context_.RunWorkspaceCommand("AcceptSvgEditCommand");
    if (e.Key == CanvasKey::Escape) return context_.RunWorkspaceCommand("SvgEscapeLadderCommand");
    return false;
}

std::optional<ToolKind> VectorController::SvgEditToolKey(const KeyInput& e) {
    // Plain letters only: with Control held, for example, C is left for other shortcuts.
    if (e.Modifiers != KeyModifiers::None) return std::nullopt;
    switch (e.Key) {
        case CanvasKey::A: return ToolKind::SvgAddAnchor;
        case CanvasKey::C: return ToolKind::SvgConvertAnchor;
        case CanvasKey::D: return ToolKind::SvgDeleteAnchor;
        case CanvasKey::F: return ToolKind::SvgFreeform;
        default: return std::nullopt;
    }
}

void VectorController::WorkspaceChanged() {
    svgController_.reset();
    // Lowered together with the controller, so the rest of an interrupted gesture is not sent to
    // the next workspace's controller.
    svgPointerDown_ = false;
}

}  // namespace zamo
