/*
 * Builds a small dialog for one number: label, number box, hint, validation line and the Cancel
 * and Apply buttons. The view keeps no value of its own. A change in the box goes to the model
 * through SetValue, and Binding::Follow brings the model's Value and ValidationMessage back into
 * the widgets. Cancel and Apply are the model's own commands, so closing and applying are decided
 * there.
 */
#include "app/preferences/PathNumberView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/i18n/I18nService.h"
#include "shell/preferences/PathNumberDialogViewModel.h"

namespace zamo {
namespace {

QString Shown(const std::string& english) { return Binding::ToQt(I18nService::Instance().Translate(english)); }

}  // namespace

// The child widgets stop following the model when they go, so they go while
// the model (which this view may hold last) is still there.
PathNumberView::~PathNumberView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

PathNumberView::PathNumberView(std::shared_ptr<PathNumberDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    // The parameter has been moved from by now, so the check has to look at the member.
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("PathNumberView"));
    PathNumberDialogViewModel& model = *viewModel_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    root->setSpacing(12);

    auto* row = new QHBoxLayout;
    auto* label = dialog::PlainLabel(this, Shown(model.FieldLabel()));
    label->setContentsMargins(0, 0, 12, 0);
    row->addWidget(label);
    box_ = new TrimmedNumberBox(this);
    box_->setObjectName(QStringLiteral("PathNumberBox"));
    // The range is set before any value, because a spin box clamps what setValue gets and its
    // default range ends at 99.99.
    box_->setRange(model.Minimum(), PathNumberDialogViewModel::Maximum);
    box_->setSingleStep(1);
    box_->setFixedWidth(140);
    Binding::Follow(box_, model, "Value", [this] {
        // Without the blocker, showing the model's value would fire valueChanged and send that
        // value straight back through SetValue.
        const QSignalBlocker quiet(box_);
        box_->setValue(viewModel_->Value());
    });
    connect(box_, &QDoubleSpinBox::valueChanged, this, [this](double value) { viewModel_->SetValue(value); });
    row->addWidget(box_);
    row->addStretch();
    root->addLayout(row);

    auto* hint = dialog::PlainLabel(this, Shown(model.Hint()));
    hint->setWordWrap(true);
    panel::SetPixelSize(hint, 11);
    root->addWidget(hint);

    validation_ = dialog::PlainLabel(this);
    validation_->setObjectName(QStringLiteral("PathNumberValidationMessage"));
    validation_->setWordWrap(true);
    panel::SetPixelSize(validation_, 11);
    Binding::Follow(validation_, model, "ValidationMessage", [this] {
        validation_->setText(Shown(viewModel_->ValidationMessage()));
        // A hidden widget takes no room in the layout, so the line leaves no gap while there is no
        // message.
        validation_->setVisible(viewModel_->HasValidationMessage());
    });
    root->addWidget(validation_);

    QHBoxLayout* buttons =
        dialog::CancelAcceptRow(viewModel_->CancelCommand(), viewModel_->ApplyCommand(), "ApplyButton", "Ui.Apply");
    buttons->setContentsMargins(0, 4, 0, 0);
    root->addLayout(buttons);
    SetInitialFocus(box_);
}

}  // namespace zamo
