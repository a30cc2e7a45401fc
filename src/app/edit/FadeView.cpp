/*
 * Builds the fade form and ties it to the engine. A change of opacity, mode or the preview box
 * ends in UpdatePreview, which either previews the current settings or takes the preview off. OK
 * runs Confirm, while the Cancel button and Escape both run Cancel. The flags those two set tell
 * DropPreview, called after closing, whether the fade has already been settled.
 */
#include "app/edit/FadeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/BlendModeItems.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/DoubleSlider.h"
#include "app/widgets/PanelControls.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/FilterNames.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

using panel::Tr;

namespace {

// Every pixel blend mode; Pass Through is for groups only, and the fade's
// blend refuses it.
std::vector<BlendMode> FadeBlendModes() {
    // Counts the enum from 0 up to, but not including, PassThrough. This relies on the pixel modes
    // being numbered without gaps below it; a mode placed after PassThrough would not be offered.
    std::vector<BlendMode> modes;
    for (int i = 0; i < static_cast<int>(BlendMode::PassThrough); ++i) modes.push_back(static_cast<BlendMode>(i));
    return modes;
}

}  // namespace

FadeView::FadeView(std::shared_ptr<EngineService> engine, QWidget* parent)
    : EditorDialogView(parent), engine_(std::move(engine)), title_(Tr("Ui.Fade")) {
    setObjectName(QStringLiteral("FadeView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(10);

    auto* heading = dialog::PlainLabel(this, title_);
    heading->setObjectName(QStringLiteral("DialogHeading"));
    dialog::SetHeadingFont(heading);
    column->addWidget(heading);
    // The constructor's argument has been moved from, so the member is tested. Without a fadeable
    // edit, or with one whose description is empty, the title stays the plain "Fade" it was
    // initialised with.
    if (engine_) {
        const auto& fade = engine_->Document().LastFadeOperation;
        if (fade && !fade->Description.empty()) {
            title_ = Tr("Ui.Fade") + QLatin1Char(' ') +
                     Binding::ToQt(EditLabelName(I18nService::Instance(), fade->EditLabel()));
            heading->setText(title_);
        }
    }

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(new QLabel(Tr("Ui.Opacity"), this), 0, 0);
    // Continuous, in tenths; the readout rounds half to even.
    opacity_ = new DoubleSlider(0, 100, 0.1, this);
    opacity_->setObjectName(QStringLiteral("FadeOpacitySlider"));
    // Set before the signals are connected further down, so the starting value triggers no
    // preview.
    opacity_->setDoubleValue(100);
    grid->addWidget(opacity_, 0, 1);
    opacityText_ = new QLabel(QStringLiteral("100%"), this);
    opacityText_->setObjectName(QStringLiteral("FadeOpacityValue"));
    opacityText_->setFixedWidth(46);
    opacityText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(opacityText_, 0, 2);
    grid->addWidget(new QLabel(Tr("Ui.Mode_2"), this), 1, 0);
    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("FadeBlendMode"));
    FillBlendModes(mode_, FadeBlendModes());
    mode_->setCurrentIndex(0);
    grid->addWidget(mode_, 1, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    preview_ = new QCheckBox(Tr("Ui.Preview"), this);
    preview_->setObjectName(QStringLiteral("FadePreviewCheck"));
    preview_->setChecked(true);
    column->addWidget(preview_);
    column->addStretch(1);

    auto* row = new QHBoxLayout;
    QPushButton* cancel = dialog::KeyedButton(this, "FadeCancelButton", "Ui.Cancel", 85);
    QPushButton* ok = dialog::KeyedButton(this, "FadeOkButton", "Ui.OK", 85);
    ok->setProperty("class", "accent");
    row->addWidget(dialog::FootButtons(this, ok, cancel));
    column->addLayout(row);

    // No preview at first: at 100 % Normal the layer already shows the
    // edit's full result.
    connect(opacity_, &DoubleSlider::doubleValueChanged, this, [this](double value) {
        // Only the readout is rounded: 62.5 shows as 62% and 63.5 as 64%, while Opacity() still
        // passes on the unrounded value.
        opacityText_->setText(QString::number(std::nearbyint(value)) + QLatin1Char('%'));
        UpdatePreview();
    });
    connect(mode_, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    connect(preview_, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Cancel(); });
}

// Reads the mode from the item's data, not its row, so the list may be ordered freely. With
// nothing selected the data is invalid and toInt() gives 0, which is why Confirm checks the index
// first.
BlendMode FadeView::SelectedMode() const { return static_cast<BlendMode>(mode_->currentData().toInt()); }

// Turns the slider's 0 to 100 into a fraction: 25 becomes 0.25.
float FadeView::Opacity() const { return static_cast<float>(opacity_->doubleValue() / 100.0); }

void FadeView::UpdatePreview() {
    if (!engine_) return;
    // Unticking the box sets neither flag, so the dialog carries on and ticking it again previews
    // with the settings of that moment.
    if (preview_->isChecked())
        engine_->PreviewFade(SelectedMode(), Opacity());
    else
        engine_->CancelFade();
}

void FadeView::Confirm() {
    // The preview box plays no part here: OK commits the current settings even when it is
    // unticked. Without an engine or a selected mode the dialog just closes, with committed_ still
    // false and Applied not emitted.
    if (engine_ && mode_->currentIndex() >= 0) {
        engine_->CommitFade(SelectedMode(), Opacity());
        // Set before the signal and the close request, so a DropPreview that either one leads to
        // leaves the committed fade alone.
        committed_ = true;
        emit Applied();
    }
    RequestClose();
}

void FadeView::Cancel() {
    // Recorded so that DropPreview does not cancel a second time once the dialog has closed.
    cancelled_ = true;
    if (engine_) engine_->CancelFade();
    RequestClose();
}

void FadeView::DropPreview() {
    // What remains is a close that went through neither OK nor Cancel, such as the host shutting
    // the dialog itself.
    if (committed_ || cancelled_ || !engine_) return;
    engine_->CancelFade();
}

bool FadeView::CancelOnEscape() {
    // Cancel() requests the close itself, so nothing more is needed here.
    Cancel();
    return true;
}

}  // namespace zamo
