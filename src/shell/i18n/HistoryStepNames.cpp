#include "shell/i18n/HistoryStepNames.h"

#include "shell/i18n/I18nService.h"

namespace zamo {

std::string LocalizedStepName(const I18nService& translations, std::string_view recorded) {
    static constexpr std::string_view fadePrefix = "Fade ";
    if (recorded.size() > fadePrefix.size() && recorded.starts_with(fadePrefix)) {
        const std::string faded[] = {LocalizedStepName(translations, recorded.substr(fadePrefix.size()))};
        return translations.GetString("Code.History.Fade0", faded);
    }
    return translations.Translate(recorded);
}

}  // namespace zamo
