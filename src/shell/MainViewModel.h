#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/Event.h"
#include "shell/AppPreferencesData.h"
#include "shell/AutoSaveTimer.h"
#include "shell/CanvasCameraMode.h"
#include "shell/DocumentRecoveryService.h"
#include "shell/DocumentViewModel.h"
#include "shell/EditorCapabilities.h"
#include "shell/FileCommandHost.h"
#include "shell/SaveSettingsData.h"
#include "shell/I18nService.h"
#include "shell/SettingsValues.h"
#include "shell/MainViewModel.Dock.h"
#include "shell/ViewModelBase.h"

namespace zamo {

class EngineManager;
class EngineService;
class IUiDispatcher;

// The commands of the main window's own entries.
#define ZAMO_MAIN_VIEW_MODEL_WINDOW_COMMANDS(C) C(RelayCommand<>, ExitCommand, Exit, nullptr)

// The observable properties of MainViewModel, one row each:
//     P(Type, Name, Default, Hook, AfterChanged)
#define ZAMO_MAIN_VIEW_MODEL_PROPERTIES(P)                                               \
    /* The status line: code writes English, the hook shows the translation. */          \
    P(std::string, StatusMessage, std::string(), OnStatusMessageChanged, NoAction)       \
    /* The busy state of one long AI operation at a time. */                             \
    P(bool, IsAiBusy, false, NoHook, NoAction)                                           \
    P(std::string, AiBusyLabel, std::string(), NoHook, NoAction)                         \
    P(bool, IsBusyOperationCancellable, false, NoHook, NoAction)                         \
    P(bool, IsBusyOperationCancelling, false, NoHook, NoAction)                          \
    P(std::string, BusyCancelText, std::string("Cancel"), NoHook, NoAction)              \
    P(NullableString, LastServerErrorMessage, std::nullopt, NoHook, NoAction)            \
    P(bool, IsStrokePreviewHelpOpen, false, NoHook, NoAction)                            \
    /* The zoom on screen and the counter that asks the canvas to refit. */              \
    P(double, CanvasZoom, 1.0, NoHook, NoAction)                                         \
    P(CanvasCameraMode, CanvasZoomMode, CanvasCameraMode::Fit, NoHook, NoAction)         \
    P(int32_t, CanvasFitRequest, 0, NoHook, NoAction)                                    \
    ZAMO_MAIN_VIEW_MODEL_DOCK_PROPERTIES(P)

// The command properties of MainViewModel, one row each:
//     C(CommandType, Name, Method, Predicate)
#define ZAMO_MAIN_VIEW_MODEL_COMMANDS(C)                                        \
    C(RelayCommand<>, CancelBusyOperationCommand, CancelBusyOperation, nullptr) \
    C(RelayCommand<>, DismissServerErrorCommand, DismissServerError, nullptr)   \
    ZAMO_MAIN_VIEW_MODEL_DOCK_COMMANDS(C)                                       \
    ZAMO_MAIN_VIEW_MODEL_WINDOW_COMMANDS(C)                                     \
    ZAMO_MAIN_VIEW_MODEL_FILE_COMMANDS(C)

// The document file commands (MainViewModel.Files.cpp).
#define ZAMO_MAIN_VIEW_MODEL_FILE_COMMANDS(C)                                    \
    C(AsyncRelayCommand<>, NewDocumentCommand, NewDocumentAsync, nullptr)        \
    C(AsyncRelayCommand<>, OpenFileCommand, OpenFile, nullptr)                   \
    C(AsyncRelayCommand<>, OpenCanvasSizeDialogCommand, OpenCanvasSizeDialog, nullptr) \
    C(AsyncRelayCommand<>, OpenImageSizeDialogCommand, OpenImageSizeDialog, nullptr) \
    C(AsyncRelayCommand<>, SaveDocumentCommand, SaveDocument, nullptr)           \
    C(AsyncRelayCommand<>, SaveAsExecuteCommand, SaveAsExecuteAsync, nullptr)    \
    C(AsyncRelayCommand<>, SaveCopyExecuteCommand, SaveCopyExecuteAsync, nullptr) \
    C(AsyncRelayCommand<>, CloseDocumentCommand, CloseDocumentAsync, nullptr)      \
    C(AsyncRelayCommand<>, OpenSaveBackupSettingsCommand, OpenSaveBackupSettings, nullptr)

class ICommand;

// The hub of the user interface: the state and the commands that every view
// binds to by name.
class MainViewModel : public ViewModelBase, public IDockOwner {
public:
    // A view model without open documents (headless views and tests).
    explicit MainViewModel(I18nService& i18n = I18nService::Instance());
    // The view model of the application: it follows the document manager's
    // documents, restores the preferences and posts deferred work to `ui`.
    MainViewModel(EngineManager& engines, IUiDispatcher& ui, I18nService& i18n = I18nService::Instance());
    ~MainViewModel() override;

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_MAIN_VIEW_MODEL_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_MAIN_VIEW_MODEL_COMMANDS, MainViewModel)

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
    bool CanUndo() const;
    bool CanRedo() const;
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
    std::string SmartSelectToolTitle() const;
    std::string SmartSelectToolDescription() const;
    std::string SmartSelectUsageNote() const;
    std::string AiSelectionToolTip() const;
    std::string VisionSelectToolTitle() const;
    // The backup settings every guarded write uses (save_settings.json,
    // read when the view model starts).
    SaveSettingsData SaveSettings;

    // File > Save & Backup Settings: reloads the record, shows it and writes
    // it back after OK.
    Task<> OpenSaveBackupSettings();

    static std::vector<FileTypeFilter> OpenFileTypes();
    // The save picker's types; the current extension's type first, the
    // native one only when includeNative.
    static std::vector<FileTypeFilter> SaveAsFileTypes(std::string_view currentExtension, bool includeNative);
    static SaveSummaryContext BuildSaveSummaryContext(EngineService& service);

    // New: the new document dialog, then a tab of the chosen size, name,
    // resolution and background; without a dialog host a transparent
    // 1920 x 1080 document at once.
    Task<> NewDocumentAsync();
    std::shared_ptr<DocumentViewModel> CreateNewDocumentTab(int32_t width, int32_t height, bool transparentBackground,
                                                            bool useArtboard, std::string name = "Untitled",
                                                            int32_t dpi = NewDocumentDialogViewModel::DefaultDpi);
    // Image > Canvas Size and Image Size: the dialog, then the change with
    // history on the document that was active when it opened.
    Task<> OpenCanvasSizeDialog();
    Task<> OpenImageSizeDialog();
    Task<> OpenFile();
    // Decodes on a worker, then adds the tab; a file that cannot be opened
    // is named in a prompt and the status line, and opens nothing.
    Task<bool> OpenDocumentAsync(std::string path);
    bool IsFileOperationBusy() const { return fileOperationBusy_; }

    Task<> SaveDocument();
    Task<> SaveAsExecuteAsync();
    Task<> SaveCopyExecuteAsync();
    Task<bool> SaveDocumentWithPickerAsync(std::shared_ptr<DocumentViewModel> tab);
    // Writes a tab with a layered file back to it without asking anything;
    // false for a tab without a path or a format that would lose content.
    Task<bool> AutoSaveDocumentAsync(std::shared_ptr<DocumentViewModel> tab);
    Task<SaveOutcome> SaveViaUnifiedFlowAsync(std::shared_ptr<EngineService> service, std::string path,
                                              bool adoptPath, bool asCopy);
    Task<SaveOutcome> InPlaceSaveWithGuardsAsync(std::shared_ptr<EngineService> service, std::string path);
    // Backs up an existing file, then writes through the engine (which
    // replaces the file atomically). rotateBackups false keeps the ring as
    // it is (autosave) and only takes the first original.
    SaveOutcome WriteWithGuards(EngineService& service, const std::string& path, const ImageSaveOptions* options,
                                bool rotateBackups = true);
    // The flat-save warning; nothing to ask when nothing is lost and no
    // file is replaced (or its question was turned off for the session).
    Task<WarningChoice> ShowFlatWarningAsync(std::string path, std::string label, std::vector<std::string> losses,
                                             bool isCopy);
    Task<SaveOutcome> RedirectToDurvAsync(std::shared_ptr<EngineService> service, std::string path);
    void FinishSaveBookkeeping(EngineService& service, const std::string& path, bool adoptPath,
                               const std::string& label, bool asCopy);

    // Whether closing the tab now would lose work.
    bool HasBlockingUnsavedWork(const DocumentViewModel* document) const;
    bool HasUnsavedWorkInAnyDocument() const;
    Task<bool> CloseSpecificDocumentAsync(std::shared_ptr<DocumentViewModel> tab);
    Task<> CloseDocumentAsync();
    Task<SaveChoice> ShowConfirmSaveDialogAsync(std::shared_ptr<DocumentViewModel> tab);
    // Asks about every tab with unsaved work in tab order; true when the
    // window may close (its closing guard then lets the close through).
    Task<bool> NotifyAndCloseAllAsync();

    int32_t AutoSaveMinutes() const { return preferences_.AutoSaveMinutes; }
    // 0..60 minutes, 0 is off; re-times the autosave timer and saves.
    void SetAutoSaveMinutes(int32_t minutes);
    AutoSaveTimer* AutoSave() const { return autoSave_.get(); }
    DocumentRecoveryService& RecoveryService() const { return *recoveryService_; }
    bool HasPendingRecoveryDraft() const;
    // Opens the stored draft as a new unsaved tab without a path; false when
    // there is none or it cannot be decoded. The draft stays until that work
    // is saved or the draft is discarded.
    bool RecoverDraft();
    void DiscardRecoveryDraft();
    // ---- Main window: what the window's frame, menus and keys use ----
    // The command property of that name, or nullptr when the view model has
    // none (menus then show the entry disabled).
    ICommand* FindCommand(std::string_view name);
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
    // that views read by name like properties; their owners register a
    // reader and raise PropertyChanged with the name when the value changes.
    using ComputedValue = std::variant<bool, double, std::string>;
    void RegisterComputedProperty(std::string name, std::function<ComputedValue()> read);
    std::optional<ComputedValue> ReadComputedProperty(std::string_view name) const;

    // ---- Docking workspace: panel zones and slots, workspace presets, view
    // toggles, and the histogram, paths and slices panels' data ----
    ZamoDockFactory* DockFactory() const { return dockFactory_.get(); }
    const std::shared_ptr<RootDock>& DockLayout() const { return dockLayout_; }
    // Where panels float (set by the window that hosts the workspace).
    IFloatingPanelHost* FloatingPanelHost = nullptr;
    // The user interface's queue (set by the host); the histogram throttle
    // runs on its timers.
    IUiDispatcher* UiDispatcher = nullptr;
    // Asks for a preset name (suggested, taken names) and completes with it,
    // or with none when cancelled; unset where there is no dialog host.
    std::function<Task<std::optional<std::string>>(std::string, std::vector<std::string>)> WorkspacePresetNamePrompt;
    SvgSnapSettings SvgSnap;
    // Raised for a document tab closed from the dock and for a document tab
    // the dock switched to.
    Event<DocumentDockable&> DocumentCloseRequested;
    Event<DocumentDockable&> DocumentActivated;

    static constexpr std::array<std::string_view, 8> ZoneProjectedPanels = {
        "Brushes", "Filters", "ToolSettings", "Properties", "Color", "Layers", "History", "Navigator"};
    static constexpr std::array<std::string_view, 6> Slots = {"Left1Top", "Left1Bottom", "Left2Top",
                                                              "Left2Bottom", "RightTop", "RightBottom"};

    std::string GetPanelZone(std::string_view panelName) const;
    void SetPanelZone(std::string_view panelName, std::string_view zone);
    static std::string GetDefaultZone(std::string_view panelName);
    static std::string GetRestoreZone(std::string_view panelName);
    static std::string GetNextZone(std::string_view currentZone);
    std::string GetPanelTitle(std::string_view panelName) const;
    std::string FormatZoneName(std::string_view zone) const;
    std::vector<std::string> GetPanelsInSlot(std::string_view slot) const;
    std::string EnsureSlot(std::string_view slot, std::string_view currentActive) const;
    ZoneMap GetCurrentDockZones() const;
    std::shared_ptr<IFloatingPanelWindow> GetFloatingWindow(std::string_view key) const;
    // The computed Has/Show properties, by slot and panel id.
    bool HasSlotPanel(std::string_view slot, std::string_view panel) const;
    bool HasSlot(std::string_view slot) const;
    bool ShowSlotPanel(std::string_view slot, std::string_view panel) const;
    bool IsLeftCol1Visible() const { return HasSlot("Left1Top") || HasSlot("Left1Bottom"); }
    bool IsLeftCol2Visible() const { return HasSlot("Left2Top") || HasSlot("Left2Bottom"); }
    bool IsRightColVisible() const { return HasSlot("RightTop") || HasSlot("RightBottom"); }
    bool IsPanelVisible(std::string_view panel) const { return GetPanelZone(panel) != "Hidden"; }
    double ToolboxWidth() const { return IsToolboxExpanded() ? 62 : 34; }
    int ToolboxColumns() const { return IsToolboxExpanded() ? 2 : 1; }

    void TogglePanel(const std::string& panelName);
    void MovePanel(const std::string& parameter);
    void CyclePanel(const std::string& panelName);
    void SelectSlotTab(const std::string& parameter);
    void ToggleSlotCollapse(const std::string& slot);
    void FloatPanel(const std::string& panelName);
    void DockPanelBack(const std::string& panelName);
    void SwapLeftPanels();
    void MoveActiveSlot(const std::string& parameter);
    void FloatActiveSlot(const std::string& slot);
    void CloseActiveSlot(const std::string& slot);
    void CycleActiveSlot(const std::string& slot);
    void ToggleSidePanels();
    void ToggleAllPanels();
    void ActivatePanel(std::string_view panelName);
    void StartDockDrag(std::string_view panelName, double startX, double startY);
    void UpdateDockDrag(double cursorX, double cursorY, std::string_view targetZone, std::string_view zoneTitle,
                        double previewX, double previewY, double previewW, double previewH);
    void EndDockDrag(bool commit);
    void FloatLayerStyle();
    void HideSidePanelsForShortcut();
    void RestoreSidePanelsForShortcut();
    bool ArePanelsHiddenByShortcut() const { return shortcutHiddenZones_.has_value(); }
    void AdoptPanelZonesFromFactory();
    void EnsureSlotActivePanels();
    void NotifyAllDockProperties();
    // Opens the windows of panels that were floating when the layout was saved.
    void ReopenFloatingPanels();
    // The panel toggles of the menus and keys.
    void ToggleBrushesPanel() { TogglePanel("Brushes"); }
    void ToggleToolSettingsPanel() { TogglePanel("ToolSettings"); }
    void ToggleFiltersPanel() { TogglePanel("Filters"); }
    void TogglePropertiesPanel() { TogglePanel("Properties"); }
    void ToggleColorPalette() { TogglePanel("Color"); }
    void ToggleLayers() { TogglePanel("Layers"); }
    void ToggleHistory() { TogglePanel("History"); }
    void ToggleNavigator() { TogglePanel("Navigator"); }
    void TogglePaths() { TogglePanel("Paths"); }
    void ToggleSlices() { TogglePanel("Slices"); }
    void ToggleResources() { TogglePanel("Resources"); }
    void FloatBrushes() { FloatPanel("Brushes"); }
    void FloatToolSettings() { FloatPanel("ToolSettings"); }
    void FloatProperties() { FloatPanel("Properties"); }
    void FloatFilters() { FloatPanel("Filters"); }
    void FloatColorPalette() { FloatPanel("Color"); }
    void FloatLayers() { FloatPanel("Layers"); }
    void FloatHistory() { FloatPanel("History"); }

    // Workspaces.
    void ApplyDefaultWorkspace();
    void ApplyPaintingWorkspace();
    void ApplyLayersWorkspace();
    void ApplyCompactWorkspace();
    std::vector<std::string> GetWorkspacePresetNames() const;
    std::vector<std::string> GetDeletableWorkspacePresetNames() const;
    std::optional<ZoneMap> GetWorkspacePresetZones(std::string_view name) const;
    void ApplyWorkspacePreset(const std::string& name);
    bool SaveWorkspacePreset(std::string_view name);
    Task<> SaveWorkspacePresetAs();
    void DeleteWorkspacePreset(const std::string& name);
    static std::string SuggestWorkspacePresetName(const std::vector<std::string>& existing);
    // The refusal the preset name dialog shows, or "" for an acceptable name.
    static std::string ValidateWorkspacePresetName(std::string_view name, const std::vector<std::string>& taken);

    // View toggles.
    void ToggleFullScreen() { SetIsFullScreenActive(!IsFullScreenActive()); }
    void ToggleRulers() { SetRulersEnabled(!RulersEnabled()); }
    void ToggleGuides() { SetGuidesEnabled(!GuidesEnabled()); }
    void ToggleGrid() { SetGridEnabled(!GridEnabled()); }
    void ToggleViewFlipHorizontal() { SetViewFlipHorizontal(!ViewFlipHorizontal()); }
    void ToggleViewFlipVertical() { SetViewFlipVertical(!ViewFlipVertical()); }
    void ToggleSnap() { SetSnapEnabled(!SnapEnabled()); }
    // The text forms, beside the generated setters of the same names.
    void SetGridSpacing(const std::string& value);
    void SetSnapDistance(const std::string& value);
    RelayCommand<std::string>& SetGridSpacingCommand();
    RelayCommand<std::string>& SetSnapDistanceCommand();
    void PublishSvgSnapModes();

    // The Paths, Slices and Histogram panels' data. The active-document
    // handler refreshes paths and slices from the active document (none when
    // no document is open) and marks the histogram dirty on every change.
    const std::vector<PathRow>& PathRows() const { return pathRows_; }
    bool HasPaths() const { return !pathRows_.empty(); }
    const std::vector<PathContour>& SelectedPathContours() const;
    void RefreshPaths(const Document* activeDocument);
    void RefreshPathsSummary(const DocumentPaths* paths);
    void SelectPathRow(int index);

    const std::vector<SliceRow>& SliceRows() const { return sliceRows_; }
    bool HasSlices() const { return !sliceRows_.empty(); }
    int SelectedSliceIndex() const;
    std::vector<DocumentSlice> SlicesForOverlay() const;
    void RefreshSlices(const Document* activeDocument);
    std::string BuildSlicesSummary(const DocumentSlices* slices) const;
    static std::string BuildSlicesEmptyState(const Document* document, const DocumentSlices* slices);
    void SelectSliceRow(int index);

    static constexpr std::string_view HistogramChannelRgb = "RGB";
    static constexpr std::string_view HistogramChannelRed = "Red";
    static constexpr std::string_view HistogramChannelGreen = "Green";
    static constexpr std::string_view HistogramChannelBlue = "Blue";
    static constexpr std::string_view HistogramChannelLuminance = "Luminance";
    static constexpr int HistogramThrottleMilliseconds = 250;
    static constexpr int HistogramPlotBins = 256;
    static const std::vector<std::string>& HistogramChannelOptions();
    // The active document's composite (set by the engine bridge); unset or
    // empty means no document.
    std::function<HistogramComposite()> HistogramCompositeSource;
    int HistogramRecomputeCount = 0;
    void MarkHistogramDirty();
    void RunHistogramTimerTick();
    void RecomputeHistogramNow();
    void RefreshHistogramPresentation();
    static std::string FormatHistogramStats(const ChannelStatistics& statistics);
    bool IsHistogramTimerRunning() const { return histogramTimer_ && histogramTimer_->IsActive(); }

    // IDockOwner.
    void RestorePanelsIfHiddenByShortcut() override;
    void CloseDocument(DocumentDockable& document) override { DocumentCloseRequested.Emit(document); }
    void ActivateDocument(DocumentDockable& document) override { DocumentActivated.Emit(document); }
    std::optional<std::string> TrackedPanelZone(std::string_view panelId) const override;

protected:
    // A failure that escaped an asynchronous command becomes the status message.
    void ReportCommandFailure(const std::exception_ptr& error) override;

private:
    void OnStatusMessageChanged(const std::string& value);

    I18nService& i18n_;
    std::optional<std::stop_source> busyCancellation_;
    std::vector<std::pair<std::string, std::function<ComputedValue()>>> computedProperties_;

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
    std::shared_ptr<DocumentViewModel> cameraDocument_;
    // The preferences as restored: saving starts from them, so stored
    // values that no property of this view model holds are kept.
    AppPreferencesData preferences_;
    bool suppressPreferenceSave_ = false;
    bool reportedPreferenceSaveFailure_ = false;

    // ---- Document files ----
    void StartDocumentFileServices();
    void StopDocumentFileServices();
    void ReleaseDocumentReferences(const DocumentViewModel& tab);
    std::shared_ptr<DocumentViewModel> RecoveryCandidate() const;
    void ClearDraftAfterSave(const DocumentViewModel* tab);
    Task<> OpenSizeDialog(SizeDialogModel::Kind kind);
    // Dropped files open one after the other, each after the previous one.
    Task<> OpenQueuedFiles();
    std::vector<std::string> queuedOpens_;
    bool drainingOpens_ = false;
    // A flow that awaited a dialog writes nothing to a document closed
    // meanwhile: its resources are already released.
    bool IsDocumentOpen(const EngineService& service) const;
    // None to go on with a layered save; otherwise how it ends (the losses
    // were declined, cannot be asked about, or cannot be known).
    Task<std::optional<SaveOutcome>> ConfirmConversionLossesAsync(EngineService& service, std::string path,
                                                                  std::string label);
    IFileCommandHost* fileHost_ = nullptr;
    bool fileOperationBusy_ = false;
    std::set<std::string> overwritePromptSuppressed_;  // lower-case paths
    std::unique_ptr<AutoSaveTimer> autoSave_;
    std::unique_ptr<DocumentRecoveryService> recoveryService_ = std::make_unique<DocumentRecoveryService>();
    // ---- Docking workspace ----
    void OnZoneOrTabChanged() { NotifyAllDockProperties(); }
    void OnIsToolboxExpandedChanged(bool value);
    void OnIsFullScreenActiveChanged(bool value);
    void OnGridSpacingChanged(double value);
    void OnSnapEnabledChanged(bool value);
    void OnSnapSourceChanged(bool) { PublishSvgSnapModes(); }
    void OnSnapDistanceUnitsChanged(double value);
    // The active tab of a slot, or null for a text that names none.
    const std::string* ActiveTab(std::string_view slot) const;
    void SetActiveTab(std::string_view slot, const std::string& panel);
    void MoveAndReport(const std::string& panel, const std::string& zone);
    void ApplyZones(std::initializer_list<std::pair<std::string_view, std::string_view>> zones);
    void OpenFloatingWindow(const std::string& panel);
    // Keeps the window under the key until it asks to dock back.
    void TrackFloatingWindow(const std::string& key, std::shared_ptr<IFloatingPanelWindow> window,
                             std::function<void()> afterDockBack);

    struct FloatingEntry {
        std::shared_ptr<IFloatingPanelWindow> Window;
        ScopedSubscription Subscription;
    };

    std::unique_ptr<ZamoDockFactory> dockFactory_;
    std::shared_ptr<RootDock> dockLayout_;
    std::map<std::string, std::string, std::less<>> previousZones_;
    std::map<std::string, FloatingEntry, std::less<>> floatingWindows_;
    // Windows that asked to dock back: kept until the next float, because
    // their event is still being raised when the entry is dropped.
    std::vector<FloatingEntry> retiredFloating_;
    std::optional<ZoneMap> shortcutHiddenZones_;
    bool fullScreenHidPanels_ = false;
    bool fullScreenHidToolbox_ = false;
    std::unique_ptr<RelayCommand<std::string>> setGridSpacingCommand_, setSnapDistanceCommand_;
    void OnSelectedPathRowChanged(const std::optional<PathRow>&) { OnPropertyChanged("SelectedPathContours"); }
    void OnSelectedSliceRowChanged(const std::optional<SliceRow>&) { OnPropertyChanged("SelectedSliceIndex"); }
    void OnHistogramChannelChanged(const std::string&) { RefreshHistogramPresentation(); }
    std::vector<PathRow> pathRows_;
    std::vector<SliceRow> sliceRows_;
    std::shared_ptr<const RgbaStatistics> histogramChannels_;
    bool histogramDirty_ = false;
    std::unique_ptr<IUiTimer> histogramTimer_;
    ScopedSubscription languageSubscription_;
};

}  // namespace zamo
