/*
 * Turns a filter id into a table key and looks it up, falling back to the English title.
 */
#include "shell/i18n/AdjustmentTitles.h"

namespace zamo::AdjustmentTitles {

std::string Resolve(std::string_view filterId, std::string_view englishTitle, const I18nService& i18n) {
    std::string key = "Code.Adjustments.";
    bool upper = true;
    for (const char c : filterId) {
        if (c == '_') {
            upper = true;
            continue;
        }
        // Only a to z are raised and an underscore just sets the flag, so "a__b" and "a_b" both
        // end in "AB".
        key += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    std::string text = i18n.GetString(key);
    // GetString gives the key back when no table has it.
    if (filterId.empty() || text == key) return i18n.Translate(englishTitle);
    return text;
}

}  // namespace zamo::AdjustmentTitles
