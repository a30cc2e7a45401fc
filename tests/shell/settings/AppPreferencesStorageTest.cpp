/*
 * Checks how preferences are cleaned on their way in and out of storage. Load parses the stored
 * JSON and forces each value into a form the program accepts; the same cleaning steps are also
 * called directly for input that is awkward to write as JSON. A text that can't be parsed is moved
 * aside under another name, defaults are used, and a notice waits until TakeNotices collects it.
 * The theme key validator is shared between tests, so the one that sets it clears it again.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "shell/settings/AppPreferencesStorage.h"
#include "shell/settings/AppSettingsJsonContext.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

namespace Storage = AppPreferencesStorage;

// Goes through the store like a real start would; the caller keeps the scope and can look
// afterwards at what is stored.
AppPreferencesData LoadFrom(test::ScopedMemoryStore& scope, const std::string& json) {
    scope.Store().Write(Storage::SettingsKey, json);
    return Storage::Load();
}

// Sizes, minutes and scale are moved to the nearest limit: font sizes to 9 to 20, minutes to 0 to
// 60, scale to 0.5 to 2. A backdrop kind outside 0 to 3 falls back to 0 instead, so 4 does not
// become 3. Optional measurements out of range are dropped, and a stored version 7 reads as 1.
TEST(AppPreferencesStorageTest, NumbersAreForcedIntoTheirRanges) {
    test::ScopedMemoryStore scope;
    const struct {
        const char* json;
        std::function<bool(const AppPreferencesData&)> holds;
    } cases[] = {
        {R"({"UiFontSize": 8.5, "PanelFontSize": 20.5})",
         [](auto& p) { return p.UiFontSize == 9 && p.PanelFontSize == 20; }},
        {R"({"UiFontSize": 9.5})", [](auto& p) { return p.UiFontSize == 9.5; }},
        {R"({"AutoSaveMinutes": -5})", [](auto& p) { return p.AutoSaveMinutes == 0; }},
        {R"({"AutoSaveMinutes": 61})", [](auto& p) { return p.AutoSaveMinutes == 60; }},
        {R"({"AutoSaveMinutes": 7})", [](auto& p) { return p.AutoSaveMinutes == 7; }},
        {R"({"CanvasBackdropKind": 4})", [](auto& p) { return p.CanvasBackdropKind == 0; }},
        {R"({"CanvasBackdropKind": -1})", [](auto& p) { return p.CanvasBackdropKind == 0; }},
        {R"({"CanvasBackdropKind": 3})", [](auto& p) { return p.CanvasBackdropKind == 3; }},
        {R"({"UiScale": 0.25})", [](auto& p) { return p.UiScale == 0.5; }},
        {R"({"UiScale": 3})", [](auto& p) { return p.UiScale == 2; }},
        {R"({"CalibratedBaselineMs": 10000})", [](auto& p) { return p.CalibratedBaselineMs == 10000.0; }},
        {R"({"CalibratedBaselineMs": 10000.5})", [](auto& p) { return !p.CalibratedBaselineMs; }},
        {R"({"CalibratedBaselineMs": 0})", [](auto& p) { return !p.CalibratedBaselineMs; }},
        {R"({"CustomLargeCanvasPixels": 0, "CustomLargeLayerCount": 12})",
         [](auto& p) { return !p.CustomLargeCanvasPixels && p.CustomLargeLayerCount == 12; }},
        {R"({"Version": 7})", [](auto& p) { return p.Version == 1; }},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.holds(LoadFrom(scope, c.json))) << c.json;

    // JSON has no notation for NaN or infinity, so these go to Sanitize directly. NaN compares
    // false with every limit and would slip through a plain range check; infinity becomes the
    // default 1.0, not the upper limit 2.
    AppPreferencesData nan;
    nan.UiFontSize = std::nan("");
    nan.UiScale = INFINITY;
    const auto sanitized = Storage::Sanitize(nan);
    EXPECT_EQ(sanitized.UiFontSize, 11);
    EXPECT_EQ(sanitized.UiScale, 1.0);
    EXPECT_TRUE(Storage::Save(nan)) << "a NaN size is written as the default, never refused by the writer";
}

// Language is trimmed and lower-cased before the lookup, while density and font family must match
// in case. Colours come out as eight upper-case digits with alpha first: "#369" doubles to 336699
// and gets FF in front, and a malformed "#12345" gives the default. The export directory loses its
// blanks and quotes and must then be an absolute path in the Unix form.
TEST(AppPreferencesStorageTest, TextsKeepOnlyKnownValues) {
    test::ScopedMemoryStore scope;
    const struct {
        const char* json;
        std::function<bool(const AppPreferencesData&)> holds;
    } cases[] = {
        {R"({"Language": " DE "})", [](auto& p) { return p.Language == "de"; }},
        {R"({"Language": "pt"})", [](auto& p) { return p.Language == "en"; }},
        {R"({"Language": ""})", [](auto& p) { return p.Language == "en"; }},
        {R"({"UiDensity": "compact"})", [](auto& p) { return p.UiDensity == "Comfortable"; }},
        {R"({"UiDensity": "Compact"})", [](auto& p) { return p.UiDensity == "Compact"; }},
        {R"({"UiFontFamily": "serif"})", [](auto& p) { return p.UiFontFamily == "System Default"; }},
        {R"({"UiFontFamily": "Monospace"})", [](auto& p) { return p.UiFontFamily == "Monospace"; }},
        {R"({"ThemePreset": null})", [](auto& p) { return p.ThemePreset == ""; }},
        {R"({"PrimaryColorHex": "#aa336699"})", [](auto& p) { return p.PrimaryColorHex == "#AA336699"; }},
        {R"({"PrimaryColorHex": "#369"})", [](auto& p) { return p.PrimaryColorHex == "#FF336699"; }},
        {R"({"PrimaryColorHex": " Red "})", [](auto& p) { return p.PrimaryColorHex == "#FFFF0000"; }},
        {R"({"PrimaryColorHex": "#12345"})", [](auto& p) { return p.PrimaryColorHex == "#FF99580D"; }},
        {R"({"SecondaryColorHex": "   "})", [](auto& p) { return p.SecondaryColorHex == "#FF333333"; }},
        {R"({"LastExportDirectory": " \"/home/ana/Export\" "})",
         [](auto& p) { return p.LastExportDirectory == "/home/ana/Export"; }},
        {R"({"LastExportDirectory": "Export"})", [](auto& p) { return p.LastExportDirectory == ""; }},
        {R"({"LastExportDirectory": "C:\\Export"})", [](auto& p) { return p.LastExportDirectory == ""; }},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.holds(LoadFrom(scope, c.json))) << c.json;
}

// Without a validator a theme key is taken on trust, since the presets may not be known yet. With
// one, a key it rejects, here for its case, is emptied.
TEST(AppPreferencesStorageTest, ThemeKeysAreCheckedOnceThePresetsAreKnown) {
    test::ScopedMemoryStore scope;
    EXPECT_EQ(LoadFrom(scope, R"({"ThemePreset": "studio_dark"})").ThemePreset, "studio_dark");
    Storage::SetThemeKeyValidator([](std::string_view key) { return key == "studio_dark"; });
    EXPECT_EQ(LoadFrom(scope, R"({"ThemePreset": "studio_dark"})").ThemePreset, "studio_dark");
    EXPECT_EQ(LoadFrom(scope, R"({"ThemePreset": "Studio_Dark"})").ThemePreset, "");
    // The validator would otherwise stay in force for the tests that run after this one.
    Storage::SetThemeKeyValidator(nullptr);
}

// Names are trimmed before they are compared and the first of two equal ones stays, so the blue "
// Warm " set is dropped, as are the null set, the nameless one and the one with a tab in its name.
TEST(AppPreferencesStorageTest, SwatchSetsAreTrimmedUniqueAndBounded) {
    std::vector<std::optional<SwatchSetData>> sets{
        SwatchSetData{"Warm", std::vector<NullableString>{"#ff0000", "#FF0000", "red", "#80FF0000", " ", std::nullopt,
                                                          "nonsense", "#00ff00"}},
        SwatchSetData{" Warm ", std::vector<NullableString>{"#0000FF"}},
        std::nullopt,
        SwatchSetData{"Bad\tName", {}},
        SwatchSetData{std::nullopt, {}},
        SwatchSetData{"Empty", std::vector<NullableString>{"nonsense"}},
    };
    for (int i = 0; i < 70; ++i) sets.push_back(SwatchSetData{"Set " + std::to_string(i), {}});
    const auto result = Storage::SanitizeSwatchSets(sets);
    ASSERT_EQ(result.size(), 64u);
    EXPECT_EQ(result[0]->Name, "Warm");
    // Three spellings of red become one entry, "#80FF0000" adds none of its own, and swatches are
    // written with six digits, without alpha.
    EXPECT_EQ(*result[0]->Swatches, (std::vector<NullableString>{"#FF0000", "#00FF00"}));
    EXPECT_EQ(result[1]->Name, "Empty");
    EXPECT_TRUE(result[1]->Swatches->empty()) << "a set whose swatches all drop out stays";
    // Warm and Empty take the first two places, so Set 0 is at index 2 and the last of the 64
    // places holds Set 61.
    EXPECT_EQ(result[63]->Name, "Set 61");

    std::vector<NullableString> many;
    // These 300 entries are only 16 different colours; the next loop adds 300 distinct ones. The
    // limit of 256 thus counts what is left after duplicates go, or far fewer would remain.
    for (int i = 0; i < 300; ++i) many.emplace_back("#0000" + std::string(1, "0123456789ABCDEF"[i % 16]) + "0");
    for (int i = 0; i < 300; ++i) many.emplace_back("#" + std::to_string(100000 + i));
    EXPECT_EQ(Storage::SanitizeSwatchHexList(many).size(), 256u);
}

// Entries are dropped for a missing or 33-character gesture, an empty or 257-character key, or a
// control character such as a tab or bell. A NUL inside a key is the exception and is kept.
TEST(AppPreferencesStorageTest, ShortcutsKeepWellFormedEntriesUpToTheLimits) {
    StringMap shortcuts{
        {"Save As\x00"
         "File > Save As",
         "Ctrl+Shift+K"},
        {"  Open  ", " Ctrl+O "},
        {"Long gesture", std::string(33, 'K')},
        {"Tab gesture", "Ctrl+\tK"},
        {"Null gesture", std::nullopt},
        {"Bell\x07", "Ctrl+B"},
        {"", "Ctrl+E"},
        {std::string(257, 'k'), "Ctrl+L"},
        {"Open", "Ctrl+Shift+O"},
    };
    // The length is given because a string built from a plain literal ends at the first NUL: 7
    // characters, the NUL and 14 more make 22. In the list above the key is cut to "Save As",
    // which is the third entry counted below.
    shortcuts.Set(std::string("Save As\0File > Save As", 22), "Ctrl+Shift+S");
    const auto result = Storage::SanitizeCustomShortcuts(shortcuts);
    ASSERT_EQ(result.Size(), 3u);
    EXPECT_EQ(*result.Find(std::string("Save As\0File > Save As", 22)), "Ctrl+Shift+S");
    EXPECT_EQ(*result.Find("Open"), "Ctrl+Shift+O") << "the later entry for a trimmed key wins";
    StringMap crowded;
    for (int i = 0; i < 300; ++i) crowded.Set("Command " + std::to_string(i), "Ctrl+" + std::to_string(i));
    EXPECT_EQ(Storage::SanitizeCustomShortcuts(crowded).Size(), 256u);
}

// The result has a fixed order, Move and then Eyedropper, whatever the input holds. Move is added
// because it is missing, tool names match in any case, Brush and the blank tool are dropped, and
// the second eyedropper's Shift does not win. Modifier names are trimmed but must match in case,
// so "alt" gives "None".
TEST(AppPreferencesStorageTest, HoldKeyToolsAlwaysEndWithOneMoveAndOneEyedropper) {
    using Tools = std::vector<std::optional<TemporaryToolPreference>>;
    const auto result = Storage::SanitizeTemporaryTools(
        Tools{std::nullopt, TemporaryToolPreference{"EYEDROPPER", "Control"}, TemporaryToolPreference{"Brush", "Alt"},
              TemporaryToolPreference{"eyedropper", "Shift"}, TemporaryToolPreference{" ", "Alt"}});
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0]->Tool, "Move");
    EXPECT_EQ(result[0]->Modifier, "Ctrl/Cmd");
    EXPECT_EQ(result[1]->Tool, "Eyedropper");
    EXPECT_EQ(result[1]->Modifier, "Ctrl/Cmd");
    EXPECT_EQ(Storage::NormalizeModifierName(" Alt "), "Alt");
    EXPECT_EQ(Storage::NormalizeModifierName("alt"), "None");
    EXPECT_EQ(Storage::NormalizeModifierName(std::nullopt), "None");
}

// With no file Load returns the bare record, whose tool list is empty. Even "{}" is cleaned after
// parsing and so gains the two tools. Neither case counts as damage, hence no notice.
TEST(AppPreferencesStorageTest, MissingFileGivesRawDefaultsAndAnEmptyObjectSanitisedOnes) {
    test::ScopedMemoryStore scope;
    const auto missing = Storage::Load();
    EXPECT_TRUE(missing.TemporaryTools->empty());
    const auto empty = LoadFrom(scope, "{}");
    ASSERT_EQ(empty.TemporaryTools->size(), 2u);
    EXPECT_TRUE(SettingsRecovery::TakeNotices().empty());
}

TEST(AppPreferencesStorageTest, SaveThenLoadRoundTripsTheFixtureAndSkipsForeignKeys) {
    test::ScopedMemoryStore scope;
    const std::string fixture =
        test::ReadText(std::string(ZAMO_TEST_DATA_DIR) + "/shell/app_preferences.foreign-keys.json");
    const auto loaded = LoadFrom(scope, fixture);
    EXPECT_EQ(loaded.Language, "fr");
    EXPECT_EQ(loaded.UiFontFamily, "Serif");
    ASSERT_TRUE(Storage::Save(loaded));
    const std::string written = *scope.Store().Read(Storage::SettingsKey);
    EXPECT_EQ(written.find("FutureSetting"), std::string::npos) << "keys the record does not have are skipped";
    // Loading the saved text and writing it again gives the same bytes, so cleaning values that
    // are already clean changes nothing.
    EXPECT_EQ(AppSettingsJsonContext::Serialize(Storage::Load()), written);
}

// The samples are a wrong type, a trailing comma, no text, an array instead of an object, and null
// for a part that must be present. Each must survive unchanged under the new name.
TEST(AppPreferencesStorageTest, AnUnreadableFileIsKeptAsideNotOverwritten) {
    const char* bad[] = {"{\"UiFontSize\": \"11\"}", "{\"ShowLayerNames\": true,}", "", "[1, 2]",
                         "{\"Stabilizer\": null}"};
    for (const char* text : bad) {
        // A new store per sample, so a copy kept from an earlier round can't satisfy the checks.
        test::ScopedMemoryStore scope;
        const auto loaded = LoadFrom(scope, text);
        EXPECT_EQ(loaded.UiFontSize, 11) << text;
        // Taking the notices also empties the list, which is why each round finds exactly one.
        const auto notices = SettingsRecovery::TakeNotices();
        ASSERT_EQ(notices.size(), 1u) << text;
        EXPECT_EQ(notices[0].File, "app_preferences.json");
        ASSERT_TRUE(notices[0].KeptAs.starts_with("app_preferences.json.unreadable-")) << notices[0].KeptAs;
        EXPECT_EQ(scope.Store().Read(notices[0].KeptAs), std::string(text));
        // The text was moved, not copied: nothing is left under the settings key, so a later save
        // can't overwrite the evidence.
        EXPECT_EQ(scope.Store().Read(Storage::SettingsKey), std::nullopt);
    }
    test::ScopedMemoryStore scope;
    // The JSON is well formed and its unknown key would merely be skipped, so size is the only
    // ground for rejection: the padding alone reaches the limit and the characters around it
    // exceed it.
    LoadFrom(scope, "{\"Padding\": \"" + std::string(SettingsRecovery::MaxPayloadBytes, ' ') + "\"}");
    EXPECT_EQ(SettingsRecovery::TakeNotices().size(), 1u) << "an oversized file is not parsed";
}

}  // namespace
}  // namespace zamo
