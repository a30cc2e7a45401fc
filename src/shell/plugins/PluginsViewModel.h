#pragma once

// What plugins add to the window besides their tools: the actions their
// menu entries run, their panels in floating windows, the filters they
// contribute (listed in the Plugins menu) and the refresh after a reload.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/main/FeatureViewModel.h"
#include "shell/plugins/PluginMenuHost.h"
#include "shell/plugins/PluginPanelRow.h"

namespace zamo {

class IFloatingPanelWindow;
class PluginEventHandle;

#define ZAMO_PLUGINS_COMMANDS(C)                                                         \
    C(RelayCommand<std::string>, InvokePluginActionCommand, InvokePluginAction, nullptr) \
    C(RelayCommand<std::string>, TogglePluginPanelCommand, TogglePluginPanel, nullptr)

// The plugins' menus, filters and panels; after a reload the toolbox's
// plugin tools follow too (IToolSelection).
class PluginsViewModel final : public FeatureViewModel {
public:
    explicit PluginsViewModel(EditorContext& context);
    ~PluginsViewModel() override;

    ZAMO_COMMAND_PROPERTIES(ZAMO_PLUGINS_COMMANDS, PluginsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // Runs the plugin action; its error (an unknown or blank id, the
    // action's own failure) becomes the status line.
    void InvokePluginAction(const std::string& commandId);
    // Shows the plugin panel's window with its current rows, or brings the
    // one already shown to the front; a blank or unknown id does nothing.
    void TogglePluginPanel(const std::string& panelId);
    // Opens a shown window of a plugin panel; the app sets it. Without it a
    // panel says it needs a window.
    std::function<std::shared_ptr<IFloatingPanelWindow>(const std::string& title,
                                                        const std::vector<PluginPanelRow>& rows)>
        OpenPanelWindow;

    // The entries plugins put in the menu of that name (the ten top-level
    // names, compared ignoring case); a blank or unknown name is noted
    // among the diagnostics and has none.
    static std::vector<PluginMenuItem> FilterMenuItemsFor(std::string_view menuName);
    static bool HasPluginMenuItemsFor(std::string_view menuName) { return !FilterMenuItemsFor(menuName).empty(); }
    static void ReportUnknownPluginMenu(std::string_view menuName);
    // The last 32 notes about menu names, oldest first (a copy).
    static std::vector<std::string> PluginMenuDiagnostics();
    static constexpr size_t MaxPluginMenuDiagnostics = 32;
    // For tests only.
    static void ClearPluginMenuDiagnosticsForTesting();

    // The Plugins menu's filters from the filter plugin registry, each
    // applied through the filter command.
    void RefreshPluginFilters();
    // The plugin menu entries and panel lists changed: announces them.
    void RefreshPluginMenus();
    void RefreshPluginPanels();
    // Tools, menus (with panels) and filters; a shown plugin panel's window
    // is opened again with the rows of the panel now registered under its
    // id (closed when there is none).
    void RefreshAllPluginUi();
    // The plugin host reloaded its plugins; may be called on any thread:
    // the lists change, and the status says so, on the user-interface
    // thread.
    void OnPluginsReloaded();
    // Says in the status line which plugins crashed and were disabled since
    // the last time (PluginSafety's notices), with the way to start without
    // plugins: after every plugin event, and at the end of the start.
    void AnnounceCrashes();

private:
    // Refreshes the plugin lists on the user-interface thread, once for a
    // run of events; announce: says "Plugins reloaded".
    void RefreshOnUi(bool announce);

    std::atomic<bool> refreshPending_ = false;
    std::atomic<bool> announcePending_ = false;
    // The shown plugin panel windows by "plugin:" + panel id.
    std::map<std::string, std::shared_ptr<IFloatingPanelWindow>> panelWindows_;
    // The plugin host's load, unload and disable events.
    std::vector<std::shared_ptr<PluginEventHandle>> subscriptions_;
};

}  // namespace zamo
