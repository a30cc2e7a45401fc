#include "app/filters/AdjustmentsDialogView.h"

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
#include "core/Errors.h"
#include "shell/filters/AdjustmentsDialogModel.h"
#include "shell/i18n/AdjustmentTitles.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

// A text the model holds in English, shown in the current language.
void FollowEnglish(QLabel* label, std::string english) {
    Binding::FollowLanguage(
        label, [label, english] { label->setText(Binding::ToQt(I18nService::Instance().Translate(english))); });
}

void FollowTitle(QLabel* label, const AdjustmentSchema& schema) {
    Binding::FollowLanguage(label, [label, id = schema.FilterId, english = schema.Title] {
        label->setText(Binding::ToQt(AdjustmentTitles::Resolve(id, english)));
    });
}

// A continuous slider moves in a thousand steps over its range.
constexpr double SliderSteps = 1000;

}  // namespace

AdjustmentsDialogView::AdjustmentsDialogView(std::shared_ptr<AdjustmentsDialogModel> model, QWidget* parent)
    : EditorDialogView(parent), model_(std::move(model)) {
    if (!model_) throw ArgumentNullError("model");
    setObjectName(QStringLiteral("AdjustmentsDialogView"));
    AdjustmentsDialogModel& m = *model_;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    QLabel* title = dialog::Named(dialog::PlainLabel(this), "AdjustmentTitle");
    dialog::SetHeadingFont(title);
    title->setContentsMargins(0, 0, 0, 12);
    FollowTitle(title, m.Schema());
    column->addWidget(title);

    for (size_t i = 0; i < m.Count(); ++i) {
        const AdjustmentParam& param = m.Schema().Params[i];
        auto* row = new QGridLayout;
        row->setContentsMargins(0, 6, 0, 2);
        QLabel* caption = dialog::Named(dialog::PlainLabel(this), ("AdjustmentCaption" + std::to_string(i)).c_str());
        FollowEnglish(caption, param.Label);
        QLabel* value = dialog::Named(dialog::PlainLabel(this, Binding::ToQt(m.ValueText(i))),
                                      ("AdjustmentValue" + std::to_string(i)).c_str());
        QFont strong = value->font();
        strong.setWeight(QFont::Medium);
        value->setFont(strong);
        value->setStyleSheet(QStringLiteral("color: #6495ED;"));
        row->addWidget(caption, 0, 0);
        row->addWidget(value, 0, 1, Qt::AlignRight);
        row->setColumnStretch(0, 1);
        column->addLayout(row);
        auto* slider =
            new DoubleSlider(param.Minimum, param.Maximum, (param.Maximum - param.Minimum) / SliderSteps, this);
        slider->setObjectName(QStringLiteral("AdjustmentSlider%1").arg(i));
        slider->setTickInterval(static_cast<int>(SliderSteps / 50));
        slider->setDoubleValue(m.Value(i));
        slider->setContentsMargins(0, 0, 0, 4);
        column->addWidget(slider);
        sliders_.push_back(slider);
        values_.push_back(value);
        connect(slider, &DoubleSlider::doubleValueChanged, this, [this, i](double v) {
            model_->SetValue(i, v);
            values_[i]->setText(Binding::ToQt(model_->ValueText(i)));
        });
    }

    if (m.HasEngine()) {
        auto* preview = new QCheckBox(this);
        preview->setObjectName(QStringLiteral("LivePreviewCheck"));
        panel::FollowKey(preview, "Ui.LivePreview");
        preview->setChecked(m.IsPreviewEnabled());
        column->addSpacing(10);
        column->addWidget(preview);
        column->addSpacing(6);
        connect(preview, &QCheckBox::toggled, this, [this](bool on) { model_->SetPreviewEnabled(on); });
    }

    // A failed application is told here; the dialog stays open.
    error_ = dialog::ErrorLine(this, 11);
    column->addWidget(error_);
    errorChanged_ = ScopedSubscription(m.ErrorChanged, [this] {
        error_->setText(Binding::ToQt(model_->ApplyError()));
        error_->setVisible(!model_->ApplyError().empty());
    });
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 14, 0, 0);
    QPushButton* apply = dialog::KeyedButton(this, "ApplyButton", "Ui.Apply", 85);
    QPushButton* cancel = dialog::KeyedButton(this, "CancelButton", "Ui.Cancel", 85);
    buttons->addWidget(dialog::FootButtons(this, apply, cancel));
    column->addLayout(buttons);
    connect(apply, &QPushButton::clicked, this, [this] { model_->Apply(); });
    connect(cancel, &QPushButton::clicked, this, [this] { model_->Cancel(); });
}

AdjustmentsDialogView::~AdjustmentsDialogView() { errorChanged_.Reset(); }

bool AdjustmentsDialogView::CancelOnEscape() {
    model_->Cancel();
    return true;
}

}  // namespace zamo
