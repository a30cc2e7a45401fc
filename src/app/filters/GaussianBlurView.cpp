/*
 * Shows one filter parameter, the radius at index 0 of a shared model, as a slider with a readout.
 * A slider move writes to the model, and the model's change event then sets slider and readout
 * from the stored value. Apply errors travel the same way into the banner, which is created
 * together with the dialog's foot.
 */
#include "app/filters/GaussianBlurView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/DoubleSlider.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/ToolBalloon.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "shell/filters/FilterParametersDialogViewModel.h"
#include "shell/i18n/CultureNumbers.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

QString GaussianBlurView::RadiusText(double radius) {
    return Binding::ToQt(CultureNumbers::FormatFixed(I18nService::Instance().CurrentLanguage(), radius, 1));
}

GaussianBlurView::GaussianBlurView(std::shared_ptr<FilterParametersDialogViewModel> model, QWidget* parent)
    : EditorDialogView(parent), model_(std::move(model)) {
    // The member is tested, since the parameter is empty after the move.
    if (!model_) throw ArgumentNullError("model");
    setObjectName(QStringLiteral("GaussianBlurView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(10);

    auto* heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("GaussianBlurHeading"));
    panel::FollowKey(heading, "Ui.GaussianBlur");
    dialog::SetHeadingFont(heading);
    column->addWidget(heading);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    auto* caption = new QLabel(this);
    panel::FollowKey(caption, "Ui.RadiusPx");
    radius_ = dialog::Named(new DoubleSlider(MinimumRadius, MaximumRadius, 0.01, this), "RadiusSlider");
    // The starting value is set before the signal is connected, so opening the dialog does not
    // write to the model.
    radius_->setDoubleValue(model_->Value(0));
    radiusText_ = dialog::Named(dialog::PlainLabel(this, RadiusText(model_->Value(0))), "RadiusValueText");
    radiusText_->setFixedWidth(46);
    radiusText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(caption, 0, 0, Qt::AlignVCenter);
    grid->addWidget(radius_, 0, 1, Qt::AlignVCenter);
    grid->addWidget(radiusText_, 0, 2, Qt::AlignVCenter);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    banner_ = dialog::AddFilterDialogFoot(this, column, model_);

    connect(radius_, &DoubleSlider::doubleValueChanged, this, [this](double value) { model_->SetValue(0, value); });
    // The index of the changed parameter is ignored and parameter 0 is read again on any change.
    // The readout is updated here and not by the slider, so it shows what the model holds.
    valueChanged_ = ScopedSubscription(model_->ValueChanged, [this](size_t) {
        radius_->setDoubleValue(model_->Value(0));
        radiusText_->setText(RadiusText(model_->Value(0)));
    });
    errorChanged_ = ScopedSubscription(model_->ApplyErrorChanged,
                                       [this] { banner_->setMessage(Binding::ToQt(model_->ApplyError())); });
}

// The model is shared and may outlive the view, while both handlers reach widgets through this;
// they are detached before anything is torn down.
GaussianBlurView::~GaussianBlurView() {
    valueChanged_.Reset();
    errorChanged_.Reset();
}

bool GaussianBlurView::CancelOnEscape() {
    model_->Cancel();
    return true;
}

}  // namespace zamo
