/*
 * Puts the brush library's prompts on screen as editor dialogs and hands each outcome back through
 * a Task. The host builds a view, wraps it in a dialog and gives that to the shared dialog host. A
 * view does not close itself: it asks for it by signal, and the task completes once the dialog has
 * closed. For the name prompt the answer travels in the model shared with the caller, so it
 * outlives the widgets.
 */
#include "app/brush/BrushNameDialog.h"

#include "app/brush/BrushDynamicsDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/documents/FilePrompts.h"
#include "app/mvvm/CommonPrompts.h"
#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/EditorHosts.h"
#include "app/widgets/DialogControls.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/TaskSource.h"

namespace zamo {

namespace {

QString Text(const char* key) { return QString::fromStdString(I18nService::Instance().GetString(key)); }

}  // namespace

BrushNameDialogView::BrushNameDialogView(std::shared_ptr<BrushNameDialogModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    setObjectName(QStringLiteral("BrushNameDialogView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(Text("Ui.Name"), this);
    row->addWidget(label);
    row->addSpacing(12);
    nameBox_ = new QLineEdit(QString::fromStdString(model_->Name), this);
    nameBox_->setObjectName(QStringLiteral("NameBox"));
    nameBox_->setFixedWidth(200);
    row->addWidget(nameBox_);
    row->addStretch(1);
    column->addLayout(row);
    errorText_ = new QLabel(this);
    errorText_->setObjectName(QStringLiteral("ErrorText"));
    errorText_->setWordWrap(true);
    // Plain text keeps characters such as < in a message from being read as markup.
    errorText_->setTextFormat(Qt::PlainText);
    errorText_->setVisible(false);
    column->addWidget(errorText_);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(Text("Ui.Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setFixedWidth(80);
    okButton_ = new QPushButton(Text("Ui.OK"), this);
    okButton_->setObjectName(QStringLiteral("OkButton"));
    okButton_->setFixedWidth(80);
    buttons->addWidget(dialog::FootButtons(this, okButton_, cancel));
    column->addLayout(buttons);
    connect(okButton_, &QPushButton::clicked, this, &BrushNameDialogView::onOk);
    connect(nameBox_, &QLineEdit::returnPressed, this, &BrushNameDialogView::onOk);
    connect(cancel, &QPushButton::clicked, this, &BrushNameDialogView::onCancel);
}

// Selecting the whole name on show lets the first typed character replace the suggestion.
void BrushNameDialogView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    nameBox_->setFocus();
    nameBox_->selectAll();
}

// Escape is accepted here and goes no further up the parent chain; other keys keep the default
// handling.
void BrushNameDialogView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        onCancel();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The text goes into the model first because Accept() takes no argument and works on what the
// model holds. On refusal the dialog stays open with the typed text, and ErrorKey is read after
// the call to fill the error line.
void BrushNameDialogView::onOk() {
    model_->Name = nameBox_->text().toStdString();
    if (model_->Accept()) {
        emit closeRequested();
        return;
    }
    errorText_->setText(QString::fromStdString(I18nService::Instance().GetString(model_->ErrorKey)));
    errorText_->setVisible(true);
}

// The model is told before the close request, since the Closed handler reads Confirmed from it.
void BrushNameDialogView::onCancel() {
    model_->Cancel();
    emit closeRequested();
}

QtBrushDialogHost::QtBrushDialogHost(BrushCardsViewModel& brushes, IBindingSource& names, IEditorDialogHost& host,
                                     QObject* parent)
    : QObject(parent), brushes_(brushes), names_(names), host_(host) {
    brushes_.SetDialogHost(this);
}

// Another host may have been installed since; the check keeps this one from removing it.
QtBrushDialogHost::~QtBrushDialogHost() {
    if (brushes_.DialogHost() == this) brushes_.SetDialogHost(nullptr);
}

Task<bool> QtBrushDialogHost::AskBrushName(std::shared_ptr<BrushNameDialogModel> model) {
    TaskSource<bool> source;
    auto* view = new BrushNameDialogView(model);
    auto* dialog = new EditorDialog(view, Text("Ui.SaveBrush"), 360, 200, false, true, this);
    dialog->setObjectName(QStringLiteral("BrushNameDialog"));
    connect(view, &BrushNameDialogView::closeRequested, dialog, &EditorDialog::Close);
    // Connected before the dialog is shown, so that no close can be missed. The copies of source
    // and model in the handler keep both alive until then, and deleteLater is used because the
    // dialog is still emitting its own signal.
    connect(dialog, &EditorDialog::Closed, this, [source, model, view, dialog]() mutable {
        view->deleteLater();
        dialog->deleteLater();
        source.SetResult(model->Confirmed);
    });
    host_.ShowDialogAsync(dialog);
    return source.GetTask();
}

Task<bool> QtBrushDialogHost::ConfirmDeleteBrush(std::string name) {
    const std::string arguments[] = {name};
    // The view may be destroyed while the coroutine is suspended. The QPointer then reads null,
    // and the answer is no, so nothing is deleted unasked.
    QPointer<ConfirmRemoveView> view = new ConfirmRemoveView(
        QString::fromStdString(I18nService::Instance().GetString("Ui.DeleteTheBrush0", arguments)));
    view->setObjectName(QStringLiteral("ConfirmDeleteBrushView"));
    co_await ShowEditorDialog(host_, view, Text("Ui.DeleteBrush"), ConfirmRemoveView::PreferredWidth,
                              ConfirmRemoveView::PreferredHeight);
    if (!view) co_return false;
    const bool confirmed = view->Confirmed();
    view->deleteLater();
    co_return confirmed;
}

// The task ends when the editor closes, and the value true carries no meaning beyond that. The
// view keeps a pointer to dynamics, which must therefore outlive it.
Task<> QtBrushDialogHost::ShowBrushDynamics(BrushDynamicsViewModel& dynamics) {
    TaskSource<bool> source;
    auto* view = new BrushDynamicsDialogView(&dynamics, &names_);
    auto* dialog = new EditorDialog(view, Text("Ui.BrushTipDynamicsEditor"), 520, 420, false, false, this);
    dialog->setObjectName(QStringLiteral("BrushDynamicsDialog"));
    connect(view, &EditorDialogView::CloseRequested, dialog, &EditorDialog::Close);
    connect(dialog, &EditorDialog::Closed, this, [source, view, dialog]() mutable {
        view->deleteLater();
        dialog->deleteLater();
        source.SetResult(true);
    });
    host_.ShowDialogAsync(dialog);
    co_await source.GetTask();
}

}  // namespace zamo
