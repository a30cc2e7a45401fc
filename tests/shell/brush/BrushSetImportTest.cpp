#include <gtest/gtest.h>

#include <fstream>

#include "brush/BrushPreset.h"
#include "core/Unicode.h"
#include "io/abr/AbrMap.h"
#include "io/abr/AbrTestBytes.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo::test {
namespace {

namespace fs = std::filesystem;
using abr::testbytes::Out;
using Bytes = std::vector<uint8_t>;

// A version 2 brush file of sampled brushes with the given names (3 x 2
// grey tips), and one record of an unknown kind, which the reader skips with
// a warning, when damaged is set.
Bytes BrushFile(const std::vector<std::string>& names, bool damaged) {
    Out file;
    file.U16(2).U16(static_cast<uint32_t>(names.size() + (damaged ? 1 : 0)));
    for (const std::string& name : names) {
        Out body;
        body.U32(0).U16(25).Unicode(name).U8(1).Raw(Bytes(8, 0));
        body.U32(0).U32(0).U32(2).U32(3).U16(8).U8(0).Raw(Bytes{10, 20, 30, 40, 50, 60});
        file.U16(2).U32(static_cast<uint32_t>(body.b.size())).Raw(body.b);
    }
    if (damaged) file.U16(3).U32(4).U32(0);
    return file.b;
}

class BrushSetImportTest : public FileCommandsTest {
protected:
    void SetUp() override {
        FileCommandsTest::SetUp();
        i18n_.Initialize("en");
        vm_->Context().SetFileCommandHost(&host_);
        vm_->Features().Brushes().SetLibraryStorage(std::make_unique<BrushLibraryStorage>(LibraryPath()));
        vm_->Features().Brushes().LoadBrushLibrary();
    }
    fs::path LibraryPath() const { return folder_.Path() / "brush_library.json"; }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        const fs::path path = folder_.Path() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    std::vector<std::string> CustomNames() const {
        std::vector<std::string> names;
        for (const auto& entry : vm_->Features().Brushes().CustomBrushes()) names.push_back(entry.DisplayName);
        return names;
    }
    template <typename T>
    void Run(const Task<T>& task) {
        ui_.RunUntil([&] { return task.IsCompleted(); });
        ASSERT_TRUE(task.IsCompleted());
    }

    TempFolder folder_;
};

TEST_F(BrushSetImportTest, EveryPresetBecomesANamedCustomBrushThatARestartFindsAgain) {
    const std::string builtin = vm_->Features().Brushes().BrushCards().front()->DisplayName();
    const std::string path = Write("set.abr", BrushFile({ToUpperInvariant(builtin), " ", "", "Soft", "soft"}, true));
    EXPECT_EQ(vm_->Features().Brushes().ImportBrushSetFromPath(path), 5);
    EXPECT_EQ(CustomNames(), (std::vector<std::string>{ToUpperInvariant(builtin) + " (2)", "Sampled Brush 2",
                                                       "Sampled Brush 3", "Soft", "soft (2)"}));
    EXPECT_EQ(vm_->StatusMessage(),
              "Imported 5 brushes from 'set.abr' (1 warning). Warnings: Damaged brush 5 "
              "skipped: Unknown legacy brush type 3.");
    const auto& entries = vm_->Features().Brushes().CustomBrushes();
    const BrushLibraryStorage::CustomBrushData& soft = entries[3];
    EXPECT_EQ(soft.Id.size(), 4u + 32u);
    EXPECT_EQ(soft.Id.rfind("abr-", 0), 0u);
    EXPECT_EQ(soft.Id.find_first_not_of("0123456789abcdef", 4), std::string::npos);
    EXPECT_NE(entries[3].Id, entries[4].Id);
    EXPECT_EQ(soft.Title, "Soft");
    EXPECT_EQ(soft.Style, BrushStyle::Bitmap);
    ASSERT_TRUE(soft.Tip);
    EXPECT_EQ(soft.Tip->TipMaskWidth, 3);
    EXPECT_EQ(soft.Tip->TipMask, (Bytes{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(soft.Description,
              "Imported from set.abr. Loads the size, edge, angle, roundness and dynamics the preset carries; "
              "settings the brush engine does not yet render stay with the preset.");
    EXPECT_EQ(soft.CreatedUnixMs, entries[0].CreatedUnixMs);
    // Each has a card, and the library file holds them for the next start.
    EXPECT_EQ(vm_->Features().Brushes().BrushCards().back()->DisplayName(), "soft (2)");
    BrushLibraryStorage reread(LibraryPath());
    EXPECT_EQ(reread.Load().CustomBrushes.size(), 5u);

    // The same file again adds every preset again under new names.
    EXPECT_EQ(vm_->Features().Brushes().ImportBrushSetFromPath(Write("one.abr", BrushFile({"Soft"}, false))), 1);
    EXPECT_EQ(CustomNames().back(), "Soft (3)");
    EXPECT_EQ(vm_->StatusMessage(), "Imported 1 brush from 'one.abr'.");
}

TEST_F(BrushSetImportTest, UnreadableAndEmptySetsChangeNothing) {
    struct Case {
        std::string File;
        Bytes Content;
        std::string Status;
    };
    const Case cases[] = {
        {"garbage.abr",
         {0, 3},
         "Brush set could not be read: Unsupported .abr version 3 (legacy 1/2 or modern 6..10)."},
        {"none.abr",
         {0, 1, 0, 0},
         "Brush set could not be read: The .abr file holds no readable brushes: no brushes parsed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        EXPECT_EQ(vm_->Features().Brushes().ImportBrushSetFromPath(Write(c.File, c.Content)), 0);
        EXPECT_EQ(vm_->StatusMessage(), c.Status);
    }
    EXPECT_EQ(vm_->Features().Brushes().ImportBrushSetFromPath((folder_.Path() / "missing.abr").string()), 0);
    EXPECT_EQ(vm_->StatusMessage().rfind("Brush set could not be read: ", 0), 0u);
    // A file that maps to no preset: nothing is added or saved.
    EXPECT_EQ(vm_->Features().Brushes().AddImportedBrushes(abr::AbrImport{}, "empty.abr"), 0);
    EXPECT_EQ(vm_->StatusMessage(), "No brushes found in 'empty.abr'.");
    EXPECT_TRUE(CustomNames().empty());
    EXPECT_FALSE(fs::exists(LibraryPath()));
}

TEST_F(BrushSetImportTest, ThePickerAndADropBothImport) {
    ICommand* import = vm_->FindCommand("ImportBrushesCommand");
    ASSERT_NE(import, nullptr);
    // Cancelled: nothing, not even a message.
    vm_->SetStatusMessage("");
    host_.OpenPaths.push_back({});
    import->Execute({});
    ui_.RunUntil([&] { return host_.OpenPaths.empty(); });
    EXPECT_EQ(vm_->StatusMessage(), "");
    host_.OpenPaths.push_back({Write("Inks.abr", BrushFile({"Quill", "Quill"}, false))});
    import->Execute({});
    ui_.RunUntil([&] { return CustomNames().size() == 2; });
    EXPECT_EQ(CustomNames(), (std::vector<std::string>{"Quill", "Quill (2)"}));
    EXPECT_EQ(vm_->StatusMessage(), "Imported 2 brushes from 'Inks.abr'.");
    // A picked file is read on a worker; its failure still reaches the status.
    host_.OpenPaths.push_back({Write("bad.abr", {0, 3})});
    import->Execute({});
    ui_.RunUntil([&] { return vm_->StatusMessage().starts_with("Brush set could not be read: "); });
    EXPECT_EQ(vm_->StatusMessage(),
              "Brush set could not be read: Unsupported .abr version 3 (legacy 1/2 or modern 6..10).");
    EXPECT_EQ(CustomNames().size(), 2u);
    // A dropped brush set, any letter case of the extension, joins the
    // library. It is read on a worker as well: nothing is added until the
    // window's thread takes the result.
    vm_->OpenDroppedFiles({Write("Drop.ABR", BrushFile({"Chalk"}, false))});
    EXPECT_EQ(CustomNames().size(), 2u);
    ui_.RunUntil([&] { return CustomNames().size() == 3; });
    EXPECT_EQ(CustomNames().back(), "Chalk");
    EXPECT_EQ(vm_->StatusMessage(), "Imported 1 brush from 'Drop.ABR'.");
    // Without a file picker the command says so.
    host_.StorageProvider = false;
    import->Execute({});
    ui_.RunUntil([&] { return vm_->StatusMessage() != "Imported 1 brush from 'Drop.ABR'."; });
    EXPECT_EQ(vm_->StatusMessage(), "Brush import needs a file picker in this environment.");
}

TEST_F(BrushSetImportTest, ASetOfOneNameRepeatedIsNamedInLinearTimeOffTheWindowsThread) {
    // 3,000 brushes of one name (once cubic: 2,000 never finished) and one
    // that a numbered name already took.
    std::vector<std::string> names(3000, "Quill");
    names.push_back("Quill (3)");
    const std::string path = Write("quills.abr", BrushFile(names, false));
    const Task<> task = vm_->Features().Brushes().ImportBrushSetAsync(path);
    // The window's thread only starts the import and says so.
    EXPECT_EQ(vm_->StatusMessage(), "Importing brushes from 'quills.abr'…");
    EXPECT_TRUE(CustomNames().empty());
    Run(task);
    const std::vector<std::string> imported = CustomNames();
    ASSERT_EQ(imported.size(), 3001u);
    EXPECT_EQ(imported[0], "Quill");
    EXPECT_EQ(imported[1], "Quill (2)");
    EXPECT_EQ(imported[2], "Quill (3)");
    EXPECT_EQ(imported[2999], "Quill (3000)");
    // Its own name was taken by then.
    EXPECT_EQ(imported[3000], "Quill (3) (2)");
    EXPECT_EQ(vm_->StatusMessage(), "Imported 3001 brushes from 'quills.abr'.");
    // The static form follows every card's name given, letters folded.
    const std::string taken[] = {"soft", "SOFT (2)"};
    const std::string requested[] = {"Soft", "Soft", "Hard"};
    EXPECT_EQ(BrushCardsViewModel::UniqueBrushNames(taken, requested),
              (std::vector<std::string>{"Soft (3)", "Soft (4)", "Hard"}));
}

TEST_F(BrushSetImportTest, SetNamesAndDescriptionsNameTheSourceAndFolders) {
    EXPECT_EQ(BrushCardsViewModel::BrushSetName("Inks.abr"), "Inks");
    EXPECT_EQ(BrushCardsViewModel::BrushSetName(".abr"), "Imported Brushes");
    EXPECT_EQ(BrushCardsViewModel::BrushSetName("  .abr"), "Imported Brushes");
    BrushPreset preset;
    preset.Folder = {"Inks", "Fine"};
    EXPECT_EQ(vm_->Features().Brushes().BuildImportedBrushDescription(preset, "set.abr"),
              "Imported from set.abr \u203A Inks \u203A Fine. Loads the size, edge, angle, roundness and dynamics the "
              "preset carries; settings the brush engine does not yet render stay with the preset.");
    // The folder is kept with the entry; the set name becomes the presets' source.
    abr::AbrImport import;
    import.Presets.push_back(preset);
    import.Presets[0].Name = "";
    import.Warnings = {"a", "b"};
    EXPECT_EQ(vm_->Features().Brushes().AddImportedBrushes(import, "set.abr"), 1);
    EXPECT_EQ(vm_->Features().Brushes().CustomBrushes().back().Folder, preset.Folder);
    EXPECT_EQ(CustomNames().back(), "Imported Brush");
    EXPECT_EQ(vm_->StatusMessage(), "Imported 1 brush from 'set.abr' (2 warnings). Warnings: a; b");
}

TEST_F(BrushSetImportTest, NamesAndWarningsFromTheFileAreMadeFitToShow) {
    const std::string x48(48, 'x'), astral30 = [] {
        std::string s;
        for (int i = 0; i < 30; ++i) s += "\U0001F58C";  // 30 brushes, 60 UTF-16 units
        return s;
    }();
    struct Case {
        std::string Requested;
        std::string Name;
    };
    const Case cases[] = {
        {"\x07Ink\u202E gnp.exe\x1B", "Ink gnp.exe"},                     // control and direction characters go
        {"\u2066Quill\u2069\u200F", "Quill"},         {x48 + "yz", x48},  // the name prompt's 48 units
        {x48, std::string(44, 'x') + " (2)"},                             // the number shortens the base, not the limit
        {astral30, astral30.substr(0, 24 * 4)},                           // never half a surrogate pair
        {"\u202E\u202E", "Imported Brush"},
    };
    abr::AbrImport import;
    for (const Case& c : cases) {
        BrushPreset preset;
        preset.Name = c.Requested;
        preset.Folder = {"Inks\u202E",
                         "\x1B"
                         "Fine"};
        import.Presets.push_back(preset);
    }
    import.Warnings = {"\"A\x1B[2J\" (#1): sampled tip: file has no sample data; brush skipped", "second", "third",
                       "fourth"};
    ASSERT_EQ(vm_->Features().Brushes().AddImportedBrushes(import, "set.abr"), static_cast<int>(std::size(cases)));
    const std::vector<std::string> names = CustomNames();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(names[i], cases[i].Name);
        EXPECT_LE(Utf16Length(names[i]), 48u);
    }
    EXPECT_TRUE(vm_->Features().Brushes().CustomBrushes()[0].Description.starts_with(
        "Imported from set.abr \u203A Inks \u203A Fine."));
    // The status names the first warnings, so a damaged set says which brushes failed.
    EXPECT_EQ(vm_->StatusMessage(),
              "Imported 6 brushes from 'set.abr' (4 warnings). Warnings: \"A[2J\" (#1): sampled tip: file has no "
              "sample data; brush skipped; second; third; \u2026");
}

}  // namespace
}  // namespace zamo::test
