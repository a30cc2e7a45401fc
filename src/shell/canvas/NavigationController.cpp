/*
 * Moves and zooms the camera in answer to the mouse, the wheel and the space bar. A pan starts in
 * StartPanning, follows the pointer in DragMove while it gathers a velocity, and on Release may
 * run on as a flick that StepFlick advances frame by frame. Both kinds of pan share isPanning_;
 * spacePanning_ marks the one the space bar owns.
 */
#include "shell/canvas/NavigationController.h"

#include <cmath>

#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/CanvasOverlayGeometry.h"
#include "shell/canvas/CanvasZoomPresets.h"
#include "shell/canvas/HoldKeyTools.h"
#include "shell/engine/EngineService.h"

namespace zamo {

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

void NavigationController::SyncDocument() {
    CanvasCamera& camera = context_.Camera();
    EngineService* engine = context_.Engine();
    if (!engine) {
        // Both the size and the artboards are cleared, so the camera keeps nothing of a document
        // that is gone.
        camera.SetDocument(std::nullopt, std::nullopt);
        return;
    }
    const Document& doc = engine->Document();
    camera.SetDocument(
        CanvasDocumentSize{static_cast<double>(engine->CanvasWidth()), static_cast<double>(engine->CanvasHeight())},
        CanvasOverlayGeometry::TryComputeArtboardUnion(doc.Artboards));
}

void NavigationController::StartPanning(PointD position) {
    // A flick still running would go on moving the view under the new drag.
    context_.Camera().Flick().Cancel();
    isPanning_ = true;
    lastPanPoint_ = position;
    lastPanSampleTime_ = context_.Clock().Now();
    context_.RefreshCursor();
}

// Has to be asked before PressSpacePan, which takes any press while the space bar is armed and
// would turn the zoom click into a pan.
bool NavigationController::PressHoldZoom(const PointerInput& e) {
    const HoldZoom holdZoom = HoldKeyTools::ResolveSpacePanZoom(spacePanArmed_, e.Modifiers);
    if (holdZoom == HoldZoom::None) return false;
    CanvasCamera& camera = context_.Camera();
    camera.SetPhysicalZoomAt(e.Position, HoldKeyTools::ApplyZoomStep(camera.Zoom(), holdZoom),
                             CanvasCameraMode::Manual);
    context_.Pointer.Drawing = false;
    return true;
}

bool NavigationController::PressSpacePan(const PointerInput& e) {
    if (!spacePanArmed_) return false;
    StartPanning(e.Position);
    spacePanning_ = true;
    return true;
}

bool NavigationController::DragMove(const PointerInput& e) {
    if (!isPanning_) return false;
    CanvasCamera& camera = context_.Camera();
    // The pointer moves in screen directions, so the step is turned back by the view's rotation
    // before the camera pans by it.
    const PointD d = CanvasViewMath::RotateVector(e.Position.X - lastPanPoint_.X, e.Position.Y - lastPanPoint_.Y,
                                                  -camera.ViewRotationDeg());
    camera.PanBy(d.X, d.Y);
    const auto now = context_.Clock().Now();
    const double dt = Seconds(now - lastPanSampleTime_);
    // Very short intervals would give huge speeds and long ones are pauses, so neither changes the
    // velocity. The rest are smoothed: from rest, 10 units in 0.01 s is 1000 per second and gives
    // 400, and the same step again gives 640.
    if (dt > 0.001 && dt < 0.25)
        camera.Flick().SetVelocity(camera.Flick().VelocityX() * 0.6 + d.X / dt * 0.4,
                                   camera.Flick().VelocityY() * 0.6 + d.Y / dt * 0.4);
    lastPanSampleTime_ = now;
    lastPanPoint_ = e.Position;
    context_.Repaint();
    return true;
}

bool NavigationController::Release(const PointerInput& e) {
    // Letting go of another button while the middle one is still down does not end the pan.
    if (!isPanning_ || HasButton(e.Buttons, PointerButtons::Middle)) return false;
    isPanning_ = false;
    spacePanning_ = false;
    context_.Camera().BeginFlickPanIfEligible();
    context_.RefreshCursor();
    context_.Repaint();
    return true;
}

bool NavigationController::Wheel(PointD position, double verticalDelta) {
    // A sideways scroll (a touchpad or a tilt wheel) is no zoom step.
    if (verticalDelta == 0 || !std::isfinite(verticalDelta)) return true;
    constexpr double Notch = 120;
    // Turning back starts a new notch rather than first undoing the part left.
    if ((wheelRemainder_ > 0) != (verticalDelta > 0)) wheelRemainder_ = 0;
    wheelRemainder_ += verticalDelta;
    CanvasCamera& camera = context_.Camera();
    // Three events of 50 add up to 150: one zoom step, with 30 left over. A delta of 240 takes two
    // steps in one call.
    while (std::abs(wheelRemainder_) >= Notch) {
        const bool forward = wheelRemainder_ > 0;
        wheelRemainder_ -= forward ? Notch : -Notch;
        // The comparison works as an exclusive or: ScrollInvert swaps the two directions and
        // leaves the notch counting alone.
        const double zoom = forward != ScrollInvert ? CanvasZoomPresets::Next(camera.Zoom())
                                                    : CanvasZoomPresets::Previous(camera.Zoom());
        camera.SetPhysicalZoomAt(position, CanvasViewMath::ClampZoom(zoom), CanvasCameraMode::Manual);
    }
    return true;
}

bool NavigationController::ArmSpacePan() {
    if (spacePanArmed_) return false;
    spacePanArmed_ = true;
    context_.RefreshCursor();
    context_.Repaint();
    return true;
}

bool NavigationController::ReleaseSpacePan(const KeyInput& e) {
    // Auto-repeat events of a held key are no real release and must not end the hold.
    if (e.Key != CanvasKey::Space || !spacePanArmed_ || e.IsAutoRepeat) return false;
    DisarmSpacePan();
    context_.RefreshCursor();
    context_.Repaint();
    return true;
}

void NavigationController::DisarmSpacePan() {
    spacePanArmed_ = false;
    // A middle-button pan goes on when the space bar is let go. A space pan stops here without a
    // flick, unlike in Release.
    if (spacePanning_) {
        spacePanning_ = false;
        isPanning_ = false;
    }
}

bool NavigationController::ViewKey(const KeyInput& e) {
    // The view keys want Ctrl+Alt: Ctrl alone belongs to the window's commands.
    if (!HasAny(e.Modifiers, KeyModifiers::Alt)) return false;
    CanvasCamera& camera = context_.Camera();
    switch (e.Key) {
        case CanvasKey::D0: camera.FitToScreen(); return true;
        case CanvasKey::D1: camera.ShowActualPixels(); return true;
        case CanvasKey::Plus: camera.ZoomIn(); return true;
        case CanvasKey::Minus: camera.ZoomOut(); return true;
        default: return false;
    }
}

bool NavigationController::StepFlick() {
    CanvasCamera& camera = context_.Camera();
    if (camera.Flick().IsRunning()) camera.AdvanceFlickPan(CanvasFlick::FrameSeconds);
    // Asked again after the step, so the frame on which the flick comes to rest already returns
    // false.
    return camera.Flick().IsRunning();
}

void NavigationController::EngineSwapped() {
    // The space bar's armed state is kept: it follows the key, which may still be held, and not
    // the document.
    isPanning_ = false;
    spacePanning_ = false;
    context_.Camera().Flick().Cancel();
}

}  // namespace zamo
