#pragma once

#include <string>
#include <string_view>

#include "shell/i18n/I18nService.h"

namespace zamo {

// The titles of dock panels and zones in the current language.
namespace PanelTitles {

// The text of "Code.Panel." + id without its leading pictograph ("🎨 Brushes"
// gives "Brushes").
std::string Resolve(std::string_view panelId, const I18nService& i18n = I18nService::Instance());
// The text of "Code.Zone." + zone, as it is.
std::string Zone(std::string_view zone, const I18nService& i18n = I18nService::Instance());
// The name a workspace preset is shown under: a built-in preset's in the
// current language, a preset the user saved as it was named. The preset
// keeps its own name for applying and storing it.
std::string WorkspacePreset(std::string_view name, const I18nService& i18n = I18nService::Instance());

// The title from its first letter or decimal digit on, dropping a leading
// pictograph, its variation selectors and the space after it. A title that
// starts with a letter or digit, or has none, comes back unchanged.
// Characters are classified one UTF-16 unit at a time, so both halves of a
// surrogate pair count as non-letters.
std::string StripLeadingPictograph(std::string_view title);

}  // namespace PanelTitles
}  // namespace zamo
