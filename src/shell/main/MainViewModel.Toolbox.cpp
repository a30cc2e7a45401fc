#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/Unicode.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/IUiDispatcher.h"

namespace zamo {

void MainViewModel::ToggleToolboxExpanded() { SetIsToolboxExpanded(!IsToolboxExpanded()); }

// ---- Plugin tools ----

void MainViewModel::RefreshPluginTools() {
    pluginTools_.clear();
    for (const auto& plugin : PluginToolHost::Tools())
        pluginTools_.push_back(PluginToolEntry{plugin->Id(), plugin->Label(), plugin->Icon()});
    OnPropertyChanged("PluginTools");
    OnPropertyChanged("HasPluginTools");
}

void MainViewModel::OnPluginsReloaded() {
    RefreshPluginTools();
    SetStatusMessage("Plugins reloaded");
}

void MainViewModel::SelectPluginTool(const std::string& id) {
    // The list may be older than the host's table: only a tool still
    // registered is taken.
    if (Trim(id).empty() || !PluginToolHost::IsPluginTool(id)) return;
    SetActivePluginToolId(id);
    SetStatusMessage("Plugin tool: " + id);
}

// ---- AI tools ----

void MainViewModel::OnIsAiProviderReadyChanged(bool) { OnPropertyChanged("AreAiRetouchToolsAvailable"); }

void MainViewModel::RegisterToolboxReadouts() {
    RegisterComputedProperty("HasPluginTools", [this] { return ComputedValue(HasPluginTools()); });
    RegisterComputedProperty("AreSelectionToolsAvailable",
                             [this] { return ComputedValue(AreSelectionToolsAvailable()); });
    RegisterComputedProperty("AreAiRetouchToolsAvailable",
                             [this] { return ComputedValue(AreAiRetouchToolsAvailable()); });
}

// ---- Lens correction ----

Task<> MainViewModel::OpenLensCorrection() {
    const ToolKind previous = CurrentTool();
    RecordFamilyLastUsed(ToolKind::LensCorrection);
    SetCurrentTool(ToolKind::LensCorrection);
    // The tool has no canvas behaviour of its own: left current, the next
    // stroke would do nothing.
    const std::shared_ptr<EngineService> engine = ActiveEngine();
    if (!engine) {
        SetCurrentTool(previous);
        SetStatusMessage("Lens correction needs an open document.");
        co_return;
    }
    if (!LensCorrectionDialog) {
        SetCurrentTool(previous);
        SetStatusMessage("Lens correction needs a dialog host in this environment.");
        co_return;
    }
    const std::shared_ptr<bool> alive = alive_;
    co_await LensCorrectionDialog(engine);
    if (*alive && CurrentTool() == ToolKind::LensCorrection) SetCurrentTool(previous);
}

// ---- Colour preferences ----

void MainViewModel::SaveColorPreferencesSoon() {
    if (suppressPreferenceSave_) return;
    if (!UiDispatcher) {
        SaveAppPreferences();
        return;
    }
    if (!colorSaveTimer_) colorSaveTimer_ = UiDispatcher->CreateTimer([this] { SaveAppPreferences(); }, true);
    colorSaveTimer_->Start(std::chrono::milliseconds(ColorPreferenceSaveDelayMilliseconds));
}

void MainViewModel::FlushColorPreferenceSave() {
    if (!IsColorPreferenceSavePending()) return;
    colorSaveTimer_->Stop();
    SaveAppPreferences();
}

}  // namespace zamo
