/*
 * Pins the JSON text of the settings records, the refusals of the reader and the date arithmetic
 * that recovery drafts depend on. Filled records and default-constructed ones are serialized and
 * compared byte for byte with fixture files, and most of those files are then read back and
 * serialized again. The later tests feed hand-written JSON and ISO dates through the same readers,
 * covering what is refused, what is skipped and what falls back to a default. Age texts are worked
 * out against a fixed "now" passed in by the test, so results do not depend on the clock. Tests
 * that touch the process time zone or the interface language do so through scoped objects.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/Json.h"
#include "shell/i18n/I18nService.h"
#include "shell/settings/AppSettingsJsonContext.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

namespace Contract = AppSettingsJsonContext;

// Returns the whole fixture as one string, so a comparison also covers indentation, member order
// and a trailing newline or the lack of one.
std::string Fixture(const std::string& name) {
    return test::ReadText(std::string(ZAMO_TEST_DATA_DIR) + "/shell/" + name);
}

// Ignores its argument and returns a fixed text. An age text equal to this constant shows that the
// code chose the date form, whatever the locale and time zone of the machine.
std::string LocalShortDateTimeStub(const DateTimeOffset&) { return "01/01/0001 00:00"; }

// Picks values for the written forms they force: fractions, exponents, nulls at several depths,
// escapes and non-ASCII text. The filled fixture holds the exact result, so a value changed here
// must be changed there too.
AppPreferencesData FilledPreferences() {
    AppPreferencesData p;
    p.ThemePreset = std::nullopt;
    p.UiFontFamily = "Serif";
    p.UiFontSize = 12.5;
    p.PanelFontSize = 9;
    p.CanvasBackdropKind = 3;
    p.AutoSaveMinutes = 60;
    p.ShowLayerNames = p.ScrollInvert = p.SpeedDynamics = p.Stabilizer = p.DebugOverlay = true;
    p.SelectionAntiAlias = p.PressureSensitivity = false;
    p.PrimaryColorHex = "#AA336699";
    p.CompactToolboxHeaders = p.IsColorPaletteExpanded = true;
    // The first key holds a NUL between its two parts, so its length is given: 7 characters of
    // "Save As", 1 NUL and 14 of "File > Save As" make 22. Without the length the string would end
    // at the NUL and the key would be just "Save As".
    p.CustomShortcuts =
        StringMap{{std::string("Save As\0File > Save As", 22), "Ctrl+Shift+S"}, {"Zoom <In> & 'Out'", "Ctrl++"}};
    p.UiDensity = "Compact";
    p.UiScale = 1.25;
    // Puts a null at each depth: a colour inside a set, a whole set inside the list, and the
    // colour list of a set. The first name needs a quote, a backslash and a newline escaped.
    p.SwatchSets = std::vector<std::optional<SwatchSetData>>{
        SwatchSetData{"Warm \"sun\"\\\n", std::vector<NullableString>{"#FF0000", std::nullopt}},
        std::nullopt,
        SwatchSetData{"Empty", std::nullopt},
    };
    // UTF-8 bytes for a two-byte letter and a four-byte emoji. The emoji lies above U+FFFF, so a
    // writer that escapes it has to use a surrogate pair.
    p.LastExportDirectory = "/home/\xC3\xBCser/Bilder \xF0\x9F\x8E\xA8";
    // Larger than 32 bits can hold (4,294,967,295 at most), so a narrower field or parser would
    // change the number.
    p.CustomLargeCanvasPixels = 40'000'000'000;
    p.CustomLargeLayerCount = 64;
    // Small enough to bring up the question of exponent form; the crop height of 1e15 does the
    // same at the large end.
    p.CalibratedBaselineMs = 1.5e-5;
    p.HasCalibratedPerformance = true;
    p.StrokePreviewMode = StrokePreviewMode::Line;
    p.Language = "de";
    p.TemporaryTools = std::vector<std::optional<TemporaryToolPreference>>{TemporaryToolPreference{"Move", "Ctrl/Cmd"}};
    p.PressureCurvePoints = std::vector<double>{0, 0, 0.5, 0.2, 1, 1};
    p.CropRatio = "Custom";
    p.CropRatioWidth = 2.5;
    p.CropRatioHeight = 1e15;
    p.CropRatioSwapped = true;
    return p;
}

// The numbers sit inside the limits that loading applies, but nothing is clamped here anyway: the
// record goes straight to the serializer.
LayoutSettingsData FilledLayout() {
    LayoutSettingsData l;
    l.Version = 2;
    l.PanelWidth = 320.5;
    l.LeftPanelWidth = 140;
    l.RightPanelWidth = 900;
    l.LeftColumnSplit = 0.05;
    l.RightColumnSplit = 0.95;
    l.PanelZones = StringMap{{"Layers", "RightBottom"}, {"Navigator", std::nullopt}};
    // Three presets that must stay distinguishable in the text: one with zones, one with an empty
    // map and one that is null.
    NestedStringMap presets;
    presets.Set("Painting \xE2\x9C\x8E", StringMap{{"Brushes", "Left1Top"}, {"Color", "RightTop"}});
    presets.Set("Empty", StringMap{});
    presets.Set("Gone", std::nullopt);
    l.WorkspacePresets = presets;
    return l;
}

RecoveryDraftMetadata FilledDraft() {
    RecoveryDraftMetadata m;
    m.DocumentName = "Portr\xC3\xA4t.zamo";
    m.OriginalFilePath = "/home/u/Portr\xC3\xA4t.zamo";
    // The largest unsigned 32-bit value. Read or written as a signed integer it would come out as
    // -1 or be refused.
    m.CanvasWidth = 4294967295u;
    m.CanvasHeight = 1080;
    m.LayerCount = 12;
    // Seven fractional digits with trailing zeros, which ToIsoString shortens to ".12".
    m.TimestampUtc = *DateTimeOffset::ParseIso("2026-03-04T05:06:07.1200000+00:00");
    m.Format = ".png";
    m.ByteCount = 2147483647;
    return m;
}

// A changed default value, a renamed member or a new member shows up here as a fixture mismatch,
// which makes this the first test to look at after editing a record.
TEST(AppSettingsJsonContext, DefaultRecordsAreWrittenExactly) {
    EXPECT_EQ(Contract::Serialize(AppPreferencesData{}), Fixture("app_preferences.defaults.json"));
    EXPECT_EQ(Contract::Serialize(SettingsData{}), Fixture("ai_settings.defaults.json"));
    EXPECT_EQ(Contract::Serialize(LayoutSettingsData{}), Fixture("layout_settings.defaults.json"));
    RecoveryDraftMetadata draft;
    const auto now = *DateTimeOffset::ParseIso("2026-01-01T00:00:00Z");
    // The age text is no stored field: the caller computes it and hands it to Serialize. The fixed
    // "now" keeps the fixture from going stale as time passes.
    EXPECT_EQ(Contract::Serialize(draft, draft.TimeAgoText(now, LocalShortDateTimeStub)),
              Fixture("recovery_draft_meta.defaults.json"));
}

TEST(AppSettingsJsonContext, FilledRecordsKeepEscapesNumberFormsNullsAndOrder) {
    EXPECT_EQ(Contract::Serialize(FilledPreferences()), Fixture("app_preferences.filled.json"));
    EXPECT_EQ(Contract::Serialize(FilledLayout()), Fixture("layout_settings.filled.json"));
    EXPECT_EQ(Contract::Serialize(FilledDraft(), "5 minute(s) ago"), Fixture("recovery_draft_meta.filled.json"));
}

// Compares records through their text: a member lost or altered on reading changes the second
// serialization. The ASSERT comes first because dereferencing an empty optional would be
// undefined.
TEST(AppSettingsJsonContext, WrittenFilesReadBackToTheSameRecords) {
    for (const char* name : {"app_preferences.defaults.json", "app_preferences.filled.json"}) {
        auto record = Contract::Deserialize<AppPreferencesData>(Fixture(name));
        ASSERT_TRUE(record) << name;
        EXPECT_EQ(Contract::Serialize(*record), Fixture(name));
    }
    for (const char* name : {"layout_settings.defaults.json", "layout_settings.filled.json"}) {
        auto record = Contract::Deserialize<LayoutSettingsData>(Fixture(name));
        ASSERT_TRUE(record) << name;
        EXPECT_EQ(Contract::Serialize(*record), Fixture(name));
    }
    auto ai = Contract::Deserialize<SettingsData>(Fixture("ai_settings.defaults.json"));
    ASSERT_TRUE(ai);
    EXPECT_EQ(Contract::Serialize(*ai), Fixture("ai_settings.defaults.json"));
    auto draft = Contract::Deserialize<RecoveryDraftMetadata>(Fixture("recovery_draft_meta.filled.json"));
    ASSERT_TRUE(draft);
    // The age text has to be supplied again, since reading the file does not bring it back.
    EXPECT_EQ(Contract::Serialize(*draft, "5 minute(s) ago"), Fixture("recovery_draft_meta.filled.json"));
}

// Builds balanced arrays: a depth of 3 gives "[[[]]]". An object wrapped around them adds one more
// level, which matters for the depth limit tested below.
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

// One bad member makes Deserialize throw instead of returning a partly filled record, so callers
// never see half a document. The reported path names members with dots and array items with an
// index, as in "$.SwatchSets[0].Swatches[0]".
TEST(AppSettingsJsonContext, EveryRefusalFailsTheWholeDocument) {
    struct Case {
        std::string json;
        std::string path;  // where the refusal is reported; empty for malformed text
    } cases[] = {
        {R"({"UiFontSize": "11"})", "$.UiFontSize"},  // a number in a string
        {R"({"Version": 1.0})", "$.Version"},         // a fraction for an integer
        {R"({"Version": 1e2})", "$.Version"},
        {R"({"AutoSaveMinutes": 2147483648})", "$.AutoSaveMinutes"},  // out of range
        {R"({"CustomLargeLayerCount": -2147483649})", "$.CustomLargeLayerCount"},
        {R"({"CustomLargeCanvasPixels": 9223372036854775808})", "$.CustomLargeCanvasPixels"},
        {R"({"UiScale": 1e400})", "$.UiScale"},
        {R"({"ShowLayerNames": null})", "$.ShowLayerNames"},  // null for a boolean
        {R"({"UiScale": null})", "$.UiScale"},                // null for a number
        {R"({"Stabilizer": 1})", "$.Stabilizer"},
        {R"({"StrokePreviewMode": "Line"})", "$.StrokePreviewMode"},  // an enumeration name
        {R"({"Language": 7})", "$.Language"},
        {R"({"CustomShortcuts": {"Ctrl+K": 1}})", "$.CustomShortcuts.Ctrl+K"},
        {R"({"CustomShortcuts": []})", "$.CustomShortcuts"},
        {R"({"SwatchSets": [{"Swatches": [1]}]})", "$.SwatchSets[0].Swatches[0]"},
        {R"({"SwatchSets": [7]})", "$.SwatchSets[0]"},
        {R"({"TemporaryTools": {}})", "$.TemporaryTools"},
        {"[]", "$"},
        {"{\"Version\": 1 // a comment\n}", ""},
        {"{\"Version\": 1,}", ""},
        {"{\"Unknown\": " + Nested(64) + "}", ""},  // 65 levels
        {"{\"Version\": 1} {}", ""},
    };
    for (const auto& c : cases) {
        try {
            Contract::Deserialize<AppPreferencesData>(c.json);
            // Reached when nothing was thrown; the failure is recorded and the loop goes on to the
            // remaining cases.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const JsonError& e) {
            // Malformed text has no path to compare, but like the typed refusals it must still
            // carry a line number.
            if (!c.path.empty()) {
                EXPECT_EQ(e.Path(), c.path) << c.json;
            }
            EXPECT_TRUE(e.LineNumber().has_value()) << c.json;
        }
    }
    struct Other {
        std::string json;
        std::string path;
    } others[] = {
        {R"({"CanvasWidth": -1})", "$.CanvasWidth"},  // unsigned
        {R"({"TimestampUtc": "yesterday"})", "$.TimestampUtc"},
        {R"({"TimestampUtc": null})", "$.TimestampUtc"},
        {R"({"ByteCount": "12"})", "$.ByteCount"},
    };
    for (const auto& c : others) {
        try {
            Contract::Deserialize<RecoveryDraftMetadata>(c.json);
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.Path(), c.path) << c.json;
        }
    }
    // Here the wrong type sits two maps deep: a zone has to be a string or null, and 3 is neither.
    EXPECT_THROW(Contract::Deserialize<LayoutSettingsData>(R"({"WorkspacePresets": {"A": {"Layers": 3}}})"), JsonError);
    EXPECT_THROW(Contract::Deserialize<SettingsData>(R"({"OllamaUrl": 11434})"), JsonError);
}

TEST(AppSettingsJsonContext, ReadingKeepsDefaultsSkipsUnknownKeysAndTakesTheLaterDuplicate) {
    // A document that is just "null" is no error: it yields an empty optional. Callers therefore
    // have two outcomes besides a record to handle, nothing and a thrown JsonError.
    EXPECT_EQ(Contract::Deserialize<AppPreferencesData>("null"), std::nullopt);

    // The unknown member nests 62 arrays inside two objects, 64 levels in all. That is the deepest
    // accepted here, as the refusal test uses 65, and it shows that skipped values are still
    // parsed.
    auto p = Contract::Deserialize<AppPreferencesData>(
        "{\"uifontsize\": 20, \"FromANewerVersion\": {\"deep\": " + Nested(62) +
        ", \"n\": \"x\"}, \"UiFontSize\": 14, \"UiFontSize\": 15.5, \"StrokePreviewMode\": 2, "
        "\"ThemePreset\": null, \"SwatchSets\": null, \"CustomLargeLayerCount\": 5, \"CustomShortcuts\": "
        "{\"b\": \"1\", \"a\": null, \"b\": \"2\"}}");
    ASSERT_TRUE(p);
    // UiFontSize is given as 14 and then as 15.5; the later one wins.
    EXPECT_EQ(p->UiFontSize, 15.5);
    EXPECT_EQ(p->PanelFontSize, 11);  // missing: the default
    EXPECT_EQ(p->StrokePreviewMode, StrokePreviewMode::Line);
    EXPECT_EQ(p->ThemePreset, std::nullopt);
    EXPECT_EQ(p->SwatchSets, std::nullopt);
    EXPECT_EQ(p->CustomLargeLayerCount, 5);
    EXPECT_EQ(p->Language, "en");
    ASSERT_TRUE(p->CustomShortcuts);
    // The same rule holds inside a map: "b" goes from "1" to "2", while "a" stays present with a
    // null value instead of being dropped.
    EXPECT_EQ(*p->CustomShortcuts, (StringMap{{"b", "2"}, {"a", std::nullopt}}));

    auto ai = Contract::Deserialize<SettingsData>(R"({"OllamaModel": "bakllava"})");
    ASSERT_TRUE(ai);
    EXPECT_EQ(ai->OllamaModel, "bakllava");
    EXPECT_EQ(ai->SelectedInpaintMethodIndex, 4);
    EXPECT_EQ(ai->AiChatBaseUrl, "http://localhost:11434");

    auto draft = Contract::Deserialize<RecoveryDraftMetadata>(R"({"TimeAgoText": 5, "StrokePreviewMode": "x"})");
    ASSERT_TRUE(draft);  // TimeAgoText is write-only, and this record has no StrokePreviewMode
    EXPECT_EQ(draft->Format, ".zamo");
}

// Names are refused for this enumeration, but numbers are not checked against its enumerators.
// Code that switches on the mode must cope with a value such as 7 that matches none of them.
TEST(AppSettingsJsonContext, UndefinedStrokePreviewModeNumberIsKept) {
    auto p = Contract::Deserialize<AppPreferencesData>(R"({"StrokePreviewMode": 7})");
    ASSERT_TRUE(p);
    EXPECT_EQ(static_cast<int>(p->StrokePreviewMode), 7);
}

// JSON has no form for NaN or infinity, so serializing throws instead of producing text that could
// not be read back.
TEST(AppSettingsJsonContext, NonFiniteNumbersAreNotWritten) {
    AppPreferencesData p;
    p.UiScale = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(Contract::Serialize(p), ArgumentError);
}

// Switches the TZ variable for the lifetime of the object. The environment belongs to the whole
// process, so no other thread may be reading or changing it meanwhile.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // Copied into a string before setenv runs, because the pointer from getenv may no longer
        // be valid after the variable is changed.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Puts back the former value or removes the variable, then calls tzset again so that the C
    // library drops the test's zone.
    ~ScopedTimeZone() {
        if (previous_) {
            ::setenv("TZ", previous_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from being set to an empty string.
    std::optional<std::string> previous_;
};

// The accepted rows show the normal form: fractions are cut, not rounded, after seven digits
// (.12345678912 becomes .1234567), trailing zeros go, "Z" becomes "+00:00", missing seconds become
// 00 and a bare date means midnight. The refused rows cover impossible dates, hour 24, an offset
// of 15 hours, a point without digits, a one-digit month and a space in place of "T".
TEST(DateTimeOffset, IsoTextBothWays) {
    struct Case {
        const char* text;
        const char* written;  // nullptr: refused
    } cases[] = {
        {"2026-03-04T05:06:07.1234567+00:00", "2026-03-04T05:06:07.1234567+00:00"},
        {"2026-03-04T05:06:07.1200000+00:00", "2026-03-04T05:06:07.12+00:00"},
        {"2026-03-04T05:06:07.0000000Z", "2026-03-04T05:06:07+00:00"},
        {"2026-03-04T05:06:07.12345678912+02:00", "2026-03-04T05:06:07.1234567+02:00"},
        {"2026-03-04T05:06-05:30", "2026-03-04T05:06:00-05:30"},
        {"2024-02-29Z", "2024-02-29T00:00:00+00:00"},
        {"0001-01-01T00:00:00+00:00", "0001-01-01T00:00:00+00:00"},
        {"9999-12-31T23:59:59.9999999Z", "9999-12-31T23:59:59.9999999+00:00"},
        {"2025-02-29T00:00:00Z", nullptr},
        {"2026-13-01T00:00:00Z", nullptr},
        {"2026-01-01T24:00:00Z", nullptr},
        {"2026-01-01T00:00:00+15:00", nullptr},
        {"0001-01-01T00:00:00+01:00", nullptr},  // before the earliest instant
        {"2026-01-01T00:00:00.Z", nullptr},
        {"2026-1-01", nullptr},
        {"2026-01-01 00:00:00Z", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto parsed = DateTimeOffset::ParseIso(c.text);
        if (!c.written) {
            EXPECT_FALSE(parsed) << c.text;
            continue;
        }
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->ToIsoString(), c.written);
    }
    // EST5 is a POSIX zone five hours behind UTC with no daylight saving, so the date chosen does
    // not matter. Text without an offset takes the local one, here -05:00, while FromUtc keeps
    // +00:00 even in this zone.
    ScopedTimeZone zone("EST5");
    auto local = DateTimeOffset::ParseIso("2026-03-04T05:06:07");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->ToIsoString(), "2026-03-04T05:06:07-05:00");
    EXPECT_EQ(DateTimeOffset::FromUtc(std::chrono::system_clock::time_point{}).ToIsoString(),
              "1970-01-01T00:00:00+00:00");
}

// Ages are counted in whole units, rounded down: 59.9999999 seconds is still "Just now", and
// 23:59:59 is 23 hours. From 24 hours on, the formatter passed in supplies the text.
TEST(RecoveryDraftMetadata, TimeAgoText) {
    RecoveryDraftMetadata draft;
    draft.TimestampUtc = *DateTimeOffset::ParseIso("2026-03-04T12:00:00Z");
    auto at = [&](const char* now) {
        return draft.TimeAgoText(*DateTimeOffset::ParseIso(now), LocalShortDateTimeStub);
    };
    EXPECT_EQ(at("2026-03-04T11:00:00Z"), "Just now");  // in the future
    EXPECT_EQ(at("2026-03-04T12:00:59.9999999Z"), "Just now");
    EXPECT_EQ(at("2026-03-04T12:01:00Z"), "1 minute(s) ago");
    EXPECT_EQ(at("2026-03-04T12:59:59Z"), "59 minute(s) ago");
    EXPECT_EQ(at("2026-03-04T13:00:00Z"), "1 hour(s) ago");
    EXPECT_EQ(at("2026-03-05T11:59:59+00:00"), "23 hour(s) ago");
    // 14:00 at +02:00 is 12:00 UTC, exactly 24 hours after the draft. Comparing clock readings
    // without their offsets would give 26 hours.
    EXPECT_EQ(at("2026-03-05T14:00:00+02:00"), "01/01/0001 00:00");  // 24 hours: the time itself
}

// The recovery prompt words the draft's age and layers in the interface
// language, each count in its singular or plural form (French counts zero as
// one thing; Turkish keeps the singular after a number).
TEST(RecoveryDraftMetadata, PromptDetailsInEachLanguage) {
    RecoveryDraftMetadata draft;
    draft.TimestampUtc = *DateTimeOffset::ParseIso("2026-03-04T12:00:00Z");
    draft.CanvasWidth = 40;
    draft.CanvasHeight = 30;
    // Each row is a language, a "now" and a layer count with the full sentence expected. In the
    // first, 90 seconds after the draft count as 1 minute; in the last, a full day has passed and
    // the ISO time takes the place of an age.
    struct Case {
        const char* Language;
        const char* Now;
        int32_t Layers;
        const char* Details;
    };
    const Case cases[] = {
        {"en", "2026-03-04T12:01:30Z", 1, "Saved 1 minute ago \u2022 40\u00d730 px \u2022 1 layer"},
        {"en", "2026-03-04T17:00:00Z", 3, "Saved 5 hours ago \u2022 40\u00d730 px \u2022 3 layers"},
        {"en", "2026-03-04T12:02:00Z", 0, "Saved 2 minutes ago \u2022 40\u00d730 px \u2022 0 layers"},
        {"de", "2026-03-04T13:00:00Z", 2, "Gespeichert: vor 1 Stunde \u2022 40\u00d730 px \u2022 2 Ebenen"},
        {"de", "2026-03-04T12:59:00Z", 1, "Gespeichert: vor 59 Minuten \u2022 40\u00d730 px \u2022 1 Ebene"},
        {"fr", "2026-03-04T12:02:00Z", 0, "Enregistré il y a 2 minutes \u2022 40\u00d730 px \u2022 0 calque"},
        {"fr", "2026-03-04T13:00:00Z", 2, "Enregistré il y a 1 heure \u2022 40\u00d730 px \u2022 2 calques"},
        {"es", "2026-03-04T12:01:00Z", 4, "Guardado hace 1 minuto \u2022 40\u00d730 px \u2022 4 capas"},
        {"it", "2026-03-04T15:00:00Z", 1, "Salvato 3 ore fa \u2022 40\u00d730 px \u2022 1 livello"},
        {"tr", "2026-03-04T15:00:00Z", 4, "Kaydedildi: 3 saat önce \u2022 40\u00d730 px \u2022 4 katman"},
        {"it", "2026-03-04T12:00:10Z", 1, "Salvato proprio ora \u2022 40\u00d730 px \u2022 1 livello"},
        {"en", "2026-03-05T12:00:00Z", 1, "Saved 2026-03-04T12:00:00+00:00 \u2022 40\u00d730 px \u2022 1 layer"},
    };
    for (const Case& c : cases) {
        draft.LayerCount = c.Layers;
        // The lambda limits the language switch to building the text, so the scoped object is gone
        // before the comparison runs.
        const std::string details = [&] {
            const test::ScopedLanguage language(c.Language);
            return draft.PromptDetails(*DateTimeOffset::ParseIso(c.Now));
        }();
        EXPECT_EQ(details, c.Details) << c.Language << " " << c.Now;
    }
}

}  // namespace
}  // namespace zamo
