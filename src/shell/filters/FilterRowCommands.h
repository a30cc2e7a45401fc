#pragma once

#include <string_view>

namespace zamo {

// The main view model's command that a pick of the filter runs (a menu
// item, a recent-list entry): the opener of its dialog family for the border
// and distort filters, ApplyFilterCommand for every other id (plugins
// included).
std::string_view FilterCommandName(std::string_view filterId);

}  // namespace zamo
