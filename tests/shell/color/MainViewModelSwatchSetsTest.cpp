#include <functional>

#include <fmt/format.h>

#include "shell/color/ColorsViewModel.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolSettingsViewModel.h"

namespace zamo {
namespace {

using MainViewModelSwatchSetsTest = test::ToolsViewModelTest;

TEST_F(MainViewModelSwatchSetsTest, NamesAreTrimmedUniqueByCaseAndWithinLimits) {
    auto vm = MakeViewModel();
    vm->ColorsFeature().CreateSwatchSetCommand().Execute(std::string("  Reds "));
    EXPECT_EQ(vm->ColorsFeature().SelectedSwatchSet(), "Reds");
    EXPECT_EQ(vm->StatusMessage(), "Swatch set created: Reds");
    EXPECT_EQ(vm->ColorsFeature().SwatchSetNames(), (std::vector<std::string>{"All", "Reds"}));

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
        vm->ColorsFeature().CreateSwatchSet(c.name);
        EXPECT_EQ(vm->StatusMessage(), c.refusal) << c.name;
    }
    vm->ColorsFeature().CreateSwatchSet("reds");
    vm->ColorsFeature().CreateSwatchSet(std::string(64, 'y'));
    EXPECT_EQ(vm->ColorsFeature().SwatchSets().size(), 3u);
    // Characters are counted as UTF-16 units: 32 astral characters are 64.
    std::string astral;
    for (int i = 0; i < 32; ++i) astral += "\U0001F600";
    std::string normalized;
    EXPECT_FALSE(ColorsViewModel::ValidateSwatchSetName(astral, {}, normalized));
    EXPECT_TRUE(ColorsViewModel::ValidateSwatchSetName(astral + "a", {}, normalized));

    while (vm->ColorsFeature().SwatchSets().size() < 64)
        vm->ColorsFeature().CreateSwatchSet("Set " + std::to_string(vm->ColorsFeature().SwatchSets().size()));
    vm->ColorsFeature().CreateSwatchSet("One more");
    EXPECT_EQ(vm->StatusMessage(), "At most 64 swatch sets are supported.");
}

TEST_F(MainViewModelSwatchSetsTest, CtrlClickAddsThenRemovesAndAFullSetOnlyRemoves) {
    auto vm = MakeViewModel();
    vm->ColorsFeature().ToggleSwatchInActiveSet("#ff0000");
    EXPECT_EQ(vm->StatusMessage(), "Select a swatch set, then Ctrl+click a swatch to add or remove it.");
    vm->ColorsFeature().CreateSwatchSet("Reds");
    const int revision = vm->ColorsFeature().SwatchSetRevision();
    vm->ColorsFeature().ToggleSwatchInActiveSetCommand().Execute(std::string("#ff0000"));
    EXPECT_EQ(vm->StatusMessage(), "#FF0000 added to Reds");
    EXPECT_TRUE(vm->ColorsFeature().IsSwatchInActiveSet("red"));
    vm->ColorsFeature().ToggleSwatchInActiveSet("#FF0000");
    EXPECT_EQ(vm->StatusMessage(), "#FF0000 removed from Reds");
    EXPECT_FALSE(vm->ColorsFeature().IsSwatchInActiveSet("#FF0000"));
    EXPECT_EQ(vm->ColorsFeature().SwatchSetRevision(), revision + 2);
    vm->ColorsFeature().ToggleSwatchInActiveSet("nonsense");
    EXPECT_EQ(vm->StatusMessage(), "Not a palette swatch.");

    for (int i = 0; i < 256; ++i) vm->ColorsFeature().ToggleSwatchInActiveSet(fmt::format("#{:06X}", i));
    vm->ColorsFeature().ToggleSwatchInActiveSet("#FFFFFF");
    EXPECT_EQ(vm->StatusMessage(), "Swatch set Reds is full (max 256 swatches).");
    vm->ColorsFeature().ToggleSwatchInActiveSet("#000005");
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
        {[&] { vm->ColorsFeature().CreateSwatchSet("All"); },
         "'All' ist f\u00FCr die vollst\u00E4ndige Palette reserviert."},
        {[&] { vm->ColorsFeature().CreateSwatchSet(" "); }, "Geben Sie einen Namen f\u00FCr die Farbfeldgruppe ein."},
        {[&] { vm->ColorsFeature().DeleteSwatchSet(); },
         "W\u00E4hlen Sie die Farbfeldgruppe, die gel\u00F6scht werden soll."},
        {[&] { vm->ToolSettingsFeature().Clone().ReportCloneResult(1); },
         "Der Quellpunkt liegt au\u00DFerhalb der Arbeitsfl\u00E4che"},
        {[&] { vm->ToolSettingsFeature().Clone().ReportCloneResult(99); }, "Fehler in der Engine-Bibliothek"},
        {[&] {
             vm->ToolSettingsFeature().ToggleMirror();
             vm->ToolSettingsFeature().ToggleMirror();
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
    vm->ColorsFeature().RenameSwatchSet("X");
    EXPECT_EQ(vm->StatusMessage(), "Select a swatch set to rename.");
    vm->ColorsFeature().DeleteSwatchSet();
    EXPECT_EQ(vm->StatusMessage(), "Select a swatch set to delete.");
    vm->ColorsFeature().CreateSwatchSet("Blues");
    vm->ColorsFeature().CreateSwatchSet("Greens");
    vm->ColorsFeature().ToggleSwatchInActiveSet("#00FF00");
    vm->ColorsFeature().RenameSwatchSet("Greens");
    EXPECT_EQ(vm->StatusMessage(), "Swatch set renamed: Greens") << "its own name is allowed";
    vm->ColorsFeature().RenameSwatchSet("Blues");
    EXPECT_EQ(vm->StatusMessage(), "That name is already used by another swatch set.");
    vm->ColorsFeature().RenameSwatchSetCommand().Execute(std::string(" Limes "));
    EXPECT_EQ(vm->ColorsFeature().SwatchSetNames(), (std::vector<std::string>{"All", "Blues", "Limes"}));
    EXPECT_EQ(vm->ColorsFeature().SelectedSwatchSet(), "Limes");
    vm->ColorsFeature().SetSelectedSwatchSet("Nothing by that name");
    EXPECT_EQ(vm->ColorsFeature().SelectedSwatchSet(), "All");

    auto restarted = MakeViewModel();
    EXPECT_EQ(restarted->ColorsFeature().SwatchSetNames(), vm->ColorsFeature().SwatchSetNames());
    EXPECT_EQ(restarted->ColorsFeature().SelectedSwatchSet(), "All");
    restarted->ColorsFeature().SetSelectedSwatchSet("Limes");
    EXPECT_TRUE(restarted->ColorsFeature().IsSwatchInActiveSet("#00ff00"));
    restarted->ColorsFeature().DeleteSwatchSetCommand().Execute(CommandParameter{});
    EXPECT_EQ(restarted->StatusMessage(), "Swatch set deleted: Limes");
    EXPECT_EQ(restarted->ColorsFeature().SelectedSwatchSet(), "All");
    EXPECT_EQ(restarted->ColorsFeature().SwatchSetNames(), (std::vector<std::string>{"All", "Blues"}));

    std::vector<std::optional<SwatchSetData>> stored{SwatchSetData{std::string("All"), std::vector<NullableString>{}},
                                                     SwatchSetData{std::string("Kept"), std::vector<NullableString>{}}};
    restarted->ColorsFeature().RestoreSwatchSets(stored);
    EXPECT_EQ(restarted->ColorsFeature().SwatchSetNames(), (std::vector<std::string>{"All", "Kept"}))
        << "a stored All is dropped";
}

TEST_F(MainViewModelSwatchSetsTest, ADamagedSwatchListIsKeptAsideAndTheDefaultsUsed) {
    const std::string damaged = R"({"SwatchSets": [{"Name": "Reds", "Swatches": 7}]})";
    store_.Store().Write(AppPreferencesStorage::SettingsKey, damaged);
    auto vm = MakeViewModel();
    EXPECT_EQ(vm->ColorsFeature().SwatchSetNames(), (std::vector<std::string>{"All"}));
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
