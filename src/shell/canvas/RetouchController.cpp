/*
 * Turns presses, drags and releases into clone, recolor and removal work. A clone or recolor press
 * begins a stroke in the engine, sample batches feed it, and an end or cancel call closes it, with
 * errors passed to the workspace as integer codes. Removal presses and drags only gather points
 * here; the release then either hands them to the workspace's run or keeps them beside a selection
 * mask as a waiting area. The gestures share context_.Pointer.Drawing, which tells whether a drag
 * is running, so each path that starts or refuses one sets it. The overlay methods read the same
 * state for drawing.
 */
#include "shell/canvas/RetouchController.h"

#include <algorithm>

#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/engine/EngineService.h"
#include "shell/tools/ToolKinds.h"
#include "vision/InpaintOps.h"

namespace zamo {

namespace {

std::vector<EngineService::StrokeSample> Batch(const std::vector<PendingStrokeSample>& samples) {
    std::vector<EngineService::StrokeSample> batch;
    batch.reserve(samples.size());
    for (const auto& s : samples) batch.push_back({s.X, s.Y, s.Pressure});
    return batch;
}

// Turns an optional error enum into an optional integer, the form the workspace's report calls
// take. An empty result stands for success.
template <typename Kind>
std::optional<int32_t> Code(std::optional<Kind> error) {
    return error ? std::optional<int32_t>(static_cast<int32_t>(*error)) : std::nullopt;
}

}  // namespace

// ---- Clone stamp and recolor ----

void RetouchController::PushCloneSettings() {
    // Without a workspace, or when it has no settings to give, the engine's tool keeps the ones it
    // already has.
    if (ICanvasWorkspace* workspace = context_.Workspace())
        if (const std::optional<CloneConfig> config = workspace->CloneSettings())
            context_.Engine()->SetCloneSettings(*config);
}

bool RetouchController::PicksCloneSource(const PointerInput& e) const {
    const ICanvasWorkspace* workspace = context_.Workspace();
    return (workspace && workspace->CloneSourceArmed()) || HasAny(e.Modifiers, KeyModifiers::Alt);
}

void RetouchController::PickCloneSource(PointF point) {
    EngineService* engine = context_.Engine();
    ICanvasWorkspace* workspace = context_.Workspace();
    PushCloneSettings();
    // A pick is not a stroke, so the moves that follow it must not be taken for a drag.
    context_.Pointer.Drawing = false;
    // The tool refuses a point while a stroke runs or off the canvas.
    const bool strokeRunning = engine->StrokeActive();
    // The stroke state is read before this call, so it describes the moment the point was offered.
    const bool chosen = engine->SetCloneSource(point.X, point.Y).has_value();
    std::optional<CloneErrorKind> refusal;
    // The engine tells only whether it took the point, so the reason is worked out here: a running
    // stroke explains the refusal first, and otherwise the point is taken to lie off the canvas.
    if (!chosen) refusal = strokeRunning ? CloneErrorKind::StrokeAlreadyActive : CloneErrorKind::SourceOutOfBounds;
    // Called on success too, with an empty code, so the workspace hears the outcome of each pick.
    if (workspace) workspace->CloneSourceChosen(Code(refusal));
    context_.Repaint();
}

bool RetouchController::PressClone(const PointerInput& e, PointF point, float pressure) {
    if (PicksCloneSource(e)) {
        PickCloneSource(point);
        return false;
    }
    EngineService* engine = context_.Engine();
    ICanvasWorkspace* workspace = context_.Workspace();
    // The settings go in before the stroke begins, so its first dab already uses the panel's
    // values.
    PushCloneSettings();
    const std::optional<CloneErrorKind> error = engine->BeginCloneStroke(point.X, point.Y, pressure);
    context_.Pointer.Drawing = !error;
    if (workspace) workspace->ReportCloneResult(Code(error));
    context_.Repaint();
    // True even when the engine refused the stroke: the result only says that the press was not a
    // pick. Pointer.Drawing tells whether a stroke really started.
    return true;
}

// Chooses between three actions: Alt or Control samples a source color, mode 1 recolors at once,
// and anything else begins a stroke. The panel's configuration is pushed first because the mode is
// read back from the engine.
bool RetouchController::PressRecolor(const PointerInput& e, PointF point) {
    EngineService* engine = context_.Engine();
    ICanvasWorkspace* workspace = context_.Workspace();
    if (workspace)
        if (const std::optional<RecolorConfig> config = workspace->RecolorSettings()) engine->SetRecolorConfig(*config);
    // Cleared up front so that the two early returns below leave no drag behind.
    context_.Pointer.Drawing = false;
    if (HasAny(e.Modifiers, KeyModifiers::Alt | KeyModifiers::Control)) {
        if (const std::optional<RecolorSource> source = engine->SampleRecolorSource(point.X, point.Y))
            if (workspace) workspace->RecolorSourceSampled(source->Rgba);
        context_.Repaint();
        return false;
    }
    // Set after the sampling branch has returned, so a pick leaves the engine's brush color alone,
    // while both the flood and the stroke get the current one.
    engine->SetBrushColor(context_.StrokeColor);
    if (engine->GetRecolorConfig().Mode == 1) {
        engine->FloodRecolor(point.X, point.Y);
        context_.Repaint();
        return false;
    }
    const std::optional<RecolorErrorKind> error = engine->BeginRecolorStroke(point.X, point.Y);
    context_.Pointer.Drawing = !error;
    if (workspace) workspace->ReportRecolorResult(Code(error));
    context_.Repaint();
    return true;
}

void RetouchController::StrokeBatch(const std::vector<PendingStrokeSample>& samples) {
    // Returning before the engine is fetched makes an empty batch harmless, so EndToolStroke can
    // pass its samples on without testing them.
    if (samples.empty()) return;
    EngineService* engine = context_.Engine();
    ICanvasWorkspace* workspace = context_.Workspace();
    const std::vector<EngineService::StrokeSample> batch = Batch(samples);
    if (context_.Tool() == ToolKind::CloneStamp) {
        // A batch reports only a failure; the closing report in EndToolStroke is sent either way.
        if (auto error = engine->CloneStrokeBatch(batch); error && workspace) workspace->ReportCloneResult(Code(error));
    } else if (context_.Tool() == ToolKind::Recolor) {
        if (auto error = engine->RecolorStrokeBatch(batch); error && workspace)
            workspace->ReportRecolorResult(Code(error));
    }
}

// Feeds the last samples, then closes the stroke of the current tool. Pointer.Drawing is left as
// it was, unlike in CancelToolStroke.
void RetouchController::EndToolStroke(const std::vector<PendingStrokeSample>& samples) {
    StrokeBatch(samples);
    EngineService* engine = context_.Engine();
    if (!engine) return;
    ICanvasWorkspace* workspace = context_.Workspace();
    if (context_.Tool() == ToolKind::CloneStamp) {
        const auto error = engine->EndCloneStroke();
        if (workspace) workspace->ReportCloneResult(Code(error));
    } else if (context_.Tool() == ToolKind::Recolor) {
        const auto error = engine->EndRecolorStroke();
        if (workspace) workspace->ReportRecolorResult(Code(error));
    }
}

// Compares the canvas's flag with the engine's own state. This works because the presses set
// Drawing only when the engine accepted the stroke, so a set flag without a stroke means that it
// ended some other way.
bool RetouchController::ToolStrokeEndedUnderTheDrag() const {
    const EngineService* engine = context_.Engine();
    if (!engine || !context_.Pointer.Drawing) return false;
    if (context_.Tool() == ToolKind::CloneStamp) return !engine->GetCloneTool().StrokeInProgress();
    if (context_.Tool() == ToolKind::Recolor) return !engine->RecolorStrokeInProgress();
    return false;
}

bool RetouchController::CancelToolStroke() {
    EngineService* engine = context_.Engine();
    if (!engine) return false;
    // The engine is asked about both strokes instead of going by the current tool, so a stroke is
    // still found after the tool has changed.
    const bool clone = engine->GetCloneTool().StrokeInProgress();
    const bool recolor = engine->RecolorStrokeInProgress();
    if (!clone && !recolor) return false;
    if (clone) engine->CancelCloneStroke();
    if (recolor) engine->CancelRecolorStroke();
    context_.Pointer.Drawing = false;
    context_.Repaint();
    return true;
}

std::optional<CloneOverlayGeometry> RetouchController::CloneOverlay() const {
    EngineService* engine = context_.Engine();
    if (!engine || context_.Tool() != ToolKind::CloneStamp) return std::nullopt;
    const CanvasCamera& camera = context_.Camera();
    const std::optional<PointD>& pointer = context_.Pointer.Position;
    const ICanvasWorkspace* workspace = context_.Workspace();
    CloneOverlayGeometry g;
    const CloneTool& tool = engine->GetCloneTool();
    g.Armed = workspace && workspace->CloneSourceArmed();
    const std::optional<CloneSourceInfo> source = tool.SourceInfo();
    if (source) g.Source = camera.ToScreen(source->X, source->Y);
    // Kept apart from Source, which stays empty when the camera gives no screen point for an
    // existing source.
    g.HasSource = source.has_value();
    if (pointer) {
        g.Pointer = pointer;
        // The brush size in control units: Size 40 at a logical scale of 0.5 gives 20, so a
        // footprint radius of 10. The core radius is 10 as well at Smooth 0 and shrinks to 5 at
        // Smooth 1. Both radii are held at 1 or more so the rings stay visible.
        const double size = static_cast<double>(tool.Settings().Size) * camera.LogicalScale();
        g.FootprintRadius = std::max(1.0, size * 0.5);
        g.CoreRadius = std::max(1.0, (1 - tool.Settings().Smooth * 0.5) * size * 0.5);
        if (const std::optional<PointF> d = camera.ToCanvas(pointer->X, pointer->Y)) {
            const std::optional<PointF> sample = tool.SamplePosition(d->X, d->Y);
            if (sample) g.Sample = camera.ToScreen(sample->X, sample->Y);
            const std::shared_ptr<const std::vector<uint8_t>> composite = engine->DocumentCompositeBytes();
            if (!g.Armed && source && composite) {
                // When the tool gives no sample position for the pointer, the preview is taken
                // around the source itself.
                const PointF anchor = sample ? *sample : PointF{source->X, source->Y};
                // The geometry only borrows these pixels from clonePreview_, so it must not be
                // kept past a rebuild or ViewHidden. Edge and generation are read after this call
                // because it may rebuild the preview.
                g.Preview = clonePreview_.GetOrCreate(*composite, engine->CanvasWidth(), engine->CanvasHeight(), anchor,
                                                      tool.Settings());
                g.PreviewEdge = clonePreview_.Edge();
                g.PreviewGeneration = clonePreview_.Generation();
                g.PreviewSize = std::max(2.0, size);
            }
        }
    }
    g.Drawing = context_.Pointer.Drawing;
    return g;
}

// ---- Removal tools ----

std::vector<uint8_t> RetouchController::BuildRemovalMask(std::span<const std::pair<uint32_t, uint32_t>> points,
                                                         uint32_t width, uint32_t height, float radius) {
    // The area the removal run fills, shown as the selection.
    std::vector<uint8_t> mask = InpaintOps::BuildBrushedMask(points, width, height, std::max(1.0f, radius));
    // Any covered pixel becomes fully selected, so the mask holds only 0 and 255.
    for (uint8_t& value : mask) value = value ? 255 : 0;
    return mask;
}

std::optional<RetouchController::RemovalPath> RetouchController::RemovalOverlay() const {
    // Points being brushed win over the waiting area. Once the tool is no longer a removal tool,
    // leftover points are ignored and the waiting area, if there is one, is returned.
    const bool brushing = !removalPoints_.empty() && ToolKinds::IsRemovalTool(context_.Tool());
    const auto& points = brushing ? removalPoints_ : pendingPinkPoints_;
    if (points.empty() || !context_.Engine()) return std::nullopt;
    const CanvasCamera& camera = context_.Camera();
    RemovalPath path;
    path.Pending = !brushing;
    // A live stroke follows the current brush size, while the waiting area keeps the radius stored
    // at its release.
    const float radius = brushing ? context_.StrokeSize * 0.5f : pendingPinkRadiusPx_;
    // The width is the brush's diameter on screen: StrokeSize 30 at a logical scale of 2 gives
    // radius 15 and width 60.
    path.Width = std::max(2.0, 2.0 * std::max(1.0f, radius) * camera.LogicalScale());
    // Points without a screen position are left out, so the path can be shorter than the list.
    for (const auto& [x, y] : points)
        if (const std::optional<PointD> p = camera.ToScreen(static_cast<float>(x), static_cast<float>(y)))
            path.Points.push_back(*p);
    return path;
}

void RetouchController::PressRemoval(PointF point) {
    // A new press gives up an area still waiting for Apply.
    pendingPinkPoints_.clear();
    if (ICanvasWorkspace* workspace = context_.Workspace()) workspace->ClearRemovalError();
    // Spot Removal starts afresh at each press. The other tools keep points already gathered and
    // add the pressed one only to an empty list. Either way the list is not empty afterwards, so a
    // click without a drag still counts at the release.
    if (context_.Tool() == ToolKind::SpotRemoval) {
        removalPoints_.clear();
        removalPoints_.push_back(context_.ClampToCanvas(point));
    } else if (removalPoints_.empty()) {
        removalPoints_.push_back(context_.ClampToCanvas(point));
    }
    context_.Pointer.Drawing = true;
    context_.Repaint();
}

bool RetouchController::DragMove(std::optional<PointF> point) {
    if (!context_.Pointer.Drawing || !ToolKinds::IsRemovalTool(context_.Tool())) return false;
    // A move without a canvas point adds nothing but is still handled and repainted.
    if (point) removalPoints_.push_back(context_.ClampToCanvas(*point));
    context_.Repaint();
    return true;
}

bool RetouchController::Release() {
    const ToolKind tool = context_.Tool();
    if (removalPoints_.empty() || !ToolKinds::IsRemovalTool(tool)) return false;
    // The points leave the member before the workspace or any listener is called, so those see no
    // stroke in progress. The clear is needed because a moved-from vector has no guaranteed
    // contents.
    std::vector<std::pair<uint32_t, uint32_t>> points = std::move(removalPoints_);
    removalPoints_.clear();
    context_.Pointer.Drawing = false;
    EngineService* engine = context_.Engine();
    ICanvasWorkspace* workspace = context_.Workspace();
    if (tool == ToolKind::SpotRemoval) {
        pendingPinkPoints_.clear();
        // The run works on the whole image; the selection it set aside is
        // handed back with the points so the run can put it back.
        std::optional<std::vector<uint8_t>> setAside;
        if (const std::vector<uint8_t>* selection = engine ? engine->GetSelectionMask() : nullptr) {
            // Copied before the selection is set aside, since the pointer refers to a mask the
            // engine holds.
            setAside = *selection;
            engine->SetSelectionAside();
            SelectionReplaced(false);
        }
        context_.Repaint();
        if (workspace) {
            workspace->RecordRecentTool();
            workspace->RunRemovalTool(tool, std::move(points), std::move(setAside));
        }
        return true;
    }
    const float radius = context_.StrokeSize * 0.5f;
    // AI object removal waits for Apply each time; another tool reaching this point waits only
    // when the workspace's inpaint method is AI.
    const bool pending = tool == ToolKind::AiObjectRemoval || (workspace && workspace->InpaintMethodIsAi());
    if (engine && !points.empty() && engine->CanvasWidth() > 0 && engine->CanvasHeight() > 0) {
        // The mask is built while the points are still here, as both endings below move them away.
        engine->SetSelectionMask(BuildRemovalMask(points, engine->CanvasWidth(), engine->CanvasHeight(), radius));
        SelectionReplaced(pending);
    }
    if (pending) {
        // Radius and tool are stored with the points, so later changes to the brush leave the area
        // as it was brushed. SelectionReplaced has already fired, so its listeners ran before
        // these fields were filled.
        pendingPinkPoints_ = std::move(points);
        pendingPinkRadiusPx_ = radius;
        pendingPinkTool_ = tool;
        context_.Repaint();
        context_.ShowStatus("Code.Status.AreaSelectedPressApplyInThePanelToApplyIt");
        return true;
    }
    context_.Repaint();
    // No selection is passed to be put back, as the brushed area has taken its place.
    if (workspace) workspace->RunRemovalTool(tool, std::move(points), std::nullopt);
    return true;
}

// Affects only the stroke being brushed; an area waiting for Apply stays.
bool RetouchController::EscapeRemoval() {
    if (removalPoints_.empty()) return false;
    // The brushed points are dropped; nothing ran yet.
    removalPoints_.clear();
    context_.Pointer.Drawing = false;
    context_.Repaint();
    return true;
}

void RetouchController::EngineSwapped() {
    // Removal points belong to the document they were brushed on.
    removalPoints_.clear();
    pendingPinkPoints_.clear();
}

}  // namespace zamo
