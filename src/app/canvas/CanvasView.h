#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QTouchEvent>
#include <QWidget>

#include <memory>

#include "app/canvas/MaskAloneOverlay.h"
#include "app/canvas/SelectionOverlay.h"
#include "document/Rgba.h"
#include "shell/canvas/CanvasBackdrop.h"
#include "shell/canvas/CanvasController.h"
#include "shell/canvas/DisplayScalePreviews.h"
#include "shell/canvas/PresentationLevels.h"

class QPainter;

namespace zamo {

class EngineService;

// The document canvas: paints the bound EngineService's presentation at the
// camera's zoom, pan, rotation and flips with its backdrop, border, guides,
// artboard frames, deferred stroke preview and badges, and forwards mouse,
// pen, wheel and key input to its CanvasController, which routes them to
// its gesture controllers; each overlay paints what one of them shows.
class CanvasView : public QWidget {
    Q_OBJECT

public:
    // The clock defaults to the steady clock; tests pass a virtual one.
    explicit CanvasView(IUiDispatcher& ui, QWidget* parent = nullptr, const ICanvasClock* clock = nullptr);
    ~CanvasView() override;

    // The shown canvas under `within` that shows `active`, else the first
    // shown canvas with a document; null when none shows.
    static CanvasView* Shown(const QWidget& within, const EngineService* active);

    void SetEngine(EngineService* engine);
    EngineService* Engine() const { return controller_->Engine(); }
    CanvasController& Controller() { return *controller_; }
    const SelectionOverlay& Selection() const { return selectionOverlay_; }
    // The bitmaps of the layers drawn at the display scale.
    const DisplayScalePreviews& DisplayPreviews() const { return displayPreviews_; }

    QColor WorkspaceBackground{0xEC, 0xEC, 0xEC};
    // What the document shows on and under it.
    CanvasBackdrop Backdrop = CanvasBackdrop::Checker;
    Rgba BackgroundColor{255, 255, 255, 0};
    bool ShowLayerName = false;
    bool ShowGuides = true;
    bool DebugOverlay = false;

    // The key belongs to the canvas's SVG edit controller now (node keys in
    // SVG edit mode), ahead of the window's bindings.
    bool ClaimsSvgKey(const QKeyEvent& e);
    // The box that types a text edit: keys that reach the canvas while a
    // text is edited go to it (and it takes the focus), never to the
    // canvas's own keys, so each key types once.
    void SetTextInput(QWidget* box) { textInput_ = box; }

signals:
    // A paint found the scale or the pan changed: rulers and overlays follow.
    void ViewportChanged();

protected:
    // Outlines a subclass draws over the document (paths, slices), in the
    // document's rotated and flipped frame: scale and pan map document pixels
    // onto the control.
    virtual void PaintDocumentOverlays(QPainter&, double /*scale*/, double /*panX*/, double /*panY*/) {}
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void tabletEvent(QTabletEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void ApplyCursor();
    bool ForwardToTextInput(QEvent* e);
    void HandleMouse(QMouseEvent* e, int clickCount);
    void HandleTouch(QTouchEvent* e);
    void PaintDisplayPreviews(QPainter& p, EngineService& engine, double scale, bool nearest);
    void PaintPresentation(QPainter& p, EngineService& engine, const PresentationBitmap& bitmap, const QRectF& target,
                           const QRectF& source);

    std::unique_ptr<ICanvasClock> ownClock_;
    std::unique_ptr<CanvasController> controller_;
    SelectionOverlay selectionOverlay_;
    MaskAloneOverlay maskAlone_;
    // Text layers drawn at the display's resolution.
    DisplayScalePreviews displayPreviews_;
    // The presentation averaged down for the zooms below 100 %.
    PresentationLevels levels_;
    // The last double click, which a quick third press makes a triple click.
    QElapsedTimer lastDoubleClick_;
    QPointF lastDoubleClickAt_;
    QPointer<QWidget> textInput_;
    bool forwarding_ = false;
};

}  // namespace zamo
