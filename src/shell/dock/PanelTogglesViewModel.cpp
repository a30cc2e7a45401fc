/*
 * Turns one toggle request into either ActivatePanel or TogglePanel on the dock, depending on the
 * panel's shown zone and whether it is the tab in front.
 */
#include "shell/dock/PanelTogglesViewModel.h"

#include "shell/dock/DockViewModel.h"
#include "shell/dock/PanelZones.h"
#include "shell/mvvm/BindingRegistry.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER PanelTogglesViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_PANEL_TOGGLES_COMMANDS)
#undef ZAMO_COMMAND_OWNER

void PanelTogglesViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

void PanelTogglesViewModel::ShowOrHidePanel(const std::string& panelName) {
    const std::string zone = ShownPanelZone(dock_, panelName);
    const std::string* activeTab = dock_.ActiveTab(zone);
    const bool docked = activeTab != nullptr;
    const ZamoDockFactory* factory = dock_.DockFactory();
    // The factory's answer wins when there is one; otherwise the zone's active tab is compared by
    // name.
    const bool inFront = factory ? factory->IsPanelInFront(panelName) : docked && *activeTab == panelName;
    // With Layers behind History in one pane, Layers is activated; once in front, it is toggled. A
    // panel in a zone without an active tab, other than "Hidden", is toggled too.
    if (zone == "Hidden" || (docked && !inFront)) {
        dock_.ActivatePanel(panelName);
    } else {
        dock_.TogglePanel(panelName);
    }
}

}  // namespace zamo
