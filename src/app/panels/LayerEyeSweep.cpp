#include "app/panels/LayerEyeSweep.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "app/mvvm/QtUiDispatcher.h"
#include "app/panels/LayersPanel.h"
#include "shell/panels/LayersViewModel.h"

namespace zamo {

namespace {

bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

}  // namespace

void LayerEyeSweep::Begin(int index) {
    LayerVisibilityDragViewModel& drag = panel_.viewModel().VisibilityDrag();
    QtUiDispatcher::Guard([&] { drag.BeginVisibilityDrag(index); }, nullptr);
    if (!drag.IsVisibilityDragActive() || watching_) return;
    qApp->installEventFilter(this);
    watching_ = true;
}

void LayerEyeSweep::StopWatching() {
    if (!watching_) return;
    qApp->removeEventFilter(this);
    watching_ = false;
}

void LayerEyeSweep::End() {
    StopWatching();
    QtUiDispatcher::Guard([this] { panel_.viewModel().VisibilityDrag().EndVisibilityDrag(); }, nullptr);
}

bool LayerEyeSweep::eventFilter(QObject* watched, QEvent* event) {
    // The view model ended the sweep itself (another document became the
    // active one): nothing is left to follow.
    if (!panel_.viewModel().VisibilityDrag().IsVisibilityDragActive()) {
        StopWatching();
        return false;
    }
    // The events a window receives reach its widgets next; those count.
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!(mouse->buttons() & Qt::LeftButton)) {
                End();
                return false;
            }
            QtUiDispatcher::Guard([&] { panel_.eyeDragged(mouse->globalPosition().toPoint()); }, nullptr);
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            End();
            return true;
        case QEvent::UngrabMouse:
            if (widget == &panel_ || panel_.isAncestorOf(widget)) End();
            return false;
        case QEvent::WindowDeactivate:
            if (widget == panel_.window()) End();
            return false;
        case QEvent::Hide:
            if (widget == &panel_) End();
            return false;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (IsModifierKey(key->key())) return false;
            // Escape only ends the sweep: the key goes no further. The
            // override is claimed so that no window binding takes it first.
            if (key->key() == Qt::Key_Escape) {
                event->accept();
                if (event->type() == QEvent::KeyPress) End();
                return true;
            }
            End();
            return false;
        }
        default: return false;
    }
}

}  // namespace zamo
