/*
 * Builds the calibration dialog once, in the constructor, and leaves later updates to callbacks
 * that follow the view model's properties and the language. Three framed sections show the
 * benchmark run, the detected figures and the two adjustable thresholds, with Cancel and Apply
 * below them. Input goes the other way: button clicks execute view model commands, and the spin
 * boxes write through setters as they change, so Apply passes no values along. A spin box is
 * refreshed with its signals blocked, so showing a value does not write it back.
 */
#include "app/brush/PerformanceCalibrationDialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "shell/brush/PerformanceCalibrationDialogViewModel.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

using panel::FollowKey;
using panel::SetPixelSize;

// Adds a framed section to root with a 10 pixel gap below it, and hands the section's layout back
// through column for the caller to fill. The frame starts without a parent; adding it to root,
// which is installed on the dialog, makes the dialog its owner. Widgets put into column, or into a
// layout nested in it, get the frame as their parent in the same way.
QFrame* Panel(QVBoxLayout* root, int spacing, QVBoxLayout*& column) {
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(spacing);
    root->addWidget(frame);
    root->addSpacing(10);
    return frame;
}

// A label that shows the view model's text in the current language (texts
// the view model writes in English are looked up by their English form).
void FollowText(QLabel* label, PerformanceCalibrationDialogViewModel& model, const char* property,
                std::function<std::string()> read) {
    // One callback serves both triggers, a changed property and a changed language. It keeps a
    // copy of read and calls it on each run, so a language switch translates the current text and
    // not the one first shown.
    const auto apply = [label, read] { label->setText(Binding::ToQt(I18nService::Instance().Translate(read()))); };
    Binding::Follow(label, model, property, apply);
    Binding::FollowLanguage(label, apply);
}

}  // namespace

PerformanceCalibrationDialogView::PerformanceCalibrationDialogView(
    std::shared_ptr<PerformanceCalibrationDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    setObjectName(QStringLiteral("PerformanceCalibrationDialogView"));
    // Taken from the member because the parameter has been moved from and is empty by now. The
    // callbacks below capture this reference, not the shared pointer, so they depend on viewModel_
    // to keep the object alive.
    PerformanceCalibrationDialogViewModel& model = *viewModel_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    root->setSpacing(0);

    auto* title = new QLabel;
    SetPixelSize(title, 17, true);
    FollowKey(title, "Ui.CanvasPerformanceCalibration");
    auto* intro = new QLabel;
    intro->setWordWrap(true);
    SetPixelSize(intro, 11.5);
    panel::SetTextColor(intro, "text_secondary", "#6b7280");
    FollowKey(intro, "Ui.BenchmarksRenderingAndCompositeThroughputToAutom");
    root->addWidget(title);
    root->addSpacing(4);
    root->addWidget(intro);
    root->addSpacing(14);

    QVBoxLayout* run = nullptr;
    Panel(root, 10, run);
    auto* statusRow = new QHBoxLayout;
    auto* status = new QLabel;
    status->setObjectName(QStringLiteral("CalibrationStatus"));
    SetPixelSize(status, 12);
    FollowText(status, model, "StatusMessage", [&model] { return model.StatusMessage(); });
    auto* percent = new QLabel;
    percent->setObjectName(QStringLiteral("CalibrationPercent"));
    SetPixelSize(percent, 12, true);
    panel::SetTextColor(percent, "accent", "#3b82f6");
    // Runs for two properties because the text and the visibility change separately: the
    // percentage is rewritten as it changes, and the label is hidden while no benchmark runs.
    const auto showPercent = [percent, &model] {
        percent->setText(Binding::ToQt(model.ProgressPercentText()));
        percent->setVisible(model.IsRunning());
    };
    Binding::Follow(percent, model, "ProgressPercentText", showPercent);
    Binding::Follow(percent, model, "IsRunning", showPercent);
    statusRow->addWidget(status, 1);
    statusRow->addWidget(percent);
    run->addLayout(statusRow);
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("CalibrationProgress"));
    // The bar counts in thousandths because it takes whole numbers only: a ProgressValue of 0.375
    // becomes 375. QProgressBar ignores values outside this range, so the factor in the callback
    // below has to match the upper bound.
    progress->setRange(0, 1000);
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    Binding::Follow(progress, model, "ProgressValue",
                    [progress, &model] { progress->setValue(static_cast<int>(model.ProgressValue() * 1000)); });
    run->addWidget(progress);
    auto* start = new QPushButton;
    start->setObjectName(QStringLiteral("RunBenchmarkButton"));
    FollowKey(start, "Ui.RunPerformanceBenchmark");
    // Disabled during a run, so a click cannot ask for a second benchmark while one is going.
    Binding::Follow(start, model, "IsRunning", [start, &model] { start->setEnabled(!model.IsRunning()); });
    connect(start, &QPushButton::clicked, this, [this] { viewModel_->RunBenchmarkCommand().Execute({}); });
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(start);
    startRow->addStretch(1);
    run->addLayout(startRow);

    QVBoxLayout* detected = nullptr;
    Panel(root, 8, detected);
    auto* detectedHeader = new QHBoxLayout;
    auto* detectedTitle = new QLabel;
    SetPixelSize(detectedTitle, 13, true);
    FollowKey(detectedTitle, "Ui.DetectedHardwareCapability");
    auto* tier = new QLabel;
    tier->setObjectName(QStringLiteral("PerformanceTier"));
    SetPixelSize(tier, 11);
    panel::SetTextColor(tier, "accent", "#3b82f6");
    FollowText(tier, model, "PerformanceTier", [&model] { return model.PerformanceTier(); });
    detectedHeader->addWidget(detectedTitle, 1);
    detectedHeader->addWidget(tier);
    detected->addLayout(detectedHeader);
    auto* facts = new QGridLayout;
    facts->setColumnMinimumWidth(0, 160);
    facts->setColumnStretch(1, 1);
    // Ties a caption's translation key to the property that supplies the value and to the value
    // label's object name. Property and Name can differ, as in the first row, where BaselineMsText
    // feeds the label named BaselineText.
    struct Fact {
        const char* Key;
        const char* Property;
        const char* Name;
    };
    const Fact rows[] = {{"Ui.1080pFrameBaseline", "BaselineMsText", "BaselineText"},
                         {"Ui.SlowdownPixelSetPoint", "PixelSetPointText", "PixelSetPointText"},
                         {"Ui.SlowdownLayerSetPoint", "LayerSetPointText", "LayerSetPointText"}};
    // The count is written out, so a row added to the table also needs a higher bound here.
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel;
        SetPixelSize(label, 11.5);
        panel::SetTextColor(label, "text_secondary", "#6b7280");
        FollowKey(label, rows[i].Key);
        auto* value = new QLabel;
        value->setObjectName(QString::fromLatin1(rows[i].Name));
        SetPixelSize(value, 11.5);
        const std::string property = rows[i].Property;
        // The property is looked up by name on each update. A name that matches no string property
        // yields null and leaves the cell blank, so a misspelt Property shows up as an empty value
        // and not as a compile error.
        Binding::Follow(value, model, property, [value, &model, property] {
            const std::string* text = model.FindProperty<std::string>(property);
            value->setText(text ? Binding::ToQt(*text) : QString());
        });
        facts->addWidget(label, i, 0);
        facts->addWidget(value, i, 1);
    }
    detected->addLayout(facts);

    QVBoxLayout* active = nullptr;
    Panel(root, 8, active);
    auto* activeTitle = new QLabel;
    SetPixelSize(activeTitle, 13, true);
    FollowKey(activeTitle, "Ui.ActiveThrottleSetPoints");
    active->addWidget(activeTitle);
    auto* thresholds = new QGridLayout;
    thresholds->setColumnStretch(0, 1);
    auto* pixelsLabel = new QLabel;
    FollowKey(pixelsLabel, "Ui.LinePreviewPixelThresholdPixels");
    auto* pixels = new QSpinBox;
    pixels->setObjectName(QStringLiteral("CustomPixelThreshold"));
    pixels->setRange(500'000, 32'000'000);
    pixels->setSingleStep(500'000);
    pixels->setGroupSeparatorShown(true);
    pixels->setFixedSize(130, 28);
    Binding::Follow(pixels, model, "CustomPixelThreshold", [pixels, &model] {
        // Without the blocker, setValue would emit valueChanged and the connection below would
        // store the displayed, possibly clamped, number in the view model.
        const QSignalBlocker quiet(pixels);
        // Clamped as a 64-bit number before the cast, so a large value cannot wrap when narrowed
        // to int: 5,000,000,000 shows as 32,000,000. A stored 200,000 shows as 500,000, yet the
        // view model keeps 200,000 until the user changes the box.
        pixels->setValue(static_cast<int>(std::clamp<int64_t>(model.CustomPixelThreshold(), 500'000, 32'000'000)));
    });
    // Connected after setRange on purpose of order: raising the minimum moves the box from its
    // initial 0 to 500,000, and an earlier connection would send that to the view model.
    connect(pixels, &QSpinBox::valueChanged, this, [this](int value) { viewModel_->SetCustomPixelThreshold(value); });
    auto* layersLabel = new QLabel;
    FollowKey(layersLabel, "Ui.LinePreviewLayerThresholdCount");
    auto* layers = new QSpinBox;
    layers->setObjectName(QStringLiteral("CustomLayerThreshold"));
    layers->setRange(4, 64);
    layers->setFixedSize(130, 28);
    Binding::Follow(layers, model, "CustomLayerThreshold", [layers, &model] {
        const QSignalBlocker quiet(layers);
        // The limits repeat those given to setRange, so both places must change together. A stored
        // 100 shows as 64.
        layers->setValue(std::clamp(model.CustomLayerThreshold(), 4, 64));
    });
    connect(layers, &QSpinBox::valueChanged, this, [this](int value) { viewModel_->SetCustomLayerThreshold(value); });
    thresholds->addWidget(pixelsLabel, 0, 0);
    thresholds->addWidget(pixels, 0, 1);
    thresholds->addWidget(layersLabel, 1, 0);
    thresholds->addWidget(layers, 1, 1);
    active->addLayout(thresholds);

    root->addStretch(1);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton;
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setFixedWidth(80);
    FollowKey(cancel, "Ui.Cancel");
    // The click only executes the command; nothing in this handler closes the dialog.
    connect(cancel, &QPushButton::clicked, this, [this] { viewModel_->CancelCommand().Execute({}); });
    auto* apply = new QPushButton;
    apply->setObjectName(QStringLiteral("ApplySaveButton"));
    apply->setFixedWidth(110);
    // The text goes through Binding::MenuText before it is set, so this button follows the
    // language with its own callback instead of FollowKey.
    Binding::FollowLanguage(
        apply, [apply] { apply->setText(Binding::MenuText(I18nService::Instance().GetString("Ui.ApplySave"))); });
    connect(apply, &QPushButton::clicked, this, [this] { viewModel_->ApplyCommand().Execute({}); });
    buttons->addWidget(dialog::FootButtons(this, apply, cancel));
    root->addLayout(buttons);
}

}  // namespace zamo
