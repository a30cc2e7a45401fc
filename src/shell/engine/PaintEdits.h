#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "brush/BrushTip.h"
#include "document/Point2.h"
#include "document/Rgba.h"
#include "document/VectorShape.h"
#include "engine/GradientTool.h"
#include "engine/MirrorTool.h"
#include "shell/engine/EngineEditFamily.h"

namespace zamo {

// EngineService's painting: the brush the next strokes use, live strokes and
// their sample batches, the raster shapes, fills and gradients, the red-eye
// and spot-removal strokes and the symmetry (PaintEdits.cpp). The canvas
// hands its samples over in batches, and each batch costs one refresh.
class PaintEdits : public EngineEditFamily<PaintEdits> {
public:
    // A stroke sample: canvas pixels, pressure 0..1.
    struct StrokeSample {
        float X = 0;
        float Y = 0;
        float Pressure = 1;
    };

    // ---- The brush ----
    void SetBrush(BrushTip tip, const Rgba& color, bool eraser);
    Rgba CurrentColor() const;
    // Brush settings the next stroke uses: no refresh, no Changed.
    void SetBrushColor(const Rgba& color);
    void SetEraser(bool eraser);

    // ---- Strokes ----
    // True when the active layer is a raster layer without the paint lock:
    // what the brush, shape, fill and retouch operations require.
    bool CanEditActiveRaster() const;
    bool StrokeActive() const;
    void BeginStroke(float x, float y, float pressure);
    void StrokeTo(float x, float y, float pressure);
    // Paints every sample, then refreshes once.
    void StrokeBatch(std::span<const StrokeSample> samples);
    // Ends the stroke and makes it undoable at once.
    void EndStroke();
    void DrawLine(float x0, float y0, float x1, float y1, const Rgba& color, float thickness);
    void DrawRect(float x1, float y1, float x2, float y2, const Rgba& color, bool fill, float thickness);
    void DrawEllipse(float cx, float cy, float rx, float ry, const Rgba& color, bool fill, float thickness);
    // False when no pixel changed: the document stays unmodified and no
    // step is recorded.
    bool FloodFill(uint32_t x, uint32_t y, const Rgba& color, uint8_t tolerance);
    bool ApplyGradient(const GradientParams& params);
    // Edit > Fill and Clear on the selected pixels of the active layer (all
    // of it without a selection); one history entry, a refresh and one
    // Changed.
    void FillActiveLayerOrSelection(const Rgba& color);
    // A transparency-locked layer's cleared pixels take lockedColour.
    void ClearActiveLayerSelectionAware(const Rgba& lockedColour);
    // A band of width pixels inside the selection's edge; a refresh and one
    // Changed when a pixel changed.
    bool StrokeSelection(const Rgba& color, float width);
    // An inpainting result merged through its mask into the layer, unless
    // the layer changed since start; label names the entry ("AI Inpaint"
    // without one). A refresh and one Changed when merged.
    bool ApplyMaskedInpaintResult(uint64_t layerId, std::span<const uint8_t> result, std::span<const uint8_t> mask,
                                  std::span<const uint8_t> start, const std::string* label);

    // ---- A layer's mask ----
    // Paints the mask of the layer whose mask is being edited (LayerEdits::
    // EditingMask) toward a grey: 0 hides, 255 shows. False when there is
    // none, or its pixels are locked. One history step a stroke.
    bool BeginMaskStroke();
    void MaskStrokeTo(float x, float y, uint8_t grey, float size, float hardness, float opacity, float pressure = 1);
    void EndMaskStroke();
    void CancelMaskStroke();
    // The gradient on that mask (EngineMasks::ApplyMaskGradient), its ends'
    // colours greys; a refresh and one Changed when the mask changed.
    void ApplyMaskGradient(const GradientParams& params);
    // The paint bucket on that mask (EngineMasks::FloodFillMask), as the
    // gradient.
    void FloodFillMask(uint32_t x, uint32_t y, uint8_t grey, uint8_t tolerance);
    // ---- Red-eye and spot removal ----
    bool BeginRedEyeStroke();
    void RedEyeStrokeBatch(std::span<const StrokeSample> batch, float size, float opacity, float tolerance);
    void EndRedEyeStroke();
    void CancelRedEyeStroke();
    bool BeginSpotRemovalStroke();
    void SpotRemovalStrokeBatch(std::span<const StrokeSample> batch, float size, float opacity);
    void EndSpotRemovalStroke();
    void CancelSpotRemovalStroke();
    // The dab centres of a retouch batch: each sample clamped to the canvas
    // and truncated, saturating for NaN and huge values.
    static std::vector<PointF> RetouchDabCentres(std::span<const StrokeSample> batch, uint32_t width, uint32_t height);

    // ---- Symmetry ----
    void SetMirrorEnabled(bool enabled);
    void SetMirrorCount(int32_t count);
    void SetMirrorCenter(float x, float y);
    void SetMirrorAxis(MirrorAxis axis);
    MirrorConfig GetMirrorConfig() const;
    const zamo::MirrorTool& MirrorTool() const;
    // The centre back to the middle of the canvas.
    void ResetMirrorCenter();
    // The shape and its mirror copies painted into the active layer; nothing
    // on a layer whose paint is locked.
    void DrawSymmetricVectorShape(const VectorShape& shape);

protected:
    PaintEdits() = default;
};

}  // namespace zamo
