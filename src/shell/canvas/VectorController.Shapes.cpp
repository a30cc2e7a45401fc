#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <variant>

#include "document/Layer.h"
#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/canvas/VectorController.h"
#include "shell/engine/EngineService.h"
#include "shell/tools/ToolKinds.h"

// The shape tools on the canvas: the box a drag spans, the angle label of a
// Shift-snapped line, and the shape the release adds, with a connector's
// ends attached to the ports they were dropped near.
namespace zamo {

std::optional<ShapeDrag> VectorController::ShapeDragBox() const {
    return context_.Pointer.Drawing ? CurrentShapeBox() : std::nullopt;
}

std::optional<PointF> VectorController::ShapeDragEnd() const {
    const CanvasPointerState& pointer = context_.Pointer;
    if (!pointer.DragStart || !pointer.Position) return std::nullopt;
    const CanvasCamera& camera = context_.Camera();
    const std::optional<PointF> end = camera.ToCanvas(pointer.Position->X, pointer.Position->Y);
    return end ? *end : camera.ToCanvasUnclamped(pointer.Position->X, pointer.Position->Y);
}

std::optional<ShapeDrag> VectorController::CurrentShapeBox() const {
    const std::optional<PointF> at = ShapeDragEnd();
    const ToolKind tool = context_.Tool();
    if (!ToolKinds::IsShape(tool) || !at) return std::nullopt;
    const PointF start = *context_.Pointer.DragStart;
    return ComputeShapeBoundsAndAngle(tool, start.X, start.Y, at->X, at->Y, context_.Pointer.Modifiers);
}

std::optional<VectorController::AngleLabel> VectorController::ShapeAngleLabel() const {
    const ToolKind tool = context_.Tool();
    const bool lineLike = tool == ToolKind::Line || tool == ToolKind::VectorArrow || tool == ToolKind::VectorArrow4;
    if (!context_.Pointer.Drawing || !lineLike || !HasAny(context_.Pointer.Modifiers, KeyModifiers::Shift))
        return std::nullopt;
    const std::optional<ShapeDrag> drag = CurrentShapeBox();
    const std::optional<PointF> end = ShapeDragEnd();
    if (!drag || !end) return std::nullopt;
    const CanvasCamera& camera = context_.Camera();
    const std::optional<PointD> at = camera.ToScreen(end->X, end->Y);
    if (!at) return std::nullopt;
    const double s = camera.LogicalScale();
    const auto degrees = static_cast<int64_t>(std::nearbyint(drag->Angle * 180.0f / std::numbers::pi_v<float>));
    return AngleLabel{std::to_string(degrees) + "\u00b0", {at->X + 15 * s, at->Y + 15 * s}, 14 * s};
}

std::pair<std::optional<VectorController::ConnectorSnap>, std::optional<VectorController::ConnectorSnap>>
VectorController::ConnectorDrawSnaps(PointF start, PointF end) const {
    EngineService* service = context_.Engine();
    if (!service) return {};
    if (!service->GetLayerConnectable(service->ActiveLayerId())) return {};
    const std::vector<VectorShape>* shapes = service->ActiveVectorShapes();
    if (!shapes) return {};
    return {NearestConnectorPort(*shapes, start), NearestConnectorPort(*shapes, end)};
}

void VectorController::CommitShape() {
    EngineService* service = context_.Engine();
    if (!service) return;
    const std::optional<ShapeDrag> box = CurrentShapeBox();
    if (!box) return;
    const CanvasToolOptions options = context_.ToolOptions();
    ShapeStyle style;
    style.Color = context_.StrokeColor;
    style.FillColor = context_.SecondaryColor;
    style.Stroke = std::max(1.0f, options.ShapeStrokeSize > 0 ? options.ShapeStrokeSize : context_.StrokeSize);
    style.Fill = options.ShapeFill;
    style.PolygonSides = options.PolygonSides;
    style.StarPoints = options.StarPoints;
    const bool paint = PaintsShapes();
    const vector::CustomShapeTemplate* customShape = options.CustomShape ? &*options.CustomShape : nullptr;
    if (std::optional<VectorShape> shape = CreateShapeForTool(context_.Tool(), *box, style, customShape)) {
        // A connector's ends are the raw drag points, each moved onto a port
        // it was dropped near and attached to that port's shape.
        if (auto* connector = std::get_if<ConnectorShape>(&*shape); connector && context_.Pointer.DragStart) {
            const PointF start = *context_.Pointer.DragStart, end = ShapeDragEnd().value_or(start);
            const auto [source, target] = ConnectorDrawSnaps(start, end);
            connector->X1 = source ? source->X : start.X;
            connector->Y1 = source ? source->Y : start.Y;
            connector->X2 = target ? target->X : end.X;
            connector->Y2 = target ? target->Y : end.Y;
            connector->Source = source ? ConnectorEndpoint{source->ShapeId, source->Port} : ConnectorEndpoint{};
            connector->Target = target ? ConnectorEndpoint{target->ShapeId, target->Port} : ConnectorEndpoint{};
        }
        connectorSnapTarget_.reset();
        if (paint && service->IsLayerPaintLocked(service->ActiveLayerId()))
            context_.ShowStatus("Code.EditStatus.PaintRefused");
        else if (paint)
            service->DrawSymmetricVectorShape(*shape);
        else
            service->AddVectorShape(*shape);
        // The new vector shape is selected, ready for its handles.
        if (const std::vector<VectorShape>* live = service->ActiveVectorShapes(); live && !live->empty() && !paint) {
            selectedShapeIndex_ = static_cast<int32_t>(live->size()) - 1;
            NotifyVectorShapeSelectionChanged();
        }
        if (ICanvasWorkspace* workspace = context_.Workspace()) workspace->RecordRecentTool();
    }
}

bool VectorController::PaintsShapes() const {
    // With mirror painting on or in the raster create mode, the shape (and
    // its mirror copies) is painted into the active layer; otherwise it stays
    // an editable vector shape.
    const EngineService* service = context_.Engine();
    return context_.ToolOptions().ShapeRaster || (service && service->MirrorTool().Config.Enabled);
}

bool VectorController::ShapeLandsOnHiddenLayer() const {
    const EngineService* service = context_.Engine();
    const Layer* active = service ? service->Document().GetLayerById(service->ActiveLayerId()) : nullptr;
    if (!active || active->Visible) return false;
    // Any other layer gives the shape a new layer of its own, which shows.
    return PaintsShapes() ? active->Type == LayerType::Raster && std::holds_alternative<RasterData>(active->Data)
                          : !active->Locked && std::holds_alternative<VectorData>(active->Data);
}

bool VectorController::DropShapeDrag() {
    if (!context_.Pointer.Drawing || !ToolKinds::IsShape(context_.Tool())) return false;
    // The shape drag is dropped; nothing was drawn yet.
    context_.Pointer.Drawing = false;
    context_.Pointer.DragStart.reset();
    context_.Repaint();
    return true;
}

void VectorController::ShapeDragLost() {
    if (!context_.Pointer.Drawing || !ToolKinds::IsShape(context_.Tool())) return;
    context_.Pointer.Drawing = false;
    context_.Repaint();
}

}  // namespace zamo
