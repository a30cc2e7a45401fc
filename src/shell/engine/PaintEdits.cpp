/*
 * Carries painting requests to the engine and decides when an edit is refused, when the view is
 * refreshed and when listeners are notified. The brush, strokes and symmetry settings live in the
 * engine, reached through Core(); this class adds no fields. A live stroke runs from a Begin call
 * through samples or batches to an End call, and mask and retouch strokes can be cancelled
 * instead. Fill, clear and selection stroke choose their target on each call: the mask being
 * edited if there is one, otherwise the active layer.
 */
#include "shell/engine/PaintEdits.h"

#include <algorithm>

#include "core/Numerics.h"
#include "shell/engine/EngineEditing.h"

// Strokes and the painting tools: the canvas hands its samples over in
// batches, and each batch costs one refresh.
namespace zamo {

// ---- The brush ----

void PaintEdits::SetBrush(BrushTip tip, const Rgba& color, bool eraser) {
    // The tip is set through Painting(), while colour and eraser are fields of the engine itself.
    // Nothing is painted yet, so no refresh follows.
    Core().Painting().SetBrushTip(tip);
    Core().BrushColor = color;
    Core().Eraser = eraser;
}

Rgba PaintEdits::CurrentColor() const { return Core().BrushColor; }

void PaintEdits::SetBrushColor(const Rgba& color) { Core().BrushColor = color; }

void PaintEdits::SetEraser(bool eraser) { Core().Eraser = eraser; }

// ---- Strokes ----

bool PaintEdits::StrokeActive() const { return Core().Painting().StrokeActive(); }

bool PaintEdits::CanEditActiveRaster() const {
    // The engine's own rule: only the paint lock refuses paint.
    return Engine::CanEditRasterLayer(Core().GetDocument().ActiveLayerRef());
}

// A refused stroke reports nothing; a caller that needs to know asks CanEditActiveRaster or
// StrokeActive. Listeners are not notified here or during the samples, only in EndStroke.
void PaintEdits::BeginStroke(float x, float y, float pressure) {
    if (!CanEditActiveRaster()) return;
    Core().Painting().BeginStroke(x, y, pressure);
    Refresh();
}

void PaintEdits::StrokeTo(float x, float y, float pressure) {
    // Asked again for each sample, so paint stops if the active layer stops being editable in the
    // middle of a stroke.
    if (!CanEditActiveRaster()) return;
    Core().Painting().StrokeTo(x, y, pressure);
    Refresh();
}

void PaintEdits::StrokeBatch(std::span<const StrokeSample> samples) {
    // An empty batch leaves before the refresh. A batch of 40 samples makes 40 StrokeTo calls and
    // one refresh.
    if (!CanEditActiveRaster() || samples.empty()) return;
    for (const StrokeSample& s : samples) Core().Painting().StrokeTo(s.X, s.Y, s.Pressure);
    Refresh();
}

void PaintEdits::EndStroke() {
    // No CanEditActiveRaster check here: a stroke already begun must still be closed if the layer
    // was locked meanwhile. The engine's stroke ends before its pending history is committed, so
    // the step covers the whole stroke.
    Core().Painting().EndStroke();
    // The stroke is undoable as soon as the release returns. A stroke that
    // changed nothing left the document clean, so the refresh does nothing.
    Core().History().CommitPendingStrokeHistory();
    Refresh();
    Notify();
}

void PaintEdits::DrawLine(float x0, float y0, float x1, float y1, const Rgba& color, float thickness) {
    if (!CanEditActiveRaster()) return;
    Core().Painting().DrawLine(x0, y0, x1, y1, color, thickness);
    Refresh();
}

void PaintEdits::DrawRect(float x1, float y1, float x2, float y2, const Rgba& color, bool fill, float thickness) {
    if (!CanEditActiveRaster()) return;
    Core().Painting().DrawRect(x1, y1, x2, y2, color, fill, thickness);
    Refresh();
}

void PaintEdits::DrawEllipse(float cx, float cy, float rx, float ry, const Rgba& color, bool fill, float thickness) {
    if (!CanEditActiveRaster()) return;
    Core().Painting().DrawEllipse(cx, cy, rx, ry, color, fill, thickness);
    Refresh();
}

// False means either that the layer refused paint or that the fill changed nothing. Coordinates
// are capped before the cast, since 3000000000 would otherwise turn into the negative -1294967296.
bool PaintEdits::FloodFill(uint32_t x, uint32_t y, const Rgba& color, uint8_t tolerance) {
    if (!CanEditActiveRaster()) return false;
    // Points past the int32 range lie outside every layer, where the fill
    // does nothing.
    const bool filled =
        Core().Painting().FloodFill(static_cast<int32_t>(std::min<uint32_t>(x, INT32_MAX)),
                                    static_cast<int32_t>(std::min<uint32_t>(y, INT32_MAX)), color, tolerance);
    if (filled) RefreshAndNotify();
    return filled;
}

bool PaintEdits::ApplyGradient(const GradientParams& params) {
    if (!CanEditActiveRaster()) return false;
    const bool painted = Core().Painting().ApplyGradient(params);
    // Listeners hear of the gradient only when it painted something; a refused or empty one
    // returns false without a refresh.
    if (painted) RefreshAndNotify();
    return painted;
}

void PaintEdits::FillActiveLayerOrSelection(const Rgba& color) {
    // A gesture still held is ended before the target is looked up, so the fill starts after it.
    EndHeldGesture();
    // The mask edited takes the colour's grey, as the brush lays it there.
    if (const std::optional<uint64_t> id = Core().Masks().EditingMask())
        Core().Masks().FillMask(*id, EngineMasks::Luminance(color), "Fill");
    else
        Core().Painting().FillActiveLayerOrSelection(color);
    // Neither branch's outcome is looked at, so the refresh and the notification follow in either
    // case.
    RefreshAndNotifyOnce();
}

// lockedColour matters only on the layer branch; a mask is filled with 0, which hides.
void PaintEdits::ClearActiveLayerSelectionAware(const Rgba& lockedColour) {
    EndHeldGesture();
    // Cleared from the mask edited, the part hides as cleared pixels do.
    if (const std::optional<uint64_t> id = Core().Masks().EditingMask())
        Core().Masks().FillMask(*id, 0, "Clear Layer Mask");
    else
        Core().Painting().ClearActiveLayerSelectionAware(lockedColour);
    RefreshAndNotifyOnce();
}

bool PaintEdits::StrokeSelection(const Rgba& color, float width) {
    EndHeldGesture();
    // The target is looked up once and both branches report whether anything was stroked, so an
    // unchanged document causes no refresh. On a mask the colour is reduced to its luminance.
    const std::optional<uint64_t> mask = Core().Masks().EditingMask();
    const bool stroked = mask ? Core().Masks().StrokeSelectionOnMask(*mask, EngineMasks::Luminance(color), width)
                              : Core().Painting().StrokeSelection(color, width);
    if (stroked) RefreshAndNotifyOnce();
    return stroked;
}

bool PaintEdits::ApplyMaskedInpaintResult(uint64_t layerId, std::span<const uint8_t> result,
                                          std::span<const uint8_t> mask, std::span<const uint8_t> start,
                                          const std::string* label) {
    // The target comes from layerId, not from the active layer, which may be another one by the
    // time a result arrives.
    const bool applied = Core().Painting().TryApplyMaskedInpaintResult(layerId, result, mask, start, label);
    if (applied) RefreshAndNotifyOnce();
    return applied;
}

// ---- Red-eye and spot removal ----

std::vector<PointF> PaintEdits::RetouchDabCentres(std::span<const StrokeSample> batch, uint32_t width,
                                                  uint32_t height) {
    // The last valid index is one less than the size. The zero check comes first because 0 - 1 in
    // uint32_t would give 4294967295 and let far-off points through.
    const double maxX = width > 0 ? static_cast<double>(width - 1) : 0.0;
    const double maxY = height > 0 ? static_cast<double>(height - 1) : 0.0;
    std::vector<PointF> centres;
    centres.reserve(batch.size());
    for (const StrokeSample& s : batch) {
        // The clamp keeps NaN (which the saturating cast makes 0) and
        // infinities within the canvas.
        const uint32_t x = SaturatingCast<uint32_t>(MathClamp(static_cast<double>(s.X), 0.0, maxX));
        const uint32_t y = SaturatingCast<uint32_t>(MathClamp(static_cast<double>(s.Y), 0.0, maxY));
        // One centre for each sample, in order and with repeats kept. On a canvas 100 wide, X of
        // 12.9 gives 12, -5 gives 0 and 250 gives 99. Pressure is not used.
        centres.push_back({static_cast<float>(x), static_cast<float>(y)});
    }
    return centres;
}

bool PaintEdits::BeginMaskStroke() {
    const std::optional<uint64_t> id = Core().Masks().EditingMask();
    // Without an edited mask the engine is not called and the id is not dereferenced.
    return id && Core().Masks().BeginMaskStroke(*id);
}

void PaintEdits::MaskStrokeTo(float x, float y, uint8_t grey, float size, float hardness, float opacity,
                              float pressure) {
    // Asks for a running stroke, not for an edited mask, so samples that follow a refused
    // BeginMaskStroke do nothing. EndMaskStroke and CancelMaskStroke use the same test.
    if (!Core().Masks().MaskStrokeActive()) return;
    Core().Masks().MaskStrokeTo(x, y, grey, size, hardness, opacity, pressure);
    Refresh();
}

void PaintEdits::EndMaskStroke() {
    if (!Core().Masks().MaskStrokeActive()) return;
    Core().Masks().EndMaskStroke();
    RefreshAndNotify();
}

void PaintEdits::CancelMaskStroke() {
    if (!Core().Masks().MaskStrokeActive()) return;
    Core().Masks().CancelMaskStroke();
    RefreshAndNotify();
}

void PaintEdits::ApplyMaskGradient(const GradientParams& params) {
    const std::optional<uint64_t> id = Core().Masks().EditingMask();
    // The engine's answer decides: no edited mask or an unchanged one means no refresh and no
    // notification.
    if (id && Core().Masks().ApplyMaskGradient(*id, params)) RefreshAndNotify();
}

void PaintEdits::FloodFillMask(uint32_t x, uint32_t y, uint8_t grey, uint8_t tolerance) {
    const std::optional<uint64_t> id = Core().Masks().EditingMask();
    // Coordinates are capped as in FloodFill, so a large value cannot wrap to a negative one.
    if (id && Core().Masks().FloodFillMask(*id, static_cast<int32_t>(std::min<uint32_t>(x, INT32_MAX)),
                                           static_cast<int32_t>(std::min<uint32_t>(y, INT32_MAX)), grey, tolerance))
        RefreshAndNotify();
}

// The layer is checked only here; the batch, end and cancel calls go straight to the engine, so
// callers start them only after this returned true.
bool PaintEdits::BeginRedEyeStroke() { return CanEditActiveRaster() && Core().Painting().BeginRedEyeStroke(); }

void PaintEdits::RedEyeStrokeBatch(std::span<const StrokeSample> batch, float size, float opacity, float tolerance) {
    if (batch.empty()) return;
    // Samples become whole-pixel centres within the current canvas and reach the engine as one
    // batch. Unlike a brush batch, this also notifies listeners each time.
    Core().Painting().RedEyeDabBatch(RetouchDabCentres(batch, Service().CanvasWidth(), Service().CanvasHeight()), size,
                                     opacity, tolerance);
    RefreshAndNotify();
}

void PaintEdits::EndRedEyeStroke() {
    Core().Painting().EndRedEyeStroke();
    RefreshAndNotify();
}

void PaintEdits::CancelRedEyeStroke() {
    Core().Painting().CancelRedEyeStroke();
    RefreshAndNotify();
}

// Follows the same order of calls as the red-eye stroke, with the layer checked at the start only.
bool PaintEdits::BeginSpotRemovalStroke() {
    return CanEditActiveRaster() && Core().Painting().BeginSpotRemovalStroke();
}

void PaintEdits::SpotRemovalStrokeBatch(std::span<const StrokeSample> batch, float size, float opacity) {
    if (batch.empty()) return;
    Core().Painting().SpotRemovalDabBatch(RetouchDabCentres(batch, Service().CanvasWidth(), Service().CanvasHeight()),
                                          size, opacity);
    RefreshAndNotify();
}

void PaintEdits::EndSpotRemovalStroke() {
    Core().Painting().EndSpotRemovalStroke();
    RefreshAndNotify();
}

void PaintEdits::CancelSpotRemovalStroke() {
    Core().Painting().CancelSpotRemovalStroke();
    RefreshAndNotify();
}

// ---- Symmetry ----

void PaintEdits::SetMirrorEnabled(bool enabled) { Core().Painting().SetMirrorEnabled(enabled); }

void PaintEdits::SetMirrorCount(int32_t count) { Core().Painting().SetMirrorCount(count); }

void PaintEdits::SetMirrorCenter(float x, float y) { Core().Painting().SetMirrorCenter(x, y); }

void PaintEdits::SetMirrorAxis(MirrorAxis axis) { Core().Painting().SetMirrorAxis(axis); }

MirrorConfig PaintEdits::GetMirrorConfig() const { return Core().Painting().GetMirrorTool().Config; }

// The return type needs its namespace because inside the class MirrorTool names this method. It
// gives a reference to the engine's own tool, where GetMirrorConfig returns a copy of the
// settings.
const zamo::MirrorTool& PaintEdits::MirrorTool() const { return Core().Painting().GetMirrorTool(); }

// The size becomes float before the division, so a canvas 101 wide has its centre at 50.5, not 50.
void PaintEdits::ResetMirrorCenter() {
    // The engine keeps the mirror tool to itself; its centre is set through
    // the setter with the middle of the canvas.
    Core().Painting().SetMirrorCenter(static_cast<float>(Service().CanvasWidth()) / 2,
                                      static_cast<float>(Service().CanvasHeight()) / 2);
}

void PaintEdits::DrawSymmetricVectorShape(const VectorShape& shape) {
    // Only the paint lock keeps a painted shape off the layer: under the
    // transparency or the position lock alone it paints as the brush does.
    if (Core().Masks().IsLayerPaintLocked(Core().LayerList().ActiveLayerId())) return;
    Core().Painting().DrawSymmetricVectorShape(shape);
    Refresh();
}

}  // namespace zamo
