/*
 * Keeps the widget it is handed and later gives it the keyboard focus back, provided it is still
 * visible, enabled and focusable in a visible window.
 */
#include "app/EditorDialogView.h"

namespace zamo {

EditorDialogView::EditorDialogView(QWidget* parent) : QWidget(parent) {}

void EditorDialogView::CaptureOpenerFocus(QWidget* opener) {
    if (opener) openerFocus_ = opener;
}

void EditorDialogView::RestoreOpenerFocus() {
    QWidget* opener = openerFocus_;
    // Cleared before the checks, so one capture serves one attempt.
    openerFocus_.clear();
    if (!opener || !opener->isVisible() || !opener->isEnabled() || opener->focusPolicy() == Qt::NoFocus) return;
    QWidget* top = opener->window();
    if (!top || !top->isWindow() || !top->isVisible()) return;
    opener->setFocus(Qt::OtherFocusReason);
}

}  // namespace zamo
