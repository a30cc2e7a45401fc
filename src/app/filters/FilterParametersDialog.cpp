/*
 * Turns a filter row's parameter list into a grid of editors and keeps them in step with a view
 * model. An edit sends the parameter's index and new value to the model; the model's ValueChanged
 * brings an index back to Sync, which rewrites that parameter's widgets with their signals
 * blocked, so the refresh does not count as another edit. editors_ and sliders_ run parallel to
 * the row's parameters, so one index finds the parameter, its value and its widgets.
 */
#include "app/filters/FilterParametersDialog.h"

#include <cmath>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/ClampingNumberBox.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/ToolBalloon.h"
#include "core/Errors.h"
#include "shell/filters/FilterParametersDialogViewModel.h"

namespace zamo {

namespace {

// A float parameter's slider moves in a thousand steps over its range; an
// integer one in whole units.
constexpr int FloatSteps = 1000;

bool IsFloat(const FilterParam& param) { return param.Type == FilterParamType::Float; }

// Sliders start at 0, so the minimum is taken off: an integer parameter from -10 to 10 gets
// positions 0 to 20.
int SliderMaximum(const FilterParam& param) {
    return IsFloat(param) ? FloatSteps : static_cast<int>(param.Max - param.Min);
}

// Rounds to the nearest position: a float of 1.25 in 0 to 5 lands on 250, an integer parameter of
// 7 in 1 to 30 on 6. A float range of no width gives 0 instead of dividing by zero.
int ToSlider(const FilterParam& param, double value) {
    const double span = param.Max - param.Min;
    if (!IsFloat(param)) return static_cast<int>(std::lround(value - param.Min));
    return span > 0 ? static_cast<int>(std::lround((value - param.Min) / span * FloatSteps)) : 0;
}

// The inverse of ToSlider, up to its rounding. The span is multiplied by the position first, so
// the division is not done on two integers, which would give 0 for each position below the last.
// Position 500 in 0.1 to 25 gives 12.55.
double FromSlider(const FilterParam& param, int position) {
    if (!IsFloat(param)) return param.Min + position;
    return param.Min + (param.Max - param.Min) * position / FloatSteps;
}

}  // namespace

// A translatable key wins over a literal label, and the catalogue name is the last resort. The
// ellipsis is a single character, so chopping one is enough; three separate dots would stay.
QString FilterParametersView::TitleOf(const FilterRow& row) {
    QString title = !row.Menu.LabelKey.empty()  ? Binding::Localised(row.Menu.LabelKey)
                    : !row.Menu.Literal.empty() ? Binding::ToQt(row.Menu.Literal)
                                                : Binding::ToQt(row.Name);
    if (title.endsWith(QChar(0x2026))) title.chop(1);
    return title;
}

// A fixed part plus 44 for each parameter: three parameters give 130 + 132 = 262.
int FilterParametersView::HeightFor(const FilterRow& row) { return 130 + 44 * static_cast<int>(row.Params.size()); }

// The child boxes stop following the model when they go, so they go while
// the model (which this view may hold last) is still there.
FilterParametersView::~FilterParametersView() {
    // The subscriptions go first, because their handlers write to the editors and the banner
    // deleted below.
    follow_.Reset();
    blocked_.Reset();
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

FilterParametersView::FilterParametersView(std::shared_ptr<FilterParametersDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("FilterParametersView"));
    // The slider handlers keep references into this row's parameters, so the list must stay in
    // place for as long as the sliders live.
    const FilterRow& row = viewModel_->Row();
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    root->setSpacing(16);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    for (size_t i = 0; i < row.Params.size(); ++i) {
        const FilterParam& param = row.Params[i];
        const QString name = Binding::ToQt(param.Name);
        const int at = static_cast<int>(i);
        // A switch travels as 1 or 0 and has no slider. The null entry keeps sliders_ aligned with
        // editors_ for the parameters after it.
        if (param.Type == FilterParamType::Bool) {
            auto* box = new QCheckBox;
            box->setObjectName(name);
            panel::FollowKey(box, std::string(param.LabelKey));
            connect(box, &QCheckBox::toggled, this, [this, i](bool on) { viewModel_->SetValue(i, on ? 1 : 0); });
            grid->addWidget(box, at, 0, 1, 3);
            editors_.push_back(box);
            sliders_.push_back(nullptr);
            continue;
        }
        auto* label = new QLabel;
        label->setObjectName(name + QStringLiteral("Label"));
        panel::FollowKey(label, std::string(param.LabelKey));
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(name + QStringLiteral("Slider"));
        slider->setRange(0, SliderMaximum(param));
        connect(slider, &QSlider::valueChanged, this,
                [this, i, &param](int position) { viewModel_->SetValue(i, FromSlider(param, position)); });
        auto* box = new ClampingNumberBox<QDoubleSpinBox>;
        box->setObjectName(name);
        // The range comes before the connection: the box starts at 0, and a range of 1 to 30 would
        // move it to 1 and send that to the model.
        box->setRange(param.Min, param.Max);
        box->setDecimals(IsFloat(param) ? 2 : 0);
        box->setSingleStep(IsFloat(param) ? 0.1 : 1);
        box->setFixedWidth(96);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, i](double value) { viewModel_->SetValue(i, value); });
        grid->addWidget(label, at, 0, Qt::AlignVCenter);
        grid->addWidget(slider, at, 1);
        grid->addWidget(box, at, 2, Qt::AlignRight);
        editors_.push_back(box);
        sliders_.push_back(slider);
    }
    grid->setColumnStretch(1, 1);
    root->addLayout(grid);
    // Loads the model's present values into the finished editors; the subscription that follows
    // deals with later changes.
    for (size_t i = 0; i < editors_.size(); ++i) Sync(i);
    follow_ = ScopedSubscription(viewModel_->ValueChanged, [this](size_t index) { Sync(index); });
    root->addStretch(1);

    auto* preview = new QCheckBox;
    preview->setObjectName(QStringLiteral("PreviewCheckBox"));
    panel::FollowKey(preview, "Ui.Preview");
    preview->setChecked(viewModel_->IsPreviewEnabled());
    connect(preview, &QCheckBox::toggled, this, [this](bool on) { viewModel_->SetPreviewEnabled(on); });
    // Shown while the layer cannot take the filter.
    auto* banner = new FilterBlockedBanner(this);
    banner->setObjectName(QStringLiteral("ErrorBanner"));
    // Run once now for an error that already stands, then again at each change of it.
    const auto showBlocked = [this, banner] { banner->setMessage(Binding::ToQt(viewModel_->ApplyError())); };
    showBlocked();
    blocked_ = ScopedSubscription(viewModel_->ApplyErrorChanged, showBlocked);
    root->addWidget(banner);
    QHBoxLayout* buttons =
        dialog::CancelAcceptRow(viewModel_->CancelCommand(), viewModel_->ApplyCommand(), "OkButton", "Ui.OK");
    // Inserting at 0 and then 1 puts the preview switch first and Reset second, ahead of what the
    // row already holds.
    buttons->insertWidget(0, preview);
    auto* reset = new QPushButton;
    reset->setObjectName(QStringLiteral("ResetButton"));
    reset->setFixedWidth(80);
    panel::FollowKey(reset, "Ui.Reset");
    connect(reset, &QPushButton::clicked, this, [this] { viewModel_->ResetValues(); });
    buttons->insertWidget(1, reset);
    root->addLayout(buttons);
}

// The checked lookup throws for an index outside the row before the unchecked ones below are
// reached. The editor's own type tells a switch from a number, and a switch returns early, so its
// null slider is not touched.
void FilterParametersView::Sync(size_t index) {
    const FilterParam& param = viewModel_->Row().Params.at(index);
    const double value = viewModel_->Value(index);
    if (auto* box = qobject_cast<QCheckBox*>(editors_[index])) {
        const QSignalBlocker quiet(box);
        box->setChecked(value != 0);
        return;
    }
    auto* box = static_cast<QDoubleSpinBox*>(editors_[index]);
    {
        const QSignalBlocker quiet(box);
        box->setValue(value);
    }
    // Slider positions are coarser than the values. In 0 to 5, 3.3337 sits at position 667, which
    // reads back as 3.335; unblocked, that would overwrite the model's number.
    const QSignalBlocker quiet(sliders_[index]);
    sliders_[index]->setValue(ToSlider(param, value));
}

}  // namespace zamo
