/*
 * Stores the palettes, typography and density of the interface and raises Changed after writes.
 * Both theme dictionaries are filled in the constructor, so palette keys resolve before a theme is
 * applied; later writes merge into them by key. Managers reach the object through a global pointer
 * that SetCurrent installs.
 */
#include "shell/theme/ApplicationResources.h"

#include "shell/settings/AppSettings.h"
#include "shell/theme/ThemePalettes.h"

namespace zamo {

namespace {

// Returning a reference to the pointer lets the getter and the setter share one variable. It owns
// nothing, so it must be reset before the installed object is destroyed.
ApplicationResources*& CurrentResources() {
    static ApplicationResources* current = nullptr;
    return current;
}

std::string Trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t");
    // Blank text has no first character to keep; going on would call substr with npos, which
    // throws.
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

// The defaults the application starts with, before a theme is applied: the
// Studio palette of the variant, with the one red both variants share.
PaletteEntries DefaultDictionary(const ThemePreset& studio) {
    ThemeBox box = ThemePalettes::Studio(studio);
    // Must come before the loop, which copies the colours out of the box.
    box.Danger = ThemeColor::FromArgb(0xFFE74C3C);
    PaletteEntries entries;
    for (const PaletteToken& token : PaletteTokens()) entries.emplace_back(std::string(token.Key), box.*token.Member);
    return entries;
}

}  // namespace

FontFamily::FontFamily(std::string source) : Source(std::move(source)) {
    // Views the member, since the parameter has been moved from. Example: "'My Font', , Arial"
    // gives the families My Font and Arial; the blank entry is dropped, while Source keeps the
    // full text.
    std::string_view rest = Source;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        std::string name = Trim(rest.substr(0, comma));
        // The length test keeps a lone quote from counting as both the opening and the closing
        // one.
        if (name.size() >= 2 && (name.front() == '\'' || name.front() == '"') && name.back() == name.front())
            name = name.substr(1, name.size() - 2);
        if (!name.empty()) Families.push_back(std::move(name));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
}

ApplicationResources::ApplicationResources()
    : light_(DefaultDictionary(ThemePresets::StudioLight)),
      dark_(DefaultDictionary(ThemePresets::StudioDark)),
      fontFamily_(AppSettings::UiFontFamily()) {}

ApplicationResources* ApplicationResources::Current() { return CurrentResources(); }
void ApplicationResources::SetCurrent(ApplicationResources* resources) { CurrentResources() = resources; }

void ApplicationResources::SetRequestedThemeVariant(ThemeVariant variant) {
    if (variant_ == variant) return;
    variant_ = variant;
    Changed.Emit();
}

std::optional<ThemeColor> ApplicationResources::Find(ThemeVariant variant, std::string_view key) const {
    for (const auto& [k, color] : ThemeDictionary(variant))
        if (k == key) return color;
    return std::nullopt;
}

const PaletteEntries& ApplicationResources::ThemeDictionary(ThemeVariant variant) const {
    return variant == ThemeVariant::Light ? light_ : dark_;
}

void ApplicationResources::SetThemeDictionary(ThemeVariant variant, const PaletteEntries& items) {
    PaletteEntries& dict = variant == ThemeVariant::Light ? light_ : dark_;
    for (const auto& [key, color] : items) {
        // Replacing in place keeps the dictionary's order. An appended key is found by later items
        // of the same batch, so for a repeated key the last colour wins.
        bool found = false;
        for (auto& entry : dict)
            if (entry.first == key) {
                entry.second = color;
                found = true;
                break;
            }
        if (!found) dict.emplace_back(key, color);
    }
    // Raised even for an empty batch or for the variant not in use.
    Changed.Emit();
}

void ApplicationResources::SetTypography(std::shared_ptr<const FontFamily> family, double uiFontSize,
                                         double panelFontSize, double menuFontSize) {
    fontFamily_ = std::move(family);
    uiFontSize_ = uiFontSize;
    panelFontSize_ = panelFontSize;
    menuFontSize_ = menuFontSize;
    // Raised last, so a listener sees the new family and sizes together.
    Changed.Emit();
}

void ApplicationResources::SetDensity(double rowHeight, Thickness rowPadding, Thickness buttonPadding,
                                      Thickness menuPadding, Thickness panelPadding) {
    rowHeight_ = rowHeight;
    rowPadding_ = rowPadding;
    buttonPadding_ = buttonPadding;
    menuPadding_ = menuPadding;
    panelPadding_ = panelPadding;
    Changed.Emit();
}

}  // namespace zamo
