/*
 * Takes the clone stamp and recolor brush from press through batched samples to end or cancel, and
 * also commits dragged shapes, picks colours and builds the clone overlay. A press opens the
 * engine stroke and sets isDrawing_ by whether the engine accepted it. Queued samples are then
 * flushed only while that flag is set, and ending a stroke flushes once more before closing it.
 * Results go to the workspace when one is bound, with an empty code standing for success. The
 * shape functions share one drag, read from the stored start point and the current pointer.
 */
#include <algorithm>

#include "engine/Engine.h"
#include "shell/canvas/CanvasController.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/engine/EngineService.h"
#include "shell/tools/ToolKinds.h"

// The clone stamp and the recolor brush: their strokes ride the canvas's
// stroke queue like a brush stroke, but each batch goes to the engine tool,
// which keeps the stroke's before-pixels so a cancel restores them exactly.
namespace zamo {

namespace {

std::vector<EngineService::StrokeSample> Batch(const std::vector<PendingStrokeSample>& samples) {
    std::vector<EngineService::StrokeSample> batch;
    batch.reserve(samples.size());
    for (const auto& s : samples) batch.push_back({s.X, s.Y, s.Pressure});
    return batch;
}

// Turns a tool's own error enum into the plain number the workspace takes, keeping "no error"
// empty rather than turning it into 0.
template <typename Kind>
std::optional<int32_t> Code(std::optional<Kind> error) {
    return error ? std::optional<int32_t>(static_cast<int32_t>(*error)) : std::nullopt;
}

}  // namespace

bool CanvasController::IsToolStroke(ToolKind tool) { return tool == ToolKind::CloneStamp || tool == ToolKind::Recolor; }

// Needs a bound engine. The workspace's settings are sent first, so both picking a source and
// starting a stroke work with the current ones.
void CanvasController::PressClone(const PointerInput& e, PointF point, float pressure) {
    if (workspace_)
        if (const std::optional<CloneConfig> config = workspace_->CloneSettings()) engine_->SetCloneSettings(*config);
    // Alt (with or without Control) or an armed panel picks the source.
    if ((workspace_ && workspace_->CloneSourceArmed()) || HasAny(e.Modifiers, KeyModifiers::Alt)) {
        // Picking a source is a click, not a drag: with the flag off, later flushes send nothing
        // for it.
        isDrawing_ = false;
        // The tool refuses a point while a stroke runs or off the canvas.
        const bool strokeRunning = engine_->StrokeActive();
        const bool chosen = engine_->SetCloneSource(point.X, point.Y).has_value();
        std::optional<CloneErrorKind> refusal;
        // The engine call tells only whether it took the point, so the reason is worked out here.
        // When a stroke runs and the point is also off the canvas, the running stroke is the
        // reason given.
        if (!chosen) refusal = strokeRunning ? CloneErrorKind::StrokeAlreadyActive : CloneErrorKind::SourceOutOfBounds;
        if (workspace_) workspace_->CloneSourceChosen(Code(refusal));
        Repaint();
        return;
    }
    strokeRealtimeThrottled_ = false;
    const std::optional<CloneErrorKind> error = engine_->BeginCloneStroke(point.X, point.Y, pressure);
    isDrawing_ = !error;
    if (workspace_) workspace_->ReportCloneResult(Code(error));
    Repaint();
}

// Needs a bound engine. One press does one of three things: samples a source colour (Alt or
// Control), floods from the point, or opens a stroke.
void CanvasController::PressRecolor(const PointerInput& e, PointF point) {
    if (workspace_)
        if (const std::optional<RecolorConfig> config = workspace_->RecolorSettings())
            engine_->SetRecolorConfig(*config);
    // Cleared up front so that the sampling and flood paths return without a drag under way; only
    // an accepted stroke sets it again.
    isDrawing_ = false;
    if (HasAny(e.Modifiers, KeyModifiers::Alt | KeyModifiers::Control)) {
        if (const std::optional<RecolorSource> source = engine_->SampleRecolorSource(point.X, point.Y))
            if (workspace_) workspace_->RecolorSourceSampled(source->Rgba);
        Repaint();
        return;
    }
    engine_->SetBrushColor(StrokeColor);
    // The mode is read back from the engine, so it also holds when no workspace supplied a
    // configuration. A flood is finished within this press and opens no stroke.
    if (engine_->GetRecolorConfig().Mode == 1) {
        engine_->FloodRecolor(point.X, point.Y);
        Repaint();
        return;
    }
    strokeRealtimeThrottled_ = false;
    const std::optional<RecolorErrorKind> error = engine_->BeginRecolorStroke(point.X, point.Y);
    isDrawing_ = !error;
    if (workspace_) workspace_->ReportRecolorResult(Code(error));
    Repaint();
}

void CanvasController::FlushPendingToolStroke() {
    // When no stroke is being drawn or no engine is bound, the queue is left as it is rather than
    // emptied.
    if (pendingStrokeSamples_.empty() || !isDrawing_ || !engine_) return;
    const std::vector<EngineService::StrokeSample> batch = Batch(pendingStrokeSamples_);
    // The queue is emptied before the engine sees the batch, so a batch that fails is reported
    // once and not sent again.
    pendingStrokeSamples_.clear();
    rawStrokeSamples_ = 0;
    if (tool_ == ToolKind::CloneStamp) {
        if (auto error = engine_->CloneStrokeBatch(batch); error && workspace_)
            workspace_->ReportCloneResult(Code(error));
    } else if (tool_ == ToolKind::Recolor) {
        if (auto error = engine_->RecolorStrokeBatch(batch); error && workspace_)
            workspace_->ReportRecolorResult(Code(error));
    }
}

// The flush comes first so the last samples still belong to the stroke. It sends only while
// isDrawing_ is set, so the caller must not clear that flag before this call.
void CanvasController::EndToolStroke() {
    FlushPendingToolStroke();
    if (!engine_) return;
    if (tool_ == ToolKind::CloneStamp) {
        const auto error = engine_->EndCloneStroke();
        if (workspace_) workspace_->ReportCloneResult(Code(error));
    } else if (tool_ == ToolKind::Recolor) {
        const auto error = engine_->EndRecolorStroke();
        if (workspace_) workspace_->ReportRecolorResult(Code(error));
    }
}

// Asks the engine which strokes run instead of trusting tool_ or isDrawing_, so a stroke is found
// even if those have changed. Returns false, with nothing touched, when there is none.
bool CanvasController::CancelToolStroke() {
    if (!engine_) return false;
    const bool clone = engine_->Engine().GetCloneTool().StrokeInProgress();
    const bool recolor = engine_->RecolorStrokeInProgress();
    if (!clone && !recolor) return false;
    if (clone) engine_->CancelCloneStroke();
    if (recolor) engine_->CancelRecolorStroke();
    isDrawing_ = false;
    // Samples still waiting belong to the cancelled stroke; left here, they would go into the next
    // one.
    pendingStrokeSamples_.clear();
    rawStrokeSamples_ = 0;
    Repaint();
    return true;
}

std::optional<ShapeDrag> CanvasController::ShapeDragBox() const {
    return isDrawing_ ? CurrentShapeBox() : std::nullopt;
}

// A result also guarantees that both drag start coordinates are set, which CurrentShapeBox relies
// on. Outside the document ToCanvas gives nothing, so the unclamped mapping lets a shape end
// beyond the edge.
std::optional<PointF> CanvasController::ShapeDragEnd() const {
    if (!dragStartX_ || !dragStartY_ || !currentPointerPos_) return std::nullopt;
    const std::optional<PointF> end = camera_.ToCanvas(currentPointerPos_->X, currentPointerPos_->Y);
    return end ? *end : camera_.ToCanvasUnclamped(currentPointerPos_->X, currentPointerPos_->Y);
}

std::optional<ShapeDrag> CanvasController::CurrentShapeBox() const {
    const std::optional<PointF> at = ShapeDragEnd();
    if (!ToolKinds::IsShape(tool_) || !at) return std::nullopt;
    return ComputeShapeBoundsAndAngle(tool_, *dragStartX_, *dragStartY_, at->X, at->Y, currentModifiers_);
}

// Each end is looked up on its own, so one may snap while the other stays free. Both are empty
// without an engine, on a layer that cannot be connected, or without vector shapes.
std::pair<std::optional<CanvasController::ConnectorSnap>, std::optional<CanvasController::ConnectorSnap>>
CanvasController::ConnectorDrawSnaps(PointF start, PointF end) const {
    if (!engine_) return {};
    const zamo::Engine& engine = engine_->Engine();
    if (!engine.GetLayerConnectable(engine_->ActiveLayerId())) return {};
    const std::vector<VectorShape>* shapes = engine.ActiveVectorShapes();
    if (!shapes) return {};
    return {NearestConnectorPort(*shapes, start), NearestConnectorPort(*shapes, end)};
}

// Works from CurrentShapeBox, which does not look at isDrawing_, so the drag's start and pointer
// must still be in place when this runs.
void CanvasController::CommitShape() {
    if (!engine_) return;
    const std::optional<ShapeDrag> box = CurrentShapeBox();
    if (!box) return;
    const CanvasToolOptions options = ToolOptions();
    ShapeStyle style;
    style.Color = StrokeColor;
    style.FillColor = SecondaryColor;
    // A positive option wins over the brush size, and the result is at least 1: an option of 0
    // with a brush of 20 gives 20, an option of 0.4 gives 1.
    style.Stroke = std::max(1.0f, options.ShapeStrokeSize > 0 ? options.ShapeStrokeSize : StrokeSize);
    style.Fill = options.ShapeFill;
    style.PolygonSides = options.PolygonSides;
    style.StarPoints = options.StarPoints;
    // With mirror painting on or in the raster create mode, the shape (and
    // its mirror copies) is painted into the active layer; otherwise it stays
    // an editable vector shape.
    const bool paint = options.ShapeRaster || engine_->MirrorTool().Config.Enabled;
    const vector::CustomShapeTemplate* customShape = options.CustomShape ? &*options.CustomShape : nullptr;
    if (std::optional<VectorShape> shape = CreateShapeForTool(tool_, *box, style, customShape)) {
        // A connector's ends are the raw drag points, each moved onto a port
        // it was dropped near and attached to that port's shape.
        if (auto* connector = std::get_if<ConnectorShape>(&*shape); connector && dragStartX_ && dragStartY_) {
            const PointF start{*dragStartX_, *dragStartY_}, end = ShapeDragEnd().value_or(start);
            const auto [source, target] = ConnectorDrawSnaps(start, end);
            connector->X1 = source ? source->X : start.X;
            connector->Y1 = source ? source->Y : start.Y;
            connector->X2 = target ? target->X : end.X;
            connector->Y2 = target ? target->Y : end.Y;
            connector->Source = source ? ConnectorEndpoint{source->ShapeId, source->Port} : ConnectorEndpoint{};
            connector->Target = target ? ConnectorEndpoint{target->ShapeId, target->Port} : ConnectorEndpoint{};
        }
        connectorSnapTarget_.reset();
        if (paint)
            engine_->DrawSymmetricVectorShape(*shape);
        else
            engine_->AddVectorShape(*shape);
        // The new vector shape is selected, ready for its handles.
        if (const std::vector<VectorShape>* live = engine_->Engine().ActiveVectorShapes();
            live && !live->empty() && !paint) {
            // The new shape is taken to be the last in the list: with 3 shapes, index 2. A painted
            // shape is excluded, because the last entry would then be some other shape.
            selectedShapeIndex_ = static_cast<int32_t>(live->size()) - 1;
            NotifyVectorShapeSelectionChanged();
        }
        if (workspace_) workspace_->RecordRecentTool();
    }
}

// Negative coordinates are raised to 0 before the lookup. When the engine returns no colour,
// nothing changes and the tool is not recorded as used.
void CanvasController::PickColor(float x, float y, bool isSecondary) {
    if (!engine_) return;
    const uint32_t sample = std::max(1u, ToolOptions().EyedropperSampleSize);
    const std::optional<Rgba> colour =
        engine_->PickCompositePixel(std::max(0.0f, x), std::max(0.0f, y), static_cast<int32_t>(sample));
    if (!colour) return;
    if (isSecondary) {
        SecondaryColor = *colour;
        if (workspace_) workspace_->ColorPicked(*colour, true);
    } else {
        // The callback hears of the colour before the workspace does. A workspace that answers
        // false counts like a missing one, and StrokeColor takes the colour.
        if (ColorPicked) ColorPicked(*colour);
        // The workspace sends the colour to the brush; without one it is the
        // canvas's stroke colour.
        if (!workspace_ || !workspace_->ColorPicked(*colour, false)) StrokeColor = *colour;
    }
    if (workspace_) workspace_->RecordRecentTool();
    Repaint();
}

// Gathers what the clone overlay shows, in screen coordinates. Without a pointer only the source
// and the state flags are filled in.
std::optional<CloneOverlayGeometry> CanvasController::CloneOverlay() const {
    if (!engine_ || tool_ != ToolKind::CloneStamp) return std::nullopt;
    CloneOverlayGeometry g;
    const CloneTool& tool = engine_->Engine().GetCloneTool();
    g.Armed = workspace_ && workspace_->CloneSourceArmed();
    const std::optional<CloneSourceInfo> source = tool.SourceInfo();
    if (source) g.Source = camera_.ToScreen(source->X, source->Y);
    // Kept apart from the screen position, which may be empty even though a source is set.
    g.HasSource = source.has_value();
    if (currentPointerPos_) {
        g.Pointer = currentPointerPos_;
        // The brush size is in document pixels and is scaled to control units: size 40 at a scale
        // of 0.5 gives 20, so a footprint radius of 10.
        const double size = static_cast<double>(tool.Settings().Size) * camera_.LogicalScale();
        g.FootprintRadius = std::max(1.0, size * 0.5);
        // Smooth narrows the core by up to half for values from 0 to 1: in that example a Smooth
        // of 0.5 gives 0.75 × 20 × 0.5 = 7.5.
        g.CoreRadius = std::max(1.0, (1 - tool.Settings().Smooth * 0.5) * size * 0.5);
        // Off the document there is no point to sample for, so the circles remain but the sample
        // mark and the preview are left out.
        if (const std::optional<PointF> d = camera_.ToCanvas(currentPointerPos_->X, currentPointerPos_->Y)) {
            const std::optional<PointF> sample = tool.SamplePosition(d->X, d->Y);
            if (sample) g.Sample = camera_.ToScreen(sample->X, sample->Y);
            const std::shared_ptr<const std::vector<uint8_t>> composite = engine_->DocumentCompositeBytes();
            if (!g.Armed && source && composite) {
                // With no sample position for this pointer, the preview is centred on the source
                // point itself.
                const PointF anchor = sample ? *sample : PointF{source->X, source->Y};
                g.Preview = clonePreview_.GetOrCreate(*composite, engine_->CanvasWidth(), engine_->CanvasHeight(),
                                                      anchor, tool.Settings());
                // Edge and generation are read after GetOrCreate, since that call may replace the
                // cached preview they describe.
                g.PreviewEdge = clonePreview_.Edge();
                g.PreviewGeneration = clonePreview_.Generation();
                g.PreviewSize = std::max(2.0, size);
            }
        }
    }
    g.Drawing = isDrawing_;
    return g;
}

}  // namespace zamo
