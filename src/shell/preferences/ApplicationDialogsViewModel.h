#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "shell/canvas/CanvasCameraMode.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/preferences/KeyboardShortcutsViewModel.h"
#include "shell/preferences/PreferencesViewModel.h"

namespace zamo {

#define ZAMO_APPLICATION_DIALOGS_COMMANDS(C)                                 \
    C(AsyncRelayCommand<>, OpenPreferencesCommand, OpenPreferences, nullptr) \
    C(AsyncRelayCommand<>, OpenAboutDialogCommand, OpenAboutDialog, nullptr) \
    C(RelayCommand<>, OpenKeyboardShortcutsCommand, OpenKeyboardShortcuts, nullptr)

// Edit > Preferences, Help > About and Tools > Keyboard Shortcuts…: each
// opening builds a fresh model and shows it through the dialog host. The
// preferences show and set the dock's column width and layout (IPanelDock),
// the theme and the zoom (ICanvasView), the editor's preferences and
// shortcuts (IPreferencesHost) and the AI settings.
class ApplicationDialogsViewModel final : public FeatureViewModel {
public:
    explicit ApplicationDialogsViewModel(EditorContext& context);
    ~ApplicationDialogsViewModel() override;

    ZAMO_COMMAND_PROPERTIES(ZAMO_APPLICATION_DIALOGS_COMMANDS, ApplicationDialogsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // The preferences model as the dialog gets it, over freshly loaded
    // records; none without a dialog host.
    std::shared_ptr<PreferencesViewModel> CreatePreferences();
    // "Preview backend: Cpu. Canvas: 1920 x 1080 px. Zoom: 0.5x (Fit)."
    std::string BuildPerformanceSummary() const;
    Task<> OpenPreferences();
    Task<> OpenAboutDialog();
    void OpenKeyboardShortcuts();

private:
    Task<> ShowKeyboardShortcuts(std::shared_ptr<KeyboardShortcutsViewModel> model);

    // The keyboard shortcuts dialog edits the editor's custom table.
    ShortcutEditorHooks ShortcutEditor() const;
};

}  // namespace zamo
