#pragma once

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
// Empties every list. For tests only.
void ResetForTesting();

}  // namespace PluginMenuHost

}  // namespace zamo
