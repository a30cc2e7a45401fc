#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "brush/BrushTip.h"
#include "core/Event.h"
#include "document/Document.h"
#include "shell/brush/BrushCardItem.h"
#include "shell/canvas/CanvasCameraMode.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/documents/FileCommandHost.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/DocumentTabs.h"
#include "shell/main/EditorFeatures.h"
#include "shell/main/EditorPreferences.h"
#include "shell/main/HostCapabilities.h"
#include "shell/main/KeyboardShortcuts.h"
#include "shell/main/MainEditorContext.h"
#include "shell/main/MainViewModel.Features.h"
#include "shell/main/MainViewModel.Surface.h"
#include "shell/main/MainViewModel.Tools.h"
#include "shell/menus/CustomShortcuts.h"
#include "shell/mvvm/IBindingSource.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/mvvm/ViewModelBase.h"
#include "shell/plugins/PluginToolHost.h"
#include "shell/settings/AppPreferencesData.h"
#include "shell/settings/SaveSettingsData.h"
#include "shell/settings/SettingsValues.h"
#include "shell/startup/ApplicationDialogHostSlot.h"
#include "shell/tools/EditorCapabilities.h"
#include "shell/tools/SmartSelectWording.h"
#include "shell/tools/ToolSlot.h"
#include "shell/tools/ToolSnapshot.h"

namespace zamo {

class DocumentTab;
class Engine;
class EngineManager;
class EngineService;
class IUiDispatcher;
class MainViewModelServices;
class TextEditSession;

// The commands of the main window's own entries.
#define ZAMO_MAIN_VIEW_MODEL_WINDOW_COMMANDS(C) C(RelayCommand<>, ExitCommand, Exit, nullptr)

// The observable properties of MainViewModel, one row each:
//     P(Type, Name, Default, Hook, AfterChanged)
#define ZAMO_MAIN_VIEW_MODEL_PROPERTIES(P)                                         \
    /* The status line: code writes English, the hook shows the translation. */    \
    P(std::string, StatusMessage, std::string(), OnStatusMessageChanged, NoAction) \
    P(bool, IsStrokePreviewHelpOpen, false, NoHook, NoAction)                      \
    ZAMO_MAIN_VIEW_MODEL_PALETTE_PROPERTIES(P)                                     \
    ZAMO_MAIN_VIEW_MODEL_CANVAS_STATE_PROPERTIES(P)                                \
    ZAMO_MAIN_VIEW_MODEL_PANEL_EXPORT_PROPERTIES(P)

// The command properties of MainViewModel, one row each:
//     C(CommandType, Name, Method, Predicate)
#define ZAMO_MAIN_VIEW_MODEL_COMMANDS(C)    \
    ZAMO_MAIN_VIEW_MODEL_TOOLS_COMMANDS(C)  \
    ZAMO_MAIN_VIEW_MODEL_WINDOW_COMMANDS(C) \
    ZAMO_MAIN_VIEW_MODEL_MENUS_COMMANDS(C)  \
    ZAMO_MAIN_VIEW_MODEL_FEATURE_COMMANDS(C)

// The menu bar's own commands (MainViewModel.Menus.cpp).
#define ZAMO_MAIN_VIEW_MODEL_MENUS_COMMANDS(C)                      \
    /* The menus' names for the layer stack's own commands. */      \
    C(RelayCommand<>, NewLayerCommand, NewLayer, nullptr)           \
    C(RelayCommand<>, FlattenLayersCommand, FlattenLayers, nullptr) \
    C(AsyncRelayCommand<>, OpenPerformanceCalibrationDialogCommand, OpenPerformanceCalibrationDialog, nullptr)

class ICommand;
class IApplicationDialogHost;

// The hub of the user interface: the state and the commands that every view
// binds to by name.
class MainViewModel : public ViewModelBase, public IBindingSource {
public:
    // A view model without open documents (headless views and tests).
    explicit MainViewModel(I18nService& i18n = I18nService::Instance());
    // The view model of the application: it follows the document manager's
    // documents, restores the preferences and posts deferred work to `ui`.
    MainViewModel(EngineManager& engines, IUiDispatcher& ui, I18nService& i18n = I18nService::Instance());
    ~MainViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_MAIN_VIEW_MODEL_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_MAIN_VIEW_MODEL_COMMANDS, MainViewModel)
    ZAMO_MAIN_VIEW_MODEL_SURFACE_MEMBERS

public:
    void ToggleStrokePreviewHelp();

    // ---- Lifetime, the active document and the window title ----
    // Releases every subscription; called when the main window closes.
    // Calling it again does nothing.
    void Detach();
    // "build.<id> · <date> UTC" for the clock's current build number.
    std::string BuildLabel() const;

    // The open documents' tabs and the dock's tabs of them.
    DocumentTabs& Tabs() { return tabs_; }
    const DocumentTabs& Tabs() const { return tabs_; }

    std::shared_ptr<EngineService> ActiveEngine() const;
    bool HasOpenDocument() const { return ActiveEngine() != nullptr; }
    // CanvasZoom x 100 with at most one decimal, then "%".
    std::string TitleBarZoomText() const;
    // The tab's file name (else the document's name, else "Untitled"), " @ ",
    // the zoom text, then "*" while there are unsaved changes.
    std::string Title() const;

    // Shows in the status line what went wrong with the settings files
    // (kept aside, unreadable) and whether API keys last for this session
    // only. The constructor calls it; so should whoever saves settings later.
    void ReportSettingsNotices();

    // ---- Preferences ----
    // The preferences file: restored once by the constructor, saved as the
    // features change.
    EditorPreferences& PreferencesFile() { return preferencesFile_; }

    // ---- The custom keyboard shortcuts ----
    KeyboardShortcuts& Shortcuts() { return shortcuts_; }

    // ---- The editor around the features ----
    // What the features use of the editor: the status line, the documents,
    // the hosts of this platform (set here), the preferences and what the
    // features offer each other.
    MainEditorContext& Context() { return context_; }
    // What this host allows, and the smart-selection tools' wording.
    HostCapabilities& Capabilities() { return capabilities_; }
    const HostCapabilities& Capabilities() const { return capabilities_; }
    // ---- Main window: what the window's frame, menus and keys use ----
    // Every name views bind (properties, computed values, commands).
    BindingRegistry& Bindings() override { return bindings_; }
    const BindingRegistry& Bindings() const override { return bindings_; }
    Event<std::string_view>& BindingChanged() override { return PropertyChanged; }
    void ReportBindingFailure(const std::string& message) override { SetStatusMessage(message); }
    // Opens a drop of files: each in turn through DroppedFileOpener, which
    // the owner of document opening installs; the status names failures.
    void OpenDroppedFiles(const std::vector<std::string>& paths);
    std::function<bool(const std::string&)> DroppedFileOpener;
    // Installed by the document files front end: whether any open document
    // has unsaved work, and the prompt that saves or discards each in turn
    // (it reports true when everything was saved or discarded).
    std::function<bool()> HasAnyUnsavedWork;
    std::function<void(std::function<void(bool)>)> NotifyAndCloseAll;
    // The main window registers how to close it (through its closing guard);
    // the application, how to shut down where there is no main window.
    std::function<void()> CloseMainWindow;
    std::function<void()> ShutDownApplication;
    // Closes the main window when there is one, else shuts the application down.
    void Exit();
    // Values computed from other state (the title, whether undo can run...)
    // that views read by name like properties; the registry raises
    // PropertyChanged for them when a name in `dependsOn` changes, and their
    // owners raise it for changes no name announces.
    using ComputedValue = BindingValue;
    void RegisterComputedProperty(std::string name, std::function<ComputedValue()> read,
                                  std::vector<std::string> dependsOn = {});

    // The user interface's queue (set by the host), which the features' timers
    // and deferred work run on.
    IUiDispatcher* UiDispatcher = nullptr;

    // The feature view models, each found by its accessor.
    EditorFeatures& Features() const { return *editorFeatures_; }

    void ResetToolSettings();
    // The eyedropper's pixel (R, G, B, A) becomes the brush colour.
    void OnCanvasColorPicked(const PixelBytes& pixel);

    // The removal run over the brushed canvas points of SpotRemoval,
    // SmartPatch or AiObjectRemoval: a cancellable busy operation that
    // reports its outcome in the status line. A selection the canvas set
    // aside for a spot removal is put back when the run ends.
    Task<> RunRemovalToolAsync(ToolKind tool, std::vector<std::pair<uint32_t, uint32_t>> points,
                               std::optional<std::vector<uint8_t>> selectionToRestore = std::nullopt);

private:
    MainEditorContext context_;
    DocumentTabs tabs_{*this, context_};
    // What the root itself offers the features.
    friend class MainViewModelServices;
    std::unique_ptr<MainViewModelServices> services_;
    std::unique_ptr<EditorFeatures> editorFeatures_;

protected:
    // A failure that escaped an asynchronous command becomes the status message.
    void ReportCommandFailure(const std::exception_ptr& error) override;

private:
    void OnStatusMessageChanged(const std::string& value);

    I18nService& i18n_;
    // The status message as it was set, read again in a new language.
    std::string statusSource_;
    ScopedSubscription statusLanguage_;
    HostCapabilities capabilities_{i18n_};
    EditorPreferences preferencesFile_{*this, i18n_};
    BindingRegistry bindings_{PropertyChanged, [this](std::string_view name) { OnPropertyChanged(name); }};

    // The queue the application's view model was made with (none headless).
    IUiDispatcher* ui_ = nullptr;

    KeyboardShortcuts shortcuts_{context_, *this};

    // ---- Document files ----
    // Installs the main window's closing guard and the drop opener, and
    // starts the files feature's autosave and recovery drafts.
    void StartDocumentFileServices();

    // ---- Commands run by installed subsystems ----
    ZAMO_MAIN_VIEW_MODEL_FEATURE_MEMBERS

    // ---- Menu bar and quick options: the flags and texts they read by name ----
    void RegisterMenuReadouts();
    void NewLayer();
    void FlattenLayers();
    // Measures the stroke rendering speed and sets the deferred-preview set-points.
    Task<> OpenPerformanceCalibrationDialog();
    // Enters the tables' properties and commands into the registry.
    void RegisterBindings();
};

}  // namespace zamo
