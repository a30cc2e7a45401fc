/*
 * Connects the plugin registries to the window: menu lists, panel windows, action commands and
 * status messages. Plugin events arrive through the subscriptions and go to RefreshOnUi, which
 * folds a burst of them into one pass on the user-interface thread; that pass rebuilds the lists,
 * reopens shown panels and then reports reloads and crashes. Notes about unknown menu names are
 * kept apart in a process-wide list with its own lock, since the functions that use it are static.
 */
#include "shell/plugins/PluginsViewModel.h"

#include <algorithm>
#include <array>
#include <deque>
#include <exception>
#include <mutex>

#include "core/Unicode.h"
#include "filter/PluginRegistry.h"
#include "shell/dock/FloatingPanelHost.h"
#include "shell/engine/PluginEvents.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/plugins/PluginActionRegistry.h"
#include "shell/plugins/PluginPanelHost.h"
#include "shell/plugins/PluginSafety.h"
#include "shell/tools/IPluginTools.h"

namespace zamo {

namespace {

std::mutex& DiagnosticsLock() {
    static std::mutex lock;
    return lock;
}

// Every access needs DiagnosticsLock held, including the size check after a push.
std::deque<std::string>& Diagnostics() {
    static std::deque<std::string> notes;
    return notes;
}

const std::string kPanelKeyPrefix = "plugin:";

}  // namespace

#define ZAMO_COMMAND_OWNER PluginsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_PLUGINS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

PluginsViewModel::PluginsViewModel(EditorContext& context) : FeatureViewModel(context) {
    // Filled once by hand, because plugins loaded before this object existed sent their events to
    // nobody here.
    RefreshPluginFilters();
    RefreshPluginPanels();
    subscriptions_.push_back(
        PluginEvents::Subscribe("plugins_reloaded", [this](const JsonValue&) { OnPluginsReloaded(); }));
    for (const char* event : {"plugins_loaded", "plugin_disabled", "plugin_crashed"})
        subscriptions_.push_back(PluginEvents::Subscribe(event, [this](const JsonValue&) { RefreshOnUi(false); }));
}

PluginsViewModel::~PluginsViewModel() {
    // The callbacks capture this, so they must be cut off before the members go away.
    for (const auto& subscription : subscriptions_) subscription->Dispose();
}

void PluginsViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

void PluginsViewModel::InvokePluginAction(const std::string& commandId) {
    try {
        // A plugin's exception must not escape into the command that ran it; anything derived from
        // std::exception ends as a status message.
        PluginActionRegistry::Invoke(commandId);
    } catch (const std::exception& error) {
        SetStatusMessage(error.what());
    }
}

void PluginsViewModel::TogglePluginPanel(const std::string& panelId) {
    if (Trim(panelId).empty() || !PluginPanelHost::IsPanelPlugin(panelId)) return;
    const std::string key = kPanelKeyPrefix + panelId;
    // An entry whose window is hidden does not count as shown: the code goes on, opens a new
    // window and replaces the entry.
    if (const auto shown = panelWindows_.find(key);
        shown != panelWindows_.end() && shown->second && shown->second->IsVisible()) {
        shown->second->Activate();
        return;
    }
    // The id stands in when the panel gives no title.
    std::string title = panelId;
    for (const PluginPanelEntry& panel : PluginPanelHost::Panels())
        if (panel.Id == panelId && !panel.Title.empty()) title = panel.Title;
    if (!OpenPanelWindow) {
        SetStatusMessage(I18n::T("Code.Status.0NeedsAWindowInThisEnvironment", title));
        return;
    }
    std::shared_ptr<IFloatingPanelWindow> window = OpenPanelWindow(title, PluginPanelHost::Rows(panelId));
    if (!window) return;
    // Docking back and closing both end the window's entry; a newer window
    // under the same key stays.
    const std::weak_ptr<IFloatingPanelWindow> weak = window;
    // The handler holds the window weakly: a strong pointer stored in the window's own event would
    // keep the window alive for good. Comparing windows, not just keys, is what protects a newer
    // one.
    window->DockBackRequested.Subscribe([this, key, weak] {
        const auto found = panelWindows_.find(key);
        if (found != panelWindows_.end() && found->second == weak.lock()) panelWindows_.erase(found);
    });
    panelWindows_[key] = std::move(window);
    SetStatusMessage(I18n::T("Code.Status.PluginPanel0", title));
}

std::vector<PluginMenuItem> PluginsViewModel::FilterMenuItemsFor(std::string_view menuName) {
    const std::optional<std::string_view> list = PluginMenuHost::ListForMenu(menuName);
    if (IsNullOrWhiteSpace(menuName) || !list) {
        ReportUnknownPluginMenu(menuName);
        // Entries always go into a known menu's list: none name this one.
        return {};
    }
    return PluginMenuHost::Items(*list);
}

void PluginsViewModel::ReportUnknownPluginMenu(std::string_view menuName) {
    std::string note = "Unknown plugin menu: '" + std::string(menuName) + "'";
    std::lock_guard guard(DiagnosticsLock());
    Diagnostics().push_back(std::move(note));
    // With 32 notes held, the push makes 33 and the oldest is dropped, so the list never stays
    // above the limit.
    if (Diagnostics().size() > MaxPluginMenuDiagnostics) Diagnostics().pop_front();
}

std::vector<std::string> PluginsViewModel::PluginMenuDiagnostics() {
    std::lock_guard guard(DiagnosticsLock());
    return {Diagnostics().begin(), Diagnostics().end()};
}

void PluginsViewModel::ClearPluginMenuDiagnosticsForTesting() {
    std::lock_guard guard(DiagnosticsLock());
    Diagnostics().clear();
}

void PluginsViewModel::RefreshPluginFilters() {
    std::vector<PluginMenuItem> items;
    for (auto& [id, label] : PluginRegistry::PluginFilterIds()) items.push_back({id, label});
    // The change is announced only when Replace returns true, which spares the menu a needless
    // rebuild.
    if (PluginMenuHost::Replace("PluginFilters", std::move(items))) OnPropertyChanged("PluginFilters");
}

void PluginsViewModel::RefreshPluginMenus() {
    // An entry for an unknown menu appears nowhere, so a note is its one trace. Each refresh notes
    // it again.
    for (const PluginMenuContribution& entry : PluginMenuHost::Entries())
        if (!PluginMenuHost::ListForMenu(entry.Menu)) ReportUnknownPluginMenu(entry.Menu);
    for (std::string_view list : PluginMenuHost::Lists())
        if (list != "PluginFilters" && list != "PluginPanels") OnPropertyChanged(list);
    RefreshPluginPanels();
}

void PluginsViewModel::RefreshPluginPanels() {
    std::vector<PluginMenuItem> items;
    for (PluginPanelEntry& panel : PluginPanelHost::Panels())
        items.push_back({panel.Id, panel.Title.empty() ? panel.Id : std::move(panel.Title)});
    if (PluginMenuHost::Replace("PluginPanels", std::move(items))) OnPropertyChanged("PluginPanels");
}

void PluginsViewModel::RefreshAllPluginUi() {
    if (IPluginTools* tools = Context().Find<IPluginTools>()) tools->RefreshPluginTools();
    RefreshPluginMenus();
    RefreshPluginFilters();
    // The ids are collected first because closing and reopening windows changes panelWindows_,
    // which would upset a loop running over it. A key "plugin:abc" loses its 7-character prefix
    // and gives "abc".
    std::vector<std::string> shown;
    for (const auto& [key, window] : panelWindows_)
        if (window && window->IsVisible()) shown.push_back(key.substr(kPanelKeyPrefix.size()));
    for (const std::string& id : shown) {
        if (const auto window = panelWindows_.find(kPanelKeyPrefix + id); window != panelWindows_.end()) {
            // Closing can make the window's handler erase the map entry. This extra reference
            // keeps the window alive until Close returns.
            const std::shared_ptr<IFloatingPanelWindow> held = window->second;
            held->Close();
            // Erased by key, not through the iterator, which may already be invalid; a key that is
            // gone is simply ignored.
            panelWindows_.erase(kPanelKeyPrefix + id);
        }
        // With the entry removed this opens a fresh window with the current rows. For a panel that
        // no longer exists it returns early, so the window stays closed.
        TogglePluginPanel(id);
    }
}

void PluginsViewModel::OnPluginsReloaded() { RefreshOnUi(true); }

void PluginsViewModel::AnnounceCrashes() {
    const std::vector<std::string> files = PluginSafety::TakeNotices();
    // Leaves the current status message alone when there is nothing to report.
    if (files.empty()) return;
    std::string names;
    for (const std::string& file : files) names += (names.empty() ? "" : ", ") + file;
    SetStatusMessage(Context().Translations().GetString("Code.Status.Plugin0CrashedAndWasDisabledAChangedModuleIsTrie",
                                                        std::vector<std::string>{names}));
}

void PluginsViewModel::RefreshOnUi(bool announce) {
    // Set before the pending check, so a reload that arrives while a pass is already waiting is
    // still announced by that pass. For example, "plugins_loaded" posts the pass,
    // "plugins_reloaded" just sets this flag, and the single pass says "Plugins reloaded".
    if (announce) announcePending_ = true;
    // The events of one reload come in a row; one refresh after them serves.
    if (refreshPending_.exchange(true)) return;
    auto refresh = [this, alive = Context().Alive()] {
        // A posted pass can run after the view model is gone, so the shared flag is checked before
        // any member is touched.
        if (!*alive) return;
        // Cleared before the refresh, not after it: an event that comes in while the lists are
        // being rebuilt then posts another pass instead of being lost.
        refreshPending_ = false;
        RefreshAllPluginUi();
        if (announcePending_.exchange(false)) SetStatusMessage("Plugins reloaded");
        // Comes after the reload message, so a crash notice is the later of the two.
        AnnounceCrashes();
    };
    IUiDispatcher* const ui = Context().Ui();
    // Without a dispatcher the pass runs at once on the calling thread.
    if (!ui) return refresh();
    ui->Post(std::move(refresh));
}

}  // namespace zamo
