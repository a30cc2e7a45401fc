#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "core/Event.h"
#include "shell/startup/ApplicationDialogHost.h"

class QWidget;

namespace zamo {

class IApplicationDialogHostSlot;
class IBindingSource;
class IEditorDialogHost;

// The application's dialogs as editor dialogs over the main window; they
// stay installed in `slot` while they live. Each dialog's window name,
// title, size and whether it resizes are one row of a table.
class QtApplicationDialogs final : public QObject, public IApplicationDialogHost {
    Q_OBJECT
public:
    // The dialogs that bind by name (the layer style, the SVG filters) read
    // the editor's `names`.
    QtApplicationDialogs(IApplicationDialogHostSlot& slot, IBindingSource& names, IEditorDialogHost& host,
                         QObject* parent);
    ~QtApplicationDialogs() override;

    Task<> ShowPerformanceCalibration(std::shared_ptr<PerformanceCalibrationDialogViewModel> model) override;
    Task<std::optional<PressureCurve>> ShowPressureCurve(std::optional<PressureCurve> start) override;
    Task<> ShowSelectionModifier(std::shared_ptr<SelectionModifierDialogViewModel> model) override;
    Task<> ShowFilterParameters(std::shared_ptr<FilterParametersDialogViewModel> model) override;
    Task<> ShowAdjustments(std::shared_ptr<AdjustmentsDialogModel> model) override;
    Task<> ShowCurves(std::shared_ptr<CurvesDialogModel> model) override;
    Task<> ShowAdjustmentLayer(std::shared_ptr<AdjustmentLayerDialogModel> model) override;
    Task<> ShowBorderFilter(std::shared_ptr<BorderFilterDialogViewModel> model) override;
    Task<> ShowDistortFilter(std::shared_ptr<DistortFilterDialogViewModel> model) override;
    Task<> ShowColorRange(std::shared_ptr<ColorRangeDialogViewModel> model) override;
    Task<> ShowColorLookup(std::shared_ptr<ColorLookupDialogModel> model) override;
    Task<> ShowHdrToning(std::shared_ptr<HdrToningDialogViewModel> model) override;
    Task<> ShowRemoveArtboard(std::shared_ptr<RemoveArtboardDialogViewModel> model) override;
    Task<> ShowScriptPanel(std::shared_ptr<ScriptPanelViewModel> model) override;
    Task<> ShowAiPixelPanel(std::shared_ptr<AiPixelPanelViewModel> model) override;
    // A notice of 460 x 240 with one OK button.
    Task<> ShowCenteredNotice(std::string title, std::string message) override;
    Task<> ShowLayerStyle(LayerStyleViewModel& model) override;
    Task<> ShowNamedSelection(std::shared_ptr<NamedSelectionDialogViewModel> model) override;
    Task<> ShowTrim(std::shared_ptr<TrimDialogViewModel> model) override;
    Task<> ShowVariables(std::shared_ptr<VariablesDialogViewModel> model) override;
    Task<> ShowCalculations(std::shared_ptr<ChannelOperationsViewModel> model) override;
    Task<> ShowApplyImage(std::shared_ptr<ApplyImageDialogViewModel> model) override;
    Task<> ShowPreferences(std::shared_ptr<PreferencesViewModel> model) override;
    Task<> ShowAbout(std::shared_ptr<AboutDialogViewModel> model) override;
    Task<> ShowKeyboardShortcuts(std::shared_ptr<KeyboardShortcutsViewModel> model) override;
    Task<> ShowPathNumber(std::shared_ptr<PathNumberDialogViewModel> model) override;
    Task<> ShowSvgTransform(std::shared_ptr<SvgTransformDialogViewModel> model) override;
    Task<> ShowSvgFilters() override;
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
    // The dialogs, one row each of the frame table.
    enum class Dialog : int;
    struct Frame;
    static const Frame& FrameOf(Dialog dialog);
    static QString TitleOf(const Frame& frame);
    template <typename Model>
    static QString TitleOf(const Frame& frame, const Model& model);

    // The view made from the model, shown in its row's frame until it closes.
    template <typename View, typename Model>
    Task<> Show(Dialog dialog, std::shared_ptr<Model> model);
    // A modal editor dialog around the view until it closes; the close
    // request closes it, and closing (when given) runs as it closes. A
    // height other than 0 is the content's own, in place of the row's.
    Task<> ShowUntilClosed(QWidget* view, Event<>& requestClose, Dialog dialog, QString title,
                           std::function<void()> closing = {}, int height = 0);
    QWidget* OwnerWindow() const;

    IApplicationDialogHostSlot& slot_;
    IBindingSource& names_;
    IEditorDialogHost& host_;
};

}  // namespace zamo
