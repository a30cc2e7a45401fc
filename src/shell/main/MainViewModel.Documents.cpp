#include <algorithm>
#include <filesystem>

#include "core/NumberText.h"
#include "shell/ai/AiAssistantViewModel.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/brush/BrushDynamicsViewModel.h"
#include "shell/brush/BrushLibraryStorage.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/documents/ClipboardViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/PlacedGraphicsViewModel.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/edit/EditCommandsViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/filters/FiltersViewModel.h"
#include "shell/image/ImageViewModel.h"
#include "shell/layerstyle/LayerStyleViewModel.h"
#include "shell/main/MainViewModel.h"
#include "shell/main/MainViewModelServices.h"
#include "shell/panels/HistogramViewModel.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayerCompsViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/panels/PathsViewModel.h"
#include "shell/panels/SlicesViewModel.h"
#include "shell/platform/BuildInfo.h"
#include "shell/platform/SystemEnvironment.h"
#include "shell/plugins/PluginsViewModel.h"
#include "shell/preferences/ApplicationDialogsViewModel.h"
#include "shell/print/PrintViewModel.h"
#include "shell/selection/SelectionViewModel.h"
#include "shell/settings/AiSettingsStorage.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/settings/SettingsRecovery.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgInspectorViewModel.h"
#include "shell/svg/SvgObjectTreeViewModel.h"
#include "shell/svg/SvgResourceListViewModel.h"
#include "shell/svg/SvgSourceViewModel.h"
#include "shell/text/TextEditViewModel.h"
#include "shell/tools/CustomShapeLibraryStorage.h"
#include "shell/tools/CustomShapesViewModel.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

MainViewModel::MainViewModel(EngineManager& engines, IUiDispatcher& ui, I18nService& i18n) : MainViewModel(i18n) {
    engines_ = &engines;
    ui_ = &ui;
    UiDispatcher = &ui;
    activeChanged_ = ScopedSubscription(engines.ActiveChanged, [this] { OnActiveDocumentChanged(); });
    documentsChanged_ = ScopedSubscription(engines.DocumentsChanged, [this] { OnDocumentsChanged(); });
    RestoreAppPreferences();
    // Settings kept in memory (no configuration folder, tests) keep the
    // brush library in memory too.
    if (SettingsStoreHost::Current()->IsPersistent())
        Features().Brushes().SetLibraryStorage(BrushLibraryStorage::CreateDefault(SystemEnvironment::Instance()));
    Features().Brushes().SetPreviewCache(std::make_shared<BrushPreviewCache>(ui));
    Features().Brushes().LoadBrushLibrary();
    if (SettingsStoreHost::Current()->IsPersistent())
        Features().CustomShapesFeature().SetCustomShapeStorage(
            CustomShapeLibraryStorage::CreateDefault(SystemEnvironment::Instance()));
    ReportSettingsNotices();
    OnActiveDocumentChanged();
    StartDocumentFileServices();
}

MainViewModel::~MainViewModel() { Detach(); }

void MainViewModel::Detach() {
    // A colour picked just before closing is kept.
    FlushColorPreferenceSave();
    colorSaveTimer_.reset();
    if (editorFeatures_) editorFeatures_->Detach();
    *alive_ = false;
    activeChanged_.Reset();
    documentsChanged_.Reset();
    engineChanged_.Reset();
    subscribedEngine_.reset();
}

std::string MainViewModel::BuildLabel() const { return BuildInfo::Label(); }

void MainViewModel::ReportSettingsNotices() {
    for (const SettingsNotice& notice : SettingsRecovery::TakeNotices()) {
        const std::string key = notice.KeptAs.empty() ? "Code.Status.TheSettingsFile0CouldNotBeReadAndCouldNotBeKeptA"
                                                      : "Code.Status.TheSettingsFile0CouldNotBeReadItWasKeptAs1AndThe";
        SetStatusMessage(i18n_.GetString(key, std::vector<std::string>{notice.File, notice.KeptAs}));
    }
    if (AiSettingsStorage::SecretsAreSessionOnly())
        SetStatusMessage(
            "No secret service is running: the API keys are kept for this session only and are not saved.");
}

void MainViewModel::AddOpenDocument(std::shared_ptr<DocumentViewModel> tab) {
    openDocuments_.push_back(std::move(tab));
    SyncDocumentTabs();
    OpenDocumentsChanged();
    OnPropertyChanged("IsStartSurfaceVisible");
}

std::shared_ptr<DocumentViewModel> MainViewModel::FindDocumentForEngine(const EngineService* engine) const {
    if (!engine) return nullptr;
    for (const auto& tab : openDocuments_)
        if (tab->Engine().get() == engine) return tab;
    return nullptr;
}

void MainViewModel::RegisterPreparedDocument(std::shared_ptr<EngineService> engine,
                                             std::shared_ptr<DocumentViewModel> tab) {
    if (!engines_) return;
    engines_->RegisterExisting(engine);
    AddOpenDocument(std::move(tab));
    if (engines_->Active() != engine) engines_->Activate(engine);
}

void MainViewModel::AddTab(std::shared_ptr<DocumentViewModel> tab) {
    AddOpenDocument(std::move(tab));
    OnActiveDocumentChanged();
}

bool MainViewModel::CloseTab(const std::shared_ptr<DocumentViewModel>& tab) {
    const auto found = std::find(openDocuments_.begin(), openDocuments_.end(), tab);
    if (found == openDocuments_.end() || !engines_) return false;
    openDocuments_.erase(found);
    // Whatever was not saved of an open SVG edit goes with the tab.
    SvgEditViewModel::DiscardPendingSvgEdit(*tab);
    ReleaseDocumentReferences(*tab);
    SyncDocumentTabs();
    engines_->Close(tab->Engine());
    if (openDocuments_.empty() && engines_->Active())
        AddOpenDocument(std::make_shared<DocumentViewModel>(engines_->Active(), std::nullopt));
    OnPropertyChanged("OpenDocuments");
    return true;
}

void MainViewModel::ReleaseDocumentReferences(const DocumentViewModel& tab) {
    if (cameraDocument_.get() == &tab) cameraDocument_.reset();
    if (subscribedEngine_ == tab.Engine()) {
        engineChanged_.Reset();
        subscribedEngine_.reset();
    }
}

void MainViewModel::StartDocumentFileServices() {
    // The main window's closing guard asks through these.
    HasAnyUnsavedWork = [this] { return Features().FilesFeature().HasUnsavedWorkInAnyDocument(); };
    NotifyAndCloseAll = [this](std::function<void(bool)> finish) {
        const Task<bool> asking = Features().FilesFeature().NotifyAndCloseAllAsync();
        asking.OnCompleted([asking, finish] { finish(!asking.IsFaulted() && asking.Result()); });
    };
    DroppedFileOpener = [this](const std::string& path) {
        Features().FilesFeature().QueueOpen(path);
        return true;
    };
    Features().FilesFeature().StartServices();
}

void MainViewModel::OnAutoSaveMinutesChanged(int32_t minutes) {
    // Kept to the timer's range without a further notification.
    minutes = std::clamp(minutes, 0, AppPreferencesStorage::AutoSaveMaximumMinutes);
    AutoSaveMinutes_ = minutes;
    Features().FilesFeature().ApplyAutoSaveMinutes(minutes);
    SaveAppPreferences();
}

void MainViewModel::ActivateEngineFromDock(const std::shared_ptr<EngineService>& engine) {
    if (engines_) engines_->Activate(engine);
}

std::shared_ptr<EngineService> MainViewModel::ActiveEngine() const { return engines_ ? engines_->Active() : nullptr; }

void MainViewModel::OnActiveDocumentChanged() {
    SwapDocumentCamera();
    engineChanged_.Reset();
    subscribedEngine_ = ActiveEngine();
    if (subscribedEngine_)
        engineChanged_ = ScopedSubscription(subscribedEngine_->Changed, [this] { OnEngineChanged(); });
    for (std::string_view name :
         {"CanUndo", "CanRedo", "Title", "Engine", "ActiveEngine", "HasOpenDocument", "CanvasDimensionsText"})
        OnPropertyChanged(name);
    RefreshIsArtboardDocument();
    SyncActiveDocumentTab();
    // The features that show the document follow the switch.
    activeDocumentSwitched_();
}

void MainViewModel::SwapDocumentCamera() {
    auto tab = FindDocumentForEngine(ActiveEngine().get());
    if (tab == cameraDocument_) return;
    ViewViewModel& view = Features().ViewFeature();
    if (cameraDocument_) {
        cameraDocument_->CameraZoom = view.CanvasZoom();
        cameraDocument_->CameraZoomMode = view.CanvasZoomMode();
    }
    cameraDocument_ = tab;
    if (!tab) return;
    view.SetCanvasZoomMode(tab->CameraZoomMode);
    view.SetCanvasZoom(tab->CameraZoom);
    if (tab->CameraZoomMode == CanvasCameraMode::Fit) view.SetCanvasFitRequest(view.CanvasFitRequest() + 1);
}

void MainViewModel::OnEngineChanged() {
    for (std::string_view name : {"CanUndo", "CanRedo", "Title", "Engine", "CanvasDimensionsText", "QuickMaskEnabled"})
        OnPropertyChanged(name);
    RefreshIsArtboardDocument();
    RefreshDocumentTabTitles();
    // The features that show the document follow the edit.
    activeDocumentEdited_();
}

void MainViewModel::OnDocumentsChanged() {
    // An external edit ends with its document, and its private copy with it.
    Features().PlacedGraphicsFeature().EndPlacedGraphicEditsOfClosedDocuments();
    OnPropertyChanged("OpenDocuments");
}

std::string MainViewModel::TitleBarZoomText() const {
    return FormatTrimmed(Features().ViewFeature().CanvasZoom() * 100, 1) + "%";
}

std::string MainViewModel::Title() const {
    const auto engine = ActiveEngine();
    const auto tab = FindDocumentForEngine(engine.get());
    std::string name;
    if (tab && tab->FilePath()) {
        name = std::filesystem::path(*tab->FilePath()).filename().string();
    } else if (engine) {
        name = engine->DocumentName();
    }
    if (name.empty()) name = "Untitled";
    return name + " @ " + TitleBarZoomText() + (tab && tab->IsDirty() ? "*" : "");
}

}  // namespace zamo
