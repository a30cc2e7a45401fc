/*
 * Draws a small picture of the active document with the outline of the canvas view on it, and
 * turns presses and drags there into panning of the canvas. A timer that runs while the widget is
 * shown calls refresh, which first lets Resolve find the current engine and canvas and then
 * rebuilds the picture if the shared dirty flag is set. The flag is the one thing the engine's
 * change event touches, since that event may come from another thread. Painting and mouse handling
 * work on what Resolve stored, and canvas movement goes through ForwardPan as a press, moves and a
 * release.
 */
#include "app/canvas/NavigatorView.h"

#include <cstring>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include "app/canvas/CanvasView.h"
#include "app/mvvm/QtUiDispatcher.h"
#include "shell/canvas/NavigatorGeometry.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/engine/EngineService.h"

namespace zamo {

namespace {

QPointF ToQt(PointD p) { return {p.X, p.Y}; }

}  // namespace

NavigatorView::NavigatorView(ViewViewModel& viewModel, QWidget* parent) : QWidget(parent), viewModel_(viewModel) {
    setObjectName(QStringLiteral("NavigatorView"));
    setMinimumHeight(80);
    timer_.setInterval(RefreshIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
}

// The drag must end first, while canvas_ is still there to receive the release; otherwise the
// canvas would be left in the middle of a pan.
NavigatorView::~NavigatorView() {
    if (dragging_) EndDrag();
    engineChanged_ = {};
    QObject::disconnect(canvasViewport_);
}

void NavigatorView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    timer_.start();
    // The timer stood still while the widget was hidden, so the picture is marked stale and
    // rebuilt at once instead of at the first tick.
    dirty_->store(true);
    refresh();
}

void NavigatorView::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    timer_.stop();
    if (dragging_) EndDrag();
}

bool NavigatorView::event(QEvent* e) {
    // A drag whose grab went elsewhere ends with its forwarded release.
    if (e->type() == QEvent::UngrabMouse && dragging_) EndDrag();
    return QWidget::event(e);
}

CanvasView* NavigatorView::FindCanvas(const EngineService* engine) const {
    if (!engine) return nullptr;
    QWidget* top = window();
    // Searches just this widget's own window, and not even that unless it is a top-level widget of
    // the application. With several matching canvases the first one found wins; hidden ones and
    // those of zero width are passed over.
    for (QWidget* w : QApplication::topLevelWidgets().contains(top) ? QList<QWidget*>{top} : QList<QWidget*>{})
        for (CanvasView* canvas : w->findChildren<CanvasView*>())
            if (canvas->Engine() == engine && canvas->isVisible() && canvas->width() > 0) return canvas;
    return nullptr;
}

void NavigatorView::Resolve() {
    std::shared_ptr<EngineService> engine = viewModel_.ActiveDocument();
    if (engine != engine_) {
        // The old subscription goes before engine_ is replaced, because engine_ may hold the last
        // reference to the service it is attached to.
        engineChanged_ = {};
        engine_ = engine;
        dirty_->store(true);
        if (engine_) {
            // Raised on whatever thread changed the document: only mark.
            std::weak_ptr<std::atomic<bool>> dirty = dirty_;
            // The lambda holds the flag weakly and does not capture this, so a change raised while
            // the widget is being destroyed finds either a live flag or nothing.
            engineChanged_ = ScopedSubscription(engine_->Changed, [dirty] {
                if (auto d = dirty.lock()) d->store(true);
            });
        }
    }
    CanvasView* canvas = FindCanvas(engine_.get());
    if (canvas != canvas_) {
        // Without this the previous canvas would go on triggering repaints here after the switch.
        QObject::disconnect(canvasViewport_);
        canvas_ = canvas;
        if (canvas) canvasViewport_ = connect(canvas, &CanvasView::ViewportChanged, this, [this] { update(); });
        update();
    }
}

void NavigatorView::refresh() {
    Resolve();
    if (!engine_) {
        if (!thumbnail_.isNull()) {
            thumbnail_ = QImage();
            update();
        }
        // Clearing the flag loses nothing: Resolve sets it again as soon as an engine appears.
        dirty_->store(false);
        return;
    }
    // The flag is cleared before the composite is read. A change that arrives during the build
    // sets it again and is picked up at the next tick; clearing it afterwards would swallow that
    // change.
    if (!dirty_->exchange(false)) return;
    const auto composite = engine_->DocumentCompositeBytes();
    std::optional<NavigatorGeometry::Thumbnail> t;
    if (composite) t = NavigatorGeometry::BuildThumbnail(*composite, engine_->CanvasWidth(), engine_->CanvasHeight());
    if (!t) {
        dirty_->store(true);  // the composite is not there yet: try at the next tick
        return;
    }
    QImage image(static_cast<int>(t->Width), static_cast<int>(t->Height), QImage::Format_RGBA8888);
    // The source rows are packed at four bytes a pixel, so row 3 of a 100 pixel wide picture
    // starts at byte 1200. Going through scanLine leaves the row layout of the target to QImage,
    // and size_t{y} keeps the offset from being computed in 32 bits.
    for (uint32_t y = 0; y < t->Height; ++y)
        std::memcpy(image.scanLine(static_cast<int>(y)), t->Rgba.data() + size_t{y} * t->Width * 4, t->Width * 4);
    thumbnail_ = std::move(image);
    update();
}

CanvasRect NavigatorView::thumbDestination() const {
    if (!engine_) return {};
    return NavigatorGeometry::ThumbDestination(width(), height(), engine_->CanvasWidth(), engine_->CanvasHeight());
}

void NavigatorView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const CanvasRect thumb = thumbDestination();
    // The negated comparisons also turn away NaN sizes.
    if (!engine_ || !(thumb.Width > 0) || !(thumb.Height > 0)) return;
    const QRectF dest(thumb.X, thumb.Y, thumb.Width, thumb.Height);
    if (!thumbnail_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(dest, thumbnail_);
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        p.drawRect(dest);
    }
    if (!canvas_) return;
    const auto quad = NavigatorGeometry::ViewportQuad(canvas_->Controller().Camera());
    if (!quad) return;
    const double w = engine_->CanvasWidth(), h = engine_->CanvasHeight();
    QPolygonF outline;
    for (const PointD& corner : *quad) outline << ToQt(NavigatorGeometry::DocumentToControl(corner, thumb, w, h));
    // The part of the view over the document, as a blue line on a white halo.
    p.setClipRect(dest.adjusted(-1.5, -1.5, 1.5, 1.5));
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPolygon(outline);
    p.setPen(QPen(QColor(0x2F, 0x80, 0xED), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPolygon(outline);
}

// Sends the canvas a made-up middle-button event. A pan is pressed at (0, 0), so the position of a
// later move is simply the total screen offset. On release no button is reported as held, as Qt
// does for real events. sendEvent returns after delivery, which is why the event can live on the
// stack.
void NavigatorView::ForwardPan(QEvent::Type type, QPointF position) {
    if (!canvas_) return;
    const Qt::MouseButton button = Qt::MiddleButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MiddleButton;
    QMouseEvent event(type, position, canvas_->mapToGlobal(position), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas_, &event);
}

void NavigatorView::EndDrag() {
    // Cleared before the release is sent, so an event that arrives during that call cannot end the
    // drag a second time.
    dragging_ = false;
    ForwardPan(QEvent::MouseButtonRelease, {0, 0});
}

void NavigatorView::JumpTo(double documentX, double documentY) {
    if (!canvas_) return;
    const CanvasCamera& camera = canvas_->Controller().Camera();
    const auto quad = NavigatorGeometry::ViewportQuad(camera);
    if (!quad) return;
    // The shown centre moves onto the point.
    const double cx = ((*quad)[0].X + (*quad)[2].X) / 2, cy = ((*quad)[0].Y + (*quad)[2].Y) / 2;
    // The offset runs from the target to the centre, as the picture has to move against the view.
    // With the centre at (500, 400) and a press at (700, 400) the document delta is (-200, 0): the
    // picture goes left and the point comes to the middle.
    const PointD delta = NavigatorGeometry::DocumentDeltaToScreen(camera, cx - documentX, cy - documentY);
    ForwardPan(QEvent::MouseButtonPress, {0, 0});
    ForwardPan(QEvent::MouseMove, ToQt(delta));
    ForwardPan(QEvent::MouseButtonRelease, ToQt(delta));
}

void NavigatorView::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    QtUiDispatcher::Guard(
        [&] {
            // The stored canvas and engine can be as old as the last tick, so they are looked up
            // again before the press is judged against them.
            Resolve();
            if (!canvas_ || dragging_ || !engine_) return;
            const CanvasRect thumb = thumbDestination();
            const PointD d = NavigatorGeometry::ControlToDocument({e->position().x(), e->position().y()}, thumb,
                                                                  engine_->CanvasWidth(), engine_->CanvasHeight());
            const auto quad = NavigatorGeometry::ViewportQuad(canvas_->Controller().Camera());
            if (quad && NavigatorGeometry::QuadContains(*quad, d)) {
                dragging_ = true;
                dragStartX_ = d.X, dragStartY_ = d.Y;
                ForwardPan(QEvent::MouseButtonPress, {0, 0});
            } else {
                JumpTo(d.X, d.Y);
            }
        },
        nullptr);
}

void NavigatorView::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (!dragging_ || !canvas_ || !engine_) return;
    QtUiDispatcher::Guard(
        [&] {
            const PointD d =
                NavigatorGeometry::ControlToDocument({e->position().x(), e->position().y()}, thumbDestination(),
                                                     engine_->CanvasWidth(), engine_->CanvasHeight());
            // The rectangle follows the pointer: the view moves the other way.
            const PointD delta = NavigatorGeometry::DocumentDeltaToScreen(canvas_->Controller().Camera(),
                                                                          -(d.X - dragStartX_), -(d.Y - dragStartY_));
            ForwardPan(QEvent::MouseMove, ToQt(delta));
        },
        nullptr);
}

void NavigatorView::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (dragging_) QtUiDispatcher::Guard([&] { EndDrag(); }, nullptr);
}

}  // namespace zamo
