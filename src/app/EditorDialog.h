#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace zamo {

// One editor dialog as its opener builds it: the content, a title, a size,
// whether it resizes and whether it is modal. Closing it (once) ends it.
class EditorDialog : public QObject {
    Q_OBJECT
public:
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
};

// Shows the dialog in a separate window owned by `owner`, sized as the dialog
// asks (at least min(320, width) × min(240, height)), modal to the owner or
// free; the dialog is closed when the window closes, and the other way round.
void ShowInWindow(QWidget* owner, EditorDialog* dialog);

}  // namespace zamo
