#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "brush/BrushTip.h"
#include "brush/StrokePoints.h"
#include "document/LayerSnapshots.h"
#include "document/PixelRect.h"
#include "document/Point2.h"
#include "document/Point3.h"
#include "document/Rgba.h"
#include "document/VectorShape.h"
#include "engine/CloneTool.h"
#include "engine/GradientTool.h"
#include "engine/LayerPixelOps.h"
#include "engine/LiveStroke.h"
#include "engine/LiveStrokeSession.h"
#include "engine/MirrorTool.h"
#include "engine/RecolorTool.h"

namespace zamo {

class Document;
class Engine;
class Layer;

namespace StrokeOps {
struct StrokeSettings;
struct StrokeState;
}  // namespace StrokeOps

// Painting on the layers of one document: the brush tip, live strokes, the
// strokes of the pixel tools, the clone stamp and the recolor tool,
// symmetry, whole strokes and drawing primitives, fills, and the growth of a
// raster layer that painting reaches past. Canvas pixels,
// pressure 0..1. Each paints the active layer when it is an editable raster
// layer (otherwise it does nothing) and honours the selection and the
// transparency lock.
class EnginePainting {
public:
    explicit EnginePainting(Engine& engine) : engine_(engine) {}
    EnginePainting(const EnginePainting&) = delete;
    EnginePainting& operator=(const EnginePainting&) = delete;

    // ---- Brush tip ----

    // Raises the tip's size to at least 1 (in the tip given, too), carries a
    // protected texture over from the previous tip and installs it for later
    // strokes.
    void SetBrushTip(BrushTip& tip);
    const BrushTip& GetBrushTip() const { return brushTip_; }

    // ---- Live strokes ----

    // Starts a stroke with one dab (and its symmetric copies);
    // "stroke_started". A stroke still running is finished first.
    void BeginStroke(float x, float y, float pressure);
    // Paints the segment from the last sample; begins a stroke when none
    // runs. elapsedSeconds defaults to the time since the last sample.
    void StrokeTo(float x, float y, float pressure, std::optional<float> elapsedSeconds = std::nullopt);
    // Queues the stroke's history entry ("Brush Stroke (" + style + ")", or
    // "Mirror Stroke (...)" with symmetry on), or records a geometry entry at
    // once when the layer grew; "stroke_finished". Always false.
    bool EndStroke();
    // Ends the stroke without drawing more: what it painted keeps its
    // history entry when its layer is still there.
    void AbortLiveStroke();
    // True while a brush, pixel-tool, clone or recolor stroke runs.
    bool StrokeActive() const;
    // Ends whichever of those runs, each with its history entry.
    void EndRunningStrokes();
    const LiveStrokeSession& GetLiveStrokeSession() const { return stroke_; }
    // The running stroke's baseline when it belongs to the layer.
    std::optional<std::span<const uint8_t>> TryGetLiveBaseline(uint64_t layerId) const;
    // Drops the live stroke, its scratch and its wet paint.
    void ReleaseLiveStroke();
    // Forgets the painting state of a document that is being replaced.
    void ResetPaintState();
    // The symmetry centre back to the middle of the canvas.
    void ResetMirrorCenter();

    // ---- Strokes of the pixel tools (EnginePainting.PixelTools.cpp) ----

    // Takes the baseline of the active editable raster layer.
    void BeginStrokeInternal();
    // Queues a whole-layer entry when the layer changed (a geometry entry when
    // it grew), then ends the stroke.
    void EndStrokeInternal(uint64_t layerId, std::string label);
    // Puts the layer back as it was at the start, geometry included, and the
    // Modified flag to previousModified.
    void CancelStrokeInternal(uint64_t layerId, bool previousModified);
    // False when the active layer is not an editable raster layer.
    bool BeginRedEyeStroke();
    void RedEyeDabBatch(std::span<const PointF> points, float size, float opacity, float tolerance);
    // "Red-eye Removal"; commits the stroke history.
    void EndRedEyeStroke();
    void CancelRedEyeStroke();
    bool BeginSpotRemovalStroke();
    void SpotRemovalDabBatch(std::span<const PointF> points, float size, float opacity);
    // "Spot Removal"; commits the stroke history.
    void EndSpotRemovalStroke();
    void CancelSpotRemovalStroke();

    // ---- Clone stamp (CloneTool.cpp) and recolor (RecolorTool.cpp) ----

    CloneTool& GetCloneTool() { return cloneTool_; }
    const CloneTool& GetCloneTool() const { return cloneTool_; }
    RecolorTool& GetRecolorTool() { return recolorTool_; }
    const RecolorTool& GetRecolorTool() const { return recolorTool_; }

    // ---- Symmetry (EnginePainting.Symmetry.cpp) ----

    void SetMirrorEnabled(bool enabled);
    // Clamped to 1..12.
    void SetMirrorCount(int32_t count);
    void SetMirrorCenter(float x, float y);
    void SetMirrorAxis(MirrorAxis axis);
    const MirrorTool& GetMirrorTool() const { return mirrorTool_; }
    // Draws the shape and its symmetric copies into the active raster layer,
    // or into a new layer "Symmetric " + name when it is not one or is
    // locked; "Mirror Shape (" + name + ")". The layer grows to hold them,
    // the selection clips them and the transparency lock holds.
    void DrawSymmetricVectorShape(const VectorShape& shape);

    // ---- Whole strokes and drawing primitives (EnginePainting.Draw.cpp) ----
    // Each records one history entry at once (a geometry entry when the layer
    // grew), nothing when no pixel changed.

    // The whole stroke with the current brush and its symmetric copies.
    void DrawStroke(std::span<const Point3> points, StrokePoints drawn = StrokePoints::Path);
    // Thickness below 1 draws 1. "Line".
    void DrawLine(float x0, float y0, float x1, float y1, const Rgba& colour, float thickness);
    // Corners in either order. "Rectangle" / "Filled Rectangle".
    void DrawRect(float x1, float y1, float x2, float y2, const Rgba& colour, bool fill, float thickness);
    // An outline of 64 chords. "Ellipse" / "Filled Ellipse".
    void DrawEllipse(float cx, float cy, float rx, float ry, const Rgba& colour, bool fill, float thickness);
    // "Flood Fill"; nothing outside the layer. False when no pixel changed
    // (then nothing is recorded), as for the gradient.
    bool FloodFill(int32_t x, int32_t y, const Rgba& colour, uint8_t tolerance);
    // Over the layer's existing pixels. "Gradient".
    bool ApplyGradient(const GradientParams& params);

    // ---- Clear, fill and layer pixels (EnginePainting.Fill.cpp) ----

    // Clears the selected pixels of the active layer (all of it without a
    // selection); a partly selected pixel is cleared completely. A
    // transparency-locked layer keeps their coverage: they take lockedColour.
    // "Clear Layer".
    void ClearActiveLayerSelectionAware(const Rgba& lockedColour = LayerPixelOps::DefaultLockedClearColour);
    // Composites the colour over every selected pixel (all-or-nothing per
    // pixel) of the active layer. "Fill".
    void FillActiveLayerOrSelection(const Rgba& colour);
    // Paints the colour over a band of `width` pixels (rounded, at least 1)
    // inside the selection's edge on the active layer ("Stroke Selection");
    // false without a selection or an editable raster layer, or when no
    // pixel changed.
    bool StrokeSelection(const Rgba& colour, float width);
    // Replaces an editable raster layer's pixels without history; a buffer
    // of another length than the layer's is refused (false).
    bool SetLayerPixels(uint64_t layerId, std::span<const uint8_t> rgba);
    // Merges an inpainting result through its mask into the layer, unless
    // the layer changed since start was taken; "AI Inpaint" without a label.
    bool TryApplyMaskedInpaintResult(uint64_t layerId, std::span<const uint8_t> result, std::span<const uint8_t> mask,
                                     std::span<const uint8_t> start, const std::string* label);

    // ---- Layer growth (EnginePainting.Growth.cpp) ----
    // Painting that reaches past a raster layer's buffer enlarges it, never
    // beyond the canvas and never smaller. Each returns the layer's state
    // from before the growth, or none when it did not grow (or, during a live
    // stroke, when the stroke already recorded its first growth).

    std::optional<LayerGeometryState> GrowLayerToIncludeCanvasRect(Layer& layer, float left, float top, float right,
                                                                   float bottom);
    std::optional<LayerGeometryState> GrowLayerForStrokeBranches(Layer& layer,
                                                                 const std::vector<std::vector<Point3>>& branches,
                                                                 const BrushTip& tip);
    std::optional<LayerGeometryState> GrowLayerForShapeBounds(Layer& layer, float x1, float y1, float x2, float y2,
                                                              float pad);

private:
    friend struct EngineTestAccess;

    // What one run of the stroke pipeline reports: the number of dabs drawn
    // and the layer pixels they painted, where the path knows them.
    struct StrokeRun {
        std::optional<uint32_t> DabsDrawn;
        std::optional<PixelRect> PaintedBounds;
    };
    // Runs the stroke pipeline in the layer's heightmap and wetness map
    // (keeping a map the stroke creates) with the engine's wet paint, besides
    // whatever the caller's state carries.
    StrokeRun RunStrokePipeline(Layer& layer, const StrokeOps::StrokeSettings& settings, StrokeOps::StrokeState state);
    std::string StrokeLabel(BrushStyle style) const;
    // Copies the tip's impasto and drying settings into the layer before a
    // stroke, gives it the maps the stroke paints into and dries its wetness.
    void PrepareLayerPhysics(Layer& layer, const BrushTip& tip, bool keepsMaps);

    // Live strokes.
    void DrawStrokeSegment(const Point3& from, const Point3& to, float elapsedSeconds, size_t branch, bool firstDab);
    // Records what the stroke painted: a geometry entry when the layer grew,
    // else a queued rectangle entry when anything changed.
    void RecordLiveStrokeHistory();

    // The stroke scratch.
    void CompositeStrokeScratchRegion(Layer& layer, std::span<const uint8_t> before, bool eraser, BlendMode mode,
                                      float opacity, const PixelRect& rect);

    // The pixel tools.
    bool BeginRetouchStroke(RetouchStroke& stroke);
    template <typename Dabs>
    void RetouchDabs(const RetouchStroke& stroke, Dabs&& dabs);
    void EndRetouchStroke(RetouchStroke& stroke, std::string label);
    void CancelRetouchStroke(RetouchStroke& stroke);

    // Whole strokes and primitives: the shared frame that grows the layer,
    // keeps its pixels, applies the transparency lock and records the entry.
    template <typename Draw>
    bool DrawPrimitive(const std::string& label, const std::optional<std::array<float, 4>>& growBounds, Draw&& draw);

    Document& Doc() const;

    Engine& engine_;
    BrushTip brushTip_;
    CloneTool cloneTool_{engine_};
    RecolorTool recolorTool_{engine_};
    MirrorTool mirrorTool_;
    LiveStrokeSession stroke_;
    RetouchStroke redEye_;
    RetouchStroke spotRemoval_;
};

}  // namespace zamo
