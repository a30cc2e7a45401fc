/*
 * Checks how the brush library is written to and read from its JSON file, and what happens when
 * that file cannot be read. Save serialises custom brushes and pinned ids, and Load reads them
 * back or falls back to an empty library. A file that fails to parse is first moved aside with a
 * notice; if that is impossible, later saves are refused so the user's data is not lost. Serialize
 * and Deserialize are also called directly for format rules, and CreateDefault for the choice of
 * path. The tests work in temporary folders and with made-up environments.
 */
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "core/Json.h"
#include "shell/brush/BrushLibraryStorage.h"
#include "shell/settings/SettingsRecovery.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo::test {
namespace {

namespace fs = std::filesystem;
using Data = BrushLibraryStorage::LibraryData;

// A brush that uses every kind of value the file holds: a bitmap mask, a
// textured pattern, a curve, an absent section and an enumeration.
BrushLibraryStorage::CustomBrushData RichBrush() {
    BrushLibraryStorage::CustomBrushData entry;
    entry.Id = "custom-0123456789abcdef0123456789abcdef";
    // The quotation marks are outside ASCII, so the name also tests the text encoding of the file.
    entry.DisplayName = "Ink « fine »";
    entry.Title = "Ink";
    entry.Style = BrushStyle::Bitmap;
    entry.Folder = {"Inks", "Fine"};
    entry.Builtin = true;
    // The times are in milliseconds and far beyond 32 bits; the differing last digits show that
    // neither is rounded or mistaken for the other.
    entry.CreatedUnixMs = 1767225600123;
    entry.ModifiedUnixMs = 1767225600999;
    BrushTip& tip = *entry.Tip;
    tip.Style = BrushStyle::Bitmap;
    tip.Size = 42.5f;
    tip.Angle = 0.785398f;
    // One byte for each cell: 2 by 2 needs four, including the extremes 0 and 255.
    tip.TipMask = {0, 128, 255, 7};
    tip.TipMaskWidth = 2;
    tip.TipMaskHeight = 2;
    tip.BlendMode = BlendMode::Multiply;
    tip.Noise = true;
    BrushTexture texture;
    // Six bytes match the pattern's 3 by 2 cells.
    texture.Pattern.Pixels = {1, 2, 3, 4, 5, 6};
    texture.Pattern.Kind = 1;
    texture.Pattern.Width = 3;
    texture.Pattern.Height = 2;
    texture.Mode = BrushMaskMode::HardMix;
    texture.Enabled = true;
    // The middle point is off the diagonal, so a reader that dropped the curve and used a straight
    // one would be noticed.
    texture.DepthDynamic.Curve = BrushResponseCurve({{0, 0}, {0.25f, 0.75f}, {1, 1}});
    texture.DepthDynamic.Control = 2;
    tip.Texture = std::make_shared<BrushTexture>(texture);
    // Null must survive as null. The mixer is left untouched instead and has to come back as a
    // default section, so the two cases cannot be confused.
    tip.DualBrush = nullptr;
    return entry;
}

TEST(BrushLibraryStorageTest, EverySettingOfATipSurvivesTheFile) {
    TempFolder folder;
    // The folder "lib" does not exist yet, so saving has to create it.
    BrushLibraryStorage storage(folder.Path() / "lib" / "brush_library.json");
    Data data;
    data.CustomBrushes.push_back(RichBrush());
    data.PinnedIds = {"Hard Round", "custom-0123456789abcdef0123456789abcdef"};
    storage.Save(data);

    const std::string text = ReadText(storage.ConfigPath());
    // Fixes the layout of the file: two spaces for each level, a fixed member order and the
    // brushes first.
    EXPECT_TRUE(text.starts_with("{\n  \"CustomBrushes\": [\n    {\n      \"Id\": "));
    EXPECT_NE(text.find("\"DualBrush\": null"), std::string::npos);

    // A second storage object reads the file, so nothing can come from the memory of the one that
    // wrote it.
    const Data loaded = BrushLibraryStorage(storage.ConfigPath()).Load();
    ASSERT_EQ(loaded.CustomBrushes.size(), 1u);
    const auto& entry = loaded.CustomBrushes[0];
    const auto expected = RichBrush();
    EXPECT_EQ(entry.Id, expected.Id);
    EXPECT_EQ(entry.DisplayName, expected.DisplayName);
    EXPECT_EQ(entry.Style, BrushStyle::Bitmap);
    EXPECT_EQ(entry.Folder, expected.Folder);
    EXPECT_TRUE(entry.Builtin);
    EXPECT_EQ(entry.CreatedUnixMs, expected.CreatedUnixMs);
    EXPECT_EQ(entry.ModifiedUnixMs, expected.ModifiedUnixMs);
    ASSERT_TRUE(entry.Tip);
    // EXPECT_EQ, not a tolerance: floats must be written with enough digits to return bit for bit.
    EXPECT_EQ(entry.Tip->Size, 42.5f);
    EXPECT_EQ(entry.Tip->Angle, 0.785398f);
    EXPECT_EQ(entry.Tip->TipMask, expected.Tip->TipMask);
    EXPECT_EQ(entry.Tip->BlendMode, BlendMode::Multiply);
    EXPECT_TRUE(entry.Tip->Noise);
    ASSERT_TRUE(entry.Tip->Texture);
    EXPECT_EQ(*entry.Tip->Texture, *expected.Tip->Texture);
    EXPECT_EQ(entry.Tip->DualBrush, nullptr);
    ASSERT_TRUE(entry.Tip->Mixer);
    EXPECT_EQ(*entry.Tip->Mixer, BrushMixerSettings{});
    EXPECT_EQ(loaded.PinnedIds, data.PinnedIds);
    // Writing what was read gives the same file.
    EXPECT_EQ(BrushLibraryStorage::Serialize(loaded), text);
}

TEST(BrushLibraryStorageTest, ReadingIsStrictAboutTypesButToleratesUnknownAndMissingMembers) {
    const Data tolerant = BrushLibraryStorage::Deserialize(
        R"({"Extra": {"a": [1, 2]}, "pinnedIds": ["Pen"],
            "CustomBrushes": [null, {"Id": "Pen", "DisplayName": null, "Unknown": 3}]})");
    // The array has two elements; the null one is skipped and not turned into an empty brush.
    ASSERT_EQ(tolerant.CustomBrushes.size(), 1u);
    EXPECT_EQ(tolerant.CustomBrushes[0].Id, "Pen");
    // A null name reads as empty text, and the unknown member beside it is ignored.
    EXPECT_EQ(tolerant.CustomBrushes[0].DisplayName, "");
    ASSERT_TRUE(tolerant.CustomBrushes[0].Tip);  // a missing tip is a default one
    EXPECT_EQ(tolerant.CustomBrushes[0].Style, BrushStyle::Default);
    EXPECT_TRUE(tolerant.PinnedIds.empty());  // member names are case-sensitive
    EXPECT_TRUE(BrushLibraryStorage::Deserialize("null").CustomBrushes.empty());
    EXPECT_TRUE(BrushLibraryStorage::Deserialize(R"({"CustomBrushes": null, "PinnedIds": null})").PinnedIds.empty());

    // Each text breaks one rule: comments and trailing commas are not accepted, integers take no
    // fractions, enumerations must be known numbers and not names, and the root must not be an
    // array. 1e39 is a valid JSON number but exceeds the largest float, about 3.4e38.
    for (const char* text : {
             R"({"CustomBrushes": [], /* note */ "PinnedIds": []})",
             R"({"CustomBrushes": [],})",
             R"({"CustomBrushes": [{"CreatedUnixMs": 1.5}]})",
             R"({"CustomBrushes": [{"Style": "Round"}]})",
             R"({"CustomBrushes": [{"Style": 99}]})",
             R"({"CustomBrushes": [{"Tip": {"Size": "big"}}]})",
             R"({"CustomBrushes": [{"Tip": {"Size": 1e39}}]})",
             R"({"CustomBrushes": [{"Tip": {"BlendMode": 28}}]})",
             R"({"CustomBrushes": [{"Tip": {"TipMask": "not base64!"}}]})",
             R"({"CustomBrushes": [{"Tip": {"Texture": {"Mode": 10}}}]})",
             R"({"CustomBrushes": [{"Tip": {"ShapeDynamics": {"SizeDynamic": {"Control": 2.5}}}}]})",
             R"({"PinnedIds": [1]})",
             R"([])",
         }) {
        EXPECT_THROW(BrushLibraryStorage::Deserialize(text), JsonError) << text;
    }
}

TEST(BrushLibraryStorageTest, ADamagedFileIsKeptAsideAndNeverOverwritten) {
    ScopedMemoryStore notices;  // clears the notices before and after
    TempFolder folder;
    const fs::path path = folder.Path() / "brush_library.json";
    // This is well-formed JSON with one wrong type, the fractional time. A single bad value makes
    // the whole file count as unreadable; the good parts are not loaded alone.
    const std::string damaged = R"({"CustomBrushes": [{"Id": "custom-1", "CreatedUnixMs": 1.5}]})";
    WriteText(path, damaged);
    BrushLibraryStorage storage(path);

    // Load reports no error to its caller: it returns an empty library, and the notice below tells
    // what happened.
    EXPECT_TRUE(storage.Load().CustomBrushes.empty());
    EXPECT_FALSE(fs::exists(path));
    const auto kept = SettingsRecovery::TakeNotices();
    // The list is indexed next, so a missing notice must stop the test here.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].File, "brush_library.json");
    ASSERT_TRUE(kept[0].KeptAs.starts_with("brush_library.json.unreadable-"));
    EXPECT_EQ(ReadText(folder.Path() / kept[0].KeptAs), damaged);

    Data data;
    data.PinnedIds = {"Pen"};
    // Saving is allowed again because the damaged text now has its own file, which this write must
    // leave alone.
    storage.Save(data);
    EXPECT_EQ(ReadText(folder.Path() / kept[0].KeptAs), damaged);
    EXPECT_EQ(BrushLibraryStorage(path).Load().PinnedIds, data.PinnedIds);
}

// The aside names taken, or the folder read-only (which a process with all
// rights ignores: that way is then skipped).
TEST(BrushLibraryStorageTest, ADamagedFileThatCannotBeMovedAsideBlocksSaving) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only folder" : "aside names taken");
        ScopedMemoryStore notices;
        TempFolder folder;
        const fs::path path = folder.Path() / "brush_library.json";
        WriteText(path, "{ broken");
        // The helper returns false when this way of blocking the move has no effect, and the round
        // is skipped.
        if (!StopKeepingAside(path, readOnly)) continue;
        BrushLibraryStorage storage(path);
        EXPECT_TRUE(storage.Load().CustomBrushes.empty());
        // Makes the folder writable again before saving. The error expected next must come from
        // the storage's own refusal and not from the file system.
        fs::permissions(folder.Path(), fs::perms::owner_all);
        EXPECT_THROW(storage.Save({}), IoError);
        // The broken text is still the user's only copy, so it must be unchanged after the refused
        // save.
        EXPECT_EQ(ReadText(path), "{ broken");
    }
}

TEST(BrushLibraryStorageTest, SavingReplacesTheFileAndClearsAStaleTemporaryFile) {
    TempFolder folder;
    const fs::path path = folder.Path() / "brush_library.json";
    // Stands for a save that was interrupted. The leftover must neither block the next save nor
    // end up in the library.
    WriteText(path.string() + ".tmp", "half a write");
    BrushLibraryStorage storage(path);
    storage.Save({});
    Data one;
    one.CustomBrushes.push_back(RichBrush());
    storage.Save(one);
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
    // Counts the folder's entries: just the library file may remain after two saves.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
    EXPECT_EQ(storage.Load().CustomBrushes.size(), 1u);
    // A missing file is an empty library.
    EXPECT_TRUE(BrushLibraryStorage(folder.Path() / "none.json").Load().CustomBrushes.empty());
}

TEST(BrushLibraryStorageTest, ThePathComesFromTheEnvironmentOrTheConfigurationFolder) {
    TempFolder folder;
    const fs::path config = folder.Path() / "config";
    const fs::path defaultFile = config / "Zamo" / "brush_library.json";
    struct Case {
        std::optional<std::string> zamo;
        std::optional<std::string> legacy;
        fs::path expected;
    };
    // The first variable wins when both are set, and the older one is read when the first is
    // absent.
    const Case cases[] = {
        {std::nullopt, std::nullopt, defaultFile}, {"/x/mine.json", "/y/legacy.json", "/x/mine.json"},
        {"", "/y/legacy.json", defaultFile},  // set, even blank: the legacy one is not read
        {"   ", std::nullopt, defaultFile},        {std::nullopt, "/y/legacy.json", "/y/legacy.json"},
    };
    for (const Case& c : cases) {
        FakeEnvironment env;
        env.Variables["XDG_CONFIG_HOME"] = config.string();
        // Set just when the case has a value, which keeps an unset variable apart from a blank
        // one.
        if (c.zamo) env.Variables["ZAMO_BRUSH_LIBRARY_PATH"] = *c.zamo;
        if (c.legacy) env.Variables["DURV_BRUSH_LIBRARY_PATH"] = *c.legacy;
        const auto storage = BrushLibraryStorage::CreateDefault(env);
        ASSERT_TRUE(storage);
        EXPECT_EQ(storage->ConfigPath(), c.expected);
    }
    FakeEnvironment nowhere;  // no home, no configuration base
    // With no place to put the file the result is null, not an exception, so callers must be ready
    // to work without storage.
    EXPECT_EQ(BrushLibraryStorage::CreateDefault(nowhere), nullptr);
    // Written as try and catch because both the message and the parameter name are checked. FAIL()
    // is reached if a blank path is accepted.
    try {
        BrushLibraryStorage blank(" ");
        FAIL();
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "A brush library path is required.");
        EXPECT_EQ(error.ParamName(), "configPath");
    }
}

}  // namespace
}  // namespace zamo::test
