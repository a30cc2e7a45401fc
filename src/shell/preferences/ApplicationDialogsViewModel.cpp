/*
 * Opens the preferences, about and shortcuts dialogs through the context's dialog host, and sets a
 * status message instead when there is none. The preferences and shortcuts models get callbacks
 * into the editor's features, so they need not reach for those features themselves. A dialog is
 * awaited in a coroutine, and this object may go away meanwhile; code that uses it after the wait
 * first checks a shared flag taken before it.
 */
#include "shell/preferences/ApplicationDialogsViewModel.h"

#include "core/NumberText.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/canvas/ICanvasView.h"
#include "shell/dock/IPanelDock.h"
#include "shell/dock/ZamoDockFactory.h"
#include "shell/engine/EngineService.h"
#include "shell/main/IPreferencesHost.h"
#include "shell/main/KeyboardShortcuts.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/platform/SystemEnvironment.h"
#include "shell/preferences/AboutDialogViewModel.h"
#include "shell/settings/AiSettingsStorage.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/settings/LayoutSettingsStorage.h"
#include "shell/settings/WindowPlacementService.h"
#include "shell/startup/ApplicationDialogHost.h"
#include "shell/theme/ThemeManager.h"

namespace zamo {

// Names the class for the expansion below. The command list itself stands in the header, so a
// command is added there and not here.
#define ZAMO_COMMAND_OWNER ApplicationDialogsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_APPLICATION_DIALOGS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

ApplicationDialogsViewModel::ApplicationDialogsViewModel(EditorContext& context) : FeatureViewModel(context) {}

ApplicationDialogsViewModel::~ApplicationDialogsViewModel() = default;

void ApplicationDialogsViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

// Gathers two kinds of input: values read now, such as the scaling and the loaded records, and
// callbacks that ask the editor when they run. The callbacks hold this object and the host by
// plain pointer, so both must outlive their use.
std::shared_ptr<PreferencesViewModel> ApplicationDialogsViewModel::CreatePreferences() {
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    if (!dialogs) return nullptr;
    PreferencesInputs in;
    // The side columns' width: the current one, and applying one (clamped
    // and saved with the layout; the width applied comes back).
    const auto dockFactory = [this]() -> ZamoDockFactory* {
        // Looked up again at each call instead of being kept, so a callback works with the dock of
        // that moment. Both the dock and its factory may be absent, and either case gives null.
        const IPanelDock* dock = Context().Find<IPanelDock>();
        return dock ? dock->DockFactory() : nullptr;
    };
    const ZamoDockFactory* factory = dockFactory();
    in.PanelWidth = factory ? factory->PanelWidth() : PreferencesViewModel::DefaultPanelWidth;
    in.ApplyPanelWidth = [dockFactory](double width) {
        ZamoDockFactory* columns = dockFactory();
        // Without columns nothing is applied, and the default width comes back whatever was asked
        // for.
        return columns ? columns->SetPanelWidth(width) : PreferencesViewModel::DefaultPanelWidth;
    };
    // Removes the stored layout and re-reads its width; false when the
    // layout file could not be removed.
    in.ResetLayout = [dockFactory] {
        // The removal must come first, since the reload is meant to find the stored layout gone.
        // If it fails, the columns keep their present width.
        if (!LayoutSettingsStorage::ResetToDefaults()) return false;
        ZamoDockFactory* columns = dockFactory();
        // With no dock there is nothing to reload, and the removal alone counts as success.
        return !columns || columns->ReloadPanelWidth();
    };
    // The window size is asked for at each call, while the scaling on the next line is read once
    // for this opening.
    in.WindowSize = [dialogs] { return dialogs->MainWindowSize(); };
    in.RenderScaling = dialogs->RenderScaling();
    in.Preferences = std::make_shared<AppPreferencesData>(AppPreferencesStorage::Load());
    in.ApplyPreferences = [this](const AppPreferencesData& record) {
        // The feature is fetched when the callback runs, not when the dialog is built; the other
        // callbacks that use Get do the same.
        Context().Get<IPreferencesHost>().ApplyPreferenceRecord(record);
    };
    in.SelectedTheme = &ThemeManager::Current();
    in.ApplyTheme = [this](const ThemePreset& preset) { Context().Get<ICanvasView>().SetTheme(preset.Key); };
    in.AiSettings = std::make_shared<SettingsData>(AiSettingsStorage::Load());
    // Through the AI feature's own setters, which save the settings: the
    // feature writes the whole file, so a change it did not hear would be
    // written back over by its next save.
    in.ApplyAiSettings = [this](const SettingsData& record) {
        AiSettingsViewModel& ai = Context().Get<AiSettingsViewModel>();
        // The record does not tell which field changed, so all six are passed on each time, an
        // absent one as empty text.
        ai.SetOpenAiBaseUrl(record.OpenAiBaseUrl.value_or(""));
        ai.SetOllamaUrl(record.OllamaUrl.value_or(""));
        ai.SetOllamaVisionModel(record.OllamaModel.value_or(""));
        ai.SetComfyUrl(record.ComfyUrl.value_or(""));
        ai.SetOpenAiApiKey(record.OpenAiApiKey.value_or(""));
        ai.SetGeminiApiKey(record.GeminiApiKey.value_or(""));
    };
    // The test is run by the AI feature itself, not on the record loaded above.
    in.TestAiConnection = [this] { return Context().Get<AiSettingsViewModel>().TestAiProviderConnectionReport(); };
    in.PerformanceSummary = [this] { return BuildPerformanceSummary(); };
    in.IsWaylandSession = WindowPlacementService::IsWaylandSession(SystemEnvironment());
    return std::make_shared<PreferencesViewModel>(std::move(in));
}

std::string ApplicationDialogsViewModel::BuildPerformanceSummary() const {
    // The local shared pointer keeps the document alive while its figures are read.
    const std::shared_ptr<EngineService> engine = Context().ActiveDocument();
    if (!engine) return "No document is open.";
    const uint32_t width = engine->CanvasWidth(), height = engine->CanvasHeight();
    const ICanvasView& view = Context().Get<ICanvasView>();
    const double zoom = view.CanvasZoom();
    const CanvasCameraMode mode = view.CanvasZoomMode();
    // Two fallbacks apply here: a backend other than SkiaGpu reads as "Cpu", and a camera mode
    // other than Fit or ActualPixels reads as "Manual".
    const char* backend = engine->ActiveBackend() == PreviewBackendKind::SkiaGpu ? "SkiaGpu" : "Cpu";
    const char* framing = mode == CanvasCameraMode::Fit            ? "Fit"
                          : mode == CanvasCameraMode::ActualPixels ? "ActualPixels"
                                                                   : "Manual";
    // The first piece must be a std::string, because two plain character pointers cannot be joined
    // with +.
    return std::string("Preview backend: ") + backend + ". Canvas: " + std::to_string(width) + " x " +
           std::to_string(height) + " px. Zoom: " + FormatTrimmed(zoom, 1) + "x (" + framing + ").";
}

Task<> ApplicationDialogsViewModel::OpenPreferences() {
    const std::shared_ptr<PreferencesViewModel> model = CreatePreferences();
    // CreatePreferences gives null just when there is no dialog host, so past this test the host
    // can be used without another check.
    if (!model) {
        SetStatusMessage("Preferences needs a dialog host in this environment");
        co_return;
    }
    // Taken before the wait, because afterwards this object may no longer be there to ask. The
    // flag is shared, so the coroutine can still read it then and skip the status message.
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
    // Nothing of this object is used after the wait, so no such flag is needed here.
    co_await dialogs->ShowAbout(model);
}

// The callbacks capture editor by reference, which binds to the KeyboardShortcuts object and not
// to this function's local name. They stay valid after the return for as long as that object
// lives.
ShortcutEditorHooks ApplicationDialogsViewModel::ShortcutEditor() const {
    KeyboardShortcuts& editor = Context().Get<KeyboardShortcuts>();
    ShortcutEditorHooks hooks;
    hooks.Entries = [&editor] { return editor.GetShortcutEntries(); };
    hooks.EffectiveShortcut = [&editor](std::string_view key) { return editor.GetEffectiveShortcut(key); };
    hooks.IsCustomized = [&editor](std::string_view key) { return editor.IsShortcutCustomized(key); };
    hooks.SetCustomShortcut = [&editor](std::string_view key, std::string_view gesture) {
        return editor.SetCustomShortcut(key, gesture);
    };
    hooks.ResetCustomShortcut = [&editor](std::string_view key) { return editor.ResetCustomShortcut(key); };
    hooks.ResetAllCustomShortcuts = [&editor] { editor.ResetAllCustomShortcuts(); };
    return hooks;
}

void ApplicationDialogsViewModel::OpenKeyboardShortcuts() {
    // Must be tested before the task starts, as ShowKeyboardShortcuts uses the host without
    // checking it.
    if (!Context().DialogHost()) {
        SetStatusMessage("Keyboard Shortcuts needs a dialog host in this environment");
        return;
    }
    auto model = std::make_shared<KeyboardShortcutsViewModel>();
    // Attached before showing, so the dialog opens with its rows already filled.
    model->Attach(ShortcutEditor());
    // The dialog keeps its model; the task owns itself until the dialog closes.
    ShowKeyboardShortcuts(std::move(model));
}

Task<> ApplicationDialogsViewModel::ShowKeyboardShortcuts(std::shared_ptr<KeyboardShortcutsViewModel> model) {
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    // Read again after the dialog ends, to learn whether there is still an object that can report
    // a failure.
    const std::shared_ptr<const bool> alive = Context().Alive();
    std::exception_ptr failure;
    try {
        co_await dialogs->ShowKeyboardShortcuts(model);
    } catch (...) {
        // Holds on to a failure of any type for the report below; if the flag has turned false by
        // then, the failure is dropped.
        failure = std::current_exception();
    }
    // Nobody awaits this task: a dialog that could not be shown is reported.
    if (failure && *alive) ReportCommandFailure(failure);
}

}  // namespace zamo
