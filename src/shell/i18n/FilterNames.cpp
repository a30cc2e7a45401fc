#include "shell/i18n/FilterNames.h"

#include "filter/FilterRows.h"
#include "filter/PluginRegistry.h"
#include "shell/i18n/AdjustmentTitles.h"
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
    if (row->Menu.LabelKey.empty()) {
        if (!row->Menu.Literal.empty()) return translations.Translate(row->Menu.Literal);
        // An adjustment is named by its title under Image > Adjustments.
        return AdjustmentTitles::Resolve(row->Id, row->Name, translations);
    }
    std::string label = translations.GetString(row->Menu.LabelKey);
    for (std::string_view ellipsis : {"\u2026", "..."})
        if (label.ends_with(ellipsis)) label.erase(label.size() - ellipsis.size());
    return label;
}

std::string EditLabelName(const I18nService& translations, std::string_view label) {
    std::string named = FilterDisplayName(translations, label);
    return named != label ? named : translations.Translate(label);
}

}  // namespace zamo
