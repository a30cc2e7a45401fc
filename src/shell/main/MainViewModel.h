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
#include "shell/main/EditorContext.h"
#include "shell/main/EditorFeatures.h"
#include "shell/main/KeyboardShortcuts.h"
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
    /* The busy state of one long AI operation at a time. */                       \
    P(bool, IsAiBusy, false, NoHook, NoAction)                                     \
    P(std::string, AiBusyLabel, std::string(), NoHook, NoAction)                   \
    P(bool, IsBusyOperationCancellable, false, NoHook, NoAction)                   \
    P(bool, IsBusyOperationCancelling, false, NoHook, NoAction)                    \
    P(std::string, BusyCancelText, std::string("Cancel"), NoHook, NoAction)        \
    P(NullableString, LastServerErrorMessage, std::nullopt, NoHook, NoAction)      \
    P(bool, IsStrokePreviewHelpOpen, false, NoHook, NoAction)                      \
    ZAMO_MAIN_VIEW_MODEL_PALETTE_PROPERTIES(P)                                     \
    ZAMO_MAIN_VIEW_MODEL_CANVAS_STATE_PROPERTIES(P)                                \
    ZAMO_MAIN_VIEW_MODEL_PANEL_EXPORT_PROPERTIES(P)

// The command properties of MainViewModel, one row each:
//     C(CommandType, Name, Method, Predicate)
#define ZAMO_MAIN_VIEW_MODEL_COMMANDS(C)                                        \
    C(RelayCommand<>, CancelBusyOperationCommand, CancelBusyOperation, nullptr) \
    C(RelayCommand<>, DismissServerErrorCommand, DismissServerError, nullptr)   \
    ZAMO_MAIN_VIEW_MODEL_TOOLS_COMMANDS(C)                                      \
    ZAMO_MAIN_VIEW_MODEL_WINDOW_COMMANDS(C)                                     \
    ZAMO_MAIN_VIEW_MODEL_MENUS_COMMANDS(C)                                      \
    ZAMO_MAIN_VIEW_MODEL_FEATURE_COMMANDS(C)

// The menu bar's own commands (MainViewModel.Menus.cpp).
#define ZAMO_MAIN_VIEW_MODEL_MENUS_COMMANDS(C)                                   \
    C(RelayCommand<std::string>, SwitchLanguageCommand, SwitchLanguage, nullptr) \
    /* The menus' names for the layer stack's own commands. */                   \
    C(RelayCommand<>, NewLayerCommand, NewLayer, nullptr)                        \
    C(RelayCommand<>, FlattenLayersCommand, FlattenLayers, nullptr)              \
    C(AsyncRelayCommand<>, OpenPerformanceCalibrationDialogCommand, OpenPerformanceCalibrationDialog, nullptr)

class ICommand;
class IApplicationDialogHost;

// The hub of the user interface: the state and the commands that every view
// binds to by name.
class MainViewModel : public ViewModelBase,
                      public IBindingSource,
                      public EditorContext,
                      public ISmartSelectWording,
                      public IApplicationDialogHostSlot {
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
    // Enters the busy state of a long AI operation labelled `label`: a
    // previous operation's cancellation is dropped, and a cancellable one
    // gets a new stop token (an empty token otherwise).
    std::stop_token BeginAiBusy(std::string_view label, bool cancellable);
    void EndAiBusy();
    // Only from a cancellable busy state not already cancelling: shows
    // "Cancelling…", reports the label followed by " cancelling…" in the
    // status line, then requests the stop.
    void CancelBusyOperation();
    void DismissServerError();
    void ToggleStrokePreviewHelp();

    // ---- Lifetime, document switching and the window title ----
    // Releases every subscription; called when the main window closes.
    // Calling it again does nothing.
    void Detach();
    // "build.<id> · <date> UTC" for the clock's current build number.
    std::string BuildLabel() const;

    // One tab per open document, in opening order.
    const std::vector<std::shared_ptr<DocumentViewModel>>& OpenDocuments() const { return openDocuments_; }
    // Raised after a tab was added to OpenDocuments.
    Event<> OpenDocumentsChanged;
    void AddOpenDocument(std::shared_ptr<DocumentViewModel> tab);
    // The first tab whose engine is that very engine; none for none.
    std::shared_ptr<DocumentViewModel> FindDocumentForEngine(const EngineService* engine) const;
    // The dock's tab of an open document (MainViewModel.DocumentTabs.cpp);
    // none for a document that has none.
    std::shared_ptr<DocumentTab> FindDocumentTab(const DocumentViewModel* document) const;
    // Adopts a document opened outside the document manager: registers it,
    // adds its tab and activates it unless it is active already.
    void RegisterPreparedDocument(std::shared_ptr<EngineService> engine, std::shared_ptr<DocumentViewModel> tab);
    // Makes the engine the active document (a tab picked in the dock).
    void ActivateEngineFromDock(const std::shared_ptr<EngineService>& engine);
    void OnActiveDocumentChanged();
    void OnEngineChanged();
    void OnDocumentsChanged();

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
    // Restores the preferences without writing them; called once by the
    // constructor.
    void RestoreAppPreferences();
    // Writes the preferences file from the view model; false when the write
    // failed (reported once in the status line).
    bool SaveAppPreferences();
    // The hook of a property that only the preferences file keeps.
    void SavePreferencesOnChange(const auto&) { SaveAppPreferences(); }

    // ---- The custom keyboard shortcuts ----
    KeyboardShortcuts& Shortcuts() { return shortcuts_; }

    // Colours in the preferences file: "#AARRGGBB" upper case; a blank or
    // unreadable text gives the fallback.
    static std::string ColorToPreferenceHex(uint32_t argb);
    static uint32_t ParsePreferenceColor(std::string_view text, uint32_t fallback);

    const std::vector<LanguageOption>& SupportedLanguages() const { return i18n_.SupportedLanguages(); }
    const std::string& CurrentLanguage() const { return i18n_.CurrentLanguage(); }
    // Selects the language, re-labels the interface and saves; nothing when
    // it is the current one.
    void SetCurrentLanguage(const std::string& code);
    // The supported option of the current code, else the first; none when
    // the list is empty.
    std::optional<LanguageOption> CurrentLanguageOption() const;
    void SetCurrentLanguageOption(const std::optional<LanguageOption>& option);
    bool IsLanguageEn() const { return IsLanguage("en"); }
    bool IsLanguageTr() const { return IsLanguage("tr"); }
    bool IsLanguageEs() const { return IsLanguage("es"); }
    bool IsLanguageDe() const { return IsLanguage("de"); }
    bool IsLanguageFr() const { return IsLanguage("fr"); }
    bool IsLanguageIt() const { return IsLanguage("it"); }
    // Posts the language change to the user-interface thread and returns.
    void SwitchLanguage(const std::string& code);

    // ---- Document files: open, save, close, autosave, recovery drafts ----
    // The pickers and prompts of this platform; none leaves the commands
    // without them (they report it and take the safe answer).
    void SetApplicationDialogHost(IApplicationDialogHost* host) override { appDialogs_ = host; }
    IApplicationDialogHost* ApplicationDialogHost() const override { return appDialogs_; }
    void SetFileCommandHost(IFileCommandHost* host) { fileHost_ = host; }
    IFileCommandHost* FileCommandHost() const { return fileHost_; }
    // What this host allows; the accessors read one flag each.
    EditorCapabilities Capabilities = EditorCapabilities::Desktop();
    bool CanShowModalDialogs() const { return Capabilities.ModalDialogs; }
    bool CanSaveNativeDocument() const { return Capabilities.NativeDocumentSave; }
    bool CanEncryptDocuments() const { return Capabilities.Encryption; }
    bool CanPlaceLinkedResources() const { return Capabilities.LinkedResources; }
    bool CanWriteFolders() const { return Capabilities.FolderOutput; }
    bool CanUseLocalNeuralModels() const { return Capabilities.LocalNeuralModels; }
    bool CanExitApplication() const { return Capabilities.ApplicationExit; }
    // The smart-selection tools' wording follows whether the bundled neural
    // model can run here.
    std::string SmartSelectToolTitle() const override;
    std::string SmartSelectToolDescription() const override;
    std::string SmartSelectUsageNote() const;
    std::string AiSelectionToolTip() const override;
    std::string VisionSelectToolTitle() const override;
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
    // ---- What the features use of the editor ----
    void SetStatus(const std::string& message) override { SetStatusMessage(message); }
    std::shared_ptr<EngineService> ActiveDocument() const override { return ActiveEngine(); }
    EngineManager* Engines() const override { return engines_; }
    Task<bool> OpenDocument(std::string path) override;
    void AdoptDocument(std::shared_ptr<EngineService> engine, std::shared_ptr<DocumentViewModel> tab) override {
        RegisterPreparedDocument(std::move(engine), std::move(tab));
    }
    const std::vector<std::shared_ptr<DocumentViewModel>>& OpenTabs() const override { return openDocuments_; }
    std::shared_ptr<DocumentViewModel> TabOf(const EngineService* engine) const override {
        return FindDocumentForEngine(engine);
    }
    void AddTab(std::shared_ptr<DocumentViewModel> tab) override;
    bool CloseTab(const std::shared_ptr<DocumentViewModel>& tab) override;
    IApplicationDialogHost* DialogHost() const override { return appDialogs_; }
    IFileCommandHost* FileHost() const override { return fileHost_; }
    IUiDispatcher* Ui() const override { return UiDispatcher; }
    I18nService& Translations() const override { return i18n_; }
    AppPreferencesData& Preferences() override { return preferences_; }
    bool SavePreferences() override { return SaveAppPreferences(); }
    void SavePreferencesSoon() override { SaveColorPreferencesSoon(); }
    std::shared_ptr<const bool> Alive() const override { return alive_; }
    Event<std::string_view>& Changes() override { return PropertyChanged; }
    Event<>& ActiveDocumentSwitched() override { return activeDocumentSwitched_; }
    Event<>& ActiveDocumentEdited() override { return activeDocumentEdited_; }
    std::shared_ptr<TextEditSession> OpenTextEdit() const override { return ActiveTextEdit(); }
    void OfferInterface(std::type_index type, void* provider) override { offered_[type] = provider; }
    void* FindInterface(std::type_index type) const override {
        const auto found = offered_.find(type);
        return found == offered_.end() ? nullptr : found->second;
    }

    Event<> activeDocumentSwitched_;
    Event<> activeDocumentEdited_;
    std::unordered_map<std::type_index, void*> offered_;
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
    std::optional<std::stop_source> busyCancellation_;
    BindingRegistry bindings_{PropertyChanged, [this](std::string_view name) { OnPropertyChanged(name); }};

    // ---- Lifetime, documents and preferences ----
    bool IsLanguage(std::string_view code) const;
    void SwapDocumentCamera();
    EngineManager* engines_ = nullptr;
    IUiDispatcher* ui_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // seen by posted work
    std::vector<std::shared_ptr<DocumentViewModel>> openDocuments_;
    std::shared_ptr<EngineService> subscribedEngine_;
    ScopedSubscription engineChanged_;
    ScopedSubscription activeChanged_;
    ScopedSubscription documentsChanged_;

    // ---- The dock's document tabs (MainViewModel.DocumentTabs.cpp) ----
    void FollowDockDocumentTabs();
    // Adds and removes tabs so that the documents pane shows the open documents.
    void SyncDocumentTabs();
    void SyncActiveDocumentTab();
    void RefreshDocumentTabTitles();
    // After a save: the window title and the tab labels name the file and drop the unsaved marker.
    void OnSavedTitleChanged();
    std::map<const DocumentViewModel*, std::shared_ptr<DocumentTab>> documentTabs_;
    ScopedSubscription dockTabActivated_;
    ScopedSubscription dockTabCloseRequested_;
    std::shared_ptr<DocumentViewModel> cameraDocument_;
    // The preferences as restored: saving starts from them, so stored
    // values that no property of this view model holds are kept.
    AppPreferencesData preferences_;
    bool suppressPreferenceSave_ = false;
    KeyboardShortcuts shortcuts_{*this, *this};
    bool reportedPreferenceSaveFailure_ = false;

    // ---- Document files ----
    // Installs the main window's closing guard and the drop opener, and
    // starts the files feature's autosave and recovery drafts.
    void StartDocumentFileServices();
    void ReleaseDocumentReferences(const DocumentViewModel& tab);
    IFileCommandHost* fileHost_ = nullptr;
    IApplicationDialogHost* appDialogs_ = nullptr;

    // ---- Tools and brushes ----
    // The brush settings the preferences file keeps.
    void RestoreBrushPreferences();
    void StoreBrushPreferences(AppPreferencesData& record) const;

    // ---- Colour preferences ----
public:
    // Saves the preferences a moment after the last of a run of colour
    // changes (a drag), or at once where there is no timer.
    static constexpr int ColorPreferenceSaveDelayMilliseconds = 500;
    void SaveColorPreferencesSoon();
    bool IsColorPreferenceSavePending() const { return colorSaveTimer_ && colorSaveTimer_->IsActive(); }

private:
    void FlushColorPreferenceSave();
    // A record from the preferences dialog takes effect, then is saved once.
    void ApplyPreferenceRecord(const AppPreferencesData& record);
    std::unique_ptr<IUiTimer> colorSaveTimer_;

    // ---- Fill, clear and repeated transforms ----

    // ---- AI providers ----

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
