#include "shell/main/MainViewModel.h"

#include "core/Errors.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/documents/ClipboardViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/filters/FiltersViewModel.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/menus/ViewBindings.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/tools/CustomShapeLibraryStorage.h"
#include "shell/tools/ToolKinds.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER MainViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_MAIN_VIEW_MODEL_COMMANDS)
#undef ZAMO_COMMAND_OWNER

MainViewModel::MainViewModel(I18nService& i18n) : i18n_(i18n) {
    RegisterBindings();
    CreateFeatures();
    for (ToolKind kind : ToolKinds::All()) toolOptions_.push_back(ToolOption{kind});
    if (!SettingsStoreHost::Current()->IsPersistent())
        SetStatusMessage(std::string(SettingsStoreHost::SessionOnlyNotice));
    // The docking workspace: the dock built from the saved layout, then the
    // view model's zones brought into line with it.
    dockFactory_ = std::make_unique<ZamoDockFactory>(this, i18n_);
    SetFactory(dockFactory_.get());
    SetLayout(dockFactory_->CreateLayout());
    AdoptPanelZonesFromFactory();
    FollowDockDocumentTabs();
    if (!dockFactory_->LoadNotice().empty()) SetStatusMessage(dockFactory_->LoadNotice());
    // Panel titles follow a language switch.
    languageSubscription_ = ScopedSubscription(i18n_.LanguageChanged, [this] {
        if (dockFactory_) dockFactory_->RefreshPanelTitles();
    });
    RegisterViewReadouts();
    RegisterMenuReadouts();
    RegisterStrokePreviewReadouts();
    RegisterSelectionCommands();
    RegisterSvgEditMode();
    RegisterPlacedGraphics();
    RegisterEditCommands();
    RegisterBrushDynamics();
    RegisterToolboxReadouts();
    RegisterViewBindings(*this);
    RefreshPluginTools();
    brushes_ = std::make_unique<BrushCardsViewModel>(*this, i18n_);
    RegisterSurface();
}

void MainViewModel::CreateFeatures() {
    recentFilesFeature_ = std::make_unique<RecentFilesViewModel>(*this);
    AdoptFeature(*recentFilesFeature_);
    aiSettingsFeature_ = std::make_unique<AiSettingsViewModel>(*this);
    // A new fill method starts without the last server's error.
    featureNotices_.emplace_back(aiSettingsFeature_->FillMethodChanged,
                                 [this] { SetLastServerErrorMessage(std::nullopt); });
    AdoptFeature(*aiSettingsFeature_);
    colorsFeature_ = std::make_unique<ColorsViewModel>(*this);
    AdoptFeature(*colorsFeature_);
    // The brush takes the foreground colour at the moments the feature names.
    featureNotices_.emplace_back(colorsFeature_->ForegroundApplied, [this] { PushBrush(); });
    historyFeature_ = std::make_unique<HistoryViewModel>(
        *this, HistoryLayerHooks{[this] { ClearLayerSoloTracking(); }, [this] { RefreshLayers(); }});
    AdoptFeature(*historyFeature_);
    filtersFeature_ = std::make_unique<FiltersViewModel>(
        *this, FiltersHooks{[this] { return CheckCanEditActiveRasterLayer(false); },
                            [this](const std::string& label) { BeginAiBusy(label, false); }, [this] { EndAiBusy(); },
                            [this] { HistoryFeature().RefreshHistory(); }});
    AdoptFeature(*filtersFeature_);
    filesFeature_ = std::make_unique<FilesViewModel>(
        *this, FilesHooks{
                   .IsFileOperationBusy = [this] { return IsFileOperationBusy(); },
                   .SetFileOperationBusy = [this](bool busy) { SetIsFileOperationBusy(busy); },
                   .AutoSaveMinutes = [this] { return AutoSaveMinutes(); },
                   .CanSaveNativeDocument = [this] { return CanSaveNativeDocument(); },
                   .ExportSelectionScalePercent = [this] { return ExportSelectionScalePercent(); },
                   .ExportSelectionDpi = [this] { return ExportSelectionDpi(); },
                   .ExportProfile = [this] { return ResolveSvgExportProfile(); },
                   .RefuseGeometryChange =
                       [this](const EngineService* service, std::string_view action) {
                           return TryRefuseGeometryChangeDuringSvgSession(service, action);
                       },
                   .CommitSvgSession = [this](DocumentViewModel* tab) { return CommitSvgSessionBeforeSave(tab); },
                   .DiscardSvgEdit = [](DocumentViewModel& tab) { DiscardPendingSvgEdit(tab); },
                   .ImportBrushSet = [this](const std::string& path) { Brushes().ImportBrushSetAsync(path); },
                   .SavedTitleChanged = [this] { OnSavedTitleChanged(); },
                   .RememberRecentFile = [this](const std::string& path) { RecentFilesFeature().Remember(path); },
                   .InstallFileHost = [this](IFileCommandHost* host) { SetFileCommandHost(host); },
               });
    AdoptFeature(*filesFeature_);
    clipboardFeature_ = std::make_unique<ClipboardViewModel>(
        *this, ClipboardHooks{
                   .SelectedShape = [this] { return SelectedVectorShape(); },
                   .SelectedShapeIndex = [this] { return SelectedVectorShapeIndex(); },
                   .ClearShapeSelection = [this] { VectorShapeSelectionChanged(-1); },
                   .SelectLastShape = [this](const EngineService& engine) { SelectLastVectorShape(engine); },
                   .RefreshLayers = [this] { RefreshLayers(); },
                   .SelectTransformTool = [this] { SetCurrentTool(ToolKind::Transform); },
               });
    AdoptFeature(*clipboardFeature_);
}

Task<bool> MainViewModel::OpenDocument(std::string path) { return FilesFeature().OpenDocumentAsync(std::move(path)); }

void MainViewModel::AdoptFeature(FeatureViewModel& feature) {
    featureNotices_.emplace_back(feature.PropertyChanging, [this](std::string_view name) { OnPropertyChanging(name); });
    featureNotices_.emplace_back(feature.PropertyChanged, [this](std::string_view name) { OnPropertyChanged(name); });
    feature.Register(bindings_);
}

void MainViewModel::OnStatusMessageChanged(const std::string& value) {
    std::string translated = i18n_.Translate(value);
    if (translated == value) return;
    // Stored past the setter, so there is no second changing notification
    // and no second hook call; listeners hear "StatusMessage" twice.
    StatusMessage_ = std::move(translated);
    OnPropertyChanged("StatusMessage");
}

void MainViewModel::ReportCommandFailure(const std::exception_ptr& error) {
    SetStatusMessage(DescribeException(error));
}

void MainViewModel::ToggleStrokePreviewHelp() { SetIsStrokePreviewHelpOpen(!IsStrokePreviewHelpOpen()); }

void MainViewModel::DismissServerError() { SetLastServerErrorMessage(std::nullopt); }

}  // namespace zamo
