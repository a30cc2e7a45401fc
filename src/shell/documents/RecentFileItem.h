#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zamo {

// One item of the "Recent Files" submenu or the start surface's list; made
// once and never changed (a new list is built on every change).
struct RecentFileItem {
    std::string DisplayName;
    // The entry's path for file items.
    std::optional<std::string> CommandParameter;
    // The name of the command run when the item is chosen; empty for none.
    std::string Command;
    bool IsPinned = false;
    bool IsEnabled = true;
    // "file", "action" or "separator".
    std::optional<std::string> Tag;
    // Shown with the pin icon.
    bool HasPinIcon = false;
    // The items of a submenu; none for a plain item.
    std::optional<std::vector<RecentFileItem>> SubItems;
    std::string TogglePinCommand;
    std::string RemoveCommand;

    const std::optional<std::string>& FilePath() const { return CommandParameter; }
    bool IsSeparator() const { return Tag == "separator"; }

    static RecentFileItem CreateSeparator() {
        RecentFileItem item;
        item.IsEnabled = false;
        item.Tag = "separator";
        return item;
    }
};

}  // namespace zamo
