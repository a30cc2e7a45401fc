/*
 * Takes the custom-shape file through loading, saving, reloading and damage, each time in a
 * temporary folder. A load gives the built-in templates followed by the entries it accepts, and a
 * save writes the custom ones alone. If a load has to drop something, the original file is moved
 * aside first; if that cannot be done, a later save refuses to replace it. The storage object
 * carries this outcome from its load to its save, so the damage tests use one object for both.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Errors.h"
#include "shell/settings/SettingsRecovery.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/support/ShellTestSupport.h"
#include "shell/tools/CustomShapeLibraryStorage.h"

namespace zamo::test {
namespace {

namespace fs = std::filesystem;
using vector::CustomShapeLibrary;
using vector::CustomShapeTemplate;

// The number of templates in a library with no custom ones. Custom templates start at this index
// in Templates().
constexpr size_t BuiltIns = 22;
// Holds angle brackets and single quotes, which the writer must escape.
const char* const Square = "<svg><rect width='1' height='1'/></svg>";

// Counts the entries directly inside the folder, subfolders included but not their contents. It
// throws if the folder does not exist.
size_t FilesIn(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

std::vector<std::string> Kinds(const std::vector<CustomShapeTemplate>& templates) {
    std::vector<std::string> kinds;
    for (const CustomShapeTemplate& t : templates) kinds.push_back(t.Kind);
    return kinds;
}

TEST(CustomShapeLibraryStorageTest, StoredTemplatesFollowTheBuiltInsAsTheFileHoldsThem) {
    ScopedMemoryStore notices;
    TempFolder folder;
    const fs::path path = folder.Path() / "custom-shapes.json";
    CustomShapeLibraryStorage storage(path);
    // Nothing stored yet, or an empty list.
    for (const char* empty : {"", "[]", "null", "\xEF\xBB\xBF[ ]"}) {
        if (*empty) WriteText(path, empty);
        const CustomShapeLibrary library = storage.Load();
        EXPECT_EQ(library.Templates().size(), BuiltIns) << empty;
        EXPECT_TRUE(library.CustomTemplates().empty()) << empty;
        // A bare null, and a list behind a byte order mark, pass as an empty library and not as
        // damage.
        EXPECT_FALSE(storage.LastLoad().Damaged());
    }
    // Names match exactly, unknown members are ignored, absent integers are
    // 0, a blank label becomes the kind and "Star" is not the built-in "star".
    WriteText(path, R"([
      {"Kind": "Star", "Label": "  ", "Svg": "<svg/>", "SourceId": null, "Top": 2, "Left": 3, "Bottom": 4, "Right": 5},
      {"Kind": "tile", "Label": "Tile", "Svg": "<svg><rect/></svg>", "SourceId": "doc-7", "kind": "x", "Extra": [1]}
    ])");
    const CustomShapeLibrary library = storage.Load();
    EXPECT_FALSE(storage.LastLoad().Damaged());
    ASSERT_EQ(library.Templates().size(), BuiltIns + 2);
    EXPECT_EQ(library.Templates()[1].Kind, "star");
    // The numbers stand in the order Top, Left, Bottom, Right, as in the file's text above.
    EXPECT_EQ(library.CustomTemplates()[0], (CustomShapeTemplate{"Star", "Star", "<svg/>", std::nullopt, 2, 3, 4, 5}));
    EXPECT_EQ(library.CustomTemplates()[1],
              (CustomShapeTemplate{"tile", "Tile", "<svg><rect/></svg>", std::string("doc-7"), 0, 0, 0, 0}));
    EXPECT_EQ(library.Templates().back().Kind, "tile");
    // A label filled in or a member ignored is no damage: no notice is raised, and the single file
    // left shows that nothing was put aside.
    EXPECT_TRUE(SettingsRecovery::TakeNotices().empty());
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

TEST(CustomShapeLibraryStorageTest, SavingWritesOnlyTheCustomTemplatesPrivatelyAndAtomically) {
    TempFolder folder;
    const fs::path path = folder.Path() / "shapes" / "custom-shapes.json";
    CustomShapeLibraryStorage storage(path);
    CustomShapeLibrary library;
    // A library with built-ins only is saved as an empty list. The "shapes" folder does not exist
    // yet, so saving has to create it.
    storage.Save(library);
    EXPECT_EQ(ReadText(path), "[]");

    // Imitates a write that was interrupted. The leftover must neither stop the next save nor
    // remain after it.
    WriteText(path.string() + ".tmp", "half a write");
    const CustomShapeTemplate saved[] = {{"tile", "", Square, std::string("doc-7"), -1, 2, 30, 40},
                                         {"badge", "Badge \u00AB1\u00BB", "<svg/>", std::nullopt, 0, 0, 1, 1}};
    library.AddRange(saved);
    storage.Save(library);
    // The writer escapes as the default JSON encoder does: markup characters,
    // quotes and everything beyond ASCII.
    EXPECT_EQ(ReadText(path),
              "[\n"
              "  {\n"
              "    \"Kind\": \"tile\",\n"
              "    \"Label\": \"tile\",\n"
              "    \"Svg\": \"\\u003Csvg\\u003E\\u003Crect width=\\u00271\\u0027 "
              "height=\\u00271\\u0027/\\u003E\\u003C/svg\\u003E\",\n"
              "    \"SourceId\": \"doc-7\",\n"
              "    \"Top\": -1,\n"
              "    \"Left\": 2,\n"
              "    \"Bottom\": 30,\n"
              "    \"Right\": 40\n"
              "  },\n"
              "  {\n"
              "    \"Kind\": \"badge\",\n"
              "    \"Label\": \"Badge \\u00AB1\\u00BB\",\n"
              "    \"Svg\": \"\\u003Csvg/\\u003E\",\n"
              "    \"SourceId\": null,\n"
              "    \"Top\": 0,\n"
              "    \"Left\": 0,\n"
              "    \"Bottom\": 1,\n"
              "    \"Right\": 1\n"
              "  }\n"
              "]");
    // The keyword struct is needed because a function of the same name hides the type.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask leaves out the file type bits. 0600 lets the owner read and write and gives nobody
    // else access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(FilesIn(path.parent_path()), 1u) << "no temporary file is left beside it";

    // A new storage object, so what it returns can have come only from the file.
    const CustomShapeLibrary reloaded = CustomShapeLibraryStorage(path).Load();
    EXPECT_EQ(reloaded.CustomTemplates(), library.CustomTemplates());
    EXPECT_EQ(reloaded.Templates(), library.Templates());
    // A blank path is refused on construction, before any load or save.
    EXPECT_THROW(CustomShapeLibraryStorage("  "), ArgumentError);
}

TEST(CustomShapeLibraryStorageTest, TemplatesTheLibraryRefusesAreLeftOutAndTheFileIsKeptAside) {
    // Loaded lists the kinds accepted and Skipped the messages for the entries refused, both in
    // file order.
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<std::string> Loaded;
        std::vector<std::string> Skipped;
    };
    // Only the kind and the markup are given, which is enough for an entry to be accepted.
    const std::string good = R"({"Kind": "tile", "Svg": "<svg/>"})";
    // Of two entries with the same kind the first is kept. Positions in the messages count from 0
    // over the whole list, accepted entries included: with the good entry at 0, the one with the
    // fractional Top is $[1].
    const Case cases[] = {
        {"repeated kind",
         "[" + good + ", " + good + R"(, {"Kind": "b", "Svg": "<svg/>"}])",
         {"tile", "b"},
         {"Custom shape kind 'tile' already exists in the library."}},
        {"built-in kind",
         R"([{"Kind": "star", "Svg": "<svg/>"}, )" + good + "]",
         {"tile"},
         {"Custom shape kind 'star' already exists in the library."}},
        {"null, blank kind, blank markup",
         "[null, " + good + R"(, {"Kind": " ", "Svg": "<svg/>"}, {"Kind": "x"}])",
         {"tile"},
         {"A custom shape template cannot be null.", "A custom shape template needs a non-empty kind.",
          "Custom shape 'x' needs non-empty SVG markup."}},
        {"wrong types",
         "[" + good + R"(, {"Kind": "f", "Svg": "<svg/>", "Top": 1.5}, 7, {"Kind": 3}])",
         {"tile"},
         {"The value at $[1].Top is not a 32-bit integer.", "The value at $[2] is not an object.",
          "The value at $[3].Kind is not a string."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScopedMemoryStore notices;
        TempFolder folder;
        const fs::path path = folder.Path() / "custom-shapes.json";
        WriteText(path, c.Text);
        CustomShapeLibraryStorage storage(path);
        CustomShapeLibrary library = storage.Load();
        EXPECT_EQ(Kinds(library.CustomTemplates()), c.Loaded);
        EXPECT_EQ(storage.LastLoad().Skipped, c.Skipped);
        // Copied before the save, so the name of the kept file is at hand for the checks after it.
        const std::string keptAs = storage.LastLoad().KeptAs;
        ASSERT_TRUE(keptAs.starts_with("custom-shapes.json.unreadable-")) << keptAs;
        EXPECT_EQ(ReadText(folder.Path() / keptAs), c.Text);
        // The file was moved and not copied, so its old name is free for the save below.
        EXPECT_FALSE(fs::exists(path));
        // Saving what was loaded never touches the kept file.
        storage.Save(library);
        EXPECT_EQ(ReadText(folder.Path() / keptAs), c.Text);
        // The saved file holds just the accepted entries, so a new load finds the same kinds.
        EXPECT_EQ(Kinds(CustomShapeLibraryStorage(path).Load().CustomTemplates()), c.Loaded);
    }
}

// Unlike a single bad entry, broken syntax or a top level that is not a list rejects the whole
// file: in the trailing comma case even the well-formed entry before it is not loaded.
TEST(CustomShapeLibraryStorageTest, AFileThatIsNoListOfTemplatesLoadsAsTheBuiltInsAndIsKeptAside) {
    for (const char* text :
         {"{ broken", R"([{"Kind": "a", "Svg": "<svg/>"},])", "// note\n[]", R"({"Kind": "a"})", "\"shapes\""}) {
        SCOPED_TRACE(text);
        ScopedMemoryStore notices;
        TempFolder folder;
        const fs::path path = folder.Path() / "custom-shapes.json";
        WriteText(path, text);
        CustomShapeLibraryStorage storage(path);
        EXPECT_TRUE(storage.Load().CustomTemplates().empty());
        const auto kept = SettingsRecovery::TakeNotices();
        // Exactly one notice is required before it is indexed.
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].File, "custom-shapes.json");
        EXPECT_EQ(ReadText(folder.Path() / kept[0].KeptAs), text);
        // Writes a new file under the original name; the kept one must stay as it was.
        storage.Save(CustomShapeLibrary());
        EXPECT_EQ(ReadText(folder.Path() / kept[0].KeptAs), text);
    }
}

// The aside names taken, or the folder read-only (which a process with all
// rights ignores: that way is then skipped).
TEST(CustomShapeLibraryStorageTest, ADamagedFileThatCannotBeKeptAsideIsNeverReplaced) {
    for (const bool readOnly : {false, true})
        for (const char* text : {"{ broken", R"([{"Kind": "a", "Svg": "<svg/>"}, {"Kind": "a", "Svg": "<svg/>"}])"}) {
            SCOPED_TRACE(std::string(readOnly ? "read-only folder: " : "aside names taken: ") + text);
            ScopedMemoryStore notices;
            TempFolder folder;
            const fs::path path = folder.Path() / "custom-shapes.json";
            WriteText(path, text);
            // Called after the file is written, because a read-only folder would not accept a new
            // one. A false result means the obstacle has no effect here, so there is nothing to
            // test.
            if (!StopKeepingAside(path, readOnly)) continue;
            CustomShapeLibraryStorage storage(path);
            const CustomShapeLibrary library = storage.Load();
            // Makes the folder writable again, so that its permissions cannot be what stops the
            // save. The refusal then has to come from what this storage object met when loading.
            fs::permissions(folder.Path(), fs::perms::owner_all);
            EXPECT_THROW(storage.Save(library), IoError);
            // The damaged text is the only copy, so it must survive the refused save byte for
            // byte.
            EXPECT_EQ(ReadText(path), text);
        }
}

TEST(CustomShapeLibraryStorageTest, TheDefaultFileIsInTheConfigurationFolder) {
    TempFolder folder;
    FakeEnvironment env;
    env.Variables["XDG_CONFIG_HOME"] = (folder.Path() / "config").string();
    const auto storage = CustomShapeLibraryStorage::CreateDefault(env);
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->StoragePath(), folder.Path() / "config" / "Zamo" / "custom-shapes.json");
    // With no variables set there is no configuration folder to use, and the result is a null
    // pointer, so callers have to check it.
    EXPECT_EQ(CustomShapeLibraryStorage::CreateDefault(FakeEnvironment{}), nullptr);
}

}  // namespace
}  // namespace zamo::test
