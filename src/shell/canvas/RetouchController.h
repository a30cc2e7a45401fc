#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/Event.h"
#include "document/Point2.h"
#include "shell/canvas/CanvasInput.h"
#include "shell/canvas/ClonePreviewCache.h"
#include "shell/canvas/PendingStrokeSample.h"
#include "shell/tools/ToolKind.h"

namespace zamo {

class CanvasContext;

// Where the clone stamp takes from, on screen (control units): the source
// marker, the sample point under the pointer and the brush footprint.
struct CloneOverlayGeometry {
    std::optional<PointD> Source;
    std::optional<PointD> Sample;
    std::optional<PointD> Pointer;
    double FootprintRadius = 1;
    double CoreRadius = 1;
    bool HasSource = false;
    // The next click chooses the source.
    bool Armed = false;
    bool Drawing = false;
    // The source pixels a dab would copy, Edge x Edge straight RGBA, drawn
    // half transparent in a square of side PreviewSize about the pointer;
    // null while armed, without a source or off the canvas.
    const std::vector<uint8_t>* Preview = nullptr;
    int32_t PreviewEdge = 0;
    uint64_t PreviewGeneration = 0;
    double PreviewSize = 2;
};

// The retouch gestures of the canvas. The clone stamp and the recolor brush
// stroke like a brush, but each batch of samples goes to the engine tool,
// which keeps the stroke's before-pixels so a cancel restores them exactly.
// Spot Removal, Smart Patch and AI object removal are brushed over the
// canvas, which only collects the points: the release hands them to the
// workspace's removal run, or, for the AI methods, shows the brushed area as
// the selection until the panel applies it.
class RetouchController {
public:
    explicit RetouchController(CanvasContext& context) : context_(context) {}
    RetouchController(const RetouchController&) = delete;
    RetouchController& operator=(const RetouchController&) = delete;

    // ---- Clone stamp and recolor ----

    // None unless the clone stamp is the tool.
    std::optional<CloneOverlayGeometry> CloneOverlay() const;
    // Whether a clone stamp press picks the source (the panel armed it, or
    // Alt is held, with or without Control), and the pick itself, which
    // takes the image as shown whatever the active layer would take.
    bool PicksCloneSource(const PointerInput& e) const;
    void PickCloneSource(PointF point);
    // The presses; false when the press picked a source or recoloured at
    // once instead of starting a stroke.
    bool PressClone(const PointerInput& e, PointF point, float pressure);
    bool PressRecolor(const PointerInput& e, PointF point);
    // A frame's samples go to the stroke; the release's last ones too,
    // before the stroke ends.
    void StrokeBatch(const std::vector<PendingStrokeSample>& samples);
    void EndToolStroke(const std::vector<PendingStrokeSample>& samples);
    // Puts the stroke's pixels back; false when none ran.
    bool CancelToolStroke();
    // The preview's pixels go while the canvas is hidden.
    void ViewHidden() { clonePreview_.Dispose(); }
    // A clone or recolor drag whose stroke the engine no longer runs (an
    // undo took it); false when none is dragged or its stroke still runs.
    bool ToolStrokeEndedUnderTheDrag() const;

    // ---- Removal tools ----

    // The points brushed so far, canvas pixels.
    const std::vector<std::pair<uint32_t, uint32_t>>& RemovalPoints() const { return removalPoints_; }
    // An AI removal area waiting for the panel's Apply: its points, the brush
    // radius (document pixels) and the tool that made it.
    const std::vector<std::pair<uint32_t, uint32_t>>& PendingRemovalPoints() const { return pendingPinkPoints_; }
    float PendingRemovalRadius() const { return pendingPinkRadiusPx_; }
    ToolKind PendingRemovalTool() const { return pendingPinkTool_; }
    // The brushed path on screen (control units) and the brush's width there:
    // the stroke being brushed, else the AI area waiting for Apply.
    struct RemovalPath {
        std::vector<PointD> Points;
        double Width = 2;
        bool Pending = false;
    };
    std::optional<RemovalPath> RemovalOverlay() const;
    // 255 inside the brush's discs about the points and, from three points
    // on, inside the polygon they enclose.
    static std::vector<uint8_t> BuildRemovalMask(std::span<const std::pair<uint32_t, uint32_t>> points, uint32_t width,
                                                 uint32_t height, float radius);

    void PressRemoval(PointF point);
    // The brushing of a removal tool; false when none runs.
    bool DragMove(std::optional<PointF> point);
    bool Release();
    // Escape drops the brushed points; false when there are none.
    bool EscapeRemoval();
    // The removal tools replaced the selection: with the brushed area
    // waiting for Apply (true, shown as the AI tint and not announced) or
    // with an ordinary selection (false).
    Event<bool> SelectionReplaced;
    // A deselect ends a waiting removal area.
    void ForgetPendingArea() { pendingPinkPoints_.clear(); }
    void PointerCaptureLost() { removalPoints_.clear(); }
    void EngineSwapped();

private:
    // The panel's clone settings to the engine's tool, before it acts.
    void PushCloneSettings();
    CanvasContext& context_;
    // Removal strokes and the AI area waiting for Apply.
    std::vector<std::pair<uint32_t, uint32_t>> removalPoints_;
    std::vector<std::pair<uint32_t, uint32_t>> pendingPinkPoints_;
    float pendingPinkRadiusPx_ = 10;
    ToolKind pendingPinkTool_ = ToolKind::SmartPatch;
    // The clone stamp's preview, rebuilt lazily as the overlay asks for it.
    mutable ClonePreviewCache clonePreview_;
};

}  // namespace zamo
