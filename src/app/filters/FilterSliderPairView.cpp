/*
 * Builds a dialog of two captioned sliders with readouts from a constant Spec, over the first two
 * values of a filter model. Moving a slider writes to the model, and the model's ValueChanged then
 * refreshes both readouts and, if the change came from elsewhere, the handle as well. The two
 * concrete views add nothing but their Spec. A change of language rewrites the readouts too, since
 * their number format depends on it.
 */
#include "app/filters/FilterSliderPairView.h"

#include <cmath>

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
#include "shell/filters/FilterParametersDialogViewModel.h"
#include "shell/i18n/CultureNumbers.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

// Fine enough that the user can stop anywhere a readout can tell apart.
constexpr double SliderResolution = 0.001;

}  // namespace

// The order of the entries matters: the first slider edits the row's parameter 0, the second
// parameter 1. The base class keeps a reference to this object, not a copy, so a Spec must outlive
// its views, as a static one does.
const FilterSliderPairView::Spec OilPaintView::Layout = {
    "OilPaintView",
    "Ui.OilPaint",
    {{{"RadiusSlider", "Ui.RadiusPx", "RadiusValueText", 1, 30},
      {"LevelsSlider", "Ui.IntensityLevels", "LevelsValueText", 2, 255}}},
    0};

const FilterSliderPairView::Spec UnsharpMaskView::Layout = {
    "UnsharpMaskView",
    "Ui.UnsharpMask",
    {{{"RadiusSlider", "Ui.RadiusPx", "RadiusValueText", 0.1, 25},
      {"AmountSlider", "Ui.Amount", "AmountValueText", 0, 5}}},
    1};

OilPaintView::OilPaintView(std::shared_ptr<FilterParametersDialogViewModel> model, QWidget* parent)
    : FilterSliderPairView(Layout, std::move(model), parent) {}

UnsharpMaskView::UnsharpMaskView(std::shared_ptr<FilterParametersDialogViewModel> model, QWidget* parent)
    : FilterSliderPairView(Layout, std::move(model), parent) {}

FilterSliderPairView::FilterSliderPairView(const Spec& spec, std::shared_ptr<FilterParametersDialogViewModel> model,
                                           QWidget* parent)
    : EditorDialogView(parent), spec_(spec), model_(std::move(model)) {
    if (!model_) throw ArgumentNullError("model");
    // Each slider reads the model at its own index, so too short a row is refused here. A longer
    // row is accepted, and its further parameters get no slider.
    if (model_->Count() < spec_.Sliders.size()) throw ArgumentError("The filter has fewer parameters than sliders.");
    setObjectName(QLatin1String(spec_.ViewName));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(10);

    auto* heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("FilterDialogHeading"));
    panel::FollowKey(heading, spec_.TitleKey);
    dialog::SetHeadingFont(heading);
    column->addWidget(heading);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    for (size_t i = 0; i < spec_.Sliders.size(); ++i) {
        const SliderSpec& s = spec_.Sliders[i];
        auto* caption = new QLabel(this);
        panel::FollowKey(caption, s.LabelKey);
        sliders_[i] = dialog::Named(new DoubleSlider(s.Minimum, s.Maximum, SliderResolution, this), s.Name);
        // Set before the signal is connected, so that loading the value does not write it back to
        // the model.
        sliders_[i]->setDoubleValue(model_->Value(i));
        readouts_[i] = dialog::Named(dialog::PlainLabel(this), s.ReadoutName);
        readouts_[i]->setFixedWidth(46);
        readouts_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont small = readouts_[i]->font();
        small.setPixelSize(12);
        readouts_[i]->setFont(small);
        const int row = static_cast<int>(i);
        grid->addWidget(caption, row, 0, Qt::AlignVCenter);
        grid->addWidget(sliders_[i], row, 1, Qt::AlignVCenter);
        grid->addWidget(readouts_[i], row, 2, Qt::AlignVCenter);
        // The flag is up just while SetValue runs, so it works for a ValueChanged raised inside
        // that call. During that time neither handle is moved, not even for a change to the other
        // parameter.
        connect(sliders_[i], &DoubleSlider::doubleValueChanged, this, [this, i](double value) {
            fromSlider_ = true;
            model_->SetValue(i, value);
            fromSlider_ = false;
        });
    }
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    UpdateReadouts();

    // Must come before the error subscription below, whose handler uses banner_ without a check.
    banner_ = dialog::AddFilterDialogFoot(this, column, model_);

    // The index may belong to a parameter without a slider, hence the bounds test; the readouts
    // are refreshed in either case.
    valueChanged_ = ScopedSubscription(model_->ValueChanged, [this](size_t index) {
        if (index < sliders_.size() && !fromSlider_) sliders_[index]->setDoubleValue(model_->Value(index));
        UpdateReadouts();
    });
    errorChanged_ = ScopedSubscription(model_->ApplyErrorChanged,
                                       [this] { banner_->setMessage(Binding::ToQt(model_->ApplyError())); });
    languageChanged_ = ScopedSubscription(I18nService::Instance().LanguageChanged, [this] { UpdateReadouts(); });
}

// The handlers capture this view and write to its widgets, while the language service is shared
// and does not end with the dialog. They are cut off before anything they use goes away.
FilterSliderPairView::~FilterSliderPairView() {
    valueChanged_.Reset();
    errorChanged_.Reset();
    languageChanged_.Reset();
}

void FilterSliderPairView::UpdateReadouts() {
    // Whole-number parameters show what the filter takes, the rounded value.
    const std::string& language = I18nService::Instance().CurrentLanguage();
    for (size_t i = 0; i < readouts_.size(); ++i) {
        // nearbyint in the default rounding mode sends halves to the even neighbour: 6.5 reads 6
        // and 7.5 reads 8. With one decimal, 2.34 reads as 2.3 in the language's format.
        const double value = model_->Value(i);
        readouts_[i]->setText(Binding::ToQt(spec_.Decimals == 0
                                                ? CultureNumbers::FormatFixed(language, std::nearbyint(value), 0)
                                                : CultureNumbers::FormatFixed(language, value, spec_.Decimals)));
    }
}

// Escape goes through the model's Cancel, so the model itself learns that the dialog was given up.
bool FilterSliderPairView::CancelOnEscape() {
    model_->Cancel();
    return true;
}

}  // namespace zamo
