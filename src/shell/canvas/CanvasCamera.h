#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "core/Event.h"
#include "document/Point2.h"
#include "shell/canvas/CanvasCameraMode.h"
#include "shell/canvas/CanvasFlick.h"
#include "shell/canvas/CanvasGeometry.h"
#include "shell/canvas/CanvasViewMath.h"

namespace zamo {

// What one paint of the canvas needs from the camera: the document's place
// on screen and the part of it that shows.
struct CanvasFrame {
    // False when only the workspace (and maybe the artboard frames) shows.
    bool DrawDocument = false;
    // The document is scrolled out of view: the artboard frames still draw.
    bool DrawArtboardsOnly = false;
    double Scale = 0;
    // The document rectangle D, the visible part V of it (D when rotated),
    // and the document pixels S drawn into V (mirrored under view flips).
    CanvasRect Document;
    CanvasRect Visible;
    CanvasRect Source;
    bool Rotated = false;
    // Nearest-neighbour sampling from 100 % zoom upward, so pixels stay sharp.
    bool NearestNeighbour = false;
};

// The camera of the canvas: how a document pixel maps to a control point and
// back (CanvasViewMath, with s = FitScale × Zoom), every operation that
// changes that mapping, the pan clamp and the flick animation.
// User-interface thread only.
class CanvasCamera {
public:
    static constexpr double PanMargin = 96.0;

    // ---- The shown document ----

    // The document of the bound engine (none: no engine), and the union of
    // its artboards when it has two or more.
    void SetDocument(std::optional<CanvasDocumentSize> size, std::optional<CanvasRect> artboardUnion);
    bool HasDocument() const { return document_.has_value(); }
    const std::optional<CanvasDocumentSize>& DocumentSize() const { return document_; }
    const std::optional<CanvasRect>& ArtboardUnion() const { return artboardUnion_; }
    // The control's arranged size.
    void SetViewport(double width, double height);
    double ViewportWidth() const { return viewportWidth_; }
    double ViewportHeight() const { return viewportHeight_; }

    // ---- Properties ----

    double Zoom() const { return zoom_; }
    // Clamps to MinZoom … MaxZoom; unless the camera itself writes the zoom,
    // the document point at the viewport centre stays in place.
    void SetZoom(double zoom);
    CanvasCameraMode ZoomMode() const { return zoomMode_; }
    void SetZoomMode(CanvasCameraMode mode);
    double ViewRotationDeg() const { return viewRotationDeg_; }
    void SetViewRotationDeg(double degrees);
    bool ViewFlipHorizontal() const { return flipHorizontal_; }
    bool ViewFlipVertical() const { return flipVertical_; }
    void SetViewFlipHorizontal(bool on);
    void SetViewFlipVertical(bool on);
    bool IsViewFlipped() const { return flipHorizontal_ || flipVertical_; }

    double FitScale() const { return fitScale_; }
    double PanX() const { return panX_; }
    double PanY() const { return panY_; }
    double LogicalScale() const { return fitScale_ * zoom_; }
    bool AutoFit() const { return autoFit_; }
    double LastAppliedLogicalScale() const { return lastAppliedLogicalScale_; }
    double LastAppliedScale() const { return lastAppliedScale_; }
    const CanvasRect& LastVisibleSourceRect() const { return lastVisibleSourceRect_; }

    // ---- Mappings of this camera ----

    // Pointer positions (rotated view) to document pixels: none outside the
    // document or without one.
    std::optional<PointF> ToCanvas(double screenX, double screenY) const;
    // The same without the bounds test; the screen point itself when it
    // cannot be mapped.
    PointF ToCanvasUnclamped(double screenX, double screenY) const;
    // The mapped point clamped into the document; the fallback (made safe)
    // when the point cannot be mapped.
    PointF GetClampedCanvasPoint(double screenX, double screenY, float fallbackX, float fallbackY) const;
    // Document pixels to unrotated view coordinates, mirrored under flips.
    std::optional<PointD> FromCanvas(double cx, double cy) const;
    std::optional<PointD> ToScreen(float docX, float docY) const;
    double FlipDocumentX(double documentX) const;
    double FlipDocumentY(double documentY) const;
    double MirrorScreenX(double screenX) const;
    double MirrorScreenY(double screenY) const;
    CanvasRect MirrorSourceRect(const CanvasRect& source) const;

    // ---- Camera operations ----

    // Zooms about a view point: the document point under it stays in place.
    void SetPhysicalZoomAt(PointD viewPoint, double newZoom, CanvasCameraMode mode);
    void PreserveDocumentPointAtViewportCentre(double oldLogicalScale, double newLogicalScale);
    // Fits at the next frame.
    void FitToScreen();
    void ShowActualPixels();
    void ZoomIn();
    void ZoomOut();
    void ResetView();
    // Fits a document rectangle into 85 % of the viewport.
    void ZoomToBounds(const CanvasRect& documentBounds, double renderScaling);

    // ---- Pan clamp and flick ----

    // Keeps the displayed content (cw × ch, or the artboard union) in view:
    // centred when it fits, else at most PanMargin of workspace beside it
    // (wider while a flick runs).
    void ClampPan(const CanvasRect& viewport, double cw, double ch);
    // A pan gesture moves the view by (dx, dy) control units.
    void PanBy(double dx, double dy);
    // The flick that follows a fast pan gesture.
    CanvasFlick& Flick() { return flick_; }
    const CanvasFlick& Flick() const { return flick_; }
    // Starts the flick when the gesture was fast enough.
    void BeginFlickPanIfEligible();
    // One animation step of dt seconds that glides the view; true while the
    // flick still runs.
    bool AdvanceFlickPan(double dt);

    // ---- Frame ----

    // Brings the camera up to date for one paint at the window's render
    // scaling (the fit, the first centring or the pan clamp) and says what
    // to draw. An inactive document canvas does not fit.
    CanvasFrame PrepareFrame(double renderScaling, bool isActiveDocumentCanvas);

    // Raised when scale or pan changed since the last announcement.
    Event<> ViewportChanged;
    // Asked for whenever the camera needs a repaint.
    std::function<void()> RequestRedraw;
    // Asked for when a flick starts: the frame timer animates it.
    std::function<void()> RequestFrameTimer;

private:
    void Redraw() const;
    // Writes the zoom without the pan reaction.
    void StoreZoomQuietly(double zoom);
    void ClampPanToViewport();
    void RaiseViewportChanged(double scale, double panX, double panY);

    std::optional<CanvasDocumentSize> document_;
    std::optional<CanvasRect> artboardUnion_;
    double viewportWidth_ = 0;
    double viewportHeight_ = 0;

    double zoom_ = 1.0;
    CanvasCameraMode zoomMode_ = CanvasCameraMode::Fit;
    double viewRotationDeg_ = 0;
    bool flipHorizontal_ = false;
    bool flipVertical_ = false;

    double fitScale_ = 1.0;
    bool autoFit_ = true;
    double lastRenderScaling_ = 0;
    bool isUpdatingCameraDuringRender_ = false;
    bool suppressZoomPanAdjustment_ = false;
    double raisedViewportScale_ = std::numeric_limits<double>::quiet_NaN();
    double raisedViewportPanX_ = std::numeric_limits<double>::quiet_NaN();
    double raisedViewportPanY_ = std::numeric_limits<double>::quiet_NaN();
    double panX_ = 0;
    double panY_ = 0;
    double lastAppliedLogicalScale_ = 0;
    double lastAppliedScale_ = 0;
    CanvasRect lastVisibleSourceRect_;

    CanvasFlick flick_;
};

}  // namespace zamo
