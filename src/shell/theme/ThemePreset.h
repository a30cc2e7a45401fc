#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zamo {

// One colour theme the interface offers: the key stored in the preferences,
// the label shown, and whether it is a light theme.
struct ThemePreset {
    std::string Key;
    std::string Label;
    bool IsLight = false;

    bool operator==(const ThemePreset&) const = default;
};

// The fixed table of colour themes.
namespace ThemePresets {

extern const ThemePreset Dark;
extern const ThemePreset Classic;
extern const ThemePreset ProDark;
extern const ThemePreset Amoled;
extern const ThemePreset ClassicLight;
extern const ThemePreset ProLight;
extern const ThemePreset BreezeDark;
extern const ThemePreset BreezeLight;
extern const ThemePreset BreezeHighContrast;
extern const ThemePreset KdeBlender;
extern const ThemePreset KdeBright;
extern const ThemePreset KdeDark;
extern const ThemePreset KdeDarkOrange;
extern const ThemePreset KdeDarker;
extern const ThemePreset KdeNeutral;
extern const ThemePreset StudioDark;
extern const ThemePreset StudioLight;

// The seventeen presets in table order.
const std::array<const ThemePreset*, 17>& All();

// The preset with exactly this key (case-sensitive), or null.
const ThemePreset* FromKey(std::string_view key);

}  // namespace ThemePresets

}  // namespace zamo
