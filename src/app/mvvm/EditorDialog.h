#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "shell/mvvm/Task.h"
#include "shell/mvvm/TaskSource.h"

namespace zamo {

// One editor dialog as its opener builds it: the content, a title, a size,
// whether it resizes and whether it is modal. Closing it (once) ends it.
class EditorDialog : public QObject {
    Q_OBJECT
public:
    // Fails with an argument-null error for "body" when there is no content.
    // A body that is an EditorDialogView asks through its own CloseRequested.
    EditorDialog(QWidget* body, QString title, int width, int height, bool canResize, bool isModal,
                 QObject* parent = nullptr);

    QWidget* Body() const { return body_; }
    const QString& Title() const { return title_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool CanResize() const { return canResize_; }
    bool IsModal() const { return isModal_; }
    bool IsClosed() const { return closed_; }

    // Completes the dialog; a second call does nothing.
    void Close();
    // Ends after Close, from the event loop: code awaiting it never runs
    // inside the closing window's own notification.
    Task<> WhenClosed() const;

signals:
    // The content asks to be closed.
    void CloseRequested();
    void Closed();

private:
    QPointer<QWidget> body_;
    QString title_;
    int width_;
    int height_;
    bool canResize_;
    bool isModal_;
    bool closed_ = false;
    TaskSource<bool> whenClosed_;
};

// Shows the dialog in a window of its own, sized as the dialog asks (at
// least min(320, width) × min(240, height)): a modal one owned by `owner`
// and centred on it, a modeless one free-standing. The dialog is closed
// when the window closes, and the other way round; the body is taken out
// of the window again, so the same view can be shown later. Fails with an
// argument-null error naming "owner" or "dialog".
Task<> ShowInWindow(QWidget* owner, EditorDialog* dialog);

}  // namespace zamo
