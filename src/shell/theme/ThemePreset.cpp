/*
 * Defines the fixed presets and finds them by key. The key also links a preset to its palette in
 * ThemePalettes, so a new preset needs a definition, an entry in the table with a larger array
 * size, and a box under the same key. Lookups return pointers to these globals, which callers can
 * keep while the program runs.
 */
#include "shell/theme/ThemePreset.h"

namespace zamo::ThemePresets {

const ThemePreset Dark{"dark", "Dark", false};
const ThemePreset Classic{"classic", "Classic", false};
const ThemePreset ProDark{"pro_dark", "Pro Dark", false};
const ThemePreset Amoled{"amoled", "AMOLED", false};
const ThemePreset ClassicLight{"classic_light", "Classic Light", true};
const ThemePreset ProLight{"pro_light", "Pro Light", true};
const ThemePreset BreezeDark{"breeze_dark", "Breeze Dark", false};
const ThemePreset BreezeLight{"breeze_light", "Breeze Light", true};
const ThemePreset BreezeHighContrast{"breeze_high_contrast", "Breeze High Contrast", false};
const ThemePreset KdeBlender{"kde_blender", "KDE Blender", false};
const ThemePreset KdeBright{"kde_bright", "KDE Bright", true};
const ThemePreset KdeDark{"kde_dark", "KDE Dark", false};
const ThemePreset KdeDarkOrange{"kde_dark_orange", "KDE Orange", false};
const ThemePreset KdeDarker{"kde_darker", "KDE Deep", false};
// Flagged light despite its mid-grey seeds, so it gets the light style brushes and derived
// surfaces.
const ThemePreset KdeNeutral{"kde_neutral", "KDE Neutral", true};
const ThemePreset StudioDark{"studio_dark", "Studio Dark", false};
const ThemePreset StudioLight{"studio_light", "Studio Light", true};

const std::array<const ThemePreset*, 17>& All() {
    // Holds only addresses, so the table can be built even before the presets themselves are
    // constructed.
    static const std::array<const ThemePreset*, 17> all = {&Dark,          &Classic,      &ProDark,
                                                           &Amoled,        &ClassicLight, &ProLight,
                                                           &BreezeDark,    &BreezeLight,  &BreezeHighContrast,
                                                           &KdeBlender,    &KdeBright,    &KdeDark,
                                                           &KdeDarkOrange, &KdeDarker,    &KdeNeutral,
                                                           &StudioDark,    &StudioLight};
    return all;
}

// Compares keys, not labels: "dark" is found, while "Dark" gives null.
const ThemePreset* FromKey(std::string_view key) {
    for (const ThemePreset* preset : All())
        if (preset->Key == key) return preset;
    return nullptr;
}

}  // namespace zamo::ThemePresets
