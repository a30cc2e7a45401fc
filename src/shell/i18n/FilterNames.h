#pragma once

#include <string>
#include <string_view>

namespace zamo {

class I18nService;

// The name the user knows a filter by: its menu label in the current
// language, without the ellipsis that announces a dialog; the catalogue's
// name for a filter the menu does not show, the plugin's own name for a
// plugin's filter, else the id itself.
std::string FilterDisplayName(const I18nService& translations, std::string_view filterId);

}  // namespace zamo
