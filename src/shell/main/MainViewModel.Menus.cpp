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
        {"BuildLabel", [this] { return V(BuildLabel()); }},
        {"SmartSelectToolTitle", [this] { return V(capabilities_.SmartSelectToolTitle()); }},
        // What this host allows, which hides the menu entries that need it.
        {"CanShowModalDialogs", [this] { return V(capabilities_.CanShowModalDialogs()); }},
        {"CanEncryptDocuments", [this] { return V(capabilities_.CanEncryptDocuments()); }},
        {"CanPlaceLinkedResources", [this] { return V(capabilities_.CanPlaceLinkedResources()); }},
        {"CanWriteFolders", [this] { return V(capabilities_.CanWriteFolders()); }},
        {"CanExitApplication", [this] { return V(capabilities_.CanExitApplication()); }},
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
    if (!context_.DialogHost() || !ui_) {
        SetStatusMessage("Performance calibration requires an active dialog host in this environment");
        co_return;
    }
    const std::shared_ptr<const bool> alive = context_.Alive();
    // Apply has set the policy; the preferences carry it to the next start.
    // Strokes read the set-points when they begin, so open documents follow
    // without a recalculation of their own.
    auto model = std::make_shared<PerformanceCalibrationDialogViewModel>(*ui_, [this, alive] {
        if (*alive) preferencesFile_.SaveAppPreferences();
    });
    co_await context_.DialogHost()->ShowPerformanceCalibration(model);
}

}  // namespace zamo
