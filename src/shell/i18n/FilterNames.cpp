#include "shell/i18n/FilterNames.h"

#include <optional>
#include <utility>
#include <vector>

#include "brush/BrushStyle.h"
#include "filter/FilterRows.h"
#include "filter/PluginRegistry.h"
#include "shell/i18n/AdjustmentTitles.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

std::string FilterDisplayName(const I18nService& translations, std::string_view filterId) {
    const FilterRow* row = FilterRows::Find(filterId);
    if (!row) {
        // A plugin's filter goes by the name it gives itself, in the user's
        // language where the tables know it.
        for (const auto& [id, label] : PluginRegistry::PluginFilterIds())
            if (id == filterId && !label.empty()) return translations.Translate(label);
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
    // A stroke records its brush style by member name; the user knows the
    // style by the name the brush panel gives it.
    for (const auto& [prefix, key] :
         {std::pair<std::string_view, const char*>{"Brush Stroke (", "Code.History.BrushStroke0"},
          {"Mirror Stroke (", "Code.History.MirrorStroke0"}}) {
        if (!label.starts_with(prefix) || !label.ends_with(')')) continue;
        const std::string_view member = label.substr(prefix.size(), label.size() - prefix.size() - 1);
        if (const std::optional<BrushStyle> style = BrushStyleNamed(member))
            return translations.GetString(
                key, std::vector<std::string>{translations.Translate(BrushStyleDisplayName(*style))});
    }
    std::string named = FilterDisplayName(translations, label);
    return named != label ? named : translations.Translate(label);
}

}  // namespace zamo
