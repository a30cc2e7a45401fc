/*
 * Completes the view model for a running application: it connects the document manager, restores
 * preferences and libraries, reports settings problems and starts the file services. The
 * constructor fixes the order of these steps, and Detach ends the work when the view model goes
 * away. Title and zoom text are computed from the active document and the view on each call, so no
 * stored copy can fall behind.
 */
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
#include "shell/engine/NewDocumentNames.h"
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

// Runs on top of the constructor that takes only the translations, so the members exist before
// this body starts. As that constructor has then finished, an exception thrown here still runs the
// destructor and with it Detach.
MainViewModel::MainViewModel(EngineManager& engines, IUiDispatcher& ui, I18nService& i18n) : MainViewModel(i18n) {
    // Before the other steps, because ActiveEngine answers null until the context knows the
    // manager.
    context_.SetEngines(engines);
    ui_ = &ui;
    UiDispatcher = &ui;
    tabs_.Follow(engines);
    preferencesFile_.RestoreAppPreferences();
    // Settings kept in memory (no configuration folder, tests) keep the
    // brush library in memory too.
    if (SettingsStoreHost::Current()->IsPersistent())
        Features().Brushes().SetLibraryStorage(BrushLibraryStorage::CreateDefault(SystemEnvironment::Instance()));
    Features().Brushes().SetPreviewCache(std::make_shared<BrushPreviewCache>(ui));
    // Follows the choice of storage, which decides where the library is read from.
    Features().Brushes().LoadBrushLibrary();
    if (SettingsStoreHost::Current()->IsPersistent())
        Features().CustomShapesFeature().SetCustomShapeStorage(
            CustomShapeLibraryStorage::CreateDefault(SystemEnvironment::Instance()));
    // Waits until the preferences and libraries have been loaded, so that problems met while
    // reading them can be reported too.
    ReportSettingsNotices();
    // Called once by hand, so the view model matches the manager's current document without
    // waiting for a switch.
    tabs_.OnActiveDocumentChanged();
    StartDocumentFileServices();
}

MainViewModel::~MainViewModel() { Detach(); }

// Also run by the destructor, so it has to tolerate a second call. The features may not exist yet,
// hence the test. They are detached before the context, whose flag tells work that resumes later
// to leave this object alone.
void MainViewModel::Detach() {
    preferencesFile_.Detach();
    if (editorFeatures_) editorFeatures_->Detach();
    context_.Detach();
    tabs_.Detach();
}

std::string MainViewModel::BuildLabel() const { return BuildInfo::Label(); }

void MainViewModel::ReportSettingsNotices() {
    // Each message replaces the one before it, so with several notices the last stays visible. The
    // note about session-only keys comes after the loop and therefore wins over them all.
    for (const SettingsNotice& notice : SettingsRecovery::TakeNotices()) {
        // An empty KeptAs means that no copy of the unreadable file was kept. Both keys get the
        // same two arguments: the file's name and the name of the copy.
        const std::string key = notice.KeptAs.empty() ? "Code.Status.TheSettingsFile0CouldNotBeReadAndCouldNotBeKeptA"
                                                      : "Code.Status.TheSettingsFile0CouldNotBeReadItWasKeptAs1AndThe";
        SetStatusMessage(i18n_.GetString(key, std::vector<std::string>{notice.File, notice.KeptAs}));
    }
    if (AiSettingsStorage::SecretsAreSessionOnly())
        SetStatusMessage(
            "No secret service is running: the API keys are kept for this session only and are not saved.");
}

void MainViewModel::StartDocumentFileServices() {
    // The main window's closing guard asks through these.
    HasAnyUnsavedWork = [this] { return Features().FilesFeature().HasUnsavedWorkInAnyDocument(); };
    // The caller waits for finish, so it is called after a failure as well. A fault counts as
    // false, and the test for it comes first so that Result is not read from a faulted task.
    NotifyAndCloseAll = [this](std::function<void(bool)> finish) {
        const Task<bool> asking = Features().FilesFeature().NotifyAndCloseAllAsync();
        asking.OnCompleted([asking, finish] { finish(!asking.IsFaulted() && asking.Result()); });
    };
    // True means that the path was queued, not that the file was opened.
    DroppedFileOpener = [this](const std::string& path) {
        Features().FilesFeature().QueueOpen(path);
        return true;
    };
    // Started after the three callbacks above are in place, so that they are ready once the
    // services run.
    Features().FilesFeature().StartServices();
}

void MainViewModel::OnAutoSaveMinutesChanged(int32_t minutes) {
    // Kept to the timer's range without a further notification.
    minutes = std::clamp(minutes, 0, AppPreferencesStorage::AutoSaveMaximumMinutes);
    // Assigned to the field because the setter would announce the change and could lead back into
    // this handler. A request for -5 becomes 0 here, and the timer and the saved preferences then
    // use that 0.
    AutoSaveMinutes_ = minutes;
    Features().FilesFeature().ApplyAutoSaveMinutes(minutes);
    preferencesFile_.SaveAppPreferences();
}

std::shared_ptr<EngineService> MainViewModel::ActiveEngine() const { return context_.ActiveDocument(); }

std::string MainViewModel::TitleBarZoomText() const {
    // The zoom is kept as a factor, so 1.5 is shown as 150 percent.
    return FormatTrimmed(Features().ViewFeature().CanvasZoom() * 100, 1) + "%";
}

// Prefers the file's name, then the engine's document name, then the untitled name. A tab with
// unsaved changes for /art/cat.png at zoom 1.5 gives "cat.png @ 150%*".
std::string MainViewModel::Title() const {
    const auto engine = ActiveEngine();
    const auto tab = tabs_.FindDocumentForEngine(engine.get());
    std::string name;
    if (tab && tab->FilePath()) {
        name = std::filesystem::path(*tab->FilePath()).filename().string();
    } else if (engine) {
        name = NewDocumentNames::Shown(engine->DocumentName());
    }
    // Covers having no document at all, and also a name that came out empty in either branch
    // above.
    if (name.empty()) name = NewDocumentNames::Untitled();
    return name + " @ " + TitleBarZoomText() + (tab && tab->IsDirty() ? "*" : "");
}

}  // namespace zamo
