/*
 * Shows a view model's amount and preview switch as a spin box and a check box and keeps both
 * sides in step. Binding::Follow callbacks write the model's values into the boxes with their
 * signals blocked, and the boxes' own signals send the user's changes to the model. The buttons
 * run the model's cancel and apply commands, so the view itself decides nothing about the
 * selection.
 */
#include "app/selection/SelectionModifierDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/i18n/I18nService.h"
#include "shell/selection/SelectionModifierDialogViewModel.h"

namespace zamo {

// The child boxes stop following the model when they go, so they go while
// the model (which this view may hold last) is still there.
SelectionModifierView::~SelectionModifierView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

SelectionModifierView::SelectionModifierView(std::shared_ptr<SelectionModifierDialogViewModel> viewModel,
                                             QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("SelectionModifierView"));
    SelectionModifierDialogViewModel& model = *viewModel_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    root->setSpacing(16);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 8);
    grid->setHorizontalSpacing(12);
    label_ = new QLabel;
    label_->setObjectName(QStringLiteral("AmountLabel"));
    // The model speaks English; the tables give the shown text.
    Binding::FollowLanguage(label_, [this] {
        label_->setText(Binding::ToQt(I18nService::Instance().Translate(viewModel_->AmountLabel())));
    });
    amount_ = new QSpinBox;
    amount_->setObjectName(QStringLiteral("AmountBox"));
    // Set before a value is written: a QSpinBox starts out with the range 0 to 99 and would cut an
    // amount of 250 down to 99.
    amount_->setRange(1, 500);
    amount_->setFixedWidth(120);
    Binding::Follow(amount_, model, "Amount", [this] {
        const QSignalBlocker quiet(amount_);
        // A model amount of 0 shows as 1 and 900 shows as 500. With signals blocked, the bounded
        // number is not sent back to the model.
        amount_->setValue(std::clamp(viewModel_->Amount(), 1, 500));
    });
    connect(amount_, &QSpinBox::valueChanged, this, [this](int value) { viewModel_->SetAmount(value); });
    grid->addWidget(label_, 0, 0, Qt::AlignVCenter);
    grid->addWidget(amount_, 0, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    // The label and the amount box were made without a parent and become children of this view
    // here; the destructor finds them only as its direct children.
    root->addLayout(grid);

    preview_ = new QCheckBox;
    preview_->setObjectName(QStringLiteral("PreviewBox"));
    panel::FollowKey(preview_, "Ui.Preview");
    Binding::Follow(preview_, model, "IsPreviewEnabled", [this] {
        const QSignalBlocker quiet(preview_);
        preview_->setChecked(viewModel_->IsPreviewEnabled());
    });
    connect(preview_, &QCheckBox::toggled, this, [this](bool on) { viewModel_->SetIsPreviewEnabled(on); });
    root->addWidget(preview_);

    QHBoxLayout* buttons =
        dialog::CancelAcceptRow(viewModel_->CancelCommand(), viewModel_->ApplyCommand(), "ApplyButton", "Ui.Apply");
    buttons->setContentsMargins(0, 8, 0, 0);
    root->addLayout(buttons);
}

}  // namespace zamo
