#include "app/main/CanvasKeyFocus.h"

#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "app/canvas/CanvasView.h"
#include "app/menus/QtKeyChord.h"

namespace zamo {

CanvasKeyFocus::CanvasKeyFocus(QWidget& window, std::function<const EngineService*()> activeDocument)
    : window_(window), activeDocument_(std::move(activeDocument)) {}

CanvasView* CanvasKeyFocus::ActiveCanvas() const { return CanvasView::Shown(window_, activeDocument_()); }

CanvasView* CanvasKeyFocus::CanvasUnderPointer() const {
    for (CanvasView* canvas : window_.findChildren<CanvasView*>())
        if (canvas->isVisible() && canvas->isEnabled() && canvas->underMouse()) return canvas;
    return nullptr;
}

bool CanvasKeyFocus::Typing() const {
    QWidget* focused = QApplication::focusWidget();
    return focused && focused == chosenFocus_ && QtKeyChord::IsTextInput(focused);
}

void CanvasKeyFocus::CanvasShown() {
    QTimer::singleShot(0, &window_, [this] {
        if (!Typing()) FocusCanvas();
    });
}

bool CanvasKeyFocus::FocusCanvas() {
    CanvasView* canvas = ActiveCanvas();
    if (!canvas || !canvas->isEnabled()) return false;
    canvas->setFocus(Qt::OtherFocusReason);
    return true;
}

bool CanvasKeyFocus::RouteKey(QWidget* receiver, QKeyEvent* event) {
    // The canvas's own delivery of a routed key passes its parents on the way
    // up to the window's handler: that is not routed again.
    if (routing_ || !receiver || receiver->window() != &window_) return false;
    if (QtKeyChord::IsTextInput(QApplication::focusWidget())) return false;
    CanvasView* canvas = CanvasUnderPointer();
    if (!canvas || canvas == receiver || canvas->isAncestorOf(receiver)) return false;
    // The canvas takes the focus, so that the release and the keys after it
    // come to it directly.
    canvas->setFocus(Qt::OtherFocusReason);
    routing_ = true;
    QCoreApplication::sendEvent(canvas, event);
    routing_ = false;
    event->accept();
    return true;
}

void CanvasKeyFocus::FocusArrived(QWidget* widget, Qt::FocusReason reason) {
    if (!widget || widget->window() != &window_) return;
    const QPointer<CanvasView> lastCanvas = std::exchange(focusedCanvas_, qobject_cast<CanvasView*>(widget));
    // The toolkit hands the focus back when the window is activated again
    // (a dialog closed) and when a menu or popup closed, and passes it on
    // when the focused canvas hides; a pressed button takes it on its own.
    const bool passedOn = lastCanvas && lastCanvas != widget && !lastCanvas->isVisible();
    const bool handedBack = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || passedOn;
    const bool pressedButton = reason == Qt::MouseFocusReason && qobject_cast<QAbstractButton*>(widget);
    if (!handedBack && !pressedButton) {
        chosenFocus_ = widget;
        return;
    }
    if (qobject_cast<CanvasView*>(widget)) return;
    if (handedBack && Typing()) return;
    // After the event that moved the focus, and only if it stayed there.
    QPointer<QWidget> arrived(widget);
    QTimer::singleShot(0, &window_, [this, arrived] {
        if (arrived && arrived->hasFocus()) FocusCanvas();
    });
}

}  // namespace zamo
