#include <functional>

#include <fmt/format.h>

#include "shell/settings/AppPreferencesStorage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

using MainViewModelSwatchSetsTest = test::ToolsViewModelTest;

TEST_F(MainViewModelSwatchSetsTest, NamesAreTrimmedUniqueByCaseAndWithinLimits) {
    auto vm = MakeViewModel();
    vm->CreateSwatchSetCommand().Execute(std::string("  Reds "));
    EXPECT_EQ(vm->SelectedSwatchSet(), "Reds");
    EXPECT_EQ(vm->StatusMessage(), "Swatch set created: Reds");
    EXPECT_EQ(vm->SwatchSetNames(), (std::vector<std::string>{"All", "Reds"}));

    const struct {
        std::string name;
        const char* refusal;
    } refused[] = {
        {"Reds", "That name is already used by another swatch set."},
        {"All", "'All' is reserved for the full palette."},
        {"   ", "Enter a name for the swatch set."},
        {std::string(65, 'x'), "The name must be at most 64 characters."},
        {"Bad\tname", "The name cannot contain control characters."},
        {"Bad\u0085name", "The name cannot contain control characters."},
    };
    for (const auto& c : refused) {
        vm->CreateSwatchSet(c.name);
        EXPECT_EQ(vm->StatusMessage(), c.refusal) << c.name;
    }
    vm->CreateSwatchSet("reds");
    vm->CreateSwatchSet(std::string(64, 'y'));
    EXPECT_EQ(vm->SwatchSets().size(), 3u);
    // Characters are counted as UTF-16 units: 32 astral characters are 64.
    std::string astral;
    for (int i = 0; i < 32; ++i) astral += "\U0001F600";
    std::string normalized;
    EXPECT_FALSE(MainViewModel::ValidateSwatchSetName(astral, {}, normalized));
    EXPECT_TRUE(MainViewModel::ValidateSwatchSetName(astral + "a", {}, normalized));

    while (vm->SwatchSets().size() < 64) vm->CreateSwatchSet("Set " + std::to_string(vm->SwatchSets().size()));
    vm->CreateSwatchSet("One more");
    EXPECT_EQ(vm->StatusMessage(), "At most 64 swatch sets are supported.");
}

TEST_F(MainViewModelSwatchSetsTest, CtrlClickAddsThenRemovesAndAFullSetOnlyRemoves) {
    auto vm = MakeViewModel();
    vm->ToggleSwatchInActiveSet("#ff0000");
    EXPECT_EQ(vm->StatusMessage(), "Select a swatch set, then Ctrl+click a swatch to add or remove it.");
    vm->CreateSwatchSet("Reds");
    const int revision = vm->SwatchSetRevision();
    vm->ToggleSwatchInActiveSetCommand().Execute(std::string("#ff0000"));
    EXPECT_EQ(vm->StatusMessage(), "#FF0000 added to Reds");
    EXPECT_TRUE(vm->IsSwatchInActiveSet("red"));
    vm->ToggleSwatchInActiveSet("#FF0000");
    EXPECT_EQ(vm->StatusMessage(), "#FF0000 removed from Reds");
    EXPECT_FALSE(vm->IsSwatchInActiveSet("#FF0000"));
    EXPECT_EQ(vm->SwatchSetRevision(), revision + 2);
    vm->ToggleSwatchInActiveSet("nonsense");
    EXPECT_EQ(vm->StatusMessage(), "Not a palette swatch.");

    for (int i = 0; i < 256; ++i) vm->ToggleSwatchInActiveSet(fmt::format("#{:06X}", i));
    vm->ToggleSwatchInActiveSet("#FFFFFF");
    EXPECT_EQ(vm->StatusMessage(), "Swatch set Reds is full (max 256 swatches).");
    vm->ToggleSwatchInActiveSet("#000005");
    EXPECT_EQ(vm->StatusMessage(), "#000005 removed from Reds");
}

// Refusals and tool reports reach the status bar through variables, so the
// check over the sources cannot see them: they are shown translated here.
TEST_F(MainViewModelSwatchSetsTest, RefusalsAndToolReportsShowInTheUsersLanguage) {
    auto vm = MakeViewModel();
    vm->SetCurrentLanguage("de");
    const struct {
        std::function<void()> act;
        const char* shown;
    } cases[] = {
        {[&] { vm->CreateSwatchSet("All"); }, "'All' ist f\u00FCr die vollst\u00E4ndige Palette reserviert."},
        {[&] { vm->CreateSwatchSet(" "); }, "Geben Sie einen Namen f\u00FCr die Farbfeldgruppe ein."},
        {[&] { vm->DeleteSwatchSet(); }, "W\u00E4hlen Sie die Farbfeldgruppe, die gel\u00F6scht werden soll."},
        {[&] { vm->ReportCloneResult(1); }, "Der Quellpunkt liegt au\u00DFerhalb der Arbeitsfl\u00E4che"},
        {[&] { vm->ReportCloneResult(99); }, "Fehler in der Engine-Bibliothek"},
        {[&] {
             vm->ToggleMirror();
             vm->ToggleMirror();
         },
         "Symmetrisches Zeichnen deaktiviert"},
    };
    for (const auto& c : cases) {
        c.act();
        EXPECT_EQ(vm->StatusMessage(), c.shown);
    }
}

TEST_F(MainViewModelSwatchSetsTest, RenameDeleteSelectionAndRestart) {
    auto vm = MakeViewModel();
    vm->RenameSwatchSet("X");
    EXPECT_EQ(vm->StatusMessage(), "Select a swatch set to rename.");
    vm->DeleteSwatchSet();
    EXPECT_EQ(vm->StatusMessage(), "Select a swatch set to delete.");
    vm->CreateSwatchSet("Blues");
    vm->CreateSwatchSet("Greens");
    vm->ToggleSwatchInActiveSet("#00FF00");
    vm->RenameSwatchSet("Greens");
    EXPECT_EQ(vm->StatusMessage(), "Swatch set renamed: Greens") << "its own name is allowed";
    vm->RenameSwatchSet("Blues");
    EXPECT_EQ(vm->StatusMessage(), "That name is already used by another swatch set.");
    vm->RenameSwatchSetCommand().Execute(std::string(" Limes "));
    EXPECT_EQ(vm->SwatchSetNames(), (std::vector<std::string>{"All", "Blues", "Limes"}));
    EXPECT_EQ(vm->SelectedSwatchSet(), "Limes");
    vm->SetSelectedSwatchSet("Nothing by that name");
    EXPECT_EQ(vm->SelectedSwatchSet(), "All");

    auto restarted = MakeViewModel();
    EXPECT_EQ(restarted->SwatchSetNames(), vm->SwatchSetNames());
    EXPECT_EQ(restarted->SelectedSwatchSet(), "All");
    restarted->SetSelectedSwatchSet("Limes");
    EXPECT_TRUE(restarted->IsSwatchInActiveSet("#00ff00"));
    restarted->DeleteSwatchSetCommand().Execute(CommandParameter{});
    EXPECT_EQ(restarted->StatusMessage(), "Swatch set deleted: Limes");
    EXPECT_EQ(restarted->SelectedSwatchSet(), "All");
    EXPECT_EQ(restarted->SwatchSetNames(), (std::vector<std::string>{"All", "Blues"}));

    std::vector<std::optional<SwatchSetData>> stored{SwatchSetData{std::string("All"), std::vector<NullableString>{}},
                                                     SwatchSetData{std::string("Kept"), std::vector<NullableString>{}}};
    restarted->RestoreSwatchSets(stored);
    EXPECT_EQ(restarted->SwatchSetNames(), (std::vector<std::string>{"All", "Kept"})) << "a stored All is dropped";
}

TEST_F(MainViewModelSwatchSetsTest, ADamagedSwatchListIsKeptAsideAndTheDefaultsUsed) {
    const std::string damaged = R"({"SwatchSets": [{"Name": "Reds", "Swatches": 7}]})";
    store_.Store().Write(AppPreferencesStorage::SettingsKey, damaged);
    auto vm = MakeViewModel();
    EXPECT_EQ(vm->SwatchSetNames(), (std::vector<std::string>{"All"}));
    EXPECT_NE(vm->StatusMessage().find("could not be read; it was kept as app_preferences.json.unreadable-"),
              std::string::npos)
        << vm->StatusMessage();
    const size_t at = vm->StatusMessage().find("app_preferences.json.unreadable-");
    const std::string keptAs =
        vm->StatusMessage().substr(at, std::string("app_preferences.json.unreadable-").size() + 15);
    EXPECT_EQ(store_.Store().Read(keptAs), damaged);
}

}  // namespace
}  // namespace zamo
