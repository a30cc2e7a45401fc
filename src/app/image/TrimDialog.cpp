/*
 * Builds the Trim options view and ties its controls to a shared view model that holds all the
 * state. User input goes to the model through the radio buttons' clicked and the slider's
 * valueChanged; the model's property notices bring values back through Binding::Follow, with the
 * widget's signals blocked so that a refresh is not taken for input. The view computes nothing
 * about the trim itself: the preview sentence and the threshold panel's visibility are read from
 * the model.
 */
#include "app/image/TrimDialog.h"

#include <cmath>

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/i18n/I18nService.h"
#include "shell/image/TrimDialogViewModel.h"

namespace zamo {

// The child widgets stop following the model when they go, so they go while
// the model (which this view may hold last) is still there.
TrimOptionsView::~TrimOptionsView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

TrimOptionsView::TrimOptionsView(std::shared_ptr<TrimDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    // The initializer list has already moved the parameter into the member, so the member is what
    // gets tested. The check comes before the reference below is bound, since everything after it
    // uses the model.
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("TrimOptionsView"));
    TrimDialogViewModel& model = *viewModel_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(8);

    auto* heading = dialog::PlainLabel(this);
    panel::FollowKey(heading, "Ui.Trim_2");
    panel::SetPixelSize(heading, 13, true);
    heading->setContentsMargins(0, 0, 0, 4);
    root->addWidget(heading);
    auto* basedOn = dialog::PlainLabel(this);
    panel::FollowKey(basedOn, "Ui.TrimBasedOn");
    panel::SetPixelSize(basedOn, 11);
    root->addWidget(basedOn);

    transparent_ = new QRadioButton(this);
    transparent_->setObjectName(QStringLiteral("TransparentRadio"));
    panel::FollowKey(transparent_, "Ui.TransparentPixels");
    topLeft_ = new QRadioButton(this);
    topLeft_->setObjectName(QStringLiteral("TopLeftColourRadio"));
    panel::FollowKey(topLeft_, "Ui.TopLeftPixelColour");
    auto* group = new QButtonGroup(this);
    group->addButton(transparent_);
    group->addButton(topLeft_);
    root->addWidget(transparent_);
    root->addWidget(topLeft_);

    thresholdPanel_ = new QWidget(this);
    thresholdPanel_->setObjectName(QStringLiteral("ThresholdPanel"));
    auto* threshold = new QVBoxLayout(thresholdPanel_);
    threshold->setContentsMargins(16, 4, 0, 0);
    threshold->setSpacing(2);
    auto* thresholdCaption = dialog::PlainLabel(thresholdPanel_);
    panel::FollowKey(thresholdCaption, "Ui.AlphaThresholdHigherTrimsMore");
    panel::SetPixelSize(thresholdCaption, 11);
    slider_ = new QSlider(Qt::Horizontal, thresholdPanel_);
    slider_->setObjectName(QStringLiteral("ThresholdSlider"));
    // The range is 0 to 255000 for thresholds 0 to 255. An arrow key moves by 1000, one whole
    // level, and a page step by 16000, sixteen levels, while a drag can stop on any thousandth.
    slider_->setRange(0, 255 * SliderSteps);
    slider_->setSingleStep(SliderSteps);
    slider_->setPageStep(16 * SliderSteps);
    threshold->addWidget(thresholdCaption);
    threshold->addWidget(slider_);
    root->addWidget(thresholdPanel_);

    preview_ = dialog::PlainLabel(this);
    preview_->setObjectName(QStringLiteral("PreviewLabel"));
    preview_->setWordWrap(true);
    preview_->setContentsMargins(0, 6, 0, 0);
    panel::SetPixelSize(preview_, 11);
    root->addWidget(preview_);
    root->addStretch(1);

    Binding::Follow(this, model, "UseTopLeftPixelColour", [this] {
        const QSignalBlocker quietTransparent(transparent_);
        const QSignalBlocker quietTopLeft(topLeft_);
        const bool topLeft = viewModel_->UseTopLeftPixelColour();
        (topLeft ? topLeft_ : transparent_)->setChecked(true);
        thresholdPanel_->setVisible(viewModel_->IsThresholdVisible());
    });
    Binding::Follow(slider_, model, "ThresholdValue", [this] {
        const QSignalBlocker quiet(slider_);
        // Rounds to the nearest slider step: a threshold of 12.3456 becomes 12345.6 and then
        // 12346. Without the blocker, valueChanged would write 12.346 back and the model would
        // lose its own, finer value.
        slider_->setValue(static_cast<int>(std::lround(viewModel_->ThresholdValue() * SliderSteps)));
    });
    // The owner answers in English; the tables give the shown sentence.
    const auto showPreview = [this] {
        preview_->setText(Binding::ToQt(I18nService::Instance().Translate(viewModel_->PreviewText())));
    };
    // The sentence is translated at the moment it is shown, so it goes stale in two ways: when the
    // language changes and when the model's text does. Both run the same function.
    Binding::FollowLanguage(preview_, showPreview);
    Binding::Follow(preview_, model, "PreviewText", showPreview);
    // Qt emits clicked for a user's press but not for setChecked, so marking the model's mode
    // above does not choose that mode again.
    connect(transparent_, &QRadioButton::clicked, this, [this] { viewModel_->ChooseMode(false); });
    connect(topLeft_, &QRadioButton::clicked, this, [this] { viewModel_->ChooseMode(true); });
    connect(slider_, &QSlider::valueChanged, this,
            [this](int value) { viewModel_->SetThresholdValue(static_cast<double>(value) / SliderSteps); });

    QHBoxLayout* buttons =
        dialog::CancelAcceptRow(viewModel_->CancelCommand(), viewModel_->OkCommand(), "OkButton", "Ui.OK");
    buttons->setContentsMargins(0, 14, 0, 0);
    root->addLayout(buttons);
}

bool TrimOptionsView::CancelOnEscape() {
    viewModel_->Cancel();
    return true;
}

void TrimOptionsView::showEvent(QShowEvent* event) {
    // The base class handles the event first, and the model is told afterwards. Qt sends a show
    // event every time the widget is shown, so Shown() can be called more than once for one view.
    EditorDialogView::showEvent(event);
    viewModel_->Shown();
}

}  // namespace zamo
