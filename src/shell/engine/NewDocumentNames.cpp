#include "shell/engine/NewDocumentNames.h"

#include <optional>
#include <string_view>

#include "shell/i18n/CompositeFormat.h"

#include "shell/i18n/I18nService.h"

namespace zamo::NewDocumentNames {

namespace {

std::string Localized(std::string_view key, std::string_view english) {
    const std::string* text = I18nService::Instance().LocaleResources()->Find(key);
    return text && !text->empty() ? *text : std::string(english);
}

// The table's "{0}" form filled with the number; the English form where the
// table's entry does not fit it.
std::string Numbered(std::string_view key, std::string_view english, int64_t number) {
    const std::string arguments[] = {std::to_string(number)};
    if (std::optional<std::string> text = FormatComposite(Localized(key, english), arguments)) return *text;
    return *FormatComposite(english, arguments);
}

}  // namespace

std::string Untitled() { return Localized("Code.NewDocument.Untitled", "Untitled"); }

std::string Background() { return Localized("Code.NewDocument.Background", "Background"); }

std::string NumberedLayer(int64_t number) { return Numbered("Code.NewDocument.Layer", "Layer {0}", number); }

std::string NumberedGroup(int64_t number) { return Numbered("Code.NewDocument.Group", "Group {0}", number); }

std::string NumberedVectorLayer(int64_t number) {
    return Numbered("Code.NewDocument.VectorLayer", "Vector Layer {0}", number);
}

std::string NumberedTextLayer(int64_t number) {
    return Numbered("Code.NewDocument.TextLayer", "Text Layer {0}", number);
}

std::string TypedTextLayer() { return Localized("Code.NewDocument.TypedTextLayer", "Text Layer"); }

std::string Shown(const std::string& name) {
    return name.empty() || name == I18nService::Instance().GetEnglishString("Code.NewDocument.Untitled", {})
               ? Untitled()
               : name;
}

}  // namespace zamo::NewDocumentNames
