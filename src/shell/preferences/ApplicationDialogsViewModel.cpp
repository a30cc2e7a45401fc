#include "shell/preferences/ApplicationDialogsViewModel.h"

#include "core/NumberText.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/preferences/AboutDialogViewModel.h"
#include "shell/settings/AiSettingsStorage.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/startup/ApplicationDialogHost.h"
#include "shell/theme/ThemeManager.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER ApplicationDialogsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_APPLICATION_DIALOGS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

ApplicationDialogsViewModel::ApplicationDialogsViewModel(EditorContext& context, ApplicationDialogsHooks hooks)
    : FeatureViewModel(context), hooks_(std::move(hooks)) {}

ApplicationDialogsViewModel::~ApplicationDialogsViewModel() = default;

void ApplicationDialogsViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

std::shared_ptr<PreferencesViewModel> ApplicationDialogsViewModel::CreatePreferences() {
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    if (!dialogs) return nullptr;
    PreferencesInputs in;
    in.PanelWidth = hooks_.PanelWidth();
    in.ApplyPanelWidth = hooks_.SetPanelWidth;
    in.ResetLayout = hooks_.ResetLayout;
    in.WindowSize = [dialogs] { return dialogs->MainWindowSize(); };
    in.RenderScaling = dialogs->RenderScaling();
    in.Preferences = std::make_shared<AppPreferencesData>(AppPreferencesStorage::Load());
    in.ApplyPreferences = hooks_.ApplyPreferenceRecord;
    in.SelectedTheme = &ThemeManager::Current();
    in.ApplyTheme = hooks_.ApplyTheme;
    in.AiSettings = std::make_shared<SettingsData>(AiSettingsStorage::Load());
    in.ApplyAiSettings = hooks_.ApplyAiSettings;
    in.TestAiConnection = hooks_.TestAiConnection;
    in.PerformanceSummary = [this] { return BuildPerformanceSummary(); };
    in.IsWaylandSession = hooks_.IsWaylandSession && hooks_.IsWaylandSession();
    return std::make_shared<PreferencesViewModel>(std::move(in));
}

std::string ApplicationDialogsViewModel::BuildPerformanceSummary() const {
    const std::shared_ptr<EngineService> engine = Context().ActiveDocument();
    if (!engine) return "No document is open.";
    const uint32_t width = engine->CanvasWidth(), height = engine->CanvasHeight();
    const auto [zoom, mode] = hooks_.CanvasZoom();
    const char* backend = engine->ActiveBackend() == PreviewBackendKind::SkiaGpu ? "SkiaGpu" : "Cpu";
    const char* framing = mode == CanvasCameraMode::Fit            ? "Fit"
                          : mode == CanvasCameraMode::ActualPixels ? "ActualPixels"
                                                                   : "Manual";
    return std::string("Preview backend: ") + backend + ". Canvas: " + std::to_string(width) + " x " +
           std::to_string(height) + " px. Zoom: " + FormatTrimmed(zoom, 1) + "x (" + framing + ").";
}

Task<> ApplicationDialogsViewModel::OpenPreferences() {
    const std::shared_ptr<PreferencesViewModel> model = CreatePreferences();
    if (!model) {
        SetStatusMessage("Preferences needs a dialog host in this environment");
        co_return;
    }
    const std::shared_ptr<const bool> alive = Context().Alive();
    co_await Context().DialogHost()->ShowPreferences(model);
    if (*alive) SetStatusMessage("Preferences closed");
}

Task<> ApplicationDialogsViewModel::OpenAboutDialog() {
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    if (!dialogs) {
        SetStatusMessage("About dialog requires an active dialog host in this environment");
        co_return;
    }
    // Named, not a temporary of the co_await expression, which GCC 12 destroys twice.
    const auto model = std::make_shared<AboutDialogViewModel>();
    co_await dialogs->ShowAbout(model);
}

void ApplicationDialogsViewModel::OpenKeyboardShortcuts() {
    if (!Context().DialogHost()) {
        SetStatusMessage("Keyboard Shortcuts needs a dialog host in this environment");
        return;
    }
    auto model = std::make_shared<KeyboardShortcutsViewModel>();
    model->Attach(hooks_.Shortcuts);
    // The dialog keeps its model; the task owns itself until the dialog closes.
    ShowKeyboardShortcuts(std::move(model));
}

Task<> ApplicationDialogsViewModel::ShowKeyboardShortcuts(std::shared_ptr<KeyboardShortcutsViewModel> model) {
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    const std::shared_ptr<const bool> alive = Context().Alive();
    std::exception_ptr failure;
    try {
        co_await dialogs->ShowKeyboardShortcuts(model);
    } catch (...) {
        failure = std::current_exception();
    }
    // Nobody awaits this task: a dialog that could not be shown is reported.
    if (failure && *alive) ReportCommandFailure(failure);
}

}  // namespace zamo
