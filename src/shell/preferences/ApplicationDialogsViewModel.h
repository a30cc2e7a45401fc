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

// What the application dialogs reach of the editor around them.
struct ApplicationDialogsHooks {
    // The side columns' width: the current one, and applying one (clamped
    // and saved with the layout; returns the width applied).
    std::function<double()> PanelWidth;
    std::function<double(double)> SetPanelWidth;
    // Removes the stored layout and re-reads its width; false when the
    // layout file could not be removed.
    std::function<bool()> ResetLayout;
    // A preferences record from the dialog takes effect and is saved once.
    std::function<void(const AppPreferencesData&)> ApplyPreferenceRecord;
    std::function<void(const ThemePreset&)> ApplyTheme;
    // The AI settings from the dialog take effect and are saved.
    std::function<void(const SettingsData&)> ApplyAiSettings;
    // The AI provider test of the selected fill method; yields its final text.
    std::function<Task<std::string>()> TestAiConnection;
    // The canvas's zoom and how it frames the document.
    std::function<std::pair<double, CanvasCameraMode>()> CanvasZoom;
    std::function<bool()> IsWaylandSession;
    ShortcutEditorHooks Shortcuts;
};

#define ZAMO_APPLICATION_DIALOGS_COMMANDS(C)                                 \
    C(AsyncRelayCommand<>, OpenPreferencesCommand, OpenPreferences, nullptr) \
    C(AsyncRelayCommand<>, OpenAboutDialogCommand, OpenAboutDialog, nullptr) \
    C(RelayCommand<>, OpenKeyboardShortcutsCommand, OpenKeyboardShortcuts, nullptr)

// Edit > Preferences, Help > About and Tools > Keyboard Shortcuts…: each
// opening builds a fresh model and shows it through the dialog host.
class ApplicationDialogsViewModel final : public FeatureViewModel {
public:
    ApplicationDialogsViewModel(EditorContext& context, ApplicationDialogsHooks hooks);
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

    ApplicationDialogsHooks hooks_;
};

}  // namespace zamo
