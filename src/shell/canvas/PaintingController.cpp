/*
 * Turns pointer input into strokes and runs the fills, gradients and colour picks.
 * BeginPointerSamples seeds the filters and BeginPaintStroke opens a stroke; ProduceStrokeSample
 * smooths each move into a pending list, which a flush sends to the engine as one batch. When live
 * drawing costs too much, samples gather in the deferred path, shown as a polyline, until
 * FinishStrokeSamples submits them. That call has to come while Pointer.Drawing is still set and
 * before ResetStroke, which drops the deferred path. Red-eye strokes share the pending list but
 * have their own flush.
 */
#include "shell/canvas/PaintingController.h"

#include <algorithm>
#include <cmath>

#include "shell/canvas/CanvasCamera.h"
#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/CanvasToolFamilies.h"
#include "shell/canvas/CanvasViewMath.h"
#include "shell/canvas/HoldKeyTools.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/canvas/MaskPaintController.h"
#include "shell/canvas/StrokeRealtimePolicy.h"
#include "shell/engine/EngineService.h"

namespace zamo {

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Keeps the order of the samples and drops their running number, which the engine's batch does not
// carry.
std::vector<EngineService::StrokeSample> ToBatch(const std::vector<PendingStrokeSample>& samples) {
    std::vector<EngineService::StrokeSample> batch;
    batch.reserve(samples.size());
    for (const auto& s : samples) batch.push_back({s.X, s.Y, s.Pressure});
    return batch;
}

bool ShowsBrushRing(ToolKind tool) {
    switch (tool) {
        case ToolKind::Pen:
        case ToolKind::Brush:
        case ToolKind::Eraser:
        case ToolKind::Spray:
        case ToolKind::Recolor:
        case ToolKind::RedEyeRemoval:
        case ToolKind::SpotRemoval:
        case ToolKind::SmartPatch:
        case ToolKind::AiObjectRemoval: return true;
        default: return false;
    }
}

}  // namespace

PaintingController::PaintingController(CanvasContext& context) : context_(context) {}

// ---- Strokes ----

float PaintingController::BeginPointerSamples(const PointerInput& e, PointF point) {
    // The press itself is the starting point of the smoothing and of the speed measurement, so the
    // first move is not blended with the end of an earlier stroke.
    smooth_ = point;
    lastPointerTime_ = context_.Clock().Now();
    lastPointerPoint_ = e.Position;
    pendingStrokeSamples_.clear();
    rawStrokeSamples_ = 0;
    return StrokePressure(e);
}

float PaintingController::StrokePressure(const PointerInput& e) {
    return pressure_.ToPressure(e, PressureSensitivity, PenPressureCurve ? &*PenPressureCurve : nullptr);
}

void PaintingController::BeginPaintStroke(const PointerInput& e, PointF point, float pressure) {
    ICanvasWorkspace* workspace = context_.Workspace();
    // Shift turns the drag into a brush resize. It needs a workspace to read the size from and
    // write it to; without one the press paints as usual.
    if (HasAny(e.Modifiers, KeyModifiers::Shift) && workspace) {
        isResizingBrush_ = true;
        initialBrushSize_ = workspace->StrokeSize();
        resizeAnchorScreen_ = e.Position;
        context_.Repaint();
        return;
    }
    EngineService* engine = context_.Engine();
    isResizingBrush_ = false;
    resizeAnchorScreen_.reset();
    // Kept apart from the Eraser tool: only an erase that was switched on for this one stroke has
    // to be undone in EndEngineStroke.
    const bool latches = PressErases(e);
    const bool erases = latches || context_.Tool() == ToolKind::Eraser;
    // A transparency lock keeps every pixel's coverage, which is all the
    // eraser takes away: its stroke would change nothing, so it is not begun.
    if (erases && engine->IsLayerTransparencyLocked(engine->ActiveLayerId())) {
        context_.ShowStatus("Code.EditStatus.EraseOnLockedTransparency");
        // With Drawing off, the flush sends nothing for the moves that follow.
        context_.Pointer.Drawing = false;
        return;
    }
    eraseLatched_ = latches;
    engine->SetEraser(erases);
    deferredStrokePath_.clear();
    lastSubmittedStrokeSample_.reset();
    // Has to run before the test below, which reads the flag it sets.
    ResolveStrokeDeferral();
    if (strokeRealtimeThrottled_)
        deferredStrokePath_.push_back({++rawStrokeSamples_, point.X, point.Y, pressure});
    else if (engine->CanEditActiveRaster())
        engine->BeginStroke(point.X, point.Y, pressure);
    context_.Repaint();
}

bool PaintingController::PressErases(const PointerInput& e) const {
    // The stylus turned over erases as the held erase key does, for its
    // stroke only.
    return HoldKeyTools::IsEraseHeld(context_.Tool(), eraseHeldKeyDown_ || e.Kind == PointerKind::Eraser);
}

void PaintingController::ResolveStrokeDeferral() {
    auto [pixels, layers] = context_.DocumentShape();
    // An estimate stands in only while no cost has been measured, so real timings from earlier
    // strokes are not overwritten.
    if (StrokeRealtimePolicy::Mode() == StrokePreviewMode::Auto && strokeFrameCostMs_ <= 0 &&
        StrokeRealtimePolicy::IsCalibrated())
        strokeFrameCostMs_ = StrokeRealtimePolicy::EstimateInitialCost(pixels, layers);
    strokeRealtimeThrottled_ = StrokeRealtimePolicy::ShouldStartDeferred(pixels, layers, strokeFrameCostMs_);
}

// The order matters: the position is mapped to the canvas and smoothed, the pressure is worked out
// and reduced by speed, and only then is the sample handed to the resize, the deferred path or the
// pending list.
void PaintingController::ProduceStrokeSample(const PointerInput& e) {
    const CanvasCamera& camera = context_.Camera();
    const ToolKind tool = context_.Tool();
    std::optional<PointF> mapped = camera.ToCanvas(e.Position.X, e.Position.Y);
    // A stroke continues past the canvas edge, mapped as the press was.
    if (!mapped && ToolKinds::IsDrawTool(tool) && !isResizingBrush_)
        mapped = camera.ToCanvasUnclamped(e.Position.X, e.Position.Y);
    if (!mapped) {
        context_.Repaint();
        return;
    }
    float x = mapped->X, y = mapped->Y;

    if (Stabilizer && smooth_) {
        // The weight of the previous point, where an amount of 0 or less counts as 50. At 100 the
        // weight is 0.85, so going from 100 to a pointer at 200 gives 115. The upper limit keeps
        // the line moving towards the pointer.
        double a = std::clamp((StabilizerAmount > 0 ? StabilizerAmount : 50) / 100 * 0.85, 0.05, 0.95);
        x = static_cast<float>(smooth_->X * a + x * (1 - a));
        y = static_cast<float>(smooth_->Y * a + y * (1 - a));
    }
    // Stored even with the stabilizer off, so switching it on continues from the latest point.
    smooth_ = PointF{x, y};

    float p = StrokePressure(e);
    if (SpeedDynamics && lastPointerTime_ && lastPointerPoint_) {
        auto now = context_.Clock().Now();
        double dt = Seconds(now - *lastPointerTime_);
        // Too short an interval would give a meaningless speed, so the pressure is then left
        // alone.
        if (dt > 0.001) {
            // Speed is taken from raw screen positions, so neither the zoom nor the stabilizer
            // changes it.
            double speed = std::hypot(e.Position.X - lastPointerPoint_->X, e.Position.Y - lastPointerPoint_->Y) / dt;
            // Faster strokes press more lightly. With an amount of 100, 900 units per second gives
            // 0.5 and halves the pressure. The cut stops at 0.75, and the result does not fall
            // below 0.05.
            double k = std::clamp((DynamicsAmount > 0 ? DynamicsAmount : 25) / 100 * speed / 1800, 0.0, 0.75);
            p = std::clamp(static_cast<float>(p * (1 - k)), 0.05f, 1.0f);
        }
        lastPointerTime_ = now;
        lastPointerPoint_ = e.Position;
    }

    // A gradient needs only its two end points, which ApplyGradient reads from the pointer state,
    // so no sample is stored.
    if (tool == ToolKind::Gradient) {
        context_.Repaint();
        return;
    }
    if (isResizingBrush_) {
        const std::optional<PointF>& start = context_.Pointer.DragStart;
        // Two canvas pixels to the right add one to the size: a drag of 40 turns 30 into 50. It is
        // counted from the size at the press, so moving back restores it.
        if (ICanvasWorkspace* workspace = context_.Workspace(); workspace && start)
            workspace->SetStrokeSize(std::clamp(initialBrushSize_ + (x - start->X) * 0.5f, 1.0f, 1000.0f));
        context_.Repaint();
        return;
    }

    PendingStrokeSample sample{++rawStrokeSamples_, x, y, p};
    context_.RequestFrame();
    // Red eye stays out of the deferred path because FlushRedEyeStroke reads only the pending
    // list.
    if (strokeRealtimeThrottled_ && tool != ToolKind::RedEyeRemoval) {
        deferredStrokePath_.push_back(sample);
        context_.Repaint();
    } else {
        // The flush's recomposite repaints.
        AddPendingStrokeSample(pendingStrokeSamples_, sample);
    }
}

void PaintingController::FlushPendingStroke() {
    const ToolKind tool = context_.Tool();
    // Tools that collect their own points or run their own strokes are left out, and their pending
    // samples stay in place for them to take.
    if (pendingStrokeSamples_.empty() || !context_.Pointer.Drawing || CanvasToolFamilies::CollectsOwnPoints(tool) ||
        CanvasToolFamilies::IsToolStroke(tool))
        return;
    if (strokeRealtimeThrottled_) {
        // Appended at the end, so the samples keep the order in which they were drawn.
        deferredStrokePath_.insert(deferredStrokePath_.end(), pendingStrokeSamples_.begin(),
                                   pendingStrokeSamples_.end());
        pendingStrokeSamples_.clear();
        rawStrokeSamples_ = 0;
        return;
    }
    std::vector<EngineService::StrokeSample> batch = ToBatch(pendingStrokeSamples_);
    const ICanvasClock& clock = context_.Clock();
    auto start = clock.Now();
    if (EngineService* engine = context_.Engine()) engine->StrokeBatch(batch);
    double t = std::chrono::duration<double, std::milli>(clock.Now() - start).count();
    // A running average that leans on the past: 10 ms before and 20 ms now give 14. The first
    // measurement is taken whole.
    strokeFrameCostMs_ = strokeFrameCostMs_ <= 0 ? t : t * 0.4 + strokeFrameCostMs_ * 0.6;
    // A throttled stroke has returned above without being timed, so this can turn deferral on in
    // the middle of a stroke but not off again.
    strokeRealtimeThrottled_ = StrokeRealtimePolicy::Evaluate(t, strokeRealtimeThrottled_);
    documentStrokeDeferred_ = strokeRealtimeThrottled_;
    // Remembered so that the preview of a stroke deferred from here on joins what the engine has
    // already drawn.
    lastSubmittedStrokeSample_ = pendingStrokeSamples_.back();
    pendingStrokeSamples_.clear();
    rawStrokeSamples_ = 0;
}

void PaintingController::SubmitDeferredStroke() {
    if (deferredStrokePath_.empty()) return;
    std::vector<EngineService::StrokeSample> batch = ToBatch(deferredStrokePath_);
    deferredStrokePath_.clear();
    if (EngineService* engine = context_.Engine()) engine->StrokeBatch(batch);
}

void PaintingController::FinishStrokeSamples() {
    // Flushing first moves the last pending samples into the deferred path; submitting before that
    // would lose the end of the stroke.
    FlushPendingStroke();
    if (strokeRealtimeThrottled_) SubmitDeferredStroke();
}

void PaintingController::EndEngineStroke() {
    EngineService* engine = context_.Engine();
    // The stroke ends before the eraser is set back, so all of it is drawn in the mode it began
    // with.
    engine->EndStroke();
    if (eraseLatched_) {
        eraseLatched_ = false;
        engine->SetEraser(context_.Tool() == ToolKind::Eraser);
    }
}

void PaintingController::ResetStroke() {
    // The measured frame cost is not reset, because the next stroke decides from it whether to
    // start deferred.
    deferredStrokePath_.clear();
    lastSubmittedStrokeSample_.reset();
    strokeRealtimeThrottled_ = false;
}

bool PaintingController::ReleaseResize() {
    if (!isResizingBrush_) return false;
    isResizingBrush_ = false;
    context_.Pointer.Drawing = false;
    resizeAnchorScreen_.reset();
    context_.Repaint();
    return true;
}

std::vector<PendingStrokeSample> PaintingController::TakePendingSamples() {
    std::vector<PendingStrokeSample> samples = std::move(pendingStrokeSamples_);
    // A moved-from vector is valid but has no promised content, so it is emptied explicitly.
    pendingStrokeSamples_.clear();
    rawStrokeSamples_ = 0;
    return samples;
}

void PaintingController::DropPendingSamples() {
    pendingStrokeSamples_.clear();
    rawStrokeSamples_ = 0;
}

std::vector<PointD> PaintingController::DeferredPreviewPolyline() const {
    std::vector<PointD> line;
    if (deferredStrokePath_.empty()) return line;
    const CanvasCamera& camera = context_.Camera();
    // Begins at the last sample the engine received, so no gap shows between the drawn part and
    // the preview.
    if (lastSubmittedStrokeSample_)
        if (auto start = camera.FromCanvas(lastSubmittedStrokeSample_->X, lastSubmittedStrokeSample_->Y))
            line.push_back(*start);
    for (const auto& s : deferredStrokePath_)
        if (auto p = camera.FromCanvas(s.X, s.Y)) line.push_back(*p);
    return line;
}

// ---- Fill, gradient and colour ----

void PaintingController::FloodFill(PointF point) {
    EngineService* engine = context_.Engine();
    // Clamped first, so a click just past the edge still names a pixel of the canvas.
    const auto [x, y] = context_.ClampToCanvas(point);
    // While the mask is the one edited, the bucket fills its greys, as the
    // brush and the gradient paint there, and leaves the pixels as they are.
    if (MaskPaintController::MaskTarget(*engine)) {
        engine->FloodFillMask(x, y, MaskPaintController::Grey(context_.StrokeColor)[0],
                              context_.ToolOptions().FloodFillTolerance);
        return;
    }
    if (!engine->CanEditActiveRaster()) return;
    // The fill runs over the layer's own pixels: a click on the canvas
    // beside a smaller layer fills nothing, and the status line says why.
    if (const Layer* layer = engine->Document().GetLayerById(engine->ActiveLayerId())) {
        // Signed 64-bit arithmetic lets a click left of or above the layer come out negative. With
        // an offset of 50 and a width of 100, x = 10 gives -40 and x = 150 gives 100, both
        // refused; 149 is the last column filled.
        const int64_t lx = int64_t{x} - Layer::WholePixels(layer->OffsetX);
        const int64_t ly = int64_t{y} - Layer::WholePixels(layer->OffsetY);
        if (lx < 0 || ly < 0 || lx >= layer->Width || ly >= layer->Height) {
            context_.ShowStatus("Code.EditStatus.FillOutsideLayer");
            return;
        }
    }
    engine->FloodFill(x, y, context_.StrokeColor, context_.ToolOptions().FloodFillTolerance);
}

void PaintingController::ApplyGradient() {
    EngineService* engine = context_.Engine();
    const CanvasPointerState& pointer = context_.Pointer;
    if (!pointer.Position || !pointer.DragStart) return;
    // A drag let go beside the canvas ends the gradient there, as its line
    // showed while dragging: the colours reach the edge part-way along.
    const PointF end = context_.Camera().ToCanvasUnclamped(pointer.Position->X, pointer.Position->Y);
    // While the mask is the one edited, the gradient lays its greys there,
    // as the brush does, and leaves the pixels as they are.
    const bool onMask = MaskPaintController::MaskTarget(*engine).has_value();
    // The test for editable pixels applies only when pixels are the target; a mask can take the
    // gradient without it.
    if (!onMask && !engine->CanEditActiveRaster()) return;
    GradientParams params;
    params.StartColor = onMask ? MaskPaintController::Grey(context_.StrokeColor) : context_.StrokeColor;
    params.EndColor = onMask ? MaskPaintController::Grey(context_.SecondaryColor) : context_.SecondaryColor;
    params.StartX = pointer.DragStart->X;
    params.StartY = pointer.DragStart->Y;
    params.EndX = end.X;
    params.EndY = end.Y;
    const CanvasToolOptions options = context_.ToolOptions();
    params.Kind = options.GradientKind;
    params.Opacity = options.GradientOpacity;
    if (onMask)
        engine->ApplyMaskGradient(params);
    else
        engine->ApplyGradient(params);
}

void PaintingController::PickColor(float x, float y, bool isSecondary) {
    EngineService* engine = context_.Engine();
    if (!engine) return;
    ICanvasWorkspace* workspace = context_.Workspace();
    // At least one pixel is sampled, even when the option is 0.
    const uint32_t sample = std::max(1u, context_.ToolOptions().EyedropperSampleSize);
    const std::optional<Rgba> colour =
        engine->PickCompositePixel(std::max(0.0f, x), std::max(0.0f, y), static_cast<int32_t>(sample));
    if (!colour) return;
    // An empty area holds no colour: taken, it would leave a brush that
    // paints nothing and a swatch that shows nothing.
    if ((*colour)[3] == 0) {
        context_.ShowStatus("Code.EditStatus.NothingToPickHere");
        context_.Repaint();
        return;
    }
    // The secondary colour is stored here and the workspace is told as well; the ColorPicked
    // callback runs only for the primary one.
    if (isSecondary) {
        context_.SecondaryColor = *colour;
        if (workspace) workspace->ColorPicked(*colour, true);
    } else {
        if (ColorPicked) ColorPicked(*colour);
        // The workspace sends the colour to the brush; without one it is the
        // canvas's stroke colour.
        if (!workspace || !workspace->ColorPicked(*colour, false)) context_.StrokeColor = *colour;
    }
    // Reached only after a successful pick, so a click on an empty area does not count as using
    // the tool.
    if (workspace) workspace->RecordRecentTool();
    context_.Repaint();
}

// ---- Red eye ----

void PaintingController::PressRedEye(PointF point, float pressure) {
    EngineService* engine = context_.Engine();
    // If the engine refuses the stroke, Drawing is cleared and FlushRedEyeStroke then ignores the
    // moves that follow.
    if (!engine->BeginRedEyeStroke()) {
        context_.Pointer.Drawing = false;
        return;
    }
    // The press is sent at once as a batch of one, so a click without any movement also has an
    // effect.
    EngineService::StrokeSample first{point.X, point.Y, pressure};
    const CanvasToolOptions options = context_.ToolOptions();
    engine->RedEyeStrokeBatch({&first, 1}, options.RedEyeSize, options.RedEyeOpacity, options.RedEyeTolerance);
}

void PaintingController::FlushRedEyeStroke() {
    EngineService* engine = context_.Engine();
    if (pendingStrokeSamples_.empty() || !context_.Pointer.Drawing || context_.Tool() != ToolKind::RedEyeRemoval ||
        !engine)
        return;
    // Read afresh at each flush, so a changed option applies to the rest of the stroke.
    const CanvasToolOptions options = context_.ToolOptions();
    engine->RedEyeStrokeBatch(ToBatch(pendingStrokeSamples_), options.RedEyeSize, options.RedEyeOpacity,
                              options.RedEyeTolerance);
    pendingStrokeSamples_.clear();
    rawStrokeSamples_ = 0;
}

void PaintingController::EndRedEyeStroke() { context_.Engine()->EndRedEyeStroke(); }

bool PaintingController::CancelRedEyeStroke() {
    EngineService* engine = context_.Engine();
    if (context_.Tool() != ToolKind::RedEyeRemoval || !engine) return false;
    engine->CancelRedEyeStroke();
    // Cleared together with the pending samples, so a later flush cannot send points to the
    // cancelled stroke.
    context_.Pointer.Drawing = false;
    pendingStrokeSamples_.clear();
    context_.Repaint();
    return true;
}

// ---- Keys and focus ----

void PaintingController::LostFocus() {
    // The key's release may go to another window, so the key counts as up from here on.
    eraseHeldKeyDown_ = false;
    // A stroke still being drawn keeps its latch, and EndEngineStroke sets the eraser back when it
    // ends.
    if (eraseLatched_ && !context_.Pointer.Drawing) {
        eraseLatched_ = false;
        if (EngineService* engine = context_.Engine()) engine->SetEraser(context_.Tool() == ToolKind::Eraser);
    }
}

void PaintingController::EngineSwapped() {
    smooth_.reset();
    lastPointerPoint_.reset();
    lastPointerTime_.reset();
    deferredStrokePath_.clear();
    pendingStrokeSamples_.clear();
    lastSubmittedStrokeSample_.reset();
    isResizingBrush_ = false;
    strokeRealtimeThrottled_ = false;
    documentStrokeDeferred_ = false;
    auto [pixels, layers] = context_.DocumentShape();
    // Timings of the previous document say nothing about this one, so the cost starts from an
    // estimate, or from 0, meaning unknown, without an engine.
    strokeFrameCostMs_ = context_.Engine() ? StrokeRealtimePolicy::EstimateInitialCost(pixels, layers) : 0;
}

// ---- Overlays ----

std::optional<PaintingController::PointerRing> PaintingController::BrushRing() const {
    const CanvasPointerState& pointer = context_.Pointer;
    const ToolKind tool = context_.Tool();
    if (!pointer.Position || !ShowsBrushRing(tool)) return std::nullopt;
    // A held key that lends another tool hides the ring, since the next click would not paint with
    // the brush.
    if (HoldKeyTools::ResolveTemporaryTool(tool, pointer.Modifiers, context_.QuickMaskActive()) != TemporaryTool::None)
        return std::nullopt;
    const CanvasToolOptions options = context_.ToolOptions();
    float size = context_.StrokeSize;
    if (tool == ToolKind::Recolor && options.RecolorSize) size = *options.RecolorSize;
    if (tool == ToolKind::RedEyeRemoval && context_.Workspace()) size = options.RedEyeSize;
    if (tool == ToolKind::SpotRemoval && options.SpotRemovalSize) size = *options.SpotRemovalSize;
    // Half the size in screen units: 40 canvas pixels at a scale of 0.5 give a radius of 10. It
    // stays at 2 or more so that a tiny brush can still be seen.
    const double radius = std::max(2.0, size * context_.Camera().LogicalScale() * 0.5);
    // During a resize the ring stays where the press was, so its growth can be judged while the
    // pointer moves away.
    const PointD screen = isResizingBrush_ && resizeAnchorScreen_ ? *resizeAnchorScreen_ : *pointer.Position;
    // The ring is drawn under the view's rotation: its centre is the point
    // that the rotation carries onto the pointer.
    const CanvasCamera& camera = context_.Camera();
    const PointD centre = CanvasViewMath::RotateAbout(screen.X, screen.Y, camera.ViewportWidth() / 2,
                                                      camera.ViewportHeight() / 2, -camera.ViewRotationDeg());
    return PointerRing{centre, radius};
}

std::optional<CanvasRect> PaintingController::EyedropperSquare() const {
    const CanvasPointerState& pointer = context_.Pointer;
    const ToolKind tool = context_.Tool();
    const bool picking = tool == ToolKind::Eyedropper ||
                         HoldKeyTools::ResolveTemporaryTool(tool, pointer.Modifiers, context_.QuickMaskActive()) ==
                             TemporaryTool::Eyedropper;
    const uint32_t n = context_.ToolOptions().EyedropperSampleSize;
    // A sample of one pixel needs no frame.
    if (!picking || n <= 1 || !pointer.Position) return std::nullopt;
    const CanvasCamera& camera = context_.Camera();
    const std::optional<PointF> at = camera.ToCanvas(pointer.Position->X, pointer.Position->Y);
    if (!at) return std::nullopt;
    // The square frames whole pixels: the one under the pointer and half the
    // sample on each side.
    const float x = std::floor(at->X), y = std::floor(at->Y);
    // With a sample of 5 and the pointer at (10.7, 20.2), half is 2 and the frame runs from (8,
    // 18) to (13, 23), five whole pixels each way. The added 1 takes in the far pixel's full
    // width.
    const float half = static_cast<float>(n / 2);
    const std::optional<PointD> a = camera.ToScreen(x - half, y - half);
    const std::optional<PointD> b = camera.ToScreen(x + half + 1, y + half + 1);
    if (!a || !b) return std::nullopt;
    // A flipped view can swap the two corners, so the smaller coordinate and the absolute
    // difference are used.
    return CanvasRect{std::min(a->X, b->X), std::min(a->Y, b->Y), std::abs(b->X - a->X), std::abs(b->Y - a->Y)};
}

std::optional<PaintingController::GradientDrag> PaintingController::GradientDragPreview() const {
    const CanvasPointerState& pointer = context_.Pointer;
    if (!pointer.Drawing || context_.Tool() != ToolKind::Gradient || !pointer.DragStart || !pointer.Position)
        return std::nullopt;
    const std::optional<PointD> start = context_.Camera().ToScreen(pointer.DragStart->X, pointer.DragStart->Y);
    if (!start) return std::nullopt;
    // The end is the raw pointer position, so the line follows the pointer past the canvas edge as
    // well.
    GradientDrag drag{*start, *pointer.Position, context_.StrokeColor, context_.SecondaryColor, std::nullopt};
    const double r = std::hypot(drag.End.X - drag.Start.X, drag.End.Y - drag.Start.Y);
    // A radius is given for kind 1 only, and not while the drag is a pixel or shorter. From (0, 0)
    // to (30, 40) it is 50.
    if (context_.ToolOptions().GradientKind == 1 && r > 1) drag.Radius = r;
    return drag;
}

}  // namespace zamo
