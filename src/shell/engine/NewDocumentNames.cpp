#include "shell/engine/NewDocumentNames.h"

#include <string_view>

#include "shell/i18n/I18nService.h"

namespace zamo::NewDocumentNames {

namespace {

std::string Localized(std::string_view key, std::string_view english) {
    const std::string* text = I18nService::Instance().LocaleResources()->Find(key);
    return text && !text->empty() ? *text : std::string(english);
}

}  // namespace

std::string Untitled() { return Localized("Code.NewDocument.Untitled", "Untitled"); }

std::string Background() { return Localized("Code.NewDocument.Background", "Background"); }

std::string Shown(const std::string& name) {
    return name.empty() || name == I18nService::Instance().GetEnglishString("Code.NewDocument.Untitled", {})
               ? Untitled()
               : name;
}

}  // namespace zamo::NewDocumentNames
