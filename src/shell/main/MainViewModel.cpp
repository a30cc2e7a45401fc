/*
 * Builds the hub view model without documents and keeps its status line in the user's language.
 * The constructor works in dependency order: bindings first, then the services offered through the
 * context, then the features that receive that context, then the dock and the readouts that need
 * the features. Status text is held twice, as it was set and as it is shown, so a language change
 * can translate it again from the source.
 */
#include "shell/main/MainViewModel.h"

#include "core/Errors.h"
#include "shell/ai/AiAssistantViewModel.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/brush/BrushDynamicsViewModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/documents/ClipboardViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/PlacedGraphicsViewModel.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/edit/EditCommandsViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/filters/FiltersViewModel.h"
#include "shell/image/ImageViewModel.h"
#include "shell/layerstyle/LayerStyleViewModel.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/main/MainViewModelServices.h"
#include "shell/menus/ViewBindings.h"
#include "shell/panels/HistogramViewModel.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayerCompsViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/panels/PathsViewModel.h"
#include "shell/panels/SlicesViewModel.h"
#include "shell/plugins/PluginsViewModel.h"
#include "shell/preferences/ApplicationDialogsViewModel.h"
#include "shell/print/PrintViewModel.h"
#include "shell/selection/SelectionViewModel.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgInspectorViewModel.h"
#include "shell/svg/SvgObjectTreeViewModel.h"
#include "shell/svg/SvgPathCommandsViewModel.h"
#include "shell/svg/SvgResourceListViewModel.h"
#include "shell/svg/SvgSourceViewModel.h"
#include "shell/text/TextEditViewModel.h"
#include "shell/tools/CustomShapesViewModel.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"
#include "text/TextRenderer.h"

namespace zamo {

// The class declaration expands the same command table, so a row added there reaches both the
// declarations and these definitions.
#define ZAMO_COMMAND_OWNER MainViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_MAIN_VIEW_MODEL_COMMANDS)
#undef ZAMO_COMMAND_OWNER

MainViewModel::MainViewModel(I18nService& i18n) : context_(*this, i18n), i18n_(i18n) {
    RegisterBindings();
    services_ = std::make_unique<MainViewModelServices>(*this);
    // Both offers come before EditorFeatures is built, so a feature can already find them in the
    // context during its own construction.
    context_.Offer<IDocumentFileOptions>(*services_);
    context_.Offer<IPreferencesHost>(preferencesFile_);
    editorFeatures_ = std::make_unique<EditorFeatures>(context_);
    editorFeatures_->Join(bindings_, PropertyChanging, PropertyChanged);
    if (!SettingsStoreHost::Current()->IsPersistent())
        SetStatusMessage(std::string(SettingsStoreHost::SessionOnlyNotice));
    // Features() dereferences editorFeatures_, so nothing from here on may move above its
    // creation. The dock has to exist before the tabs follow it.
    Features().DockFeature().CreateDock();
    tabs_.FollowDock();
    RegisterMenuReadouts();
    Features().BrushFeature().RegisterStrokePreviewReadouts(bindings_);
    RegisterViewBindings(bindings_, context_, capabilities_);
    // No dependsOn names are given, so the registry raises no change for the title by itself; code
    // that alters what Title() reads must raise it.
    RegisterComputedProperty("Title", [this] { return ComputedValue(Title()); });
    RegisterSurface();
    // A message shown when the language changes reads in the new one.
    statusLanguage_ = ScopedSubscription(i18n_.LanguageChanged, [this] {
        std::string translated = i18n_.Translate(statusSource_);
        if (translated == StatusMessage_) return;
        // Written to the field directly: the setter's hook would store the translation in
        // statusSource_ and lose the text that later language changes start from.
        StatusMessage_ = std::move(translated);
        OnPropertyChanged("StatusMessage");
    });
}

// Keeps the text as set before translating it. When the translation equals it, the value already
// stored is right and no further notification is raised.
void MainViewModel::OnStatusMessageChanged(const std::string& value) {
    statusSource_ = value;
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

}  // namespace zamo
