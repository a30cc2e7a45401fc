#pragma once

#include <chrono>

#include "document/Point2.h"
#include "shell/canvas/CanvasInput.h"

namespace zamo {

class CanvasContext;

// The camera gestures of the canvas: the middle-button and space-bar pans
// with their flick, the space bar's zoom clicks, the wheel's zoom steps and
// the view keys. None of them touches the document.
class NavigationController {
public:
    explicit NavigationController(CanvasContext& context) : context_(context) {}
    NavigationController(const NavigationController&) = delete;
    NavigationController& operator=(const NavigationController&) = delete;

    // The wheel zooms the other way round.
    bool ScrollInvert = false;

    bool IsPanning() const { return isPanning_; }
    bool IsSpacePanArmed() const { return spacePanArmed_; }

    // The camera follows the bound document's size and artboards.
    void SyncDocument();
    void StartPanning(PointD position);
    // A left press while the space bar is held: with Control or Alt a zoom
    // step about the pointer, else a pan; false when the space bar is up.
    bool PressHoldZoom(const PointerInput& e);
    bool PressSpacePan(const PointerInput& e);
    // A pan follows the pointer; false when no pan runs.
    bool DragMove(const PointerInput& e);
    // The middle button (or the left of a space pan) let go: the pan ends,
    // flicking on when it was fast; false when the pan goes on or none ran.
    bool Release(const PointerInput& e);
    // The wheel zooms one preset step per notch (120 of vertical delta) about
    // the pointer, the sign deciding the direction. A touchpad or a smooth
    // wheel sends a notch in parts: they add up, so a short swipe is not a
    // dozen steps.
    bool Wheel(PointD position, double verticalDelta);
    // The space bar's press and release; the press is false when it was
    // already held, the release when it ends no hold.
    bool ArmSpacePan();
    bool ReleaseSpacePan(const KeyInput& e);
    void DisarmSpacePan();
    // Control+Alt with 0, 1, plus or minus: fit, actual pixels, zoom in, out.
    bool ViewKey(const KeyInput& e);
    // The frame steps a flick; whether it still flicks.
    bool StepFlick();
    void EngineSwapped();

private:
    CanvasContext& context_;
    bool isPanning_ = false;
    bool spacePanArmed_ = false;
    // A pan the space bar started ends with it.
    bool spacePanning_ = false;
    PointD lastPanPoint_;
    // The part of a notch the wheel has turned and not yet zoomed by.
    double wheelRemainder_ = 0;
    std::chrono::steady_clock::time_point lastPanSampleTime_;
};

}  // namespace zamo
