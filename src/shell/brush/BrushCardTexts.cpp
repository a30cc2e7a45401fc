#include "shell/brush/BrushCardTexts.h"

#include "shell/i18n/I18nService.h"

namespace zamo::BrushCardTexts {
namespace {

bool IsAsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A key the tables lack comes back as the key itself; the card's own English
// text is the better thing to show then.
std::string Lookup(const BrushCardItem& item, const char* field, const std::string& english) {
    if (item.IsCustom()) return english;
    const std::string key = KeyOf(item) + field;
    std::string text = I18n::Get(key);
    return text == key ? english : text;
}

}  // namespace

std::string KeyOf(const BrushCardItem& item) {
    std::string key = "Ui.Brushes.";
    bool wordStart = true;
    for (char c : item.Id()) {
        if (!IsAsciiLetterOrDigit(c)) {
            wordStart = true;
            continue;
        }
        key += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStart = false;
    }
    return key;
}

std::string Name(const BrushCardItem& item) { return Lookup(item, ".Name", item.DisplayName()); }
std::string Title(const BrushCardItem& item) { return Lookup(item, ".Title", item.Title()); }
std::string Description(const BrushCardItem& item) { return Lookup(item, ".Description", item.Description()); }

}  // namespace zamo::BrushCardTexts
