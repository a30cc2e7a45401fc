#pragma once

#include <string>

namespace zamo {

class ICommand;

// An entry of a filter list (the recent filters, the plugin filters): what it
// shows and the command, with its parameter, that a bound menu item runs.
struct RecentFilterItem {
    std::string Id;
    std::string DisplayName;
    ICommand* Command = nullptr;
    // The command's name on the main view model, for views that bind by name.
    std::string CommandName;
    std::string CommandParameter;
    friend bool operator==(const RecentFilterItem&, const RecentFilterItem&) = default;
};

}  // namespace zamo
