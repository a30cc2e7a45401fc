/*
 * Keeps the plugins' menu entries in two stores behind one non-recursive lock: a table of entries
 * by list name, and the contributors with everything they offered. Add, Remove and Replace edit
 * the table directly, while Register asks a contributor for its entries, maps each menu name to a
 * list and passes the entry on to Add. Items and Entries return copies, so a caller can walk them
 * without the lock.
 */
#include "shell/plugins/PluginMenuHost.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

#include "core/Unicode.h"

namespace zamo::PluginMenuHost {

namespace {

// A name must be here to be accepted by Add or Replace. The last two have no menu in kMenus, so
// Register cannot reach them and they are filled by direct calls.
constexpr std::array<std::string_view, 12> kLists = {
    "FileMenuPluginItems",    "EditMenuPluginItems",   "ToolsMenuPluginItems", "ImageMenuPluginItems",
    "LayerMenuPluginItems",   "SelectMenuPluginItems", "ViewMenuPluginItems",  "WindowMenuPluginItems",
    "PluginsMenuPluginItems", "PluginMenuItems",       "PluginFilters",        "PluginPanels",
};

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

// Built on first use, so it is ready even for code that runs during static initialization. The
// transparent comparison lets find take a string_view without making a string.
std::map<std::string, std::vector<PluginMenuItem>, std::less<>>& Table() {
    static std::map<std::string, std::vector<PluginMenuItem>, std::less<>> table;
    return table;
}

// The top-level menus and the plugin list each shows.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kMenus{{
    {"File", "FileMenuPluginItems"},
    {"Edit", "EditMenuPluginItems"},
    {"Tools", "ToolsMenuPluginItems"},
    {"Image", "ImageMenuPluginItems"},
    {"Layer", "LayerMenuPluginItems"},
    {"Select", "SelectMenuPluginItems"},
    {"Filter", "PluginMenuItems"},
    {"View", "ViewMenuPluginItems"},
    {"Window", "WindowMenuPluginItems"},
    {"Plugins", "PluginsMenuPluginItems"},
}};

struct Contributed {
    std::vector<std::shared_ptr<IMenuContributorPlugin>> Contributors;
    std::vector<PluginMenuContribution> Entries;
};

Contributed& Contributions() {
    static Contributed contributed;
    return contributed;
}

bool IsList(std::string_view list) { return std::find(kLists.begin(), kLists.end(), list) != kLists.end(); }

}  // namespace

std::span<const std::string_view> Lists() { return kLists; }

std::optional<std::string_view> ListForMenu(std::string_view menuName) {
    for (const auto& [menu, list] : kMenus)
        if (EqualsIgnoreCase(menu, menuName)) return list;
    return std::nullopt;
}

bool Add(std::string_view list, PluginMenuItem item) {
    if (!IsList(list) || Trim(item.Id).empty()) return false;
    std::lock_guard guard(Lock());
    std::vector<PluginMenuItem>& items = Table()[std::string(list)];
    // Ids are compared exactly and only within this list, so the same id may stand in two lists.
    if (std::any_of(items.begin(), items.end(), [&](const PluginMenuItem& i) { return i.Id == item.Id; })) return false;
    items.push_back(std::move(item));
    return true;
}

bool Remove(std::string_view list, const std::string& id) {
    std::lock_guard guard(Lock());
    auto found = Table().find(list);
    if (found == Table().end()) return false;
    auto& items = found->second;
    const auto item = std::find_if(items.begin(), items.end(), [&](const PluginMenuItem& i) { return i.Id == id; });
    if (item == items.end()) return false;
    items.erase(item);
    return true;
}

std::vector<PluginMenuItem> Items(std::string_view list) {
    std::lock_guard guard(Lock());
    auto found = Table().find(list);
    return found == Table().end() ? std::vector<PluginMenuItem>{} : found->second;
}

bool Replace(std::string_view list, std::vector<PluginMenuItem> items) {
    if (!IsList(list)) return false;
    std::lock_guard guard(Lock());
    std::vector<PluginMenuItem>& held = Table()[std::string(list)];
    // Order and labels count in the comparison, so a mere reordering is a change. Giving no
    // entries to a list that has none returns false.
    if (held == items) return false;
    held = std::move(items);
    return true;
}

bool Register(std::shared_ptr<IMenuContributorPlugin> contributor) {
    if (!contributor) return false;
    {
        // The contributor is recorded before it is asked, so a second Register of the same object
        // is refused even while the first is still running.
        std::lock_guard guard(Lock());
        auto& held = Contributions().Contributors;
        if (std::find(held.begin(), held.end(), contributor) != held.end()) return false;
        held.push_back(contributor);
    }
    std::vector<PluginMenuContribution> items;
    // Called without the lock, because a contributor that used this host from GetMenuItems would
    // otherwise deadlock.
    try {
        items = contributor->GetMenuItems();
    } catch (...) {
        return true;
    }
    // Add takes the lock itself, so it must not be held here. "filter" leads to "PluginMenuItems";
    // an unknown menu name, a blank id or a duplicate id is left out of the lists without an
    // error.
    for (const PluginMenuContribution& item : items)
        if (const auto list = ListForMenu(item.Menu)) Add(*list, {item.CommandId, item.Label});
    // All offered entries are kept, including those that reached no list, with the shortcut texts
    // that the lists do not carry.
    std::lock_guard guard(Lock());
    auto& entries = Contributions().Entries;
    entries.insert(entries.end(), items.begin(), items.end());
    return true;
}

std::vector<PluginMenuContribution> Entries() {
    std::lock_guard guard(Lock());
    return Contributions().Entries;
}

void Clear() {
    std::lock_guard guard(Lock());
    Table().clear();
    Contributions() = {};
}

}  // namespace zamo::PluginMenuHost
