#include "shell/main/MainViewModel.h"

#include <array>

#include "core/Errors.h"
#include "shell/brush/PerformanceCalibrationDialogViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/startup/ApplicationDialogHost.h"

namespace zamo {

void MainViewModel::RegisterMenuReadouts() {
    using V = ComputedValue;
    const std::pair<const char*, std::function<V()>> readouts[] = {
        {"IsLanguageEn", [this] { return V(IsLanguageEn()); }},
        {"IsLanguageTr", [this] { return V(IsLanguageTr()); }},
        {"IsLanguageEs", [this] { return V(IsLanguageEs()); }},
        {"IsLanguageDe", [this] { return V(IsLanguageDe()); }},
        {"IsLanguageFr", [this] { return V(IsLanguageFr()); }},
        {"IsLanguageIt", [this] { return V(IsLanguageIt()); }},
        {"BuildLabel", [this] { return V(BuildLabel()); }},
        {"SmartSelectToolTitle", [this] { return V(SmartSelectToolTitle()); }},
        // What this host allows, which hides the menu entries that need it.
        {"CanShowModalDialogs", [this] { return V(CanShowModalDialogs()); }},
        {"CanEncryptDocuments", [this] { return V(CanEncryptDocuments()); }},
        {"CanPlaceLinkedResources", [this] { return V(CanPlaceLinkedResources()); }},
        {"CanWriteFolders", [this] { return V(CanWriteFolders()); }},
        {"CanExitApplication", [this] { return V(CanExitApplication()); }},
    };
    for (const auto& [name, read] : readouts) RegisterComputedProperty(name, read);
}

void MainViewModel::NewLayer() { Features().LayersFeature().AddLayer(); }

void MainViewModel::FlattenLayers() { Features().LayersFeature().FlattenImage(); }

void MainViewModel::RegisterBindings() {
    RegisterProperties(bindings_);
    bindings_.AddCommands(*this);
}

Task<> MainViewModel::OpenPerformanceCalibrationDialog() {
    if (!appDialogs_ || !ui_) {
        SetStatusMessage("Performance calibration requires an active dialog host in this environment");
        co_return;
    }
    const std::shared_ptr<bool> alive = alive_;
    // Apply has set the policy; the preferences carry it to the next start.
    // Strokes read the set-points when they begin, so open documents follow
    // without a recalculation of their own.
    auto model = std::make_shared<PerformanceCalibrationDialogViewModel>(*ui_, [this, alive] {
        if (*alive) SaveAppPreferences();
    });
    co_await appDialogs_->ShowPerformanceCalibration(model);
}

}  // namespace zamo
