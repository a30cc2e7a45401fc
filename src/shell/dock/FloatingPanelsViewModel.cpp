/*
 * Moves panels between the dock and windows of their own, with one map entry per key holding the
 * window and the subscription to its dock-back event. Floating a panel marks its zone "Floating"
 * and opens the window; when the window raises its event, the handler drops the entry and then
 * docks the panel back. Entries leaving the map that way, or through CloseFloatingWindow, are
 * parked in a retired list that the next float empties.
 */
#include "shell/dock/FloatingPanelsViewModel.h"

#include "core/Unicode.h"
#include "shell/dock/DockViewModel.h"
#include "shell/dock/PanelZones.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER FloatingPanelsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_FLOATING_PANELS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

FloatingPanelsViewModel::FloatingPanelsViewModel(EditorContext& context, DockViewModel& dock)
    : FeatureViewModel(context), dock_(dock) {
    context.Offer<IFloatingPanels>(*this);
}

void FloatingPanelsViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

std::shared_ptr<IFloatingPanelWindow> FloatingPanelsViewModel::GetFloatingWindow(std::string_view key) const {
    auto it = floatingWindows_.find(key);
    return it == floatingWindows_.end() ? nullptr : it->second.Window;
}

void FloatingPanelsViewModel::OpenFloatingWindow(const std::string& panel) {
    if (!FloatingPanelHost) return;
    TrackFloatingWindow(panel, FloatingPanelHost->OpenFloatingPanel(panel, dock_.GetPanelTitle(panel), {}),
                        [this, panel] { DockPanelBack(panel); });
}

void FloatingPanelsViewModel::TrackFloatingWindow(const std::string& key, std::shared_ptr<IFloatingPanelWindow> window,
                                                  std::function<void()> afterDockBack) {
    // The host may return no window, and then nothing is tracked.
    if (!window) return;
    FloatingEntry entry{window, ScopedSubscription(window->DockBackRequested, [this, key, afterDockBack] {
                            auto it = floatingWindows_.find(key);
                            if (it == floatingWindows_.end()) return;
                            // The running handler belongs to this entry's subscription, so the
                            // entry is moved aside instead of destroyed. It leaves the map before
                            // afterDockBack runs, so a CloseFloatingWindow call made during
                            // docking finds nothing to close.
                            retiredFloating_.push_back(std::move(it->second));
                            floatingWindows_.erase(it);
                            if (afterDockBack) afterDockBack();
                        })};
    floatingWindows_[key] = std::move(entry);
}

void FloatingPanelsViewModel::FloatPanel(const std::string& panelName) {
    if (IsNullOrWhiteSpace(panelName)) return;
    retiredFloating_.clear();
    // The zone must be remembered before the next line overwrites it, because DockPanelBack later
    // asks the dock where to return the panel.
    dock_.RememberZoneBeforeFloating(panelName);
    dock_.SetPanelZone(panelName, "Floating");
    // A window already on screen is only brought forward. One that is tracked but not visible is
    // replaced by a new window under the same key.
    if (auto window = GetFloatingWindow(panelName); window && window->IsVisible()) {
        window->Activate();
        return;
    }
    OpenFloatingWindow(panelName);
    SetStatusMessage(I18n::T("Code.Status.0PoppedOutToFloatingWindow", dock_.GetPanelTitle(panelName)));
}

void FloatingPanelsViewModel::DockPanelBack(const std::string& panelName) {
    dock_.SetPanelZone(panelName, dock_.ZoneToReturnTo(panelName));
    // The zone is read back after the move, so the message names where the panel is now shown.
    SetStatusMessage(I18n::T("Code.Status.0DockedBackTo1", dock_.GetPanelTitle(panelName),
                             dock_.FormatZoneName(ShownPanelZone(dock_, panelName))));
}

// Opens the editor at 524 by 347 with a minimum of 320 by 240. The empty callback means that
// closing the window just removes its entry.
void FloatingPanelsViewModel::FloatLayerStyle() {
    retiredFloating_.clear();
    if (auto window = GetFloatingWindow("LayerStyle"); window && window->IsVisible()) {
        window->Activate();
        return;
    }
    // Its window only forgets it when closed: no zone is involved.
    if (FloatingPanelHost)
        TrackFloatingWindow(
            "LayerStyle",
            FloatingPanelHost->OpenFloatingPanel("LayerStyle", dock_.GetPanelTitle("LayerStyle"), {524, 347, 320, 240}),
            {});
    SetStatusMessage("Layer Style FX window opened");
}

void FloatingPanelsViewModel::CloseLayerStyleFloatingWindow() {
    if (auto window = GetFloatingWindow("LayerStyle"); window && window->IsVisible()) window->Close();
}

void FloatingPanelsViewModel::CloseFloatingWindow(std::string_view panelName) {
    auto it = floatingWindows_.find(panelName);
    if (it == floatingWindows_.end()) return;
    FloatingEntry entry = std::move(it->second);
    floatingWindows_.erase(it);
    // Closing a window raises its dock-back event, so the subscription is dropped first; otherwise
    // the handler would dock the panel back over its new placement.
    entry.Subscription.Reset();
    if (entry.Window->IsVisible()) entry.Window->Close();
    retiredFloating_.push_back(std::move(entry));
}

void FloatingPanelsViewModel::ReopenFloatingPanels() {
    for (std::string_view zoned : DockViewModel::ZonedPanels) {
        const std::string panel(zoned);
        // Panels that already have a tracked window are skipped, so a repeated call opens no
        // second one.
        if (dock_.GetPanelZone(panel) != "Floating" || GetFloatingWindow(panel)) continue;
        dock_.RememberZoneBeforeFloating(panel);
        OpenFloatingWindow(panel);
    }
}

}  // namespace zamo
