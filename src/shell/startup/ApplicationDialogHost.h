#pragma once

#include <memory>
#include <optional>
#include <string>

#include "brush/PressureCurve.h"
#include "shell/mvvm/Task.h"

namespace zamo {

class AdjustmentLayerDialogModel;
class AdjustmentsDialogModel;
class ApplyImageDialogViewModel;
class BorderFilterDialogViewModel;
class ColorLookupDialogModel;
class ColorRangeDialogViewModel;
class DistortFilterDialogViewModel;
class HdrToningDialogViewModel;
class ChannelOperationsViewModel;
class CurvesDialogModel;
class FilterParametersDialogViewModel;
class NamedSelectionDialogViewModel;
class PerformanceCalibrationDialogViewModel;
class LayerStyleViewModel;
class AboutDialogViewModel;
class KeyboardShortcutsViewModel;
class LensCorrectionDialogViewModel;
class MatchColorDialogViewModel;
class PathNumberDialogViewModel;
class SvgTransformDialogViewModel;
class PreferencesViewModel;
class PsdNotesViewModel;
class RemoveArtboardDialogViewModel;
class ScriptPanelViewModel;
class AiPixelPanelViewModel;
class SelectionModifierDialogViewModel;
class TrimDialogViewModel;
class VariablesDialogViewModel;
class VectorizeDialogViewModel;
class WaveletDialogViewModel;
struct WindowSizeFacts;

// The application's own dialogs that the desktop shows over the main window;
// tests answer them with scripted ones.
class IApplicationDialogHost {
public:
    virtual ~IApplicationDialogHost() = default;
    // "Canvas Performance Calibration" (modal); completes once it closes.
    virtual Task<> ShowPerformanceCalibration(std::shared_ptr<PerformanceCalibrationDialogViewModel> model) = 0;
    // "Pressure Curve" (modal), starting from the given curve (none: the
    // linear preset); completes once it closes, with the curve OK confirmed
    // (none when cancelled).
    virtual Task<std::optional<PressureCurve>> ShowPressureCurve(std::optional<PressureCurve> start) = 0;
    // Select > Modify's amount dialog (modal, 300 x 210, titled by the model);
    // the model previews, applies and restores by itself.
    virtual Task<> ShowSelectionModifier(std::shared_ptr<SelectionModifierDialogViewModel> model) = 0;
    // Save Selection and Load Selection (modal, 360 x 430, titled by the
    // model); the model saves or loads by itself.
    virtual Task<> ShowNamedSelection(std::shared_ptr<NamedSelectionDialogViewModel> model) = 0;
    // A filter's parameter dialog (modal), built from the model's row; the
    // model applies the filter by itself. Completes once it closes.
    virtual Task<> ShowFilterParameters(std::shared_ptr<FilterParametersDialogViewModel> model) = 0;
    // An adjustment's slider dialog (modal, 400 wide, titled by its schema)
    // and the Curves dialog (modal, 380 x 596); the adjustment model
    // previews and applies by itself, the opener applies the confirmed
    // curve. Each completes once it closes.
    virtual Task<> ShowAdjustments(std::shared_ptr<AdjustmentsDialogModel> model) = 0;
    virtual Task<> ShowCurves(std::shared_ptr<CurvesDialogModel> model) = 0;
    // An adjustment layer's dialog (modal, 400 wide, titled by the model);
    // the model previews, records and restores by itself and hears of a
    // close that none of its buttons asked for (CloseForHost).
    virtual Task<> ShowAdjustmentLayer(std::shared_ptr<AdjustmentLayerDialogModel> model) = 0;
    // The border and frame filters (modal, 500 x 680, resizable), melt and
    // shear (modal, 416 x 300, titled by the model), Color Range (modal,
    // 380 x 360): each model previews, applies and restores by itself, and
    // hears of a close that none of its buttons asked for (CloseForHost).
    virtual Task<> ShowBorderFilter(std::shared_ptr<BorderFilterDialogViewModel> model) = 0;
    virtual Task<> ShowDistortFilter(std::shared_ptr<DistortFilterDialogViewModel> model) = 0;
    virtual Task<> ShowColorRange(std::shared_ptr<ColorRangeDialogViewModel> model) = 0;
    // Color Lookup (modal, 440 x 360) and HDR Toning (modal, 460 x 520):
    // they collect settings that the opener uses once they close.
    virtual Task<> ShowColorLookup(std::shared_ptr<ColorLookupDialogModel> model) = 0;
    virtual Task<> ShowHdrToning(std::shared_ptr<HdrToningDialogViewModel> model) = 0;
    // "Remove Artboard" (modal, 380 x 470); the model removes by itself.
    virtual Task<> ShowRemoveArtboard(std::shared_ptr<RemoveArtboardDialogViewModel> model) = 0;
    // The script editor "Zamo Script v3 — Organic DSL" (modal, 640 x 720,
    // resizable); the model runs and generates by itself.
    virtual Task<> ShowScriptPanel(std::shared_ptr<ScriptPanelViewModel> model) = 0;
    // The AI pixel operations dialog, modal, until it closes.
    virtual Task<> ShowAiPixelPanel(std::shared_ptr<AiPixelPanelViewModel> model) = 0;
    // A notice centred on the window (460 x 240) with one OK button, until
    // it closes; the texts are shown as given.
    virtual Task<> ShowCenteredNotice(std::string title, std::string message) = 0;
    // "Layer Style" (modal, 640 x 440, resizable) over the editor's draft;
    // completes once it closes, after telling the editor (OnModalClosed).
    virtual Task<> ShowLayerStyle(LayerStyleViewModel& model) = 0;
    // Image > Trim (modal, 360 x 340); the opener answers the model's
    // preview requests and trims on its confirmation.
    virtual Task<> ShowTrim(std::shared_ptr<TrimDialogViewModel> model) = 0;
    // Image > Variables (modal, resizable, 420 x 440); the opener stores what
    // the model confirms.
    virtual Task<> ShowVariables(std::shared_ptr<VariablesDialogViewModel> model) = 0;
    // "Calculations" (modal, 460 x 520) and "Apply Image" (modal, 360 x 440);
    // each completes once closed, the model's Confirmed flag telling OK.
    virtual Task<> ShowCalculations(std::shared_ptr<ChannelOperationsViewModel> model) = 0;
    virtual Task<> ShowApplyImage(std::shared_ptr<ApplyImageDialogViewModel> model) = 0;
    // "Preferences" (modal, 720 x 580, resizable); the model applies and
    // saves every change itself. Completes once it closes.
    virtual Task<> ShowPreferences(std::shared_ptr<PreferencesViewModel> model) = 0;
    // "About Zamo" (modal, 500 x 480).
    virtual Task<> ShowAbout(std::shared_ptr<AboutDialogViewModel> model) = 0;
    // "Keyboard Shortcuts" (modal, 640 x 560, resizable).
    virtual Task<> ShowKeyboardShortcuts(std::shared_ptr<KeyboardShortcutsViewModel> model) = 0;
    // The number of a path offset, simplification or curve fit (modal,
    // 360 x 220, titled by the model); the model hands the number on itself.
    virtual Task<> ShowPathNumber(std::shared_ptr<PathNumberDialogViewModel> model) = 0;
    // "Transform" of the SVG selection (modal, 400 x 470); the model hands
    // its result on itself.
    virtual Task<> ShowSvgTransform(std::shared_ptr<SvgTransformDialogViewModel> model) = 0;
    // "SVG Filters" (modal, 300 x 420, resizable) over the editor's filter
    // section, which edits the session itself.
    virtual Task<> ShowSvgFilters() = 0;
    // "Match Color" (modal, 380 x 280), "Wavelet" (modal, 340 x 280) and
    // "Vectorize Bitmap" (modal, 340 x 280); the opener acts on the model's
    // confirmation. Each completes once it closes.
    virtual Task<> ShowMatchColor(std::shared_ptr<MatchColorDialogViewModel> model) = 0;
    virtual Task<> ShowWavelet(std::shared_ptr<WaveletDialogViewModel> model) = 0;
    virtual Task<> ShowVectorize(std::shared_ptr<VectorizeDialogViewModel> model) = 0;
    // "Lens Correction" (modal, 460 x 420); the model works on its own.
    virtual Task<> ShowLensCorrection(std::shared_ptr<LensCorrectionDialogViewModel> model) = 0;
    // "Notes" (modal, 540 x 480); the opener stores what the model confirms.
    virtual Task<> ShowNotes(std::shared_ptr<PsdNotesViewModel> model) = 0;
    // The main window's size in logical pixels, whether it fits its
    // screen's work area, and its render scaling.
    virtual WindowSizeFacts MainWindowSize() const = 0;
    virtual double RenderScaling() const = 0;
};

}  // namespace zamo
