#pragma once

#include <vector>

#include "shell/menus/CommandSearch.h"

namespace zamo {
class ISmartSelectWording;
}  // namespace zamo

namespace zamo::toolbox {

// The toolbox's tools and buttons as command search entries, each under the
// name its button or flyout row shows in the interface language (its key in
// brackets taken off as the gesture), in the path Toolbox > its section, and
// running what the button runs. A tool that one of `menus` already selects
// is found there and left out here.
std::vector<CommandSearchEntry> SearchEntries(const ISmartSelectWording& wording,
                                              const std::vector<CommandSearchEntry>& menus);

}  // namespace zamo::toolbox
