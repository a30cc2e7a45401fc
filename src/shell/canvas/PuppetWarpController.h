#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "document/Point2.h"

namespace zamo {

class CanvasContext;
enum class PuppetWarpStatus : int32_t;

// The canvas side of the puppet warp. A press with the PuppetWarp tool opens
// the engine's session on the active layer (the selection is the region
// warped), then grabs the pin under the pointer or drops a new one; a drag
// moves the pin with a live preview and the release commits the gesture as
// one "Puppet Warp" entry. Leaving the tool, or a document switch, ends the
// session. The engine's tool keeps the pins in the session layer's own
// pixels; the canvas works in document pixels and converts with the layer's
// whole-pixel offset, where its pixels are drawn.
class PuppetWarpController {
public:
    explicit PuppetWarpController(CanvasContext& context) : context_(context) {}
    PuppetWarpController(const PuppetWarpController&) = delete;
    PuppetWarpController& operator=(const PuppetWarpController&) = delete;

    bool IsPuppetWarpDragging() const { return dragging_; }
    // The nearest pin (its target) within 6 screen pixels of the document
    // point, the later at equal distance; -1 for none.
    int32_t HitTestPuppetWarpPin(float canvasX, float canvasY) const;
    // The mesh and the pins on screen (control units), at the pins' targets.
    struct PuppetWarpOverlayGeometry {
        std::vector<PointD> Pins;
        std::vector<std::pair<PointD, PointD>> MeshEdges;
    };
    std::optional<PuppetWarpOverlayGeometry> PuppetWarpOverlay() const;
    static constexpr double PuppetWarpHandleHalfPx = 6;

    void Press(PointF point);
    bool DragMove(PointD screen);
    // The release, or a lost grab: the pin stays where it was dragged and
    // the gesture commits; false when no pin is dragged.
    bool EndDrag();
    // Leaving the tool or the document ends the session.
    void Clear();

private:
    // The session layer's whole-pixel offset, where its pixels lie on the
    // canvas; (0, 0) without a session.
    std::pair<float, float> LayerOffset() const;
    void ShowRefusal(PuppetWarpStatus status);
    void CommitGesture();

    CanvasContext& context_;
    bool dragging_ = false;
    int32_t dragIndex_ = -1;
};

}  // namespace zamo
