#include <algorithm>
#include <cmath>

#include "core/Numerics.h"
#include "engine/Engine.h"
#include "shell/canvas/CanvasController.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/canvas/StrokeRealtimePolicy.h"
#include "shell/engine/EngineService.h"
#include "shell/plugins/PluginToolDispatch.h"
#include "shell/svg/SvgEditController.h"

// Pointer gestures of the canvas (panning, hold zoom, the painting tools,
// fill and gradient) and the stroke queue: samples are stabilised, damped by
// speed, thinned to at most 16 per batch and flushed every 16 ms as one timed
// engine batch, or collected whole when the document defers its strokes.
namespace zamo {

namespace {

constexpr std::chrono::milliseconds StrokeFrameInterval{16};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// With a plugin tool active, the pointer event goes to it ("down", "move",
// "up") and nothing else happens; its failure ends the tool and shows why.
bool TryDispatchPluginTool(std::string_view phase, const PointerInput& e, const CanvasCamera& camera,
                           EngineService* engine, ICanvasWorkspace* workspace) {
    const std::optional<std::string> tool = workspace ? workspace->ActivePluginTool() : std::nullopt;
    if (!tool || !engine) return false;
    const PointF at = camera.ToCanvasUnclamped(e.Position.X, e.Position.Y);
    // A move is a drag while the press that began on the canvas is held.
    const bool pressed = phase == "down" || (phase == "move" && HasButton(e.Buttons, PointerButtons::Left));
    try {
        engine->TryApply([&](Engine& document) {
            return PluginToolHost::Dispatch(*tool, phase, &document, static_cast<float>(at.X), static_cast<float>(at.Y),
                                            e.Pressure, HasAny(e.Modifiers, KeyModifiers::Shift), pressed);
        });
    } catch (const std::exception& failure) {
        workspace->PluginToolFailed(failure.what());
    }
    return true;
}

// Tools whose moves never become stroke samples: shapes, vector selection
// and the removal tools collect their own points.
bool CollectsOwnPoints(ToolKind tool) {
    return ToolKinds::IsShape(tool) || tool == ToolKind::VectorSelect || tool == ToolKind::SpotRemoval ||
           tool == ToolKind::SmartPatch || tool == ToolKind::AiObjectRemoval;
}

std::vector<EngineService::StrokeSample> ToBatch(const std::vector<PendingStrokeSample>& samples) {
    std::vector<EngineService::StrokeSample> batch;
    batch.reserve(samples.size());
    for (const auto& s : samples) batch.push_back({s.X, s.Y, s.Pressure});
    return batch;
}

}  // namespace

void CanvasController::StartPanning(PointD position) {
    camera_.CancelFlickPan();
    isPanning_ = true;
    lastPanPoint_ = position;
    lastPanSampleTime_ = clock_.Now();
    UpdateCursorForToolCompatibility();
}

// ---- Press ----

bool CanvasController::OnPointerPressed(const PointerInput& e) {
    currentPointerPos_ = e.Position;
    currentModifiers_ = e.Modifiers;

    if (e.ChangedButton == PointerButtons::Middle) {
        StartPanning(e.Position);
        return true;
    }
    if (e.ChangedButton == PointerButtons::Right) {
        // The eyedropper's right click picks the secondary colour; any other
        // tool opens its context menu. The press ends any gesture.
        const bool picks =
            tool_ == ToolKind::Eyedropper ||
            HoldKeyTools::ResolveTemporaryTool(tool_, e.Modifiers, QuickMaskActive()) == TemporaryTool::Eyedropper;
        if (picks)
            if (const std::optional<PointF> at = camera_.ToCanvas(e.Position.X, e.Position.Y))
                PickColor(at->X, at->Y, true);
        isDrawing_ = false;
        Repaint();
        if (!picks && ContextMenuRequested) ContextMenuRequested(e.Position);
        return true;
    }
    if (e.ChangedButton != PointerButtons::Left) return false;
    if (TryDispatchPluginTool("down", e, camera_, engine_, workspace_)) {
        Repaint();
        return true;
    }

    HoldZoom holdZoom = HoldKeyTools::ResolveSpacePanZoom(spacePanArmed_, e.Modifiers);
    if (holdZoom != HoldZoom::None) {
        camera_.SetPhysicalZoomAt(e.Position, HoldKeyTools::ApplyZoomStep(camera_.Zoom(), holdZoom),
                                  CanvasCameraMode::Manual);
        isDrawing_ = false;
        return true;
    }
    if (spacePanArmed_) {
        StartPanning(e.Position);
        spacePanning_ = true;
        return true;
    }

    // The text being edited takes presses on its frame and inside it first.
    if (TryBeginTextTransform(e.Position)) {
        isDrawing_ = true;
        return true;
    }
    if (TryBeginTextSelection(e.Position, e.Modifiers, e.ClickCount)) {
        isDrawing_ = false;
        return true;
    }

    // In SVG edit mode the press, its moves and its release edit the session.
    if (engine_ && workspace_ && workspace_->IsSvgEditMode()) {
        const PointF at = camera_.ToCanvasUnclamped(e.Position.X, e.Position.Y);
        if (SvgEditController* svg = Svg()) svg->HandlePress(at.X, at.Y, e.Modifiers);
        svgPointerDown_ = true;
        isDrawing_ = false;
        Repaint();
        return true;
    }

    TemporaryTool temporary = HoldKeyTools::ResolveTemporaryTool(tool_, e.Modifiers, QuickMaskActive());
    // The transform and shape handles reach beyond the canvas edge.
    std::optional<PointF> point = tool_ == ToolKind::Transform || tool_ == ToolKind::VectorSelect
                                      ? std::optional<PointF>(camera_.ToCanvasUnclamped(e.Position.X, e.Position.Y))
                                      : camera_.ToCanvas(e.Position.X, e.Position.Y);
    // A stroke may start beside the canvas and paint into it.
    if (!point && engine_ && ToolKinds::IsDrawTool(tool_) && temporary == TemporaryTool::None)
        point = camera_.ToCanvasUnclamped(e.Position.X, e.Position.Y);
    if (!point || !engine_) return false;

    if (temporary == TemporaryTool::Eyedropper || tool_ == ToolKind::Eyedropper) {
        PickColor(point->X, point->Y, false);
        isDrawing_ = false;
        Repaint();
        return true;
    }
    if (PressQuickMask(e, *point)) return true;
    if (!IsToolCompatibleWithActiveLayer()) {
        isDrawing_ = false;
        return true;
    }

    isDrawing_ = tool_ != ToolKind::Move && tool_ != ToolKind::Transform;
    dragStartX_ = point->X;
    dragStartY_ = point->Y;
    smoothX_ = point->X;
    smoothY_ = point->Y;
    lastPointerTime_ = clock_.Now();
    lastPointerPoint_ = e.Position;
    pendingStrokeSamples_.clear();
    rawStrokeSamples_ = 0;
    float pressure = pressure_.ToPressure(e, PressureSensitivity, PenPressureCurve ? &*PenPressureCurve : nullptr);

    if (temporary == TemporaryTool::Move) {
        BeginMovePress(*point);
        Repaint();
        return true;
    }
    if (PressSelectionTool(e, *point)) return true;

    switch (tool_) {
        case ToolKind::Pen:
        case ToolKind::Brush:
        case ToolKind::Eraser:
        case ToolKind::Spray: BeginPaintStroke(e, {point->X, point->Y}, pressure); return true;
        case ToolKind::FloodFill:
            if (engine_->CanEditActiveRaster()) {
                const auto [x, y] = ClampToCanvas(*point);
                engine_->FloodFill(x, y, StrokeColor, ToolOptions().FloodFillTolerance);
            }
            isDrawing_ = false;
            break;
        case ToolKind::Gradient: break;
        case ToolKind::Crop: PressCrop(*point); break;
        case ToolKind::PerspectiveCrop:
            perspectiveDragIndex_ = HitTestPerspectiveCropCorner(point->X, point->Y);
            isDrawing_ = perspectiveDragIndex_ >= 0;
            break;
        case ToolKind::Move: BeginMovePress(*point); break;
        case ToolKind::Transform: PressTransform(e); break;
        case ToolKind::PuppetWarp: HandlePuppetWarpPress(*point); break;
        case ToolKind::VectorSelect:
            HandleVectorSelectPress(*point);
            isDrawing_ = vectorDrag_.has_value();
            break;
        case ToolKind::Text:
            // A click beside the text being edited finishes it and starts the next.
            CommitTextEdit();
            BeginTextEdit(point->X, point->Y);
            isDrawing_ = false;
            break;
        case ToolKind::SpotRemoval:
        case ToolKind::SmartPatch:
        case ToolKind::AiObjectRemoval: PressRemoval(*point); return true;
        case ToolKind::CloneStamp: PressClone(e, *point, pressure); return true;
        case ToolKind::Recolor: PressRecolor(e, *point); return true;
        case ToolKind::RedEyeRemoval:
            if (engine_->BeginRedEyeStroke()) {
                EngineService::StrokeSample first{point->X, point->Y, pressure};
                const CanvasToolOptions options = ToolOptions();
                engine_->RedEyeStrokeBatch({&first, 1}, options.RedEyeSize, options.RedEyeOpacity,
                                           options.RedEyeTolerance);
            } else {
                isDrawing_ = false;
            }
            break;
        default:
            // A shape tool drags its box until the release commits it.
            if (ToolKinds::IsShape(tool_)) break;
            // Every other tool acts only through its own gesture; outside it
            // (the SVG anchor tools outside SVG mode, say) a press paints nothing.
            isDrawing_ = false;
            break;
    }
    Repaint();
    return true;
}

void CanvasController::BeginPaintStroke(const PointerInput& e, PointF point, float pressure) {
    if (HasAny(e.Modifiers, KeyModifiers::Shift) && workspace_) {
        isResizingBrush_ = true;
        initialBrushSize_ = workspace_->StrokeSize();
        resizeAnchorScreen_ = e.Position;
        Repaint();
        return;
    }
    isResizingBrush_ = false;
    resizeAnchorScreen_.reset();
    eraseLatched_ = HoldKeyTools::IsEraseHeld(tool_, eraseHeldKeyDown_);
    engine_->SetEraser(eraseLatched_ || tool_ == ToolKind::Eraser);
    deferredStrokePath_.clear();
    lastSubmittedStrokeSample_.reset();
    ResolveStrokeDeferral();
    if (strokeRealtimeThrottled_)
        deferredStrokePath_.push_back({++rawStrokeSamples_, point.X, point.Y, pressure});
    else if (engine_->CanEditActiveRaster())
        engine_->BeginStroke(point.X, point.Y, pressure);
    Repaint();
}

void CanvasController::ResolveStrokeDeferral() {
    auto [pixels, layers] = DocumentShape();
    if (StrokeRealtimePolicy::Mode() == StrokePreviewMode::Auto && strokeFrameCostMs_ <= 0 &&
        StrokeRealtimePolicy::IsCalibrated())
        strokeFrameCostMs_ = StrokeRealtimePolicy::EstimateInitialCost(pixels, layers);
    strokeRealtimeThrottled_ = StrokeRealtimePolicy::ShouldStartDeferred(pixels, layers, strokeFrameCostMs_);
}

// ---- Move ----

bool CanvasController::OnPointerMoved(const PointerInput& e) {
    currentPointerPos_ = e.Position;
    currentModifiers_ = e.Modifiers;
    std::optional<PointF> point = camera_.ToCanvas(e.Position.X, e.Position.Y);
    if (workspace_) {
        if (point)
            workspace_->UpdateCursorCoordinates(static_cast<int32_t>(std::floor(point->X)),
                                                static_cast<int32_t>(std::floor(point->Y)));
        else
            workspace_->ClearCursorCoordinates();
    }
    if (TryDispatchPluginTool("move", e, camera_, engine_, workspace_)) {
        Repaint();
        return true;
    }

    if (isPanning_) {
        PointD d = CanvasCamera::RotateVector(e.Position.X - lastPanPoint_.X, e.Position.Y - lastPanPoint_.Y,
                                              -camera_.ViewRotationDeg());
        camera_.PanBy(d.X, d.Y);
        auto now = clock_.Now();
        double dt = Seconds(now - lastPanSampleTime_);
        if (dt > 0.001 && dt < 0.25)
            camera_.SetPanVelocity(camera_.PanVelocityX() * 0.6 + d.X / dt * 0.4,
                                   camera_.PanVelocityY() * 0.6 + d.Y / dt * 0.4);
        lastPanSampleTime_ = now;
        lastPanPoint_ = e.Position;
        Repaint();
        return true;
    }
    if (svgPointerDown_ && svgController_) {
        const PointF at = camera_.ToCanvasUnclamped(e.Position.X, e.Position.Y);
        svgController_->HandleMove(at.X, at.Y, e.Modifiers);
        Repaint();
        return true;
    }
    if (textTransform_) {
        UpdateTextTransform(e.Position, e.Modifiers);
        return true;
    }
    if (textSelectionDragging_) {
        UpdateTextSelection(e.Position);
        return true;
    }
    if (tool_ == ToolKind::PerspectiveCrop && perspectiveDragIndex_ >= 0) {
        UpdatePerspectiveCropDrag(e.Position);
        return true;
    }
    if (movingSelection_) {
        if (point) {
            engine_->MoveSelectionTo(point->X, point->Y);
            Repaint();
        }
        return true;
    }
    if (cropDragging_) {
        // A crop drag goes on beside the canvas.
        const PointF at = point ? *point : camera_.ToCanvasUnclamped(e.Position.X, e.Position.Y);
        ApplyCropDrag(at.X, at.Y);
        return true;
    }
    if (MoveSelectionGesture(point)) return true;
    if (transformDragging_) {
        UpdateTransformDrag(e.Position, e.Modifiers);
        return true;
    }
    if (puppetWarpDragging_) {
        UpdatePuppetWarpDrag(e.Position);
        return true;
    }
    if (vectorDrag_) {
        // A handle drag goes on beside the canvas.
        HandleVectorSelectMove(camera_.ToCanvasUnclamped(e.Position.X, e.Position.Y), e.Modifiers);
        return true;
    }
    if (tool_ == ToolKind::Move || tool_ == ToolKind::Transform) return false;
    if (isDrawing_ && IsRemovalTool(tool_)) {
        MoveRemoval(point);
        return true;
    }
    if (isDrawing_) {
        if (!CollectsOwnPoints(tool_)) ProduceStrokeSample(e);
        // The shape preview follows the pointer.
        if (ToolKinds::IsShape(tool_)) Repaint();
        return true;
    }
    UpdateCursorForToolCompatibility();
    UpdateTextTransformCursor(e.Position);
    if (tool_ == ToolKind::Crop && cropPending_ && point) UpdateCropCursor(HitTestCropHandle(point->X, point->Y));
    Repaint();
    return false;
}

void CanvasController::ProduceStrokeSample(const PointerInput& e) {
    std::optional<PointF> mapped = camera_.ToCanvas(e.Position.X, e.Position.Y);
    // A stroke continues past the canvas edge, mapped as the press was.
    if (!mapped && ToolKinds::IsDrawTool(tool_) && !isResizingBrush_)
        mapped = camera_.ToCanvasUnclamped(e.Position.X, e.Position.Y);
    if (!mapped) {
        Repaint();
        return;
    }
    float x = mapped->X, y = mapped->Y;

    if (Stabilizer && smoothX_ && smoothY_) {
        double a = std::clamp((StabilizerAmount > 0 ? StabilizerAmount : 50) / 100 * 0.85, 0.05, 0.95);
        x = static_cast<float>(*smoothX_ * a + x * (1 - a));
        y = static_cast<float>(*smoothY_ * a + y * (1 - a));
    }
    smoothX_ = x;
    smoothY_ = y;

    float p = pressure_.ToPressure(e, PressureSensitivity, PenPressureCurve ? &*PenPressureCurve : nullptr);
    if (SpeedDynamics && lastPointerTime_ && lastPointerPoint_) {
        auto now = clock_.Now();
        double dt = Seconds(now - *lastPointerTime_);
        if (dt > 0.001) {
            double speed = std::hypot(e.Position.X - lastPointerPoint_->X, e.Position.Y - lastPointerPoint_->Y) / dt;
            double k = std::clamp((DynamicsAmount > 0 ? DynamicsAmount : 25) / 100 * speed / 1800, 0.0, 0.75);
            p = std::clamp(static_cast<float>(p * (1 - k)), 0.05f, 1.0f);
        }
        lastPointerTime_ = now;
        lastPointerPoint_ = e.Position;
    }

    if (tool_ == ToolKind::Gradient) {
        Repaint();
        return;
    }
    if (isResizingBrush_) {
        if (workspace_ && dragStartX_)
            workspace_->SetStrokeSize(std::clamp(initialBrushSize_ + (x - *dragStartX_) * 0.5f, 1.0f, 1000.0f));
        Repaint();
        return;
    }

    PendingStrokeSample sample{++rawStrokeSamples_, x, y, p};
    if (!strokeTimer_->IsActive()) strokeTimer_->Start(StrokeFrameInterval);
    if (strokeRealtimeThrottled_ && tool_ != ToolKind::RedEyeRemoval) {
        deferredStrokePath_.push_back(sample);
        Repaint();
    } else {
        // The flush's recomposite repaints.
        AddPendingStrokeSample(pendingStrokeSamples_, sample);
    }
}

// ---- Frames ----

void CanvasController::OnStrokeFrame() {
    if (tool_ == ToolKind::RedEyeRemoval)
        FlushPendingRedEyeStroke();
    else if (IsToolStroke(tool_))
        FlushPendingToolStroke();
    else if (!CollectsOwnPoints(tool_))
        FlushPendingStroke();
    if (camera_.IsFlickPanning()) camera_.AdvanceFlickPan(CanvasCamera::FlickFrameSeconds);
    if (!isDrawing_ && !camera_.IsFlickPanning()) strokeTimer_->Stop();
}

void CanvasController::FlushPendingStroke() {
    if (pendingStrokeSamples_.empty() || !isDrawing_ || CollectsOwnPoints(tool_) || IsToolStroke(tool_)) return;
    if (strokeRealtimeThrottled_) {
        deferredStrokePath_.insert(deferredStrokePath_.end(), pendingStrokeSamples_.begin(),
                                   pendingStrokeSamples_.end());
        pendingStrokeSamples_.clear();
        rawStrokeSamples_ = 0;
        return;
    }
    std::vector<EngineService::StrokeSample> batch = ToBatch(pendingStrokeSamples_);
    auto start = clock_.Now();
    if (engine_) engine_->StrokeBatch(batch);
    double t = std::chrono::duration<double, std::milli>(clock_.Now() - start).count();
    strokeFrameCostMs_ = strokeFrameCostMs_ <= 0 ? t : t * 0.4 + strokeFrameCostMs_ * 0.6;
    strokeRealtimeThrottled_ = StrokeRealtimePolicy::Evaluate(t, strokeRealtimeThrottled_);
    documentStrokeDeferred_ = strokeRealtimeThrottled_;
    lastSubmittedStrokeSample_ = pendingStrokeSamples_.back();
    pendingStrokeSamples_.clear();
    rawStrokeSamples_ = 0;
}

void CanvasController::SubmitDeferredStroke() {
    if (deferredStrokePath_.empty()) return;
    std::vector<EngineService::StrokeSample> batch = ToBatch(deferredStrokePath_);
    deferredStrokePath_.clear();
    if (engine_) engine_->StrokeBatch(batch);
}

void CanvasController::FlushPendingRedEyeStroke() {
    if (pendingStrokeSamples_.empty() || !isDrawing_ || tool_ != ToolKind::RedEyeRemoval || !engine_) return;
    const CanvasToolOptions options = ToolOptions();
    engine_->RedEyeStrokeBatch(ToBatch(pendingStrokeSamples_), options.RedEyeSize, options.RedEyeOpacity,
                               options.RedEyeTolerance);
    pendingStrokeSamples_.clear();
    rawStrokeSamples_ = 0;
}

std::vector<PointD> CanvasController::DeferredPreviewPolyline() const {
    std::vector<PointD> line;
    if (deferredStrokePath_.empty()) return line;
    if (lastSubmittedStrokeSample_)
        if (auto start = camera_.FromCanvas(lastSubmittedStrokeSample_->X, lastSubmittedStrokeSample_->Y))
            line.push_back(*start);
    for (const auto& s : deferredStrokePath_)
        if (auto p = camera_.FromCanvas(s.X, s.Y)) line.push_back(*p);
    return line;
}

// ---- Release ----

bool CanvasController::OnPointerReleased(const PointerInput& e) {
    if (isResizingBrush_) {
        isResizingBrush_ = false;
        isDrawing_ = false;
        resizeAnchorScreen_.reset();
        Repaint();
        return true;
    }
    currentPointerPos_ = e.Position;
    currentModifiers_ = e.Modifiers;
    if (e.ChangedButton == PointerButtons::Left && TryDispatchPluginTool("up", e, camera_, engine_, workspace_)) {
        Repaint();
        return true;
    }
    bool leftDown = HasButton(e.Buttons, PointerButtons::Left);
    if (isPanning_ && !HasButton(e.Buttons, PointerButtons::Middle)) {
        isPanning_ = false;
        spacePanning_ = false;
        camera_.BeginFlickPanIfEligible();
        UpdateCursorForToolCompatibility();
        Repaint();
        return true;
    }
    if (svgPointerDown_ && !leftDown) {
        svgPointerDown_ = false;
        if (svgController_) svgController_->HandleRelease();
        Repaint();
        return true;
    }
    if (textTransform_ && !leftDown) {
        EndTextTransformDrag(e.Position);
        return true;
    }
    if (textSelectionDragging_ && !leftDown) {
        EndTextSelectionDrag();
        return true;
    }
    if (movingSelection_ && !leftDown) {
        movingSelection_ = false;
        if (engine_) engine_->EndMoveSelection();
        Repaint();
        return true;
    }
    if (perspectiveDragIndex_ >= 0 && !leftDown) {
        perspectiveDragIndex_ = -1;
        isDrawing_ = false;
        Repaint();
        return true;
    }
    if (!leftDown && ReleaseCrop()) return true;
    if (transformDragging_ && !leftDown) {
        // The preview stays; nothing is committed before the apply.
        transformDragging_ = false;
        Repaint();
        return true;
    }
    if (!leftDown && ReleaseSelectionGesture(e)) return true;
    if (puppetWarpDragging_ && !leftDown) {
        puppetWarpDragging_ = false;
        puppetWarpDragIndex_ = -1;
        isDrawing_ = false;
        CommitPuppetWarpGesture();
        Repaint();
        return true;
    }
    if (vectorDrag_ && !leftDown) {
        isDrawing_ = false;
        HandleVectorSelectRelease();
        return true;
    }
    if (!removalPoints_.empty() && !leftDown && IsRemovalTool(tool_)) {
        ReleaseRemoval();
        return true;
    }
    if (isDrawing_ && !leftDown) {
        EndStrokeGesture();
        return true;
    }
    return false;
}

void CanvasController::EndStrokeGesture() {
    if (tool_ == ToolKind::RedEyeRemoval) {
        FlushPendingRedEyeStroke();
    } else if (IsToolStroke(tool_)) {
        EndToolStroke();
    } else if (tool_ != ToolKind::Gradient && !CollectsOwnPoints(tool_)) {
        FlushPendingStroke();
        if (strokeRealtimeThrottled_) SubmitDeferredStroke();
    }
    strokeTimer_->Stop();
    isDrawing_ = false;
    deferredStrokePath_.clear();
    lastSubmittedStrokeSample_.reset();
    strokeRealtimeThrottled_ = false;

    if (engine_) {
        if (tool_ == ToolKind::Gradient) {
            std::optional<PointF> end =
                currentPointerPos_ ? camera_.ToCanvas(currentPointerPos_->X, currentPointerPos_->Y) : std::nullopt;
            if (end && dragStartX_ && dragStartY_ && engine_->CanEditActiveRaster()) {
                GradientParams params;
                params.StartColor = StrokeColor;
                params.EndColor = SecondaryColor;
                params.StartX = *dragStartX_;
                params.StartY = *dragStartY_;
                params.EndX = end->X;
                params.EndY = end->Y;
                const CanvasToolOptions options = ToolOptions();
                params.Kind = options.GradientKind;
                params.Opacity = options.GradientOpacity;
                engine_->ApplyGradient(params);
            }
        } else if (ToolKinds::IsShape(tool_)) {
            CommitShape();
        } else if (tool_ == ToolKind::RedEyeRemoval) {
            engine_->EndRedEyeStroke();
        } else if (ToolKinds::IsDrawTool(tool_)) {
            engine_->EndStroke();
            if (eraseLatched_) {
                eraseLatched_ = false;
                engine_->SetEraser(tool_ == ToolKind::Eraser);
            }
        }
    }
    dragStartX_.reset();
    dragStartY_.reset();
    Repaint();
}

}  // namespace zamo
