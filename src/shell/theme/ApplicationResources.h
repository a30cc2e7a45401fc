#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Event.h"
#include "shell/theme/ThemeColor.h"

namespace zamo {

enum class ThemeVariant { Light, Dark };

// Left, top, right, bottom.
struct Thickness {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const Thickness&) const = default;
};

// A font family list tried from left to right, as written ("Inter, Arial,
// sans-serif") and split into family names without quotes.
struct FontFamily {
    explicit FontFamily(std::string source);
    std::string Source;
    std::vector<std::string> Families;
    bool operator==(const FontFamily& other) const { return Source == other.Source; }
};

using PaletteEntries = std::vector<std::pair<std::string, ThemeColor>>;

// The shared resources of the interface, read by key: the 47 palette tokens
// of the light and the dark theme dictionary, and the typography and density
// values. The views read them through the style sheet and the theme lookup;
// only the typography, density and theme managers write them.
class ApplicationResources {
public:
    ApplicationResources();

    // The resources of the running application; null before it installs
    // them (the managers then write nothing).
    static ApplicationResources* Current();
    static void SetCurrent(ApplicationResources* resources);

    ThemeVariant RequestedThemeVariant() const { return variant_; }
    void SetRequestedThemeVariant(ThemeVariant variant);

    // A palette token of the current variant, or of the given one.
    std::optional<ThemeColor> Find(std::string_view key) const { return Find(variant_, key); }
    std::optional<ThemeColor> Find(ThemeVariant variant, std::string_view key) const;
    const PaletteEntries& ThemeDictionary(ThemeVariant variant) const;
    // Sets the items into that variant's dictionary at once: existing keys
    // replaced, missing ones appended. The other variant keeps its values.
    void SetThemeDictionary(ThemeVariant variant, const PaletteEntries& items);

    const std::shared_ptr<const FontFamily>& UiFontFamily() const { return fontFamily_; }
    double UiFontSize() const { return uiFontSize_; }
    double PanelFontSize() const { return panelFontSize_; }
    double MenuFontSize() const { return menuFontSize_; }
    void SetTypography(std::shared_ptr<const FontFamily> family, double uiFontSize, double panelFontSize,
                       double menuFontSize);

    double DensityRowHeight() const { return rowHeight_; }
    const Thickness& DensityRowPadding() const { return rowPadding_; }
    const Thickness& DensityButtonPadding() const { return buttonPadding_; }
    const Thickness& DensityMenuPadding() const { return menuPadding_; }
    const Thickness& DensityPanelPadding() const { return panelPadding_; }
    void SetDensity(double rowHeight, Thickness rowPadding, Thickness buttonPadding, Thickness menuPadding,
                    Thickness panelPadding);

    // Raised once after each write (a batch counts once) and after a variant
    // change.
    Event<> Changed;

private:
    ThemeVariant variant_ = ThemeVariant::Light;
    PaletteEntries light_, dark_;
    std::shared_ptr<const FontFamily> fontFamily_;
    double uiFontSize_ = 11, panelFontSize_ = 11, menuFontSize_ = 11;
    double rowHeight_ = 28;
    Thickness rowPadding_{2, 3, 2, 3}, buttonPadding_{6, 2, 6, 2}, menuPadding_{6, 3, 6, 3}, panelPadding_{4, 4, 4, 2};
};

}  // namespace zamo
