/*
 * Builds one slider row per schema parameter. The sliders and their readouts sit in two parallel
 * vectors, so an index means the same parameter in the model, in sliders_ and in values_. Moving a
 * slider writes to the model and then reads the display text back from it. ValuesChanged carries
 * values the other way, and ErrorChanged drives the error line. The foot buttons only call the
 * model.
 */
#include "app/filters/AdjustmentsDialogView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/filters/AdjustmentDialogParts.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/DoubleSlider.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/filters/AdjustmentsDialogModel.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

// A continuous slider moves in a thousand steps over its range.
constexpr double SliderSteps = 1000;

}  // namespace

AdjustmentsDialogView::AdjustmentsDialogView(std::shared_ptr<AdjustmentsDialogModel> model, QWidget* parent)
    : EditorDialogView(parent), model_(std::move(model)) {
    if (!model_) throw ArgumentNullError("model");
    setObjectName(QStringLiteral("AdjustmentsDialogView"));
    AdjustmentsDialogModel& m = *model_;
    QVBoxLayout* column = adjustment_dialog::Column(this, m.Schema().Title, m.Schema().FilterId);

    for (size_t i = 0; i < m.Count(); ++i) {
        const AdjustmentParam& param = m.Schema().Params[i];
        QLabel* value = adjustment_dialog::ValueRow(this, column, param.Label, i);
        value->setText(Binding::ToQt(m.ValueText(i)));
        // The step is a thousandth of the range: from -100 to 100 it is 0.2.
        auto* slider =
            new DoubleSlider(param.Minimum, param.Maximum, (param.Maximum - param.Minimum) / SliderSteps, this);
        slider->setObjectName(QStringLiteral("AdjustmentSlider%1").arg(i));
        // Works out at 20, a fiftieth of the thousand steps.
        slider->setTickInterval(static_cast<int>(SliderSteps / 50));
        // Set before the connection below, so the starting value is not written back to the model.
        slider->setDoubleValue(m.Value(i));
        slider->setContentsMargins(0, 0, 0, 4);
        column->addWidget(slider);
        sliders_.push_back(slider);
        values_.push_back(value);
        connect(slider, &DoubleSlider::doubleValueChanged, this, [this, i](double v) {
            // The model takes the value first, because the readout on the next line is formatted
            // from what the model then holds.
            model_->SetValue(i, v);
            values_[i]->setText(Binding::ToQt(model_->ValueText(i)));
        });
    }

    // Without an engine there is nothing to preview on, so the box is not created at all.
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
    // An empty error text hides the line again, so a cleared error leaves no gap.
    errorChanged_ = ScopedSubscription(m.ErrorChanged, [this] {
        error_->setText(Binding::ToQt(model_->ApplyError()));
        error_->setVisible(!model_->ApplyError().empty());
    });
    column->addStretch(1);

    adjustment_dialog::AddFoot(
        this, column, [this] { model_->Apply(); }, [this] { model_->Cancel(); }, [this] { model_->ResetValues(); });
    // The sliders and readouts follow values set elsewhere (Reset).
    valuesChanged_ = ScopedSubscription(m.ValuesChanged, [this] {
        for (size_t i = 0; i < sliders_.size(); ++i) {
            // Without the block, each slider would send its value back through SetValue while the
            // model is still announcing the change. It also silences the handler that updates the
            // readout, so the text is set here as well.
            const QSignalBlocker quiet(sliders_[i]);
            sliders_[i]->setDoubleValue(model_->Value(i));
            values_[i]->setText(Binding::ToQt(model_->ValueText(i)));
        }
    });
}

AdjustmentsDialogView::~AdjustmentsDialogView() {
    // Both handlers use this view's widgets, and the shared model may live on after them, so the
    // subscriptions end first.
    errorChanged_.Reset();
    valuesChanged_.Reset();
}

bool AdjustmentsDialogView::CancelOnEscape() {
    // Goes straight to the model, as the Cancel button does, so both ways out behave the same.
    model_->Cancel();
    return true;
}

}  // namespace zamo
