#pragma once

#include <QPointer>
#include <QWidget>

namespace zamo {

// The base of every editor dialog's content. The view never knows which host
// shows it: its buttons set the answer and call RequestClose, and the host
// (a window of its own or a card over the editor view) takes it away.
class EditorDialogView : public QWidget {
    Q_OBJECT
public:
    // Remembers the widget that had the keyboard focus when the dialog was
    // opened; none keeps what was remembered before. Called by hosts.
    void CaptureOpenerFocus(QWidget* opener);
    QWidget* OpenerFocus() const { return openerFocus_; }

signals:
    void CloseRequested();

protected:
    explicit EditorDialogView(QWidget* parent = nullptr);

    void RequestClose() { emit CloseRequested(); }
    // Escape answers like Cancel where a view says so (true); the key is
    // then taken.
    virtual bool CancelOnEscape() { return false; }
    // The widget that takes the focus when the dialog is shown, where the
    // first in the tab order would be an answer that loses work.
    void SetInitialFocus(QWidget* widget) { initialFocus_ = widget; }
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Gives the focus back to the remembered widget once, when it is still
    // shown, focusable and inside a window; forgets it either way.
    void RestoreOpenerFocus();

private:
    QPointer<QWidget> openerFocus_;
    QPointer<QWidget> initialFocus_;
};

}  // namespace zamo
