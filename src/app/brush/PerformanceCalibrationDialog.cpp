#include "app/brush/PerformanceCalibrationDialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/ai/AiPixelView.h"
#include "app/brush/PressureCurveDialog.h"
#include "app/filters/AdjustmentsDialogView.h"
#include "app/filters/CurvesDialogView.h"
#include "app/filters/FilterParametersDialog.h"
#include "app/filters/FilterSliderPairView.h"
#include "app/filters/FilterValueDialogViews.h"
#include "app/filters/GaussianBlurView.h"
#include "app/image/CalculationDialogs.h"
#include "app/image/PsdNotesDialog.h"
#include "app/image/TrimDialog.h"
#include "app/image/VariablesDialog.h"
#include "app/layerstyle/LayerStylePanel.h"
#include "app/mvvm/CommonPrompts.h"
#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/EditorHosts.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/panels/RemoveArtboardDialog.h"
#include "app/preferences/AboutDialogView.h"
#include "app/preferences/KeyboardShortcutsView.h"
#include "app/preferences/PathNumberView.h"
#include "app/preferences/PreferencesView.h"
#include "app/scripting/ScriptView.h"
#include "app/selection/NamedSelectionDialog.h"
#include "app/selection/SelectionModifierDialog.h"
#include "app/svg/SvgFilterView.h"
#include "app/svg/SvgTransformDialogView.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/ai/AiPixelPanelViewModel.h"
#include "shell/brush/PerformanceCalibrationDialogViewModel.h"
#include "shell/dock/ZamoDockFactory.h"
#include "shell/filters/AdjustmentsDialogModel.h"
#include "shell/filters/CurvesDialogModel.h"
#include "shell/filters/FilterParametersDialogViewModel.h"
#include "shell/filters/FilterValueDialogs.h"
#include "shell/filters/LensCorrectionDialogViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/image/ApplyImageDialogViewModel.h"
#include "shell/image/ChannelOperationsViewModel.h"
#include "shell/image/PsdNotesViewModel.h"
#include "shell/image/TrimDialogViewModel.h"
#include "shell/image/VariablesDialogViewModel.h"
#include "shell/layerstyle/LayerStyleViewModel.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/panels/RemoveArtboardDialogViewModel.h"
#include "shell/preferences/AboutDialogViewModel.h"
#include "shell/preferences/KeyboardShortcutsViewModel.h"
#include "shell/preferences/PathNumberDialogViewModel.h"
#include "shell/preferences/PreferencesViewModel.h"
#include "shell/scripting/ScriptPanelViewModel.h"
#include "shell/selection/NamedSelectionDialogViewModel.h"
#include "shell/selection/SelectionModifierDialogViewModel.h"
#include "shell/startup/ApplicationDialogHostSlot.h"

namespace zamo {

namespace {

using panel::FollowKey;
using panel::SetPixelSize;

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
    const auto apply = [label, read] { label->setText(Binding::ToQt(I18nService::Instance().Translate(read()))); };
    Binding::Follow(label, model, property, apply);
    Binding::FollowLanguage(label, apply);
}

}  // namespace

PerformanceCalibrationDialogView::PerformanceCalibrationDialogView(
    std::shared_ptr<PerformanceCalibrationDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    setObjectName(QStringLiteral("PerformanceCalibrationDialogView"));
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
    progress->setRange(0, 1000);
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    Binding::Follow(progress, model, "ProgressValue",
                    [progress, &model] { progress->setValue(static_cast<int>(model.ProgressValue() * 1000)); });
    run->addWidget(progress);
    auto* start = new QPushButton;
    start->setObjectName(QStringLiteral("RunBenchmarkButton"));
    FollowKey(start, "Ui.RunPerformanceBenchmark");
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
    struct Fact {
        const char* Key;
        const char* Property;
        const char* Name;
    };
    const Fact rows[] = {{"Ui.1080pFrameBaseline", "BaselineMsText", "BaselineText"},
                         {"Ui.SlowdownPixelSetPoint", "PixelSetPointText", "PixelSetPointText"},
                         {"Ui.SlowdownLayerSetPoint", "LayerSetPointText", "LayerSetPointText"}};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel;
        SetPixelSize(label, 11.5);
        panel::SetTextColor(label, "text_secondary", "#6b7280");
        FollowKey(label, rows[i].Key);
        auto* value = new QLabel;
        value->setObjectName(QString::fromLatin1(rows[i].Name));
        SetPixelSize(value, 11.5);
        const std::string property = rows[i].Property;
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
        const QSignalBlocker quiet(pixels);
        pixels->setValue(static_cast<int>(std::clamp<int64_t>(model.CustomPixelThreshold(), 500'000, 32'000'000)));
    });
    connect(pixels, &QSpinBox::valueChanged, this, [this](int value) { viewModel_->SetCustomPixelThreshold(value); });
    auto* layersLabel = new QLabel;
    FollowKey(layersLabel, "Ui.LinePreviewLayerThresholdCount");
    auto* layers = new QSpinBox;
    layers->setObjectName(QStringLiteral("CustomLayerThreshold"));
    layers->setRange(4, 64);
    layers->setFixedSize(130, 28);
    Binding::Follow(layers, model, "CustomLayerThreshold", [layers, &model] {
        const QSignalBlocker quiet(layers);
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
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new QPushButton;
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setFixedWidth(80);
    FollowKey(cancel, "Ui.Cancel");
    connect(cancel, &QPushButton::clicked, this, [this] { viewModel_->CancelCommand().Execute({}); });
    auto* apply = new QPushButton;
    apply->setObjectName(QStringLiteral("ApplySaveButton"));
    apply->setFixedWidth(110);
    Binding::FollowLanguage(
        apply, [apply] { apply->setText(Binding::MenuText(I18nService::Instance().GetString("Ui.ApplySave"))); });
    connect(apply, &QPushButton::clicked, this, [this] { viewModel_->ApplyCommand().Execute({}); });
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    root->addLayout(buttons);
}

QtApplicationDialogs::QtApplicationDialogs(IApplicationDialogHostSlot& slot, IEditorDialogHost& host, QObject* parent)
    : QObject(parent), slot_(slot), host_(host) {
    slot_.SetApplicationDialogHost(this);
}

QtApplicationDialogs::~QtApplicationDialogs() {
    if (slot_.ApplicationDialogHost() == this) slot_.SetApplicationDialogHost(nullptr);
}

Task<> QtApplicationDialogs::ShowPerformanceCalibration(std::shared_ptr<PerformanceCalibrationDialogViewModel> model) {
    auto* view = new PerformanceCalibrationDialogView(model);
    co_await ShowUntilClosed(view, model->RequestClose, Binding::Localised("Ui.CanvasPerformanceCalibration"), 540, 520,
                             QStringLiteral("PerformanceCalibrationDialog"));
}

Task<std::optional<PressureCurve>> QtApplicationDialogs::ShowPressureCurve(std::optional<PressureCurve> start) {
    TaskSource<std::optional<PressureCurve>> closed;
    auto* view = new PressureCurveDialog;
    if (start) view->viewModel().LoadCurve(*start);
    // The title is the dialog's fixed name.
    auto* dialog = new EditorDialog(view, QStringLiteral("Pressure Curve"), 460, 440, false, true, this);
    dialog->setObjectName(QStringLiteral("PressureCurveDialog"));
    connect(view, &PressureCurveDialog::closeRequested, dialog, &EditorDialog::Close);
    connect(dialog, &EditorDialog::Closed, this, [closed, view, dialog]() mutable {
        const std::optional<PressureCurve> confirmed = view->confirmed() ? view->result() : std::nullopt;
        view->deleteLater();
        dialog->deleteLater();
        closed.SetResult(confirmed);
    });
    host_.ShowDialogAsync(dialog);
    co_return co_await closed.GetTask();
}

Task<> QtApplicationDialogs::ShowSelectionModifier(std::shared_ptr<SelectionModifierDialogViewModel> model) {
    auto* view = new SelectionModifierView(model);
    co_await ShowUntilClosed(view, model->RequestClose,
                             Binding::ToQt(I18nService::Instance().Translate(model->Title())), 300, 210,
                             QStringLiteral("SelectionModifierDialog"));
    // Closed by the window rather than a button: the selection goes back.
    model->Closed();
}

Task<> QtApplicationDialogs::ShowNamedSelection(std::shared_ptr<NamedSelectionDialogViewModel> model) {
    auto* view = new NamedSelectionView(model);
    co_await ShowUntilClosed(view, model->RequestClose,
                             Binding::ToQt(I18nService::Instance().Translate(model->Title())), 360, 430,
                             QStringLiteral("NamedSelectionDialog"));
}

Task<> QtApplicationDialogs::ShowTrim(std::shared_ptr<TrimDialogViewModel> model) {
    auto* view = new TrimOptionsView(model);
    co_await ShowUntilClosed(view, model->RequestClose, Binding::Localised("Ui.Trim_2"), 360, 340,
                             QStringLiteral("TrimDialog"));
}

Task<> QtApplicationDialogs::ShowVariables(std::shared_ptr<VariablesDialogViewModel> model) {
    auto* view = new VariablesView(model);
    co_await ShowUntilClosed(view, model->RequestClose, Binding::Localised("Ui.VariablesTitle"), 420, 440,
                             QStringLiteral("VariablesDialog"), true);
}

Task<> QtApplicationDialogs::ShowCalculations(std::shared_ptr<ChannelOperationsViewModel> model) {
    auto* view = new ChannelOperationsView(model);
    co_await ShowUntilClosed(view, model->RequestClose, Binding::Localised("Ui.CalculationsTitle"), 460, 520,
                             QStringLiteral("CalculationsDialog"));
}

Task<> QtApplicationDialogs::ShowApplyImage(std::shared_ptr<ApplyImageDialogViewModel> model) {
    auto* view = new ApplyImageView(model);
    co_await ShowUntilClosed(view, model->RequestClose, Binding::Localised("Ui.ApplyImageTitle"), 360, 440,
                             QStringLiteral("ApplyImageDialog"));
}

Task<> QtApplicationDialogs::ShowFilterParameters(std::shared_ptr<FilterParametersDialogViewModel> model) {
    // A filter with a dialog of its own shows it; the others show the
    // parameter view made from their row.
    const FilterRow& row = model->Row();
    if (row.Dialog == FilterDialog::GaussianBlur) {
        co_await ShowUntilClosed(new GaussianBlurView(model), model->RequestClose,
                                 Binding::Localised("Ui.GaussianBlur"), 396, 250, QStringLiteral("GaussianBlurDialog"));
        co_return;
    }
    if (row.Dialog == FilterDialog::OilPaint || row.Dialog == FilterDialog::UnsharpMask) {
        const bool oil = row.Dialog == FilterDialog::OilPaint;
        EditorDialogView* view = oil ? static_cast<EditorDialogView*>(new OilPaintView(model))
                                     : static_cast<EditorDialogView*>(new UnsharpMaskView(model));
        const FilterSliderPairView::Spec& layout = oil ? OilPaintView::Layout : UnsharpMaskView::Layout;
        co_await ShowUntilClosed(view, model->RequestClose, Binding::Localised(layout.TitleKey), 416, 270,
                                 QLatin1String(oil ? "OilPaintDialog" : "UnsharpMaskDialog"));
        co_return;
    }
    auto* view = new FilterParametersView(model);
    co_await ShowUntilClosed(view, model->RequestClose, FilterParametersView::TitleOf(row), 400,
                             FilterParametersView::HeightFor(row), QStringLiteral("FilterParametersDialog"));
}

Task<> QtApplicationDialogs::ShowAdjustments(std::shared_ptr<AdjustmentsDialogModel> model) {
    const AdjustmentSchema& schema = model->Schema();
    const int height = static_cast<int>(AdjustmentsDialogModel::PreferredHeight(schema, model->HasEngine()));
    // Closed by the window rather than a button: the layer goes back. The
    // closing step is a named local: GCC 12 can destroy a capturing lambda
    // made inside a co_await's arguments twice.
    std::function<void()> closing = [model] { model->CloseForHost(); };
    co_await ShowUntilClosed(new AdjustmentsDialogView(model), model->RequestClose,
                             Binding::ToQt(I18nService::Instance().Translate(schema.Title)),
                             AdjustmentsDialogModel::PreferredWidth, height, QStringLiteral("AdjustmentsDialog"), false,
                             std::move(closing));
}

Task<> QtApplicationDialogs::ShowCurves(std::shared_ptr<CurvesDialogModel> model) {
    co_await ShowUntilClosed(new CurvesDialogView(model), model->RequestClose,
                             Binding::ToQt(I18nService::Instance().Translate(model->Title())),
                             CurvesDialogModel::PreferredWidth, CurvesDialogModel::PreferredHeight,
                             QStringLiteral("CurvesDialog"));
}

Task<> QtApplicationDialogs::ShowRemoveArtboard(std::shared_ptr<RemoveArtboardDialogViewModel> model) {
    auto* view = new RemoveArtboardView(model);
    co_await ShowUntilClosed(view, model->RequestClose,
                             Binding::ToQt(I18nService::Instance().Translate(model->Title())), 380, 470,
                             QStringLiteral("RemoveArtboardDialog"));
}

Task<> QtApplicationDialogs::ShowScriptPanel(std::shared_ptr<ScriptPanelViewModel> model) {
    auto* view = new ScriptView(model);
    co_await ShowUntilClosed(view, model->RequestClose,
                             Binding::ToQt(I18nService::Instance().Translate(model->Title())), 640, 720,
                             QStringLiteral("ScriptPanelDialog"), true);
}

Task<> QtApplicationDialogs::ShowAiPixelPanel(std::shared_ptr<AiPixelPanelViewModel> model) {
    auto* view = new AiPixelView(model);
    co_await ShowUntilClosed(view, model->RequestClose, Binding::Localised("Ui.AIPixelOperations"), 480, 660,
                             QStringLiteral("AiPixelPanelDialog"));
}

Task<> QtApplicationDialogs::ShowCenteredNotice(std::string title, std::string message) {
    co_await ShowMessageAsync(host_, Binding::ToQt(title), Binding::ToQt(message), 460, 240);
}

Task<> QtApplicationDialogs::ShowLayerStyle(LayerStyleViewModel& model) {
    auto* names = dynamic_cast<IBindingSource*>(&slot_);
    if (!names) throw InvalidOperationError("The layer style dialog needs the editor's names");
    // Closed by OK or Cancel the edit is over; closed otherwise (Escape, the
    // title bar) the editor cancels it once.
    std::function<void()> closing = [names, &model] { Binding::Guarded(*names, [&] { model.OnModalClosed(); }); };
    co_await ShowUntilClosed(new LayerStylePanel(model, *names), model.ModalCloseRequested,
                             Binding::Localised("Ui.LayerStyle"), 640, 440, QStringLiteral("LayerStyleDialog"), true,
                             std::move(closing));
}

Task<> QtApplicationDialogs::ShowPreferences(std::shared_ptr<PreferencesViewModel> model) {
    auto* view = new PreferencesView(model);
    // The title is the dialog's fixed name; the view's own texts follow the language.
    co_await ShowUntilClosed(view, model->RequestClose, QStringLiteral("Preferences"), 720, 580,
                             QStringLiteral("PreferencesDialog"), true);
}

Task<> QtApplicationDialogs::ShowAbout(std::shared_ptr<AboutDialogViewModel> model) {
    auto* view = new AboutDialogView(model);
    co_await ShowUntilClosed(view, model->RequestClose, Binding::ToQt(model->Title()), 500, 480,
                             QStringLiteral("AboutDialog"));
}

Task<> QtApplicationDialogs::ShowKeyboardShortcuts(std::shared_ptr<KeyboardShortcutsViewModel> model) {
    auto* view = new KeyboardShortcutsView(model);
    co_await ShowUntilClosed(view, model->RequestClose, Binding::ToQt(model->Title()), 640, 560,
                             QStringLiteral("KeyboardShortcutsDialog"), true);
}

Task<> QtApplicationDialogs::ShowPathNumber(std::shared_ptr<PathNumberDialogViewModel> model) {
    auto* view = new PathNumberView(model);
    co_await ShowUntilClosed(view, model->RequestClose,
                             Binding::ToQt(I18nService::Instance().Translate(model->Title())), 360, 220,
                             QStringLiteral("PathNumberDialog"));
}

Task<> QtApplicationDialogs::ShowSvgTransform(std::shared_ptr<SvgTransformDialogViewModel> model) {
    auto* view = new SvgTransformDialogView(model);
    co_await ShowUntilClosed(view, model->RequestClose, Binding::Localised("Ui.Transform"), 400, 470,
                             QStringLiteral("SvgTransformDialog"));
}

Task<> QtApplicationDialogs::ShowSvgFilters() {
    auto* names = dynamic_cast<IBindingSource*>(&slot_);
    if (!names) throw InvalidOperationError("The SVG filters window needs the editor's names");
    auto* view = new SvgFilterView(*names);
    co_await ShowUntilClosed(view, view->RequestClose, Binding::Localised("Ui.SVGFiltersWindow"), 300, 420,
                             QStringLiteral("SvgFiltersDialog"), true);
}

Task<> QtApplicationDialogs::ShowMatchColor(std::shared_ptr<MatchColorDialogViewModel> model) {
    auto* view = new MatchColorView(model);
    co_await ShowUntilClosed(view, model->RequestClose, Binding::Localised("Ui.MatchColor_2"), 380, 280,
                             QStringLiteral("MatchColorDialog"));
}

Task<> QtApplicationDialogs::ShowWavelet(std::shared_ptr<WaveletDialogViewModel> model) {
    auto* view = new WaveletView(model);
    co_await ShowUntilClosed(view, model->RequestClose, Binding::Localised("Ui.WaveletDenoise"), 340, 280,
                             QStringLiteral("WaveletDialog"));
}

Task<> QtApplicationDialogs::ShowVectorize(std::shared_ptr<VectorizeDialogViewModel> model) {
    auto* view = new VectorizeView(model);
    co_await ShowUntilClosed(view, model->RequestClose, Binding::Localised("Ui.VectorizeBitmap_2"), 340, 280,
                             QStringLiteral("VectorizeDialog"));
}

Task<> QtApplicationDialogs::ShowLensCorrection(std::shared_ptr<LensCorrectionDialogViewModel> model) {
    auto* view = new LensCorrectionView(model);
    co_await ShowUntilClosed(view, model->RequestClose, Binding::Localised("Ui.LensCorrectionTitle"), 460, 420,
                             QStringLiteral("LensCorrectionDialog"));
}

Task<> QtApplicationDialogs::ShowNotes(std::shared_ptr<PsdNotesViewModel> model) {
    auto* view = new PsdNotesDialog(model);
    co_await ShowUntilClosed(view, model->RequestClose, Binding::Localised("Ui.NotesTitle"), 540, 480,
                             QStringLiteral("NotesDialog"));
}

QWidget* QtApplicationDialogs::OwnerWindow() const { return qobject_cast<QWidget*>(parent()); }

WindowSizeFacts QtApplicationDialogs::MainWindowSize() const {
    const QWidget* window = OwnerWindow();
    if (!window) return {};
    WindowFitFacts facts{double(window->width()), double(window->height())};
    if (const QScreen* screen = window->screen()) {
        facts.HasScreen = true;
        facts.WorkingAreaWidth = screen->availableGeometry().width();
        facts.WorkingAreaHeight = screen->availableGeometry().height();
        facts.Scaling = screen->devicePixelRatio();
    }
    return {facts.ClientWidth, facts.ClientHeight, ZamoDockFactory::WindowFitsWorkingArea(facts)};
}

double QtApplicationDialogs::RenderScaling() const {
    const QWidget* window = OwnerWindow();
    return window ? window->devicePixelRatioF() : 1.0;
}

// A modal dialog around the view (which keeps its model alive); the model's
// close request closes it.
Task<> QtApplicationDialogs::ShowUntilClosed(QWidget* view, Event<>& requestClose, QString title, int width, int height,
                                             QString name, bool canResize, std::function<void()> closing) {
    TaskSource<bool> closed;
    auto* dialog = new EditorDialog(view, std::move(title), width, height, canResize, true, this);
    dialog->setObjectName(name);
    auto subscription = std::make_shared<ScopedSubscription>(requestClose, [dialog] { dialog->Close(); });
    connect(dialog, &EditorDialog::Closed, this,
            [closed, view, dialog, subscription, closing = std::move(closing)]() mutable {
                subscription->Reset();
                if (closing) closing();
                view->deleteLater();
                dialog->deleteLater();
                closed.SetResult(true);
            });
    host_.ShowDialogAsync(dialog);
    co_await closed.GetTask();
}

}  // namespace zamo
