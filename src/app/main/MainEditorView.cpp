/*
 * Shows the workspace frame over the whole widget and keeps a hidden overlay with a dialog card
 * above it. A dialog goes to a window of its own when the view sits inside another window.
 * Otherwise ShowOverlay moves the dialog's body into the card and remembers the dialog in shown_,
 * and EndOverlay undoes both when the dialog closes. The overlay is in no layout, so its geometry
 * is set by hand on showing and on each resize.
 */
#include "app/main/MainEditorView.h"

#include <QFrame>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/canvas/PresentationDiagnostics.h"
#include "app/main/MainWindow.h"
#include "app/main/WorkspaceChrome.h"
#include "app/main/WorkspaceHost.h"
#include "app/menus/QtKeyChord.h"
#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/ViewModelBinding.h"
#include "core/Errors.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ICommand.h"

namespace zamo {

namespace {

constexpr int CardMaxWidth = 1100;
constexpr int CardMaxHeight = 860;

}  // namespace

MainEditorView::MainEditorView(MainViewModel& viewModel, QWidget* parent) : QWidget(parent), viewModel_(viewModel) {
    setObjectName(QStringLiteral("MainEditorView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    chrome_ = new WorkspaceChrome(viewModel, viewModel.Features().DockFeature(), MenuHost::EditorView, this);
    InstallWorkspaceViews(*chrome_, viewModel);
    layout->addWidget(chrome_);

    // Left out of the layout on purpose: a managed widget would get a place below the frame
    // instead of covering it.
    overlay_ = new QWidget(this);
    overlay_->setObjectName(QStringLiteral("DialogOverlay"));
    overlay_->setAutoFillBackground(true);
    overlay_->hide();
    card_ = new QFrame(overlay_);
    card_->setObjectName(QStringLiteral("DialogCard"));
    card_->setFrameShape(QFrame::Box);
    card_->setAutoFillBackground(true);
    auto* cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(card_);
    // ShowOverlay looks this slot up by its object name.
    content->setObjectName(QStringLiteral("DialogContent"));
    new QVBoxLayout(content);
    content->layout()->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(content);
    UpdateWindowHost();
}

// 0x66 is 102 of 255, an alpha of 40 %.
QColor MainEditorView::OverlayScrim(bool isModal) { return isModal ? QColor(0, 0, 0, 0x66) : QColor(Qt::transparent); }

void MainEditorView::UpdateWindowHost() {
    // The frame drives the window only when the view lives in the main window.
    chrome_->SetWindowHost(qobject_cast<MainWindow*>(window()));
}

bool MainEditorView::event(QEvent* event) {
    // A new parent can mean another top-level window. When an ancestor moves instead, no
    // ParentChange comes here, and the next Show catches up.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) UpdateWindowHost();
    return QWidget::event(event);
}

void MainEditorView::keyPressEvent(QKeyEvent* event) {
    const KeyChord chord = QtKeyChord::FromEvent(*event);
    // Key events come here only when the focused child has not accepted them, so a text box that
    // takes a capital V keeps it. If the command is missing or cannot run, the key goes on to the
    // base class.
    if (chord.Key == "V" && chord.Shift && !chord.Ctrl && !chord.Alt) {
        ICommand* viewer = viewModel_.FindCommand("OpenViewerCommand");
        if (viewer && viewer->CanExecute({})) {
            Binding::Guarded(viewModel_, [&] { viewer->Execute({}); });
            event->accept();
            return;
        }
    }
    if (chord.Key == "F12" && chord.Ctrl && chord.Shift) {
        PresentationDiagnostics::CaptureShownCanvas(*this, viewModel_.Context());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainEditorView::ShowDialogAsync(EditorDialog* dialog) {
    if (!dialog) throw ArgumentNullError("dialog");
    // Inside a window of its own (the main window included): a separate
    // window owned by it. A bare view, with no window around it, shows a card.
    if (window() != this) {
        ShowInWindow(window(), dialog);
        return;
    }
    ShowOverlay(dialog);
}

void MainEditorView::ShowOverlay(EditorDialog* dialog) {
    if (shown_ && shown_ != dialog) disconnect(shown_, nullptr, this, nullptr);
    shown_ = dialog;
    QWidget* content = card_->findChild<QWidget*>(QStringLiteral("DialogContent"));
    if (QWidget* body = dialog->Body()) {
        content->layout()->addWidget(body);
        // EndOverlay hides a body explicitly, and such a widget stays hidden in its new parent
        // until it is shown again.
        body->show();
    }
    // This signal only asks the dialog to close; the overlay goes away on Closed.
    connect(dialog, &EditorDialog::CloseRequested, this, [dialog] { dialog->Close(); });
    connect(dialog, &EditorDialog::Closed, this, [this, dialog] { EndOverlay(dialog); });
    // A dialog asking for 1300 × 700 gets a card of 1100 × 700.
    card_->setFixedSize(std::min(dialog->Width(), CardMaxWidth), std::min(dialog->Height(), CardMaxHeight));
    QPalette palette = overlay_->palette();
    palette.setColor(QPalette::Window, OverlayScrim(dialog->IsModal()));
    overlay_->setPalette(palette);
    // Without a scrim the workspace around a non-modal card stays usable.
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents, !dialog->IsModal());
    card_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    overlay_->setGeometry(rect());
    // Needs the overlay's new size from the line before: in a 1600 × 1000 view, a 1100 × 860 card
    // lands at (250, 70).
    card_->move((overlay_->width() - card_->width()) / 2, (overlay_->height() - card_->height()) / 2);
    overlay_->show();
    overlay_->raise();
    // A dialog that closed before the connections were made sends no Closed to them, so it is
    // ended here.
    if (dialog->IsClosed()) EndOverlay(dialog);
}

void MainEditorView::EndOverlay(EditorDialog* dialog) {
    // Comes first so that the Close below cannot lead back into this method through Closed.
    disconnect(dialog, nullptr, this, nullptr);
    if (shown_ == dialog) {
        overlay_->hide();
        if (QWidget* body = dialog->Body()) {
            body->hide();
            // Takes the body out of the card, which would otherwise delete it as its child.
            body->setParent(nullptr);
        }
        shown_ = nullptr;
    }
    // Also reached with a dialog that is already closed, so Close has to bear a repeated call.
    dialog->Close();
}

void MainEditorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    overlay_->setGeometry(rect());
    card_->move((overlay_->width() - card_->width()) / 2, (overlay_->height() - card_->height()) / 2);
}

}  // namespace zamo
