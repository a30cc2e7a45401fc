#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "brush/PressureCurve.h"
#include "document/Point2.h"
#include "document/Rgba.h"
#include "shell/canvas/CanvasGeometry.h"
#include "shell/canvas/CanvasInput.h"
#include "shell/canvas/PenPressure.h"
#include "shell/canvas/PendingStrokeSample.h"

namespace zamo {

class CanvasContext;

// The painting gestures of the canvas: the brush, pen, eraser and spray
// strokes with the sample queue that turns a drag into timed 16 ms engine
// batches (stabilised, damped by speed, thinned to 16 per batch, or
// collected whole when the document defers its strokes), the Shift-drag that
// resizes the brush, the red-eye stroke, the fill, the gradient drag and the
// eyedropper. The clone and recolor strokes ride the same queue: the canvas
// takes their samples from here each frame.
class PaintingController {
public:
    explicit PaintingController(CanvasContext& context);
    PaintingController(const PaintingController&) = delete;
    PaintingController& operator=(const PaintingController&) = delete;

    bool SpeedDynamics = false;
    double DynamicsAmount = 25;
    bool Stabilizer = false;
    double StabilizerAmount = 50;
    bool PressureSensitivity = true;
    // Shapes a pen's pressure; none is linear.
    std::optional<PressureCurve> PenPressureCurve;

    float LastPressure() const { return pressure_.LastPressure(); }
    bool IsResizingBrush() const { return isResizingBrush_; }
    // The deferred stroke, not yet handed to the engine, and where it starts.
    const std::vector<PendingStrokeSample>& DeferredStrokePath() const { return deferredStrokePath_; }
    const std::optional<PendingStrokeSample>& LastSubmittedStrokeSample() const { return lastSubmittedStrokeSample_; }
    const std::vector<PendingStrokeSample>& PendingStrokeSamples() const { return pendingStrokeSamples_; }
    // The deferred stroke in control space (unrotated view): from the last
    // sample the engine got, through every deferred sample that maps.
    std::vector<PointD> DeferredPreviewPolyline() const;
    bool StrokeRealtimeThrottled() const { return strokeRealtimeThrottled_; }
    // The smoothed flush cost of this document and whether its strokes are
    // deferred; the next stroke starts from them.
    double StrokeFrameCostMs() const { return strokeFrameCostMs_; }
    bool IsStrokeDeferred() const { return documentStrokeDeferred_; }

    // ---- Strokes ----

    // Every left press on the canvas starts the samples afresh at the point;
    // the press's stroke pressure.
    float BeginPointerSamples(const PointerInput& e, PointF point);
    // A sample's stroke pressure, as the sensitivity and the pen's curve
    // give it.
    float StrokePressure(const PointerInput& e);
    // The paint tools' press: a stroke, or with Shift the brush resize.
    void BeginPaintStroke(const PointerInput& e, PointF point, float pressure);
    // One pointer move of a stroke (or of the resize).
    void ProduceStrokeSample(const PointerInput& e);
    // The frame's flush: one timed engine batch, or into the deferred stroke.
    void FlushPendingStroke();
    void SubmitDeferredStroke();
    // The release: the last batch and the deferred stroke go to the engine.
    void FinishStrokeSamples();
    // The engine's stroke ends, and a latched erase with it.
    void EndEngineStroke();
    // The stroke's deferral ends with its gesture.
    void ResetStroke();
    // The release of a brush resize; false when none runs.
    bool ReleaseResize();
    // The queued samples for another family's stroke, and the queue emptied.
    std::vector<PendingStrokeSample> TakePendingSamples();
    void DropPendingSamples();
    // A stroke that is never deferred begins.
    void EndRealtimeThrottle() { strokeRealtimeThrottled_ = false; }

    // ---- Fill, gradient and colour ----

    void FloodFill(PointF point);
    // The gradient from the drag's start to the pointer.
    void ApplyGradient();
    // The eyedropper: the composite colour at the document point (averaged
    // over the sample square) becomes the secondary colour, or the brush
    // colour through ColorPicked and the workspace. Off the canvas, or on an
    // empty (fully transparent) area, nothing; the status line says why of
    // the empty area.
    void PickColor(float x, float y, bool isSecondary);
    std::function<void(Rgba)> ColorPicked;

    // ---- Red eye ----

    void PressRedEye(PointF point, float pressure);
    void FlushRedEyeStroke();
    void EndRedEyeStroke();
    // Escape with the red-eye tool; false without an engine or that tool.
    bool CancelRedEyeStroke();

    // ---- Keys and focus ----

    // The held erase key makes the next stroke an eraser's.
    void SetEraseKeyHeld(bool held) { eraseHeldKeyDown_ = held; }
    // Whether a press with the brush, pen or spray erases: with the erase
    // key held, or with the stylus turned over.
    bool PressErases(const PointerInput& e) const;
    void LostFocus();
    void EngineSwapped();

    // ---- Overlays ----

    // The painting and retouch tools' footprint about the pointer (or where
    // a Shift-drag resize started), never under 2 units across the radius.
    struct PointerRing {
        PointD Centre;
        double Radius = 0;
    };
    std::optional<PointerRing> BrushRing() const;
    // The eyedropper's sampled square about the pixel under the pointer, in
    // control units; none for a one-pixel sample.
    std::optional<CanvasRect> EyedropperSquare() const;
    // The gradient being dragged, in control units: from the start, the
    // brush colour's end, to the pointer, the secondary colour's; the radial
    // kind also rings the start once the drag is longer than one unit.
    struct GradientDrag {
        PointD Start, End;
        Rgba StartColor{}, EndColor{};
        std::optional<double> Radius;
    };
    std::optional<GradientDrag> GradientDragPreview() const;

private:
    void ResolveStrokeDeferral();

    CanvasContext& context_;
    PenPressure pressure_;
    std::optional<PointF> smooth_;
    std::optional<std::chrono::steady_clock::time_point> lastPointerTime_;
    std::optional<PointD> lastPointerPoint_;
    std::vector<PendingStrokeSample> pendingStrokeSamples_;
    std::vector<PendingStrokeSample> deferredStrokePath_;
    int64_t rawStrokeSamples_ = 0;
    std::optional<PendingStrokeSample> lastSubmittedStrokeSample_;
    bool strokeRealtimeThrottled_ = false;
    double strokeFrameCostMs_ = 0;
    bool documentStrokeDeferred_ = false;
    bool eraseHeldKeyDown_ = false;
    bool eraseLatched_ = false;
    bool isResizingBrush_ = false;
    float initialBrushSize_ = 0;
    std::optional<PointD> resizeAnchorScreen_;
};

}  // namespace zamo
