/*
 * Handles keys and focus for a dialog's content: Escape is offered to the CancelOnEscape hook,
 * showing the view applies a chosen initial focus, and the opener's focus is kept until it is
 * given back. Both remembered widgets are QPointers, so one deleted meanwhile reads as null.
 */
#include "app/mvvm/EditorDialogView.h"

#include <QKeyEvent>

namespace zamo {

EditorDialogView::EditorDialogView(QWidget* parent) : QWidget(parent) {}

void EditorDialogView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && CancelOnEscape()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EditorDialogView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown inside its window: the window hands this widget the focus when
    // it becomes active.
    if (initialFocus_) initialFocus_->setFocus(Qt::OtherFocusReason);
}

void EditorDialogView::CaptureOpenerFocus(QWidget* opener) {
    if (opener) openerFocus_ = opener;
}

void EditorDialogView::RestoreOpenerFocus() {
    QWidget* opener = openerFocus_;
    // Cleared ahead of the checks, so a second call finds no opener and leaves the focus alone.
    openerFocus_.clear();
    if (!opener || !opener->isVisible() || !opener->isEnabled() || opener->focusPolicy() == Qt::NoFocus) return;
    QWidget* top = opener->window();
    if (!top || !top->isWindow() || !top->isVisible()) return;
    opener->setFocus(Qt::OtherFocusReason);
}

}  // namespace zamo
