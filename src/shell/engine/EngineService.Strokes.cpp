/*
 * Pointer samples become brush strokes, shapes, fills and retouching dabs on the active layer.
 * CanEditActiveRaster guards the start of each tool, and an edit it refuses returns without a
 * refresh. A brush stroke runs from BeginStroke through StrokeTo or StrokeBatch to EndStroke,
 * which puts it into the history. Red-eye and spot removal have their own begin, batch and end or
 * cancel calls, and their batches are first turned into whole-pixel centres within the canvas.
 */
#include "shell/engine/EngineService.h"

#include <algorithm>

#include "core/Numerics.h"

// Strokes and the painting tools: the canvas hands its samples over in
// batches, and each batch costs one refresh.
namespace zamo {

// True for an existing, unlocked raster layer. The null test has to stay first, as the other two
// read the layer.
bool EngineService::CanEditActiveRaster() const {
    const Layer* layer = engine_->GetDocument().ActiveLayerRef();
    return layer && layer->Type == LayerType::Raster && !engine_->IsLayerLocked(layer->Id);
}

void EngineService::BeginStroke(float x, float y, float pressure) {
    if (!CanEditActiveRaster()) return;
    engine_->BeginStroke(x, y, pressure);
    Refresh();
}

void EngineService::StrokeTo(float x, float y, float pressure) {
    if (!CanEditActiveRaster()) return;
    engine_->StrokeTo(x, y, pressure);
    Refresh();
}

void EngineService::StrokeBatch(std::span<const StrokeSample> samples) {
    if (!CanEditActiveRaster() || samples.empty()) return;
    // All samples reach the engine in order before the single refresh, so no half-drawn batch is
    // presented from here.
    for (const StrokeSample& s : samples) engine_->StrokeTo(s.X, s.Y, s.Pressure);
    Refresh();
}

// Does not ask CanEditActiveRaster, so a stroke already under way is still closed if the layer has
// been locked or switched meanwhile. The order matters: the stroke must end before its history can
// be committed.
void EngineService::EndStroke() {
    engine_->EndStroke();
    // The stroke is undoable as soon as the release returns. A stroke that
    // changed nothing left the document clean, so the refresh does nothing.
    engine_->CommitPendingStrokeHistory();
    Refresh();
    Changed();
}

void EngineService::DrawLine(float x0, float y0, float x1, float y1, const Rgba& color, float thickness) {
    if (!CanEditActiveRaster()) return;
    engine_->DrawLine(x0, y0, x1, y1, color, thickness);
    Refresh();
}

void EngineService::DrawRect(float x1, float y1, float x2, float y2, const Rgba& color, bool fill, float thickness) {
    if (!CanEditActiveRaster()) return;
    engine_->DrawRect(x1, y1, x2, y2, color, fill, thickness);
    Refresh();
}

void EngineService::DrawEllipse(float cx, float cy, float rx, float ry, const Rgba& color, bool fill, float thickness) {
    if (!CanEditActiveRaster()) return;
    engine_->DrawEllipse(cx, cy, rx, ry, color, fill, thickness);
    Refresh();
}

void EngineService::FloodFill(uint32_t x, uint32_t y, const Rgba& color, uint8_t tolerance) {
    if (!CanEditActiveRaster()) return;
    // Points past the int32 range lie outside every layer, where the fill
    // does nothing.
    engine_->FloodFill(static_cast<int32_t>(std::min<uint32_t>(x, INT32_MAX)),
                       static_cast<int32_t>(std::min<uint32_t>(y, INT32_MAX)), color, tolerance);
    RefreshAndNotify();
}

void EngineService::ApplyGradient(const GradientParams& params) {
    if (!CanEditActiveRaster()) return;
    engine_->ApplyGradient(params);
    RefreshAndNotify();
}

// ---- Red-eye and spot removal ----

std::vector<PointF> EngineService::RetouchDabCentres(std::span<const StrokeSample> batch, uint32_t width,
                                                     uint32_t height) {
    // The test for zero keeps width - 1 from wrapping round; an empty canvas puts every centre at
    // 0.
    const double maxX = width > 0 ? static_cast<double>(width - 1) : 0.0;
    const double maxY = height > 0 ? static_cast<double>(height - 1) : 0.0;
    std::vector<PointF> centres;
    centres.reserve(batch.size());
    // Gives one centre per sample, in the same order, with the fraction dropped: on a canvas 100
    // wide, X 12.7 becomes 12, 150 becomes 99 and -3 becomes 0.
    for (const StrokeSample& s : batch) {
        // The clamp keeps NaN (which the saturating cast makes 0) and
        // infinities within the canvas.
        const uint32_t x = SaturatingCast<uint32_t>(MathClamp(static_cast<double>(s.X), 0.0, maxX));
        const uint32_t y = SaturatingCast<uint32_t>(MathClamp(static_cast<double>(s.Y), 0.0, maxY));
        centres.push_back({static_cast<float>(x), static_cast<float>(y)});
    }
    return centres;
}

// False means no stroke was started, and on an unsuitable layer the engine is not even asked.
// Callers must heed the result, because RedEyeStrokeBatch does not check the layer again.
bool EngineService::BeginRedEyeStroke() { return CanEditActiveRaster() && engine_->BeginRedEyeStroke(); }

void EngineService::RedEyeStrokeBatch(std::span<const StrokeSample> batch, float size, float opacity, float tolerance) {
    if (batch.empty()) return;
    engine_->RedEyeDabBatch(RetouchDabCentres(batch, CanvasWidth(), CanvasHeight()), size, opacity, tolerance);
    RefreshAndNotify();
}

void EngineService::EndRedEyeStroke() {
    engine_->EndRedEyeStroke();
    RefreshAndNotify();
}

void EngineService::CancelRedEyeStroke() {
    engine_->CancelRedEyeStroke();
    RefreshAndNotify();
}

// Follows the same contract as BeginRedEyeStroke: send batches only after a true result, then end
// or cancel.
bool EngineService::BeginSpotRemovalStroke() { return CanEditActiveRaster() && engine_->BeginSpotRemovalStroke(); }

void EngineService::SpotRemovalStrokeBatch(std::span<const StrokeSample> batch, float size, float opacity) {
    if (batch.empty()) return;
    engine_->SpotRemovalDabBatch(RetouchDabCentres(batch, CanvasWidth(), CanvasHeight()), size, opacity);
    RefreshAndNotify();
}

void EngineService::EndSpotRemovalStroke() {
    engine_->EndSpotRemovalStroke();
    RefreshAndNotify();
}

void EngineService::CancelSpotRemovalStroke() {
    engine_->CancelSpotRemovalStroke();
    RefreshAndNotify();
}

}  // namespace zamo
