/*
 * Stands in for the application's dialog windows, so that commands which open a dialog can be
 * tested without one. A show method stores the model it is given in a member and, where the dialog
 * has an Answer function, calls it to play the user; the task then finishes, so the awaiting
 * command goes on with whatever the answer did to the model. A test therefore sets the answers
 * before it starts the command and reads the stored models afterwards. Two dialogs can take
 * longer: filter parameters and colour lookup await something the test controls.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/ai/AiPixelPanelViewModel.h"
#include "shell/brush/PerformanceCalibrationDialogViewModel.h"
#include "shell/filters/AdjustmentLayerDialogModel.h"
#include "shell/filters/AdjustmentsDialogModel.h"
#include "shell/filters/BorderFilterDialogViewModel.h"
#include "shell/filters/ColorLookupDialogModel.h"
#include "shell/filters/ColorRangeDialogViewModel.h"
#include "shell/filters/CurvesDialogModel.h"
#include "shell/filters/DistortFilterDialogViewModel.h"
#include "shell/filters/FilterParametersDialogViewModel.h"
#include "shell/filters/FilterValueDialogs.h"
#include "shell/filters/HdrToningDialogViewModel.h"
#include "shell/filters/LensCorrectionDialogViewModel.h"
#include "shell/image/ApplyImageDialogViewModel.h"
#include "shell/image/ChannelOperationsViewModel.h"
#include "shell/image/PsdNotesViewModel.h"
#include "shell/image/TrimDialogViewModel.h"
#include "shell/image/VariablesDialogViewModel.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/panels/RemoveArtboardDialogViewModel.h"
#include "shell/preferences/AboutDialogViewModel.h"
#include "shell/preferences/KeyboardShortcutsViewModel.h"
#include "shell/preferences/PathNumberDialogViewModel.h"
#include "shell/preferences/PreferencesViewModel.h"
#include "shell/scripting/ScriptPanelViewModel.h"
#include "shell/selection/NamedSelectionDialogViewModel.h"
#include "shell/selection/SelectionModifierDialogViewModel.h"
#include "shell/startup/ApplicationDialogHost.h"
#include "shell/svg/SvgTransformDialogViewModel.h"

namespace zamo::test {

// The application's dialogs answered at once: each keeps what it was shown.
class ScriptedApplicationDialogs final : public IApplicationDialogHost {
public:
    // Null until the dialog is first shown, which lets a test check that it was not. The shared
    // pointer keeps the model readable after the command that opened the dialog has let go of it.
    std::shared_ptr<PerformanceCalibrationDialogViewModel> Shown;
    Task<> ShowPerformanceCalibration(std::shared_ptr<PerformanceCalibrationDialogViewModel> model) override {
        Shown = std::move(model);
        // Makes the function a coroutine, so the Task is created for it. Without this statement
        // the body would end without returning a value.
        co_return;
    }
    // Counted separately because the start curve is optional: an empty PressureCurveStart could
    // mean "shown without a curve" as well as "not shown".
    int PressureCurves = 0;
    std::optional<PressureCurve> PressureCurveStart;
    std::optional<PressureCurve> PressureCurveAnswer;
    Task<std::optional<PressureCurve>> ShowPressureCurve(std::optional<PressureCurve> start) override {
        ++PressureCurves;
        PressureCurveStart = std::move(start);
        // Returns a copy, so the same answer serves every later call until the test changes it.
        // Left unset, it is nullopt and the caller receives no curve.
        co_return PressureCurveAnswer;
    }
    // The last filter dialog shown, answered by FilterAnswer (none: closed
    // without OK).
    std::shared_ptr<FilterParametersDialogViewModel> FilterParameters;
    // Called inside the show method with the stored model, so it can change values and confirm the
    // dialog just as a user would before it closes.
    std::function<void(FilterParametersDialogViewModel&)> FilterAnswer;
    // When set, a filter dialog stays open until the test sets its result.
    std::shared_ptr<TaskSource<bool>> FilterClosing;
    Task<> ShowFilterParameters(std::shared_ptr<FilterParametersDialogViewModel> model) override {
        FilterParameters = std::move(model);
        // The parameter was moved from and is null by now, so the answer has to get the model
        // through the member. The check is needed because calling an empty std::function throws.
        if (FilterAnswer) FilterAnswer(*FilterParameters);
        // FilterClosing is read after the answer has run, so the answer itself may set it. The
        // local copy keeps the source alive while this coroutine is suspended, even if the test
        // resets the member meanwhile. The bool it delivers is not used; only its arrival counts.
        if (const std::shared_ptr<TaskSource<bool>> closing = FilterClosing) co_await closing->GetTask();
    }
    // The last adjustment and Curves dialogs shown, each answered while it
    // is "open" (none: closed without a button).
    std::shared_ptr<AdjustmentsDialogModel> Adjustments;
    std::function<void(AdjustmentsDialogModel&)> AdjustmentsAnswer;
    Task<> ShowAdjustments(std::shared_ptr<AdjustmentsDialogModel> model) override {
        Adjustments = std::move(model);
        if (AdjustmentsAnswer) AdjustmentsAnswer(*Adjustments);
        // Called after the answer and also when there is none, so the model hears of the closing
        // in either case. Before the answer it would close the dialog on a user who has not acted
        // yet.
        Adjustments->CloseForHost();
        co_return;
    }
    // The last adjustment layer dialog shown, answered while it is "open".
    std::shared_ptr<AdjustmentLayerDialogModel> AdjustmentLayer;
    std::function<void(AdjustmentLayerDialogModel&)> AdjustmentLayerAnswer;
    Task<> ShowAdjustmentLayer(std::shared_ptr<AdjustmentLayerDialogModel> model) override {
        AdjustmentLayer = std::move(model);
        if (AdjustmentLayerAnswer) AdjustmentLayerAnswer(*AdjustmentLayer);
        // The same order as for the adjustments: first the answer, then the notice that the host
        // has closed the dialog.
        AdjustmentLayer->CloseForHost();
        co_return;
    }
    std::shared_ptr<CurvesDialogModel> Curves;
    std::function<void(CurvesDialogModel&)> CurvesAnswer;
    // The Curves model is not told of a closing, unlike the two adjustment dialogs. If a test
    // depends on how the dialog was left, its answer has to do that on the model.
    Task<> ShowCurves(std::shared_ptr<CurvesDialogModel> model) override {
        Curves = std::move(model);
        if (CurvesAnswer) CurvesAnswer(*Curves);
        co_return;
    }
    // The last border, distort, colour range, colour lookup and HDR toning
    // dialogs shown, each answered by its Answer while it is "open".
    std::shared_ptr<BorderFilterDialogViewModel> Border;
    std::function<void(BorderFilterDialogViewModel&)> BorderAnswer;
    // From the first line on, the member holds the model; the parameter is empty after the move
    // and must not be used for the answer.
    Task<> ShowBorderFilter(std::shared_ptr<BorderFilterDialogViewModel> model) override {
        Border = std::move(model);
        if (BorderAnswer) BorderAnswer(*Border);
        co_return;
    }
    std::shared_ptr<DistortFilterDialogViewModel> Distort;
    std::function<void(DistortFilterDialogViewModel&)> DistortAnswer;
    // Whatever the answer changes is in place before the task finishes, so the awaiting command
    // sees the final values.
    Task<> ShowDistortFilter(std::shared_ptr<DistortFilterDialogViewModel> model) override {
        Distort = std::move(model);
        if (DistortAnswer) DistortAnswer(*Distort);
        co_return;
    }
    std::shared_ptr<ColorRangeDialogViewModel> ColorRange;
    // An answer may also only look: it runs while the dialog counts as open, which is the moment
    // to check a state that a later step would change.
    std::function<void(ColorRangeDialogViewModel&)> ColorRangeAnswer;
    Task<> ShowColorRange(std::shared_ptr<ColorRangeDialogViewModel> model) override {
        ColorRange = std::move(model);
        if (ColorRangeAnswer) ColorRangeAnswer(*ColorRange);
        co_return;
    }
    std::shared_ptr<ColorLookupDialogModel> ColorLookup;
    // This answer is itself a task, because a test may have to wait for work started in the dialog
    // before the dialog may close.
    std::function<Task<>(ColorLookupDialogModel&)> ColorLookupAnswer;
    Task<> ShowColorLookup(std::shared_ptr<ColorLookupDialogModel> model) override {
        ColorLookup = std::move(model);
        // The command stays suspended until the answer's task is done. The member keeps the model
        // alive meanwhile, so it should not be reassigned before then.
        if (ColorLookupAnswer) co_await ColorLookupAnswer(*ColorLookup);
    }
    std::shared_ptr<HdrToningDialogViewModel> HdrToning;
    std::function<void(HdrToningDialogViewModel&)> HdrToningAnswer;
    // Showing the dialog again replaces the stored model; a test that compares two showings has to
    // copy the first pointer.
    Task<> ShowHdrToning(std::shared_ptr<HdrToningDialogViewModel> model) override {
        HdrToning = std::move(model);
        if (HdrToningAnswer) HdrToningAnswer(*HdrToning);
        co_return;
    }
    // The last Remove Artboard dialog shown, answered by RemoveArtboardAnswer.
    std::shared_ptr<RemoveArtboardDialogViewModel> RemoveArtboard;
    // An answer stays set after use, so a second showing gets it again. A test that needs
    // different replies can count the calls inside the function or assign a new one between the
    // commands.
    std::function<void(RemoveArtboardDialogViewModel&)> RemoveArtboardAnswer;
    Task<> ShowRemoveArtboard(std::shared_ptr<RemoveArtboardDialogViewModel> model) override {
        RemoveArtboard = std::move(model);
        if (RemoveArtboardAnswer) RemoveArtboardAnswer(*RemoveArtboard);
        co_return;
    }
    // The last script editor shown, answered by ScriptPanelAnswer.
    std::shared_ptr<ScriptPanelViewModel> ScriptPanel;
    // Receives the editor's model by reference; through it a test can act on the editor and read
    // what came of it before the task ends.
    std::function<void(ScriptPanelViewModel&)> ScriptPanelAnswer;
    Task<> ShowScriptPanel(std::shared_ptr<ScriptPanelViewModel> model) override {
        ScriptPanel = std::move(model);
        if (ScriptPanelAnswer) ScriptPanelAnswer(*ScriptPanel);
        co_return;
    }
    // The last AI pixel operations dialog shown, answered by AiPixelPanelAnswer.
    std::shared_ptr<AiPixelPanelViewModel> AiPixelPanel;
    // Left empty, the dialog opens and closes without any input, which tests the path of a user
    // who changes nothing.
    std::function<void(AiPixelPanelViewModel&)> AiPixelPanelAnswer;
    Task<> ShowAiPixelPanel(std::shared_ptr<AiPixelPanelViewModel> model) override {
        AiPixelPanel = std::move(model);
        if (AiPixelPanelAnswer) AiPixelPanelAnswer(*AiPixelPanel);
        co_return;
    }
    // The notices shown, as (title, message).
    std::vector<std::pair<std::string, std::string>> Notices;
    Task<> ShowCenteredNotice(std::string title, std::string message) override {
        // Notices are collected in order and not overwritten, so a test can check their number as
        // well as their text. The list lasts as long as this object and is not cleared between
        // commands.
        Notices.emplace_back(std::move(title), std::move(message));
        co_return;
    }
    // The layer style editor last shown, answered by LayerStyleAnswer; the
    // dialog stays open (LayerStyleOpen) until the editor asks it to close.
    LayerStyleViewModel* LayerStyle = nullptr;
    std::function<void(LayerStyleViewModel&)> LayerStyleAnswer;
    // The editor comes by reference and not as a shared pointer, so only its address is kept.
    // LayerStyle owns nothing and may be used only while the caller's editor exists.
    Task<> ShowLayerStyle(LayerStyleViewModel& model) override {
        LayerStyle = &model;
        if (LayerStyleAnswer) LayerStyleAnswer(model);
        co_return;
    }
    // The last preferences, About and shortcut dialogs shown; each answer
    // runs while the dialog is "open".
    std::shared_ptr<PreferencesViewModel> Preferences;
    // Changes made here reach the model before the command that opened the preferences resumes, so
    // what follows from them can be checked once that command is done.
    std::function<void(PreferencesViewModel&)> PreferencesAnswer;
    Task<> ShowPreferences(std::shared_ptr<PreferencesViewModel> model) override {
        Preferences = std::move(model);
        if (PreferencesAnswer) PreferencesAnswer(*Preferences);
        co_return;
    }
    // There is nothing to answer in this dialog, so there is no function for it; a test reads the
    // texts from the stored model.
    std::shared_ptr<AboutDialogViewModel> About;
    Task<> ShowAbout(std::shared_ptr<AboutDialogViewModel> model) override {
        About = std::move(model);
        co_return;
    }
    std::shared_ptr<KeyboardShortcutsViewModel> Shortcuts;
    // The place to change a shortcut as the user would, since the task ends right after it.
    std::function<void(KeyboardShortcutsViewModel&)> ShortcutsAnswer;
    Task<> ShowKeyboardShortcuts(std::shared_ptr<KeyboardShortcutsViewModel> model) override {
        Shortcuts = std::move(model);
        if (ShortcutsAnswer) ShortcutsAnswer(*Shortcuts);
        co_return;
    }
    // Without an answer function the dialog ends at once, so the caller finds the model as it was
    // handed over. The SVG transform dialog below works the same way.
    std::shared_ptr<PathNumberDialogViewModel> PathNumber;
    Task<> ShowPathNumber(std::shared_ptr<PathNumberDialogViewModel> model) override {
        PathNumber = std::move(model);
        co_return;
    }
    std::shared_ptr<SvgTransformDialogViewModel> SvgTransform;
    Task<> ShowSvgTransform(std::shared_ptr<SvgTransformDialogViewModel> model) override {
        SvgTransform = std::move(model);
        co_return;
    }
    // No model is passed for this dialog, so a count is the only trace that it was opened.
    int SvgFiltersShown = 0;
    Task<> ShowSvgFilters() override {
        ++SvgFiltersShown;
        co_return;
    }
    // Stand for the main window and its screen. Both are plain values read anew at each call, so a
    // test can change them before or between commands to try another size or scale.
    WindowSizeFacts WindowSize{1280, 800, true};
    double Scaling = 1;
    WindowSizeFacts MainWindowSize() const override { return WindowSize; }
    double RenderScaling() const override { return Scaling; }
    // Holds the last model shown; with no answer function, the dialog always ends without input.
    std::shared_ptr<SelectionModifierDialogViewModel> Modifier;
    Task<> ShowSelectionModifier(std::shared_ptr<SelectionModifierDialogViewModel> model) override {
        Modifier = std::move(model);
        co_return;
    }
    // The last dialog of each kind shown, answered by its Answer while it is
    // "open" (none: closed without OK).
    std::shared_ptr<NamedSelectionDialogViewModel> NamedSelection;
    // Has to supply the name and confirm it, when a test wants the command to go on as after OK.
    std::function<void(NamedSelectionDialogViewModel&)> NamedSelectionAnswer;
    Task<> ShowNamedSelection(std::shared_ptr<NamedSelectionDialogViewModel> model) override {
        NamedSelection = std::move(model);
        if (NamedSelectionAnswer) NamedSelectionAnswer(*NamedSelection);
        co_return;
    }
    std::shared_ptr<TrimDialogViewModel> Trim;
    std::function<void(TrimDialogViewModel&)> TrimAnswer;
    Task<> ShowTrim(std::shared_ptr<TrimDialogViewModel> model) override {
        Trim = std::move(model);
        // Trim is the one dialog here whose model is told that it has appeared. That comes before
        // the answer, so the answer meets the state a user would see in the open window.
        Trim->Shown();
        if (TrimAnswer) TrimAnswer(*Trim);
        co_return;
    }
    std::shared_ptr<VariablesDialogViewModel> Variables;
    std::function<void(VariablesDialogViewModel&)> VariablesAnswer;
    // The member is this host's only hold on the model. An answer that causes the same dialog to
    // be shown again would replace it while still using the old reference, unless the model is
    // held elsewhere.
    Task<> ShowVariables(std::shared_ptr<VariablesDialogViewModel> model) override {
        Variables = std::move(model);
        if (VariablesAnswer) VariablesAnswer(*Variables);
        co_return;
    }
    // This dialog and those below have a member and an answer each, so an answer may lead to a
    // different kind of dialog without losing the model of the first.
    std::shared_ptr<ChannelOperationsViewModel> Calculations;
    std::function<void(ChannelOperationsViewModel&)> CalculationsAnswer;
    Task<> ShowCalculations(std::shared_ptr<ChannelOperationsViewModel> model) override {
        Calculations = std::move(model);
        if (CalculationsAnswer) CalculationsAnswer(*Calculations);
        co_return;
    }
    std::shared_ptr<ApplyImageDialogViewModel> ApplyImage;
    std::function<void(ApplyImageDialogViewModel&)> ApplyImageAnswer;
    // Stored before the answer runs, so the answer can also reach the model through the member, as
    // code outside it can.
    Task<> ShowApplyImage(std::shared_ptr<ApplyImageDialogViewModel> model) override {
        ApplyImage = std::move(model);
        if (ApplyImageAnswer) ApplyImageAnswer(*ApplyImage);
        co_return;
    }
    std::shared_ptr<MatchColorDialogViewModel> MatchColor;
    std::function<void(MatchColorDialogViewModel&)> MatchColorAnswer;
    Task<> ShowMatchColor(std::shared_ptr<MatchColorDialogViewModel> model) override {
        // Stored even when no answer is set, so a test can check the values the command offered at
        // the start.
        MatchColor = std::move(model);
        if (MatchColorAnswer) MatchColorAnswer(*MatchColor);
        co_return;
    }
    std::shared_ptr<WaveletDialogViewModel> Wavelet;
    // Left empty, this shows what the command does when the user closes the dialog without a
    // choice.
    std::function<void(WaveletDialogViewModel&)> WaveletAnswer;
    Task<> ShowWavelet(std::shared_ptr<WaveletDialogViewModel> model) override {
        Wavelet = std::move(model);
        if (WaveletAnswer) WaveletAnswer(*Wavelet);
        co_return;
    }
    std::shared_ptr<VectorizeDialogViewModel> Vectorize;
    std::function<void(VectorizeDialogViewModel&)> VectorizeAnswer;
    // The task ends after the answer returns, so a test cannot hold this dialog open; only the
    // filter parameters and colour lookup dialogs allow that.
    Task<> ShowVectorize(std::shared_ptr<VectorizeDialogViewModel> model) override {
        Vectorize = std::move(model);
        if (VectorizeAnswer) VectorizeAnswer(*Vectorize);
        co_return;
    }
    std::shared_ptr<LensCorrectionDialogViewModel> LensCorrection;
    std::function<void(LensCorrectionDialogViewModel&)> LensCorrectionAnswer;
    // The answer works on the model that the command handed in and not on a copy, which is how its
    // changes reach the command.
    Task<> ShowLensCorrection(std::shared_ptr<LensCorrectionDialogViewModel> model) override {
        LensCorrection = std::move(model);
        if (LensCorrectionAnswer) LensCorrectionAnswer(*LensCorrection);
        co_return;
    }
    std::shared_ptr<PsdNotesViewModel> Notes;
    // Lets a test edit the notes while the dialog is open; the stored model still shows the result
    // afterwards.
    std::function<void(PsdNotesViewModel&)> NotesAnswer;
    Task<> ShowNotes(std::shared_ptr<PsdNotesViewModel> model) override {
        Notes = std::move(model);
        if (NotesAnswer) NotesAnswer(*Notes);
        co_return;
    }
};

}  // namespace zamo::test
