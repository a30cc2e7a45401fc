#pragma once

#include <functional>

#include <memory>

#include <QObject>

#include "app/mvvm/EditorDialogView.h"
#include "core/Event.h"
#include "shell/startup/ApplicationDialogHost.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace zamo {

class IApplicationDialogHostSlot;
class IEditorDialogHost;
class PerformanceCalibrationDialogViewModel;

// "Canvas Performance Calibration": runs the hardware benchmark, shows the
// detected tier and set-points, and lets the user adjust the two set-points
// that Apply & Save stores.
class PerformanceCalibrationDialogView : public EditorDialogView {
    Q_OBJECT
public:
    explicit PerformanceCalibrationDialogView(std::shared_ptr<PerformanceCalibrationDialogViewModel> viewModel,
                                              QWidget* parent = nullptr);

    const std::shared_ptr<PerformanceCalibrationDialogViewModel>& ViewModel() const { return viewModel_; }

private:
    std::shared_ptr<PerformanceCalibrationDialogViewModel> viewModel_;
};

// The application's dialogs as editor dialogs over the main window; they
// stay installed in `slot` while they live.
class QtApplicationDialogs final : public QObject, public IApplicationDialogHost {
    Q_OBJECT
public:
    QtApplicationDialogs(IApplicationDialogHostSlot& slot, IEditorDialogHost& host, QObject* parent);
    ~QtApplicationDialogs() override;

    Task<> ShowPerformanceCalibration(std::shared_ptr<PerformanceCalibrationDialogViewModel> model) override;
    // "Pressure Curve", 460 x 440, fixed, modal.
    Task<std::optional<PressureCurve>> ShowPressureCurve(std::optional<PressureCurve> start) override;
    // Select > Modify's dialog, 300 x 210, fixed, modal, titled by the model.
    Task<> ShowSelectionModifier(std::shared_ptr<SelectionModifierDialogViewModel> model) override;
    // A filter's parameter dialog, 400 wide and as tall as its rows need,
    // fixed, modal, titled by the filter.
    Task<> ShowFilterParameters(std::shared_ptr<FilterParametersDialogViewModel> model) override;
    Task<> ShowAdjustments(std::shared_ptr<AdjustmentsDialogModel> model) override;
    Task<> ShowCurves(std::shared_ptr<CurvesDialogModel> model) override;
    // The border and frame dialog, 500 x 680, resizable; melt and shear,
    // 416 x 300, titled by the model; Color Range, 380 x 360; Color Lookup,
    // 440 x 360; HDR Toning, 460 x 520; all modal.
    Task<> ShowBorderFilter(std::shared_ptr<BorderFilterDialogViewModel> model) override;
    Task<> ShowDistortFilter(std::shared_ptr<DistortFilterDialogViewModel> model) override;
    Task<> ShowColorRange(std::shared_ptr<ColorRangeDialogViewModel> model) override;
    Task<> ShowColorLookup(std::shared_ptr<ColorLookupDialogModel> model) override;
    Task<> ShowHdrToning(std::shared_ptr<HdrToningDialogViewModel> model) override;
    // "Remove Artboard", 380 x 470, fixed, modal.
    Task<> ShowRemoveArtboard(std::shared_ptr<RemoveArtboardDialogViewModel> model) override;
    // The script editor, 640 x 720, resizable, modal.
    Task<> ShowScriptPanel(std::shared_ptr<ScriptPanelViewModel> model) override;
    Task<> ShowAiPixelPanel(std::shared_ptr<AiPixelPanelViewModel> model) override;
    Task<> ShowCenteredNotice(std::string title, std::string message) override;
    // "Layer Style", 640 x 440, resizable, modal, around the layer style panel.
    Task<> ShowLayerStyle(LayerStyleViewModel& model) override;
    // Save and Load Selection, 360 x 430, fixed, modal, titled by the model.
    Task<> ShowNamedSelection(std::shared_ptr<NamedSelectionDialogViewModel> model) override;
    // "Trim", 360 x 340, fixed, modal.
    Task<> ShowTrim(std::shared_ptr<TrimDialogViewModel> model) override;
    // "Variables", 420 x 440, resizable, modal.
    Task<> ShowVariables(std::shared_ptr<VariablesDialogViewModel> model) override;
    // "Calculations", 460 x 520, and "Apply Image", 360 x 440; fixed, modal.
    Task<> ShowCalculations(std::shared_ptr<ChannelOperationsViewModel> model) override;
    Task<> ShowApplyImage(std::shared_ptr<ApplyImageDialogViewModel> model) override;
    // "Preferences", 720 x 580, resizable, modal.
    Task<> ShowPreferences(std::shared_ptr<PreferencesViewModel> model) override;
    // "About Zamo", 500 x 480, fixed, modal.
    Task<> ShowAbout(std::shared_ptr<AboutDialogViewModel> model) override;
    // "Keyboard Shortcuts", 640 x 560, resizable, modal.
    Task<> ShowKeyboardShortcuts(std::shared_ptr<KeyboardShortcutsViewModel> model) override;
    // The number of a path operation, 360 x 220, fixed, modal.
    Task<> ShowPathNumber(std::shared_ptr<PathNumberDialogViewModel> model) override;
    // "Transform" of the SVG selection, 400 x 470, fixed, modal.
    Task<> ShowSvgTransform(std::shared_ptr<SvgTransformDialogViewModel> model) override;
    // "SVG Filters", 300 x 420, resizable, modal.
    Task<> ShowSvgFilters() override;
    // "Match Color", 380 x 280; "Wavelet" and "Vectorize Bitmap", 340 x 280;
    // "Lens Correction", 460 x 420; "Notes", 540 x 480; fixed, modal.
    Task<> ShowMatchColor(std::shared_ptr<MatchColorDialogViewModel> model) override;
    Task<> ShowWavelet(std::shared_ptr<WaveletDialogViewModel> model) override;
    Task<> ShowVectorize(std::shared_ptr<VectorizeDialogViewModel> model) override;
    Task<> ShowLensCorrection(std::shared_ptr<LensCorrectionDialogViewModel> model) override;
    Task<> ShowNotes(std::shared_ptr<PsdNotesViewModel> model) override;
    // The window these dialogs sit over (the parent given); without one an
    // empty size that fits, at scaling 1.
    WindowSizeFacts MainWindowSize() const override;
    double RenderScaling() const override;

private:
    // A modal editor dialog around the view until it closes; the model's
    // close request closes it, and closing (when given) runs as it closes.
    Task<> ShowUntilClosed(QWidget* view, Event<>& requestClose, QString title, int width, int height, QString name,
                           bool canResize = false, std::function<void()> closing = {});
    QWidget* OwnerWindow() const;

    IApplicationDialogHostSlot& slot_;
    IEditorDialogHost& host_;
};

}  // namespace zamo
