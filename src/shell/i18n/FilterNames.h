#pragma once

#include <string>
#include <string_view>

namespace zamo {

class I18nService;

// The name the user knows a filter by: its menu label in the current
// language, without the ellipsis that announces a dialog; an adjustment's
// title as Image > Adjustments gives it; the catalogue's name for another
// filter the menu does not show, the plugin's own name for a
// plugin's filter (in the user's language where the tables know it), else
// the id itself.
std::string FilterDisplayName(const I18nService& translations, std::string_view filterId);

// An edit's recorded name without its "Filter: " prefix, as the Fade entry,
// its dialog and its history step show it: a filter's id is the filter's
// name, a stroke names its brush style as the brush panel does, any other
// name is translated.
std::string EditLabelName(const I18nService& translations, std::string_view label);

}  // namespace zamo
