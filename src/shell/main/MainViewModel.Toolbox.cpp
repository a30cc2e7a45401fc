/*
 * Runs the toolbox side of the main view model: the plugin tool list, the lens-correction entry,
 * the delayed saving of colour preferences and the wording of the object selection tools. The
 * plugin list is a copy of what the host reports, refilled by RefreshPluginTools and checked
 * against the host again when a tool is picked. Colour changes share one timer, created on first
 * need, which FlushColorPreferenceSave can cut short. The selection texts depend on a single
 * question, whether local neural models can run.
 */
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
    // Announced only once the list is refilled, since listeners read it in response and would
    // otherwise see it empty or half built.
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
    // The lambdas read the flags at the time of the query, so nothing is cached. The names have to
    // match those used in the change announcements.
    RegisterComputedProperty("HasPluginTools", [this] { return ComputedValue(HasPluginTools()); });
    RegisterComputedProperty("AreSelectionToolsAvailable",
                             [this] { return ComputedValue(AreSelectionToolsAvailable()); });
    RegisterComputedProperty("AreAiRetouchToolsAvailable",
                             [this] { return ComputedValue(AreAiRetouchToolsAvailable()); });
}

// ---- Lens correction ----

Task<> MainViewModel::OpenLensCorrection() {
    // Remembered before the switch, since each way out below that finds lens correction still
    // current gives this tool back.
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
    // The view model may be destroyed while the dialog is open. This local copy lives in the
    // coroutine and keeps the flag readable afterwards.
    const std::shared_ptr<bool> alive = alive_;
    co_await LensCorrectionDialog(engine);
    // The flag is tested before any member is touched. A tool the user chose in the meantime is
    // kept, because the previous one returns only while lens correction is still current.
    if (*alive && CurrentTool() == ToolKind::LensCorrection) SetCurrentTool(previous);
}

// ---- Colour preferences ----

void MainViewModel::SaveColorPreferencesSoon() {
    // Does nothing while saving is suppressed, so no timer is started either.
    if (suppressPreferenceSave_) return;
    if (!UiDispatcher) {
        SaveAppPreferences();
        return;
    }
    // One timer is reused for later changes, so a drag through many colours does not create one
    // for each step.
    if (!colorSaveTimer_) colorSaveTimer_ = UiDispatcher->CreateTimer([this] { SaveAppPreferences(); }, true);
    colorSaveTimer_->Start(std::chrono::milliseconds(ColorPreferenceSaveDelayMilliseconds));
}

void MainViewModel::FlushColorPreferenceSave() {
    // Without a pending save there is nothing to write; this check also covers a timer that was
    // never created.
    if (!IsColorPreferenceSavePending()) return;
    // Stopped before saving, so the same change is not written a second time when the delay runs
    // out.
    colorSaveTimer_->Stop();
    SaveAppPreferences();
}

// ---- Host capabilities ----

std::string MainViewModel::SmartSelectToolTitle() const {
    return CanUseLocalNeuralModels() ? "Smart Object Select (AI)" : "Smart Object Select (local)";
}

std::string MainViewModel::SmartSelectToolDescription() const {
    return CanUseLocalNeuralModels()
               ? "Local MobileSAM neural object segmentation and AI vision tools with interactive pink overlay."
               : "Local heuristic object selection (flood-fill on click, background statistics on a box) with the "
                 "interactive pink overlay. This host cannot run the bundled MobileSAM neural model.";
}

std::string MainViewModel::SmartSelectUsageNote() const {
    // Written in English and looked up like every other text, so each
    // language gets its own wording.
    return i18n_.Translate(CanUseLocalNeuralModels()
                               ? "\u2022 Click or box: selects the object automatically with the MobileSAM neural "
                                 "network (highlighted in pink)."
                               : "\u2022 Click or box: selects the object with a local heuristic method (highlighted "
                                 "in pink). This host cannot run the MobileSAM neural network.");
}

std::string MainViewModel::AiSelectionToolTip() const {
    return CanUseLocalNeuralModels()
               ? "AI selection tools. Click or drag on the canvas; the bundled MobileSAM model segments the object."
               : "Local heuristic object selection. Click or drag on the canvas; this host cannot run the bundled "
                 "MobileSAM model, so selection uses fast local colour/edge analysis instead.";
}

std::string MainViewModel::VisionSelectToolTitle() const {
    return CanUseLocalNeuralModels() ? "AI Vision Select" : "Vision Select (local)";
}

}  // namespace zamo
