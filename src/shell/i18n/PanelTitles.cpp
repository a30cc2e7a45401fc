/*
 * Finds the text to show for a panel, zone or workspace preset by building or looking up its key
 * and asking the given I18nService. Panel titles then lose what precedes their first letter or
 * digit. A key without a text comes back as the key itself, so a missing title shows as its dotted
 * key.
 */
#include "shell/i18n/PanelTitles.h"

#include <utility>

#include <unicode/uchar.h>

#include "core/Unicode.h"

namespace zamo::PanelTitles {
namespace {

// Other kinds of number fall to default: "②" or "Ⅳ" is skipped like a pictograph.
bool IsLetterOrDigit(char16_t unit) {
    switch (u_charType(unit)) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
        case U_DECIMAL_DIGIT_NUMBER: return true;
        default: return false;
    }
}

}  // namespace

std::string Resolve(std::string_view panelId, const I18nService& i18n) {
    return StripLeadingPictograph(i18n.GetString("Code.Panel." + std::string(panelId)));
}

std::string Zone(std::string_view zone, const I18nService& i18n) {
    return i18n.GetString("Code.Zone." + std::string(zone));
}

std::string WorkspacePreset(std::string_view name, const I18nService& i18n) {
    static constexpr std::pair<std::string_view, std::string_view> builtIn[] = {
        {"Default", "Code.WorkspacePreset.Default"},
        {"Painting", "Code.WorkspacePreset.Painting"},
        {"Photo Retouch", "Code.WorkspacePreset.PhotoRetouch"},
        {"Minimal", "Code.WorkspacePreset.Minimal"},
        {"Classic", "Code.WorkspacePreset.Classic"}};
    // The match is exact, so "default" counts as a user's own name.
    for (const auto& [english, key] : builtIn)
        if (name == english) return i18n.GetString(key);
    return std::string(name);
}

std::string StripLeadingPictograph(std::string_view title) {
    const std::u16string units = ToUtf16(title);
    for (size_t i = 0; i < units.size(); ++i) {
        if (!IsLetterOrDigit(units[i])) continue;
        // The index counts UTF-16 units, not bytes: in "🎨 Brushes" it is 3.
        return i == 0 ? std::string(title) : FromUtf16(std::u16string_view(units).substr(i));
    }
    return std::string(title);
}

}  // namespace zamo::PanelTitles
