/*
 * Builds one line of text from a loss, adding a translated layer list only when layers are named.
 */
#include "shell/documents/ConversionLossText.h"

#include "shell/i18n/I18nService.h"

namespace zamo {

std::string ConversionLossText(const ConversionLoss& loss) {
    std::string text = loss.Key + ": " + I18n::Text(loss.Message);
    if (loss.LayerNames.empty()) return text;
    std::string names;
    // Layers A and B give "A, B": the separator waits until names has text.
    for (const std::string& name : loss.LayerNames) names += (names.empty() ? "" : ", ") + name;
    return text + " " + I18n::T("Code.Status.Layers0", names);
}

}  // namespace zamo
