/*
 * Builds the view for removing an artboard: two captioned lists, a validation line and a row with
 * two command buttons, all driven by one shared view model. Values flow from the model to the
 * widgets through Binding::Follow, and row changes flow back through the currentRowChanged
 * connections. Each list is guarded so that a row set from the model is not written back to it.
 * The artboard list is filled once, while the target list is refilled by syncTargets.
 */
#include "app/panels/RemoveArtboardDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/i18n/I18nService.h"
#include "shell/panels/RemoveArtboardDialogViewModel.h"

namespace zamo {
namespace {

// A caption over a list of 132 pixels.
QListWidget* CaptionedList(QVBoxLayout* root, const char* key, const char* name, QWidget* parent) {
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    auto* caption = dialog::PlainLabel(parent);
    panel::FollowKey(caption, key);
    panel::SetPixelSize(caption, 12, true);
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setFixedHeight(132);
    column->addWidget(caption);
    column->addWidget(list);
    root->addLayout(column);
    return list;
}

}  // namespace

// The child widgets stop following the model when they go, so they go while
// the model (which this view may hold last) is still there.
RemoveArtboardView::~RemoveArtboardView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

RemoveArtboardView::RemoveArtboardView(std::shared_ptr<RemoveArtboardDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    // A null model must stop here, since all the code below dereferences it. Because the
    // constructor throws, the destructor body does not run.
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("RemoveArtboardView"));
    RemoveArtboardDialogViewModel& model = *viewModel_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    root->setSpacing(16);

    artboards_ = CaptionedList(root, "Ui.ArtboardToRemove", "ArtboardToRemoveList", this);
    for (const ArtboardChoice& choice : model.RemovableArtboards())
        artboards_->addItem(Binding::ToQt(choice.DisplayName));
    // setCurrentRow emits currentRowChanged, so the blocker keeps the model's own index from
    // coming back as a user choice.
    Binding::Follow(artboards_, model, "SelectedArtboardIndex", [this] {
        const QSignalBlocker quiet(artboards_);
        artboards_->setCurrentRow(viewModel_->SelectedArtboardIndex());
    });
    connect(artboards_, &QListWidget::currentRowChanged, this,
            [this](int row) { viewModel_->SetSelectedArtboardIndex(row); });

    targets_ = CaptionedList(root, "Ui.MoveItsLayersTo", "ArtboardTargetList", this);
    Binding::Follow(targets_, model, "ReassignTargets", [this] { syncTargets(); });
    Binding::Follow(targets_, model, "SelectedTargetIndex", [this] {
        const QSignalBlocker quiet(targets_);
        targets_->setCurrentRow(viewModel_->SelectedTargetIndex());
    });
    // Clearing a list that has a current row reports row -1. The syncing_ test keeps that from
    // overwriting the model's target while syncTargets rebuilds the rows.
    connect(targets_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!syncing_) viewModel_->SetSelectedTargetIndex(row);
    });

    validation_ = dialog::PlainLabel(this);
    validation_->setObjectName(QStringLiteral("ArtboardValidationMessage"));
    validation_->setWordWrap(true);
    // The model speaks English; the tables give the shown text.
    Binding::Follow(validation_, model, "ValidationMessage", [this] {
        // This handler sets both text and visibility, so the line takes up no room in the layout
        // while the model has no message.
        validation_->setText(Binding::ToQt(I18nService::Instance().Translate(viewModel_->ValidationMessage())));
        validation_->setVisible(viewModel_->HasValidationMessage());
    });
    root->addWidget(validation_);

    QHBoxLayout* buttons =
        dialog::CancelAcceptRow(viewModel_->CancelCommand(), viewModel_->ApplyCommand(), "RemoveButton", "Ui.Remove");
    buttons->setContentsMargins(0, 8, 0, 0);
    root->addLayout(buttons);
}

// Rebuilds the rows, then restores the row from the model, because clear() drops it. With target 1
// selected, the list passes through -1 and ends on 1 again, and the model hears of neither step.
void RemoveArtboardView::syncTargets() {
    syncing_ = true;
    targets_->clear();
    for (const ArtboardTargetChoice& target : viewModel_->ReassignTargets())
        targets_->addItem(Binding::ToQt(target.DisplayName));
    targets_->setCurrentRow(viewModel_->SelectedTargetIndex());
    syncing_ = false;
}

}  // namespace zamo
