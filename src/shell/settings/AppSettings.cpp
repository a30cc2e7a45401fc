/*
 * Turns a stored interface font key into a font family, with one shared default for keys it has no
 * stack for.
 */
#include "shell/settings/AppSettings.h"

namespace zamo::AppSettings {

const std::shared_ptr<const FontFamily>& UiFontFamily() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const auto family = std::make_shared<const FontFamily>(std::string(DefaultFontStack));
    return family;
}

std::shared_ptr<const FontFamily> ResolveFontFamily(std::string_view key) {
    if (key == "Sans-serif") return std::make_shared<const FontFamily>(std::string(DefaultFontStack));
    if (key == "Serif") return std::make_shared<const FontFamily>(std::string(SerifFontStack));
    if (key == "Monospace") return std::make_shared<const FontFamily>(std::string(MonospaceFontStack));
    return UiFontFamily();
}

}  // namespace zamo::AppSettings
