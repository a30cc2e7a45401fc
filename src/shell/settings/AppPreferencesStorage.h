#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/settings/AppPreferencesData.h"

namespace zamo {

// "app_preferences.json": loading through the settings store with every
// value forced into its range, and saving. A file that cannot be parsed is
// kept aside (SettingsRecovery) and the defaults are used.
namespace AppPreferencesStorage {

inline constexpr std::string_view SettingsKey = "app_preferences.json";
inline constexpr int32_t CurrentVersion = 1;
inline constexpr std::string_view DefaultPrimaryColorHex = "#FF99580D";
inline constexpr std::string_view DefaultSecondaryColorHex = "#FF333333";
inline constexpr size_t MaxSwatchSets = 64;
inline constexpr size_t MaxSwatchSetNameLength = 64;
inline constexpr size_t MaxSwatchesPerSet = 256;
inline constexpr size_t MaxCustomShortcuts = 256;
inline constexpr size_t MaxShortcutKeyLength = 256;
inline constexpr size_t MaxShortcutGestureLength = 32;
inline constexpr double MinimumFontSize = 9;
inline constexpr double MaximumFontSize = 20;
inline constexpr double DefaultFontSize = 11;
inline constexpr int32_t AutoSaveMaximumMinutes = 60;
inline constexpr double UiScaleMinimum = 0.5;
inline constexpr double UiScaleMaximum = 2;
inline constexpr double UiScaleDefault = 1;
inline constexpr std::string_view UiFontFamilyChoices[] = {"System Default", "Sans-serif", "Serif", "Monospace"};

// The sanitised stored record; a new default record (not sanitised) when
// nothing is stored or it cannot be read or parsed.
AppPreferencesData Load();
// Whether the text holds U+0000 to U+001F or U+007F to U+009F (U+0000 let
// through when allowNul).
bool HasControlCharacter(std::string_view text, bool allowNul);
// Sanitises, serialises and writes; false when the write failed.
bool Save(const AppPreferencesData& settings);
AppPreferencesData Sanitize(const AppPreferencesData& settings);
// Removes the stored file.
bool ResetToDefaults();
// The file's path in the configuration folder; none without one.
std::optional<std::string> StoragePath();

// Which theme keys name a preset. Until one is installed (by the theme
// presets), every non-empty key is kept as stored, so no choice is lost.
void SetThemeKeyValidator(std::function<bool(std::string_view)> isKnownTheme);

std::vector<std::optional<TemporaryToolPreference>> SanitizeTemporaryTools(
    const std::optional<std::vector<std::optional<TemporaryToolPreference>>>& tools);
StringMap SanitizeCustomShortcuts(const std::optional<StringMap>& shortcuts);
std::vector<std::optional<SwatchSetData>> SanitizeSwatchSets(
    const std::optional<std::vector<std::optional<SwatchSetData>>>& sets);
std::vector<NullableString> SanitizeSwatchHexList(const std::optional<std::vector<NullableString>>& hexes);
std::string SanitizeColorHex(const NullableString& hex, std::string_view fallback);
std::string SanitizeDirectory(const NullableString& path);
bool IsKnownTheme(const NullableString& key);
bool IsKnownFontFamily(const NullableString& key);
bool IsSupportedLanguage(const NullableString& code);
double ClampFontSize(double value, double fallback);
// "Alt", "Shift", "Ctrl/Cmd" (for Ctrl, Cmd, Control and Ctrl/Cmd, exact
// letter case) after trimming; "None" for anything else.
std::string NormalizeModifierName(const NullableString& modifier);

}  // namespace AppPreferencesStorage
}  // namespace zamo
