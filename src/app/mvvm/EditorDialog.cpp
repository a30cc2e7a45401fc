#include "app/mvvm/EditorDialog.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/mvvm/EditorDialogView.h"
#include "core/Errors.h"

namespace zamo {

namespace {

Task<> Awaited(Task<bool> closed) { co_await closed; }

// The size a dialog asked for, grown where its content needs more (a longer
// list, a wordier language): a window never cuts off its texts or buttons.
QSize FittedSize(QWidget* body, QSize asked) {
    QLayout* layout = body ? body->layout() : nullptr;
    if (!layout) return asked;
    const int width = std::max(asked.width(), layout->totalMinimumSize().width());
    const int needed =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalMinimumSize().height();
    return {width, std::max(asked.height(), needed)};
}

}  // namespace

EditorDialog::EditorDialog(QWidget* body, QString title, int width, int height, bool canResize, bool isModal,
                           QObject* parent)
    : QObject(parent),
      body_(body),
      title_(std::move(title)),
      width_(width),
      height_(height),
      canResize_(canResize),
      isModal_(isModal) {
    if (!body) throw ArgumentNullError("body");
    if (auto* view = qobject_cast<EditorDialogView*>(body))
        connect(view, &EditorDialogView::CloseRequested, this, &EditorDialog::CloseRequested);
}

void EditorDialog::Close() {
    if (closed_) return;
    closed_ = true;
    emit Closed();
    TaskSource<bool> source = whenClosed_;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [source]() mutable { source.SetResult(true); }, Qt::QueuedConnection);
}

Task<> EditorDialog::WhenClosed() const { return Awaited(whenClosed_.GetTask()); }

Task<> ShowInWindow(QWidget* owner, EditorDialog* dialog) {
    if (!owner) throw ArgumentNullError("owner");
    if (!dialog) throw ArgumentNullError("dialog");
    if (dialog->IsClosed()) return dialog->WhenClosed();
    QWidget* body = dialog->Body();
    if (auto* view = qobject_cast<EditorDialogView*>(body)) {
        QWidget* focused = QApplication::focusWidget();
        view->CaptureOpenerFocus(focused && focused->window() == owner->window() ? focused : nullptr);
    }
    // A modeless dialog stands on its own and may outlive the owner's focus.
    auto* window = new QDialog(dialog->IsModal() ? owner : nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (body) window->setObjectName(body->objectName());
    window->setWindowTitle(dialog->Title());
    window->setWindowModality(dialog->IsModal() ? Qt::WindowModal : Qt::NonModal);
    const QSize size = FittedSize(body, QSize(dialog->Width(), dialog->Height()));
    window->resize(size);
    window->setMinimumSize(std::min(320, size.width()), std::min(240, size.height()));
    if (!dialog->CanResize()) window->setFixedSize(size);
    if (!dialog->IsModal()) {
        if (QScreen* screen = owner->screen()) {
            QRect frame(QPoint(), window->size());
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    if (body) {
        layout->addWidget(body);
        // Enter presses the dialog's default button wherever the focus sits:
        // a focused other button (Reset, a colour picker) does not take it
        // over, as Qt's auto-default buttons would.
        const QList<QPushButton*> buttons = body->findChildren<QPushButton*>();
        if (std::any_of(buttons.begin(), buttons.end(), [](const QPushButton* b) { return b->isDefault(); }))
            for (QPushButton* button : buttons)
                if (!button->isDefault()) button->setAutoDefault(false);
    }
    QPointer<EditorDialog> guarded(dialog);
    QObject::connect(dialog, &EditorDialog::CloseRequested, window, &QDialog::close);
    QObject::connect(dialog, &EditorDialog::Closed, window, &QDialog::close);
    auto finish = [guarded] {
        if (!guarded) return;
        // The body belongs to its opener, not to the window that showed it.
        if (QWidget* content = guarded->Body()) {
            content->hide();
            content->setParent(nullptr);
        }
        guarded->Close();
    };
    QObject::connect(window, &QDialog::finished, dialog, finish);
    // An owner torn down with the dialog open still ends the dialog.
    QObject::connect(window, &QObject::destroyed, dialog, finish);
    window->show();
    // The dialog takes the keys at once: typing into it must never reach the
    // window beneath, whatever the window manager does about focus.
    window->raise();
    window->activateWindow();
    if (!window->isAncestorOf(QApplication::focusWidget())) {
        if (QWidget* first = window->focusWidget()) first->setFocus(Qt::ActiveWindowFocusReason);
    }
    return dialog->WhenClosed();
}

}  // namespace zamo
