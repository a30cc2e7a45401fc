/*
 * Loads and saves the application's preferences, passing them through Sanitize in both directions,
 * so a hand-edited file and a wrong value from a caller are treated alike. Sanitize works field by
 * field: where it checks, a bad value gives way to a default or a limit, and bad list entries are
 * left out. Nothing is reported about a replaced value. Theme names are checked by a function
 * installed from outside through SetThemeKeyValidator, shared by the process under its own mutex.
 */
#include "shell/settings/AppPreferencesStorage.h"

#include <cmath>
#include <mutex>
#include <set>

#include "core/Unicode.h"
#include "shell/i18n/I18nService.h"
#include "shell/platform/AppPaths.h"
#include "shell/settings/ColorText.h"
#include "shell/settings/SettingsRecovery.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo::AppPreferencesStorage {
namespace {

// Function-local statics are built at first use, so a call during another file's static
// initialization finds them ready.
std::mutex& ValidatorMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<bool(std::string_view)>& ThemeValidator() {
    static std::function<bool(std::string_view)> validator;
    return validator;
}

double ClampFinite(double value, double low, double high, double fallback) {
    // NaN fails both comparisons below and would come through unchanged. Infinity takes the
    // fallback as well, not the nearer limit.
    if (!std::isfinite(value)) return fallback;
    return value < low ? low : value > high ? high : value;
}

}  // namespace

bool HasControlCharacter(std::string_view text, bool allowNul) {
    for (size_t pos = 0; pos < text.size();) {
        // DecodeUtf8 moves pos on, so the loop has no step of its own. Testing single bytes would
        // be wrong: É is C3 89 in UTF-8, and 89 lies in the 7F to 9F range.
        const char32_t cp = DecodeUtf8(text, pos);
        if (cp == 0 && allowNul) continue;
        if (cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F)) return true;
    }
    return false;
}

AppPreferencesData Load() {
    const auto record = SettingsRecovery::LoadRecord<AppPreferencesData>(SettingsKey);
    return record ? Sanitize(*record) : AppPreferencesData{};
}

bool Save(const AppPreferencesData& settings) { return SettingsRecovery::WriteRecord(SettingsKey, Sanitize(settings)); }

bool ResetToDefaults() { return SettingsStoreHost::Current()->Delete(SettingsKey); }

std::optional<std::string> StoragePath() {
    auto path = AppPaths::Process().GetConfigFile(SettingsKey);
    if (!path) return std::nullopt;
    return path->string();
}

void SetThemeKeyValidator(std::function<bool(std::string_view)> isKnownTheme) {
    std::lock_guard lock(ValidatorMutex());
    ThemeValidator() = std::move(isKnownTheme);
}

AppPreferencesData Sanitize(const AppPreferencesData& s) {
    // Starts from a copy, so a field without a line below passes through as it came; a new field
    // that needs a limit needs a line here.
    AppPreferencesData r = s;
    r.Version = CurrentVersion;
    const std::string theme = s.ThemePreset.value_or("");
    r.ThemePreset = theme.empty() || IsKnownTheme(theme) ? theme : std::string();
    r.UiFontFamily = IsKnownFontFamily(s.UiFontFamily) ? *s.UiFontFamily : std::string(UiFontFamilyChoices[0]);
    r.UiFontSize = ClampFontSize(s.UiFontSize, DefaultFontSize);
    r.PanelFontSize = ClampFontSize(s.PanelFontSize, DefaultFontSize);
    // Out of range goes back to 0, not to the nearest value: 7 gives 0. The minutes below are
    // clamped.
    r.CanvasBackdropKind = s.CanvasBackdropKind >= 0 && s.CanvasBackdropKind <= 3 ? s.CanvasBackdropKind : 0;
    r.AutoSaveMinutes = std::clamp(s.AutoSaveMinutes, 0, AutoSaveMaximumMinutes);
    r.PrimaryColorHex = SanitizeColorHex(s.PrimaryColorHex, DefaultPrimaryColorHex);
    r.SecondaryColorHex = SanitizeColorHex(s.SecondaryColorHex, DefaultSecondaryColorHex);
    r.CustomShortcuts = SanitizeCustomShortcuts(s.CustomShortcuts);
    r.UiDensity = s.UiDensity == "Compact" ? std::string("Compact") : std::string("Comfortable");
    r.UiScale = ClampFinite(s.UiScale, UiScaleMinimum, UiScaleMaximum, UiScaleDefault);
    r.SwatchSets = SanitizeSwatchSets(s.SwatchSets);
    r.LastExportDirectory = SanitizeDirectory(s.LastExportDirectory);
    // An empty optional compares as less than a value, so unset, 0 and negative end up unset
    // alike.
    if (!(s.CustomLargeCanvasPixels > 0)) r.CustomLargeCanvasPixels.reset();
    if (!(s.CustomLargeLayerCount > 0)) r.CustomLargeLayerCount.reset();
    // NaN fails the test too. The dereference is reached with a value present, since the left side
    // is false for an empty optional.
    if (!(s.CalibratedBaselineMs > 0.0 && *s.CalibratedBaselineMs <= 10'000.0)) r.CalibratedBaselineMs.reset();
    // " EN " is stored as "en" if that language is supported.
    r.Language = IsSupportedLanguage(s.Language) ? ToLowerInvariant(Trim(*s.Language)) : std::string("en");
    r.TemporaryTools = SanitizeTemporaryTools(s.TemporaryTools);
    return r;
}

// The result holds exactly one Move and one Eyedropper entry. A lone Eyedropper on Shift becomes
// Move on Ctrl/Cmd followed by Eyedropper on Shift.
std::vector<std::optional<TemporaryToolPreference>> SanitizeTemporaryTools(
    const std::optional<std::vector<std::optional<TemporaryToolPreference>>>& tools) {
    std::vector<std::optional<TemporaryToolPreference>> result;
    auto holds = [&](std::string_view tool) {
        for (const auto& entry : result)
            if (EqualsIgnoreCase(*entry->Tool, tool)) return true;
        return false;
    };
    for (const auto& entry : tools.value_or(std::vector<std::optional<TemporaryToolPreference>>{})) {
        if (!entry || !entry->Tool || IsNullOrWhiteSpace(*entry->Tool)) continue;
        const std::string_view tool = Trim(*entry->Tool);
        std::string canonical;
        if (EqualsIgnoreCase(tool, "move"))
            canonical = "Move";
        else if (EqualsIgnoreCase(tool, "eyedropper"))
            canonical = "Eyedropper";
        else
            continue;
        if (holds(canonical)) continue;
        result.push_back(TemporaryToolPreference{canonical, NormalizeModifierName(entry->Modifier)});
    }
    if (!holds("Move")) result.insert(result.begin(), TemporaryToolPreference{"Move", "Ctrl/Cmd"});
    if (!holds("Eyedropper")) result.push_back(TemporaryToolPreference{"Eyedropper", "Alt"});
    return result;
}

StringMap SanitizeCustomShortcuts(const std::optional<StringMap>& shortcuts) {
    StringMap result;
    if (!shortcuts) return result;
    for (const auto& [rawKey, rawValue] : *shortcuts) {
        // Counts accepted entries, so rejected ones use up no room.
        if (result.Size() >= MaxCustomShortcuts) break;
        const std::string_view key = Trim(rawKey);
        // Length is in UTF-16 units: a character above U+FFFF, such as most emoji, counts as two.
        if (key.empty() || Utf16Length(key) > MaxShortcutKeyLength || HasControlCharacter(key, true)) continue;
        if (!rawValue) continue;
        const std::string_view value = Trim(*rawValue);
        if (value.empty() || Utf16Length(value) > MaxShortcutGestureLength ||
            value.find_first_of("\r\n\t") != std::string_view::npos)
            continue;
        result.Set(key, std::string(value));
    }
    return result;
}

std::vector<std::optional<SwatchSetData>> SanitizeSwatchSets(
    const std::optional<std::vector<std::optional<SwatchSetData>>>& sets) {
    std::vector<std::optional<SwatchSetData>> result;
    std::set<std::string, std::less<>> taken;
    for (const auto& set : sets.value_or(std::vector<std::optional<SwatchSetData>>{})) {
        if (!set || result.size() >= MaxSwatchSets || !set->Name) continue;
        const std::string name(Trim(*set->Name));
        // Names are compared exactly after trimming: "Warm" and " Warm" clash and the first stays,
        // while "warm" is another name.
        if (name.empty() || Utf16Length(name) > MaxSwatchSetNameLength || HasControlCharacter(name, false) ||
            taken.contains(name))
            continue;
        taken.insert(name);
        // A set whose swatches are all refused stays, with an empty list.
        result.push_back(SwatchSetData{name, SanitizeSwatchHexList(set->Swatches)});
    }
    return result;
}

std::vector<NullableString> SanitizeSwatchHexList(const std::optional<std::vector<NullableString>>& hexes) {
    std::vector<NullableString> result;
    std::set<std::string, std::less<>> seen;
    for (const auto& hex : hexes.value_or(std::vector<NullableString>{})) {
        if (result.size() >= MaxSwatchesPerSet) break;
        if (!hex || IsNullOrWhiteSpace(*hex)) continue;
        const auto color = ParseColorText(Trim(*hex));
        if (!color) continue;
        std::string text = FormatRgbHex(*color);  // already upper case, so ignoring case is exact
        // Compared in their formatted form, so two spellings of one colour leave one swatch, at
        // the place of the first.
        if (seen.insert(text).second) result.emplace_back(std::move(text));
    }
    return result;
}

std::string SanitizeColorHex(const NullableString& hex, std::string_view fallback) {
    if (!hex || IsNullOrWhiteSpace(*hex)) return std::string(fallback);
    const auto color = ParseColorText(Trim(*hex));
    return color ? FormatArgbHex(*color) : std::string(fallback);
}

std::string SanitizeDirectory(const NullableString& path) {
    if (!path || IsNullOrWhiteSpace(*path)) return {};
    std::string_view text = Trim(*path);
    // A path pasted with quotes, "/home/art", loses them; one that does not then begin with a
    // slash, such as art/out, gives the empty string.
    if (text.starts_with('"') || text.ends_with('"')) {
        while (text.starts_with('"')) text.remove_prefix(1);
        while (text.ends_with('"')) text.remove_suffix(1);
    }
    return !text.empty() && text[0] == '/' ? std::string(text) : std::string();
}

bool IsKnownTheme(const NullableString& key) {
    if (!key || key->empty()) return false;
    // The validator runs with the lock held, and std::mutex is not recursive, so it must not call
    // IsKnownTheme or SetThemeKeyValidator itself.
    std::lock_guard lock(ValidatorMutex());
    const auto& validator = ThemeValidator();
    // Without a validator a non-empty key passes, so preferences loaded before one is installed
    // keep their theme.
    return !validator || validator(*key);
}

bool IsKnownFontFamily(const NullableString& key) {
    if (!key) return false;
    for (std::string_view choice : UiFontFamilyChoices)
        if (*key == choice) return true;
    return false;
}

bool IsSupportedLanguage(const NullableString& code) {
    if (!code || IsNullOrWhiteSpace(*code)) return false;
    const std::string_view trimmed = Trim(*code);
    for (const auto& option : I18nService::Instance().SupportedLanguages())
        if (EqualsIgnoreCase(option.Code, trimmed)) return true;
    return false;
}

double ClampFontSize(double value, double fallback) {
    return ClampFinite(value, MinimumFontSize, MaximumFontSize, fallback);
}

std::string NormalizeModifierName(const NullableString& modifier) {
    if (!modifier) return "None";
    const std::string_view name = Trim(*modifier);
    // Case counts here: "Cmd" and "Control" both become "Ctrl/Cmd", but "ctrl" becomes "None".
    if (name == "Alt") return "Alt";
    if (name == "Shift") return "Shift";
    if (name == "Ctrl" || name == "Cmd" || name == "Control" || name == "Ctrl/Cmd") return "Ctrl/Cmd";
    return "None";
}

}  // namespace zamo::AppPreferencesStorage
