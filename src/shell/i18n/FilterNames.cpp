#include "shell/i18n/FilterNames.h"

#include "filter/FilterRows.h"
#include "filter/PluginRegistry.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

std::string FilterDisplayName(const I18nService& translations, std::string_view filterId) {
    const FilterRow* row = FilterRows::Find(filterId);
    if (!row) {
        // A plugin's filter goes by the name it gives itself.
        for (const auto& [id, label] : PluginRegistry::PluginFilterIds())
            if (id == filterId && !label.empty()) return label;
        return std::string(filterId);
    }
    if (row->Menu.LabelKey.empty())
        return translations.Translate(row->Menu.Literal.empty() ? row->Name : row->Menu.Literal);
    std::string label = translations.GetString(row->Menu.LabelKey);
    for (std::string_view ellipsis : {"\u2026", "..."})
        if (label.ends_with(ellipsis)) label.erase(label.size() - ellipsis.size());
    return label;
}

}  // namespace zamo
