/*
 * Translates a recorded step name by its prefix, and hands whatever has no usable prefix to
 * EditLabelName.
 */
#include "shell/i18n/HistoryStepNames.h"

#include "shell/i18n/FilterNames.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

std::string LocalizedStepName(const I18nService& translations, std::string_view recorded) {
    static constexpr std::string_view fadePrefix = "Fade ";
    // The name must be longer than the prefix, so there is always a faded edit to name.
    if (recorded.size() > fadePrefix.size() && recorded.starts_with(fadePrefix)) {
        const std::string faded[] = {EditLabelName(translations, recorded.substr(fadePrefix.size()))};
        return translations.GetString("Code.History.Fade0", faded);
    }
    // A filter's step keeps the filter's id; the user knows it by its name.
    static constexpr std::string_view filterPrefix = "Filter: ";
    if (recorded.size() > filterPrefix.size() && recorded.starts_with(filterPrefix)) {
        const std::string_view id = recorded.substr(filterPrefix.size());
        // An unchanged id means that no name was found. The whole recorded text, prefix included,
        // then goes to EditLabelName.
        if (const std::string named[] = {FilterDisplayName(translations, id)}; named[0] != id)
            return translations.GetString("Code.History.Filter0", named);
    }
    return EditLabelName(translations, recorded);
}

}  // namespace zamo
