/*
 * Builds a toning dialog from two option combos and a table of slider groups, all bound to one
 * shared view model. User input goes straight into the model's setters, and followers on named
 * properties carry the model's values back into the widgets. Those followers block the widget's
 * signals while they write, so an update from the model never returns as user input. The chosen
 * method also decides which slider groups are visible.
 */
#include "app/filters/HdrToningView.h"

#include <cmath>
#include <span>
#include <string_view>

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "shell/filters/HdrToningDialogViewModel.h"
#include "shell/i18n/CultureNumbers.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

using Model = HdrToningDialogViewModel;

// One slider group: caption and value on a row, the slider under them; the
// slider moves in hundredths over the value's range.
struct SliderGroup {
    // Start of three object names: "HdrToningGamma" gives "HdrToningGammaGroup",
    // "HdrToningGammaValue" and "HdrToningGammaSlider".
    const char* Name;
    const char* LabelKey;
    // The name the view follows for changes; it has to be the one the model reports for the value
    // behind Get and Set, or slider and readout go stale.
    const char* Property;
    Model::Range Range;
    int Decimals;
    // Pointers to the model's members let a single loop build and bind every group.
    double (Model::*Get)() const;
    void (Model::*Set)(double);
    // Shown for every method when none.
    bool (Model::*Visible)() const;
};

// QSlider works in whole numbers, so a value of 1.25 becomes position 125. The constant is a
// double on purpose: 125 / Scale gives 1.25, where an integer division would give 1.
constexpr double Scale = 100;

// The order of the rows is the order on the card. The handlers in the constructor keep references
// to these rows, which is sound because the array lasts as long as the program.
const SliderGroup Groups[] = {
    {"HdrToningExposure", "Ui.HdrExposureEv", "Exposure", Model::ExposureRange, 2, &Model::Exposure,
     &Model::SetExposure, &Model::IsExposureVisible},
    {"HdrToningGamma", "Ui.HdrGamma", "Gamma", Model::GammaRange, 2, &Model::Gamma, &Model::SetGamma,
     &Model::IsGammaVisible},
    {"HdrToningEdgeGlowRadius", "Ui.HdrEdgeGlowRadiusPx", "EdgeGlowRadius", Model::EdgeGlowRadiusRange, 1,
     &Model::EdgeGlowRadius, &Model::SetEdgeGlowRadius, nullptr},
    {"HdrToningEdgeGlowStrength", "Ui.HdrEdgeGlowStrength", "EdgeGlowStrength", Model::EdgeGlowStrengthRange, 2,
     &Model::EdgeGlowStrength, &Model::SetEdgeGlowStrength, nullptr},
    {"HdrToningDetail", "Ui.HdrDetail", "Detail", Model::DetailRange, 1, &Model::Detail, &Model::SetDetail,
     &Model::IsLocalAdaptationVisible},
    {"HdrToningShadowHighlight", "Ui.HdrShadowHighlight", "ShadowHighlight", Model::ShadowHighlightRange, 1,
     &Model::ShadowHighlight, &Model::SetShadowHighlight, &Model::IsLocalAdaptationVisible},
};

// Makes a combo whose texts are filled in again for the current language. The span is captured by
// the callback and does not own its strings, so the caller has to pass options that outlive the
// combo.
QComboBox* OptionCombo(QWidget* owner, const char* name, std::span<const std::string_view> options) {
    auto* combo = new QComboBox(owner);
    combo->setObjectName(QString::fromLatin1(name));
    Binding::FollowLanguage(combo, [combo, options] {
        // Clearing the list and adding its first item both change the current index; unblocked, a
        // language change would select another option in the model.
        const QSignalBlocker quiet(combo);
        const int index = combo->currentIndex();
        combo->clear();
        // The texts stay the record's names; the list shows them translated.
        for (std::string_view option : options)
            combo->addItem(Binding::ToQt(I18nService::Instance().Translate(option)), Binding::ToQt(option));
        // The list is the same length and order in every language, so the old index still fits. On
        // the first fill it is -1, and the combo has no selection until the model's value is set.
        combo->setCurrentIndex(index);
    });
    return combo;
}

// Makes a framed box and returns its layout through column for the caller to fill.
QFrame* Card(QWidget* owner, QVBoxLayout*& column) {
    auto* card = new QFrame(owner);
    card->setFrameShape(QFrame::StyledPanel);
    column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(10);
    return card;
}

}  // namespace

// Deletes the child widgets while viewModel_ is still alive. Left to the base class, they would go
// after this class's members, and a signal or callback during their destruction could reach a
// destroyed pointer. The search takes direct children alone, as deeper widgets are deleted by
// their own parents and would otherwise be deleted twice.
HdrToningView::~HdrToningView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

HdrToningView::HdrToningView(std::shared_ptr<HdrToningDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("HdrToningView"));
    Model& model = *viewModel_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(18, 18, 18, 18);
    root->setSpacing(10);

    auto* heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("HdrToningDialogHeading"));
    panel::FollowKey(heading, "Ui.HdrToning");
    panel::SetPixelSize(heading, 15, true);
    root->addWidget(heading);
    QLabel* subtitle = dialog::PlainLabel(this);
    subtitle->setWordWrap(true);
    panel::FollowKey(subtitle, "Ui.HdrToningSubtitle");
    panel::SetPixelSize(subtitle, 11);
    root->addWidget(subtitle);

    QVBoxLayout* choices = nullptr;
    root->addWidget(Card(this, choices));
    auto* choiceGrid = new QGridLayout;
    choiceGrid->setColumnMinimumWidth(0, 110);
    choiceGrid->setColumnStretch(1, 1);
    choiceGrid->setVerticalSpacing(10);
    auto* presetLabel = new QLabel(this);
    panel::FollowKey(presetLabel, "Ui.Preset");
    QComboBox* preset = OptionCombo(this, "HdrToningPresetCombo", Model::PresetOptions);
    // The preset is looked up by the untranslated name stored as item data, so the match does not
    // depend on the language. An unknown name gives -1 and leaves the combo without a selection.
    Binding::Follow(preset, model, "SelectedPreset", [this, preset] {
        const QSignalBlocker quiet(preset);
        preset->setCurrentIndex(preset->findData(Binding::ToQt(viewModel_->SelectedPreset())));
    });
    connect(preset, &QComboBox::currentIndexChanged, this, [this, preset](int index) {
        // An index of -1 means no selection and must not be stored. The model receives the item's
        // data, not the translated text on display.
        if (index >= 0) viewModel_->SetSelectedPreset(preset->itemData(index).toString().toStdString());
    });
    auto* methodLabel = new QLabel(this);
    panel::FollowKey(methodLabel, "Ui.Method");
    QComboBox* method = OptionCombo(this, "HdrToningMethodCombo", Model::MethodOptions);
    // Unlike the preset, the method is bound by position, so the order of MethodOptions carries
    // meaning.
    Binding::Follow(method, model, "SelectedMethodIndex", [this, method] {
        const QSignalBlocker quiet(method);
        method->setCurrentIndex(viewModel_->SelectedMethodIndex());
    });
    connect(method, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) viewModel_->SetSelectedMethodIndex(index);
    });
    choiceGrid->addWidget(presetLabel, 0, 0);
    choiceGrid->addWidget(preset, 0, 1);
    choiceGrid->addWidget(methodLabel, 1, 0);
    choiceGrid->addWidget(method, 1, 1);
    choices->addLayout(choiceGrid);

    QVBoxLayout* sliders = nullptr;
    root->addWidget(Card(this, sliders));
    for (const SliderGroup& group : Groups) {
        auto* box = new QWidget(this);
        box->setObjectName(QString::fromLatin1(group.Name) + QStringLiteral("Group"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto* top = new QHBoxLayout;
        auto* caption = new QLabel(box);
        panel::FollowKey(caption, group.LabelKey);
        panel::SetPixelSize(caption, 11);
        QLabel* value = dialog::PlainLabel(box);
        value->setObjectName(QString::fromLatin1(group.Name) + QStringLiteral("Value"));
        panel::SetPixelSize(value, 11);
        top->addWidget(caption, 1);
        top->addWidget(value);
        column->addLayout(top);
        auto* slider = new QSlider(Qt::Horizontal, box);
        slider->setObjectName(QString::fromLatin1(group.Name) + QStringLiteral("Slider"));
        // Rounding matters because a decimal times 100 can land just under the whole number: 0.29
        // gives 28.999..., which a plain cast would cut to 28.
        slider->setRange(static_cast<int>(std::lround(group.Range.Min * Scale)),
                         static_cast<int>(std::lround(group.Range.Max * Scale)));
        column->addWidget(slider);
        // The readout is formatted from the exact value, while the slider takes the nearest
        // hundredth. With signals on, a value of 1.234 would move the slider to 123 and come back
        // to the model as 1.23.
        Binding::Follow(slider, model, group.Property, [this, slider, value, &group] {
            const double v = (viewModel_.get()->*group.Get)();
            value->setText(Binding::ToQt(
                CultureNumbers::FormatFixed(I18nService::Instance().CurrentLanguage(), v, group.Decimals)));
            const QSignalBlocker quiet(slider);
            slider->setValue(static_cast<int>(std::lround(v * Scale)));
        });
        connect(slider, &QSlider::valueChanged, this,
                [this, &group](int position) { (viewModel_.get()->*group.Set)(position / Scale); });
        // Visibility depends on the method, so the box follows that property and not the group's
        // own. Groups without a test stay visible throughout.
        if (group.Visible)
            Binding::Follow(box, model, "SelectedMethodIndex",
                            [this, box, &group] { box->setVisible((viewModel_.get()->*group.Visible)()); });
        sliders->addWidget(box);
    }
    root->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPushButton* reset = dialog::KeyedButton(this, "HdrToningResetButton", "Ui.Reset", 0);
    // Only the model is reset here; combos, sliders and readouts catch up through their followers.
    connect(reset, &QPushButton::clicked, this, [this] { viewModel_->ResetToDefaults(); });
    QLabel* status = dialog::PlainLabel(this);
    status->setObjectName(QStringLiteral("HdrToningStatus"));
    panel::SetPixelSize(status, 11);
    Binding::Follow(status, model, "StatusMessage",
                    [this, status] { status->setText(Binding::ToQt(viewModel_->StatusMessage())); });
    QPushButton* cancel = dialog::KeyedButton(this, "HdrToningCancelButton", "Ui.Cancel", 0);
    // Cancel and OK are passed to the model, and the view does not close itself here.
    connect(cancel, &QPushButton::clicked, this, [this] { viewModel_->Cancel(); });
    QPushButton* ok = dialog::KeyedButton(this, "HdrToningOkButton", "Ui.OK", 0);
    connect(ok, &QPushButton::clicked, this, [this] { viewModel_->Confirm(); });
    buttons->addWidget(reset);
    buttons->addWidget(status, 1);
    buttons->addWidget(dialog::FootButtons(this, ok, cancel));
    root->addLayout(buttons);
}

}  // namespace zamo
