#pragma once

#include <functional>
#include <memory>

#include "shell/brush/PerformanceCalibrationDialogViewModel.h"
#include "shell/filters/FilterParametersDialogViewModel.h"
#include "shell/panels/RemoveArtboardDialogViewModel.h"
#include "shell/preferences/AboutDialogViewModel.h"
#include "shell/preferences/KeyboardShortcutsViewModel.h"
#include "shell/preferences/PathNumberDialogViewModel.h"
#include "shell/preferences/PreferencesViewModel.h"
#include "shell/selection/SelectionModifierDialogViewModel.h"
#include "shell/startup/ApplicationDialogHost.h"

namespace zamo::test {

// The application's dialogs answered at once: each keeps what it was shown.
class ScriptedApplicationDialogs final : public IApplicationDialogHost {
public:
    std::shared_ptr<PerformanceCalibrationDialogViewModel> Shown;
    Task<> ShowPerformanceCalibration(std::shared_ptr<PerformanceCalibrationDialogViewModel> model) override {
        Shown = std::move(model);
        co_return;
    }
    int PressureCurves = 0;
    std::optional<PressureCurve> PressureCurveStart;
    std::optional<PressureCurve> PressureCurveAnswer;
    Task<std::optional<PressureCurve>> ShowPressureCurve(std::optional<PressureCurve> start) override {
        ++PressureCurves;
        PressureCurveStart = std::move(start);
        co_return PressureCurveAnswer;
    }
    // The last filter dialog shown, answered by FilterAnswer (none: closed
    // without OK).
    std::shared_ptr<FilterParametersDialogViewModel> FilterParameters;
    std::function<void(FilterParametersDialogViewModel&)> FilterAnswer;
    Task<> ShowFilterParameters(std::shared_ptr<FilterParametersDialogViewModel> model) override {
        FilterParameters = std::move(model);
        if (FilterAnswer) FilterAnswer(*FilterParameters);
        co_return;
    }
    // The last Remove Artboard dialog shown, answered by RemoveArtboardAnswer.
    std::shared_ptr<RemoveArtboardDialogViewModel> RemoveArtboard;
    std::function<void(RemoveArtboardDialogViewModel&)> RemoveArtboardAnswer;
    Task<> ShowRemoveArtboard(std::shared_ptr<RemoveArtboardDialogViewModel> model) override {
        RemoveArtboard = std::move(model);
        if (RemoveArtboardAnswer) RemoveArtboardAnswer(*RemoveArtboard);
        co_return;
    }
    // The last preferences, About and shortcut dialogs shown; each answer
    // runs while the dialog is "open".
    std::shared_ptr<PreferencesViewModel> Preferences;
    std::function<void(PreferencesViewModel&)> PreferencesAnswer;
    Task<> ShowPreferences(std::shared_ptr<PreferencesViewModel> model) override {
        Preferences = std::move(model);
        if (PreferencesAnswer) PreferencesAnswer(*Preferences);
        co_return;
    }
    std::shared_ptr<AboutDialogViewModel> About;
    Task<> ShowAbout(std::shared_ptr<AboutDialogViewModel> model) override {
        About = std::move(model);
        co_return;
    }
    std::shared_ptr<KeyboardShortcutsViewModel> Shortcuts;
    std::function<void(KeyboardShortcutsViewModel&)> ShortcutsAnswer;
    Task<> ShowKeyboardShortcuts(std::shared_ptr<KeyboardShortcutsViewModel> model) override {
        Shortcuts = std::move(model);
        if (ShortcutsAnswer) ShortcutsAnswer(*Shortcuts);
        co_return;
    }
    std::shared_ptr<PathNumberDialogViewModel> PathNumber;
    Task<> ShowPathNumber(std::shared_ptr<PathNumberDialogViewModel> model) override {
        PathNumber = std::move(model);
        co_return;
    }
    WindowSizeFacts WindowSize{1280, 800, true};
    double Scaling = 1;
    WindowSizeFacts MainWindowSize() const override { return WindowSize; }
    double RenderScaling() const override { return Scaling; }
    std::shared_ptr<SelectionModifierDialogViewModel> Modifier;
    Task<> ShowSelectionModifier(std::shared_ptr<SelectionModifierDialogViewModel> model) override {
        Modifier = std::move(model);
        co_return;
    }
};

}  // namespace zamo::test
