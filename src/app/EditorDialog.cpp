/*
 * Keeps a dialog's content and settings apart from the window that shows it, and can show them in
 * a QDialog. Closing works both ways: finishing the window closes the dialog, and the dialog's
 * Closed signal closes the window, with closed_ ending the round trip.
 */
#include "app/EditorDialog.h"

#include <QDialog>
#include <QVBoxLayout>

namespace zamo {

EditorDialog::EditorDialog(QWidget* body, QString title, int width, int height, bool canResize, bool isModal,
                           QObject* parent)
    : QObject(parent),
      body_(body),
      title_(std::move(title)),
      width_(width),
      height_(height),
      canResize_(canResize),
      isModal_(isModal) {}

void EditorDialog::Close() {
    if (closed_) return;
    // Set before the signal, so a slot that leads back into Close returns at once.
    closed_ = true;
    emit Closed();
}

void ShowInWindow(QWidget* owner, EditorDialog* dialog) {
    if (dialog->IsClosed()) return;
    auto* window = new QDialog(owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(dialog->Title());
    window->setWindowModality(dialog->IsModal() ? Qt::WindowModal : Qt::NonModal);
    window->resize(dialog->Width(), dialog->Height());
    window->setMinimumSize(std::min(320, dialog->Width()), std::min(240, dialog->Height()));
    if (!dialog->CanResize()) window->setFixedSize(dialog->Width(), dialog->Height());
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    if (QWidget* body = dialog->Body()) layout->addWidget(body);
    QPointer<EditorDialog> guarded(dialog);
    QObject::connect(dialog, &EditorDialog::CloseRequested, window, &QDialog::close);
    QObject::connect(dialog, &EditorDialog::Closed, window, &QDialog::close);
    QObject::connect(window, &QDialog::finished, dialog, [guarded] {
        // The window deletes itself on close and would take its child widgets along, so the body
        // is unparented before Close tells the listeners.
        if (!guarded) return;
        // The body belongs to its opener, not to the window that showed it.
        if (QWidget* body = guarded->Body()) body->setParent(nullptr);
        guarded->Close();
    });
    window->show();
}

}  // namespace zamo
