#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zamo {

// An entry a plugin adds to a menu, copied out of the plugin when added so
// that a menu never calls into plugin code that may have been unloaded.
struct PluginMenuItem {
    std::string Id;
    std::string Label;
    bool operator==(const PluginMenuItem&) const = default;
};

// An entry a menu contributor offers: the menu it goes in ("File" ...
// "Plugins"), the plugin action it runs, its text and its shortcut text
// (may be empty).
struct PluginMenuContribution {
    std::string Menu;
    std::string CommandId;
    std::string Label;
    std::string Shortcut;
    friend bool operator==(const PluginMenuContribution&, const PluginMenuContribution&) = default;
};

// A plugin that adds entries to the menus; asked once, when registered.
class IMenuContributorPlugin {
public:
    virtual ~IMenuContributorPlugin() = default;
    virtual std::vector<PluginMenuContribution> GetMenuItems() = 0;
};

// The process-wide table of the entries plugins add to the menus, by the
// list they go into, in the order added, guarded by one lock. The menus
// show a list (and the entries that lead to it) only while it has entries;
// whoever changes a list announces its name on the view model.
namespace PluginMenuHost {

// The lists: each menu's "Plugin Items" submenu ("FileMenuPluginItems" ...),
// the Filter menu's plugin filters ("PluginMenuItems"), the Plugins menu's
// filters ("PluginFilters") and the Window menu's plugin panels ("PluginPanels").
std::span<const std::string_view> Lists();
// Refuses an unknown list, a blank id and an id the list holds already.
bool Add(std::string_view list, PluginMenuItem item);
// False when the list holds no entry with that id.
bool Remove(std::string_view list, const std::string& id);
std::vector<PluginMenuItem> Items(std::string_view list);
// Makes the list hold exactly these entries (for the lists that mirror
// another table); false, changing nothing, for an unknown list or when it
// held them already.
bool Replace(std::string_view list, std::vector<PluginMenuItem> items);
// The list of a top-level menu's plugin entries ("File" ... "Plugins",
// compared ignoring case); none for another name.
std::optional<std::string_view> ListForMenu(std::string_view menuName);
// Adds the contributor's entries to their menus' lists (an entry for an
// unknown menu is kept among the entries but listed nowhere); a failing
// contributor stays registered without entries. False for none and for one
// registered already.
bool Register(std::shared_ptr<IMenuContributorPlugin> contributor);
// Every contributed entry, contributors in registration order.
std::vector<PluginMenuContribution> Entries();
// Empties every list and forgets the contributors.
void Clear();

}  // namespace PluginMenuHost

}  // namespace zamo
