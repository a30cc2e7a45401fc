/*
 * Holds the zoom, pan, rotation and flips of a canvas view and maps positions between screen and
 * document. The working scale is zoom_ times fitScale_, the latter being 1 over the render
 * scaling, so zoom 1 means one document pixel per device pixel. Camera operations change this
 * state and mostly just request a redraw; PrepareFrame then carries out a pending fit, clamps the
 * pan and works out the rectangles to draw. Document and viewport must be set before it, as it
 * relies on both.
 */
#include "shell/canvas/CanvasCamera.h"

#include <algorithm>
#include <cmath>

namespace zamo {

// ---- Document and properties ----

void CanvasCamera::SetDocument(std::optional<CanvasDocumentSize> size, std::optional<CanvasRect> artboardUnion) {
    // Only stores the sizes; zoom and pan are brought in line by the next PrepareFrame.
    document_ = size;
    artboardUnion_ = artboardUnion;
}

void CanvasCamera::SetViewport(double width, double height) {
    viewportWidth_ = width;
    viewportHeight_ = height;
}

void CanvasCamera::SetZoom(double zoom) {
    double z = CanvasViewMath::ClampZoom(zoom);
    if (z == zoom_) return;
    double old = zoom_;
    zoom_ = z;
    // Callers that compute the pan themselves raise the flag, so it is not shifted here first.
    if (!suppressZoomPanAdjustment_ && document_) {
        PreserveDocumentPointAtViewportCentre(fitScale_ * old, fitScale_ * z);
        ClampPanToViewport();
    }
    // A zoom set while a frame is being prepared is already part of that frame, so no further one
    // is requested.
    if (!isUpdatingCameraDuringRender_) Redraw();
}

// Quiet as far as the pan goes: the zoom is still clamped, and a redraw is still requested outside
// a frame.
void CanvasCamera::StoreZoomQuietly(double zoom) {
    suppressZoomPanAdjustment_ = true;
    struct Lower {
        bool& flag;
        // Lowers the flag on every way out. It sets false rather than the earlier value, so this
        // must not be called inside another stretch that needs the flag raised.
        ~Lower() { flag = false; }
    } lower{suppressZoomPanAdjustment_};
    SetZoom(zoom);
}

void CanvasCamera::SetZoomMode(CanvasCameraMode mode) {
    if (mode == zoomMode_) return;
    // Stored before ShowActualPixels, which comes back here with the same mode and must then stop
    // at the check above.
    zoomMode_ = mode;
    // Only arms the fit; PrepareFrame computes it, once the render scaling is known.
    if (mode == CanvasCameraMode::Fit) autoFit_ = true;
    if (mode == CanvasCameraMode::ActualPixels) ShowActualPixels();
    Redraw();
}

void CanvasCamera::SetViewRotationDeg(double degrees) {
    viewRotationDeg_ = degrees;
    Redraw();
}

void CanvasCamera::SetViewFlipHorizontal(bool on) {
    if (on == flipHorizontal_) return;
    flipHorizontal_ = on;
    Redraw();
}

void CanvasCamera::SetViewFlipVertical(bool on) {
    if (on == flipVertical_) return;
    flipVertical_ = on;
    Redraw();
}

// ---- Mappings of this camera ----

std::optional<PointF> CanvasCamera::ToCanvas(double screenX, double screenY) const {
    double s = LogicalScale();
    // Written as a negation so that a scale that is not a number is refused too.
    if (!document_ || !(s > 0)) return std::nullopt;
    PointD p = CanvasViewMath::ViewportToDocument(screenX, screenY, panX_, panY_, s, viewRotationDeg_, viewportWidth_,
                                                  viewportHeight_);
    // Flips are undone in document space, after pan, scale and rotation have been undone.
    auto x = static_cast<float>(FlipDocumentX(p.X));
    auto y = static_cast<float>(FlipDocumentY(p.Y));
    // Zero is inside and the full size is outside: for a width of 100, 99.9 passes and 100 does
    // not.
    if (!(x >= 0 && x < document_->Width && y >= 0 && y < document_->Height)) return std::nullopt;
    return PointF{x, y};
}

PointF CanvasCamera::ToCanvasUnclamped(double screenX, double screenY) const {
    PointF screen{static_cast<float>(screenX), static_cast<float>(screenY)};
    double s = LogicalScale();
    // Without a usable mapping the screen position itself comes back, so the result alone does not
    // tell the caller whether it was mapped.
    if (!document_ || !CanvasViewMath::PositiveFinite(s)) return screen;
    PointD p = CanvasViewMath::ViewportToDocument(screenX, screenY, panX_, panY_, s, viewRotationDeg_, viewportWidth_,
                                                  viewportHeight_);
    auto x = static_cast<float>(FlipDocumentX(p.X));
    auto y = static_cast<float>(FlipDocumentY(p.Y));
    if (!std::isfinite(x) || !std::isfinite(y)) return screen;
    return {x, y};
}

PointF CanvasCamera::GetClampedCanvasPoint(double screenX, double screenY, float fallbackX, float fallbackY) const {
    if (!document_ || document_->Width <= 0 || document_->Height <= 0) return {fallbackX, fallbackY};
    // The upper limit is the last pixel's index, so for a width of 100 a position of 99.6 becomes
    // 99.
    auto maxX = static_cast<float>(document_->Width - 1);
    auto maxY = static_cast<float>(document_->Height - 1);
    auto safe = [](float v, float max) { return std::isfinite(v) ? std::clamp(v, 0.0f, max) : 0.0f; };
    // The fallback is forced into the document as well, with 0 in place of a value that is not
    // finite.
    PointF fallback{safe(fallbackX, maxX), safe(fallbackY, maxY)};
    double s = LogicalScale();
    if (!CanvasViewMath::PositiveFinite(s)) return fallback;
    PointD p = CanvasViewMath::ViewportToDocument(screenX, screenY, panX_, panY_, s, viewRotationDeg_, viewportWidth_,
                                                  viewportHeight_);
    auto x = static_cast<float>(FlipDocumentX(p.X));
    auto y = static_cast<float>(FlipDocumentY(p.Y));
    if (!std::isfinite(x) || !std::isfinite(y)) return fallback;
    return {std::clamp(x, 0.0f, maxX), std::clamp(y, 0.0f, maxY)};
}

std::optional<PointD> CanvasCamera::FromCanvas(double cx, double cy) const {
    double s = LogicalScale();
    if (!(s > 0)) return std::nullopt;
    // Scales and pans first, then mirrors on screen; the view rotation is not part of this result.
    return PointD{MirrorScreenX(s * cx + panX_), MirrorScreenY(s * cy + panY_)};
}

std::optional<PointD> CanvasCamera::ToScreen(float docX, float docY) const {
    if (!document_) return std::nullopt;
    double s = LogicalScale();
    return PointD{MirrorScreenX(docX * s + panX_), MirrorScreenY(docY * s + panY_)};
}

double CanvasCamera::FlipDocumentX(double documentX) const {
    return flipHorizontal_ && document_ ? document_->Width - documentX : documentX;
}

double CanvasCamera::FlipDocumentY(double documentY) const {
    return flipVertical_ && document_ ? document_->Height - documentY : documentY;
}

double CanvasCamera::MirrorScreenX(double screenX) const {
    if (!flipHorizontal_ || !document_) return screenX;
    // Reflects about the document's centre on screen. With pan 10, scale 2 and width 100 the
    // centre is 110, so 10 and 210 change places.
    return 2 * (panX_ + LogicalScale() * document_->Width * 0.5) - screenX;
}

double CanvasCamera::MirrorScreenY(double screenY) const {
    if (!flipVertical_ || !document_) return screenY;
    return 2 * (panY_ + LogicalScale() * document_->Height * 0.5) - screenY;
}

CanvasRect CanvasCamera::MirrorSourceRect(const CanvasRect& source) const {
    CanvasRect r = source;
    if (!document_) return r;
    // The far edge becomes the near one: X 10 with width 20 in a document 100 wide gives X 70.
    if (flipHorizontal_) r.X = document_->Width - (source.X + source.Width);
    if (flipVertical_) r.Y = document_->Height - (source.Y + source.Height);
    return r;
}

// ---- Camera operations ----

void CanvasCamera::SetPhysicalZoomAt(PointD viewPoint, double newZoom, CanvasCameraMode mode) {
    // A glide still running would move the pan away from the position computed here.
    flick_.Cancel();
    double z = CanvasViewMath::ClampZoom(newZoom);
    if (!document_) {
        SetZoom(z);
        SetZoomMode(mode);
        return;
    }
    double oldScale = fitScale_ * zoom_;
    double newScale = fitScale_ * z;
    PointD d = CanvasViewMath::ViewportToDocument(viewPoint.X, viewPoint.Y, panX_, panY_, oldScale, viewRotationDeg_,
                                                  viewportWidth_, viewportHeight_);
    // Where the document point lies before rotation. The new pan must put it there again: with pan
    // 0, scale 1 and point 100, doubling the scale gives pan 100 - 200 = -100.
    double ax = d.X * oldScale + panX_;
    double ay = d.Y * oldScale + panY_;
    autoFit_ = false;
    StoreZoomQuietly(z);
    // Switching to actual pixels can run this whole method again from within, so the pan is
    // assigned only afterwards, from values computed before.
    SetZoomMode(mode);
    panX_ = ax - newScale * d.X;
    panY_ = ay - newScale * d.Y;
    // At the pan limits clamping wins, and the point may then shift from under viewPoint.
    ClampPan({0, 0, viewportWidth_, viewportHeight_}, newScale * document_->Width, newScale * document_->Height);
    Redraw();
}

void CanvasCamera::PreserveDocumentPointAtViewportCentre(double oldLogicalScale, double newLogicalScale) {
    if (oldLogicalScale <= 0 || newLogicalScale <= 0) return;
    double cx = viewportWidth_ / 2, cy = viewportHeight_ / 2;
    // Finds the document position at the viewport's centre in the old scale and puts it back there
    // in the new one: centre 100, pan 0, scale 1 to 2 gives pan -100.
    panX_ = cx - (cx - panX_) / oldLogicalScale * newLogicalScale;
    panY_ = cy - newLogicalScale * ((cy - panY_) / oldLogicalScale);
}

void CanvasCamera::FitToScreen() {
    SetZoomMode(CanvasCameraMode::Fit);
    // Set again because SetZoomMode returns early when the mode is already Fit, while the flag is
    // lowered after each fit and by panning.
    autoFit_ = true;
    flick_.Cancel();
    Redraw();
}

void CanvasCamera::ShowActualPixels() {
    SetPhysicalZoomAt({viewportWidth_ / 2, viewportHeight_ / 2}, 1.0, CanvasCameraMode::ActualPixels);
}

void CanvasCamera::ZoomIn() {
    SetPhysicalZoomAt({viewportWidth_ / 2, viewportHeight_ / 2}, zoom_ * 1.25, CanvasCameraMode::Manual);
}

void CanvasCamera::ZoomOut() {
    SetPhysicalZoomAt({viewportWidth_ / 2, viewportHeight_ / 2}, zoom_ / 1.25, CanvasCameraMode::Manual);
}

void CanvasCamera::ResetView() {
    SetZoomMode(CanvasCameraMode::Fit);
    autoFit_ = true;
    panX_ = 0;
    panY_ = 0;
}

void CanvasCamera::ZoomToBounds(const CanvasRect& documentBounds, double renderScaling) {
    flick_.Cancel();
    autoFit_ = false;
    double w = viewportWidth_, h = viewportHeight_;
    if (w <= 0 || h <= 0 || documentBounds.Width <= 0 || documentBounds.Height <= 0) return;
    // The tighter axis fills 85 percent of the viewport: 1000 by 1000 around bounds of 200 by 100
    // gives min(4.25, 8.5) = 4.25. Multiplying by the render scaling cancels the division held in
    // fitScale_.
    double z =
        std::max(1e-4, renderScaling) * std::min(0.85 * w / documentBounds.Width, 0.85 * h / documentBounds.Height);
    StoreZoomQuietly(CanvasViewMath::ClampZoom(z));
    SetZoomMode(CanvasCameraMode::Manual);
    // Read back after storing, since clamping may have changed the zoom and the centring must use
    // the real scale.
    double s = LogicalScale();
    panX_ = (w - s * documentBounds.Width) * 0.5 - s * documentBounds.X;
    panY_ = (h - s * documentBounds.Height) * 0.5 - s * documentBounds.Y;
    if (document_) ClampPan({0, 0, w, h}, s * document_->Width, s * document_->Height);
    Redraw();
}

// ---- Pan clamp and flick ----

void CanvasCamera::ClampPan(const CanvasRect& viewport, double cw, double ch) {
    // The limits are the document's edges, or those of the artboards' union when there is one.
    double left = 0, top = 0, right = cw, bottom = ch;
    double s = LogicalScale();
    if (document_ && artboardUnion_ && CanvasViewMath::PositiveFinite(s)) {
        left = s * artboardUnion_->X;
        top = s * artboardUnion_->Y;
        right = s * artboardUnion_->Right();
        bottom = s * artboardUnion_->Bottom();
    }
    double m = PanMargin + (flick_.IsRunning() ? CanvasFlick::OverscrollMargin : 0);
    auto clampAxis = [m](double pan, double extent, double lo, double hi) {
        // Content that fits is centred whatever the pan was: 300 in a viewport of 500 gives 100.
        // Larger content may show at most the margin beyond its edges: 800 in 500 with a margin of
        // 50 allows -350 to 50.
        if (extent >= hi - lo) return (extent - (hi - lo)) * 0.5 - lo;
        return std::clamp(pan, extent - hi - m, m - lo);
    };
    panX_ = clampAxis(panX_, viewport.Width, left, right);
    panY_ = clampAxis(panY_, viewport.Height, top, bottom);
}

void CanvasCamera::ClampPanToViewport() {
    double s = LogicalScale();
    // Reads the document without a check, so callers must know there is one.
    ClampPan({0, 0, viewportWidth_, viewportHeight_}, s * document_->Width, s * document_->Height);
}

// Neither clamps nor redraws; PrepareFrame clamps later. Lowering autoFit_ keeps a pending fit
// from undoing the move.
void CanvasCamera::PanBy(double dx, double dy) {
    panX_ += dx;
    panY_ += dy;
    autoFit_ = false;
}

void CanvasCamera::BeginFlickPanIfEligible() {
    if (!flick_.BeginIfEligible()) return;
    autoFit_ = false;
    if (RequestFrameTimer) RequestFrameTimer();
}

bool CanvasCamera::AdvanceFlickPan(double dt) {
    const std::optional<PointD> glide = flick_.Advance(dt);
    if (!glide) return false;
    panX_ += glide->X;
    panY_ += glide->Y;
    Redraw();
    // True asks for another step; false means the glide has ended or gave no movement.
    return flick_.IsRunning();
}

// ---- Frame ----

CanvasFrame CanvasCamera::PrepareFrame(double renderScaling, bool isActiveDocumentCanvas) {
    CanvasFrame frame;
    if (!document_ || document_->Width <= 0 || document_->Height <= 0) return frame;
    double w = viewportWidth_, h = viewportHeight_;
    double W = document_->Width, H = document_->Height;
    double r = std::isfinite(renderScaling) ? std::max(1e-4, renderScaling) : 1.0;

    // Worked out before lastRenderScaling_ is overwritten: no frame yet and no fit pending means
    // the document starts centred.
    bool firstRender = lastRenderScaling_ <= 0 && !autoFit_;
    // When the render scaling changes, the middle of the view stays put. This needs the old
    // fitScale_, so it comes before the assignment below.
    if (lastRenderScaling_ > 0 && std::abs(lastRenderScaling_ - r) > 1e-4 && !autoFit_)
        PreserveDocumentPointAtViewportCentre(zoom_ * fitScale_, zoom_ * (1 / r));
    lastRenderScaling_ = r;
    fitScale_ = 1 / r;

    bool fitted = autoFit_ && isActiveDocumentCanvas;
    if (fitted) {
        CanvasRect target = artboardUnion_.value_or(CanvasRect{0, 0, W, H});
        double f = std::min(w / target.Width, h / target.Height);
        // A viewport without area leaves the fit armed for a later frame.
        if (!(f > 0)) return frame;
        isUpdatingCameraDuringRender_ = true;
        suppressZoomPanAdjustment_ = true;
        struct Lower {
            CanvasCamera& c;
            ~Lower() { c.isUpdatingCameraDuringRender_ = c.suppressZoomPanAdjustment_ = false; }
        } lower{*this};
        // The fit is found in logical units and zoom is in device pixels: a fit of 0.5 at render
        // scaling 2 is stored as zoom 1.
        SetZoom(CanvasViewMath::ClampZoom(f * r));
        autoFit_ = false;
    }

    double s = LogicalScale();
    if (!(s > 0)) return frame;
    lastAppliedLogicalScale_ = s;
    lastAppliedScale_ = s * r;

    if (fitted && artboardUnion_) {
        panX_ = (w - s * artboardUnion_->Width) * 0.5 - s * artboardUnion_->X;
        panY_ = (h - s * artboardUnion_->Height) * 0.5 - s * artboardUnion_->Y;
    } else if (fitted || firstRender) {
        panX_ = (w - s * W) * 0.5;
        panY_ = (h - s * H) * 0.5;
    } else {
        ClampPan({0, 0, w, h}, s * W, s * H);
    }
    // Raised once scale and pan are final, so listeners read the values this frame uses.
    RaiseViewportChanged(s, panX_, panY_);

    frame.Scale = s;
    frame.Document = {panX_, panY_, s * W, s * H};
    frame.Visible = frame.Document.Intersect({0, 0, w, h});
    if (!frame.Visible.HasArea()) {
        frame.DrawArtboardsOnly = true;
        return frame;
    }
    // Takes pan and scale back out of the visible rectangle to get the part of the document it
    // covers.
    lastVisibleSourceRect_ = {(frame.Visible.X - panX_) / s, (frame.Visible.Y - panY_) / s, frame.Visible.Width / s,
                              frame.Visible.Height / s};
    if (viewRotationDeg_ != 0) {
        frame.Rotated = true;
        // Under rotation the upright overlap with the viewport no longer tells which part is seen,
        // so the whole document is used.
        frame.Visible = frame.Document;
        lastVisibleSourceRect_ = {0, 0, W, H};
    }
    // The flips go only into the frame's source; the remembered rectangle stays unmirrored.
    frame.Source = MirrorSourceRect(lastVisibleSourceRect_);
    frame.NearestNeighbour = zoom_ >= 1.0;
    frame.DrawDocument = true;
    return frame;
}

void CanvasCamera::RaiseViewportChanged(double scale, double panX, double panY) {
    if (scale == raisedViewportScale_ && panX == raisedViewportPanX_ && panY == raisedViewportPanY_) return;
    // Stored before emitting, so a listener that leads back here with the same values does not
    // raise the event again.
    raisedViewportScale_ = scale;
    raisedViewportPanX_ = panX;
    raisedViewportPanY_ = panY;
    ViewportChanged.Emit();
}

void CanvasCamera::Redraw() const {
    if (RequestRedraw) RequestRedraw();
}

}  // namespace zamo
