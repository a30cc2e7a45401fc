/*
 * Lays out a filter dialog as one vertical stack of widgets tied to a shared view model. A user's
 * edit goes through a setter to the model; a model change comes back through a binding that reads
 * the value again. The widgets' lambdas reach the model through viewModel_, so the destructor
 * removes the widgets while that member is still alive.
 */
#include "app/filters/DistortFilterView.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/mvvm/BoundControls.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/ClampingNumberBox.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/filters/DistortFilterDialogViewModel.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

constexpr int MinAmount = 1;
constexpr int MaxAmount = 200;

}  // namespace

// Qt would delete the children only in the base destructor, after viewModel_ has been released.
// Deleting the direct children here takes their own children along and ends their bindings while
// the model can still be reached.
DistortFilterView::~DistortFilterView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

DistortFilterView::DistortFilterView(std::shared_ptr<DistortFilterDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("DistortFilterView"));
    DistortFilterDialogViewModel& model = *viewModel_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(18, 18, 18, 18);
    root->setSpacing(10);

    QLabel* heading = dialog::PlainLabel(this);
    heading->setObjectName(QStringLiteral("DistortHeading"));
    panel::SetPixelSize(heading, 14, true);
    Binding::FollowLanguage(heading, [this, heading] {
        heading->setText(Binding::ToQt(I18nService::Instance().Translate(viewModel_->Title())));
    });
    root->addWidget(heading);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    QLabel* label = dialog::PlainLabel(this);
    label->setObjectName(QStringLiteral("AmountLabel"));
    Binding::FollowLanguage(label, [this, label] {
        label->setText(Binding::ToQt(I18nService::Instance().Translate(viewModel_->AmountLabel())));
    });
    // The box has no parent until its grid joins root below. That step gives it to this view, and
    // so puts it among the direct children the destructor deletes.
    auto* amount = new ClampingNumberBox<QSpinBox>;
    amount->setObjectName(QStringLiteral("AmountBox"));
    amount->setRange(MinAmount, MaxAmount);
    Binding::Follow(amount, model, "Amount", [this, amount] {
        // With signals blocked, the clamp affects just the display: a model amount of 250 shows as
        // 200 and the model keeps 250.
        const QSignalBlocker quiet(amount);
        amount->setValue(std::clamp(viewModel_->Amount(), MinAmount, MaxAmount));
    });
    // Connected after setRange on purpose: a spin box starts at 0, so the range moves it to 1, and
    // that move must not reach the model as an edit.
    connect(amount, &QSpinBox::valueChanged, this, [this](int value) { viewModel_->SetAmount(value); });
    grid->addWidget(label, 0, 0, Qt::AlignVCenter);
    grid->addWidget(amount, 0, 1);
    grid->setColumnStretch(1, 1);
    root->addLayout(grid);

    // Read once, while the dialog is built. A later change of this answer adds or removes no check
    // boxes.
    if (model.ShowAxisControls()) {
        root->addWidget(dialog::BoundCheck(
            this, model, "Horizontal", "HorizontalCheck", "Ui.HorizontalShift",
            [this] { return viewModel_->Horizontal(); }, [this](bool on) { viewModel_->SetHorizontal(on); }));
        root->addWidget(dialog::BoundCheck(
            this, model, "Reverse", "ReverseCheck", "Ui.ReverseDirection", [this] { return viewModel_->Reverse(); },
            [this](bool on) { viewModel_->SetReverse(on); }));
    }
    QCheckBox* preview = dialog::BoundCheck(
        this, model, "IsPreviewEnabled", "PreviewCheck", "Ui.LivePreviewOnCanvas",
        [this] { return viewModel_->IsPreviewEnabled(); }, [this](bool on) { viewModel_->SetIsPreviewEnabled(on); });
    panel::SetPixelSize(preview, 13, true);
    root->addWidget(preview);
    root->addWidget(dialog::BlockedBanner(this, model, "ApplyError", [this] { return viewModel_->ApplyError(); }));
    root->addStretch(1);
    QHBoxLayout* buttons = dialog::CancelAcceptRow(viewModel_->CancelCommand(), viewModel_->ApplyCommand(),
                                                   "ApplyButton", "Ui.Apply", [this] { viewModel_->ResetValues(); });
    buttons->setContentsMargins(0, 8, 0, 0);
    root->addLayout(buttons);
}

}  // namespace zamo
