/*
 * Covers named swatch sets through the view model: creating, renaming, deleting, filling and
 * restoring them, with the status message as the visible result of an operation. A set that was
 * just created becomes the selected one, and toggling, renaming and deleting act on the selection,
 * so the order of calls in these tests matters. "All" stands for the full palette, appears in the
 * name list and is not a stored set. The last tests build view models on the fixture's store to
 * check what was saved and how a damaged entry is handled.
 */
#include <functional>

#include <fmt/format.h>

#include "shell/color/ColorsViewModel.h"
#include "shell/main/EditorLanguage.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolSettingsViewModel.h"

namespace zamo {
namespace {

using MainViewModelSwatchSetsTest = test::ToolsViewModelTest;

TEST_F(MainViewModelSwatchSetsTest, NamesAreTrimmedUniqueByCaseAndWithinLimits) {
    auto vm = MakeViewModel();
    vm->Features().ColorsFeature().CreateSwatchSetCommand().Execute(std::string("  Reds "));
    EXPECT_EQ(vm->Features().ColorsFeature().SelectedSwatchSet(), "Reds");
    EXPECT_EQ(vm->StatusMessage(), "Swatch set created: Reds");
    EXPECT_EQ(vm->Features().ColorsFeature().SwatchSetNames(), (std::vector<std::string>{"All", "Reds"}));

    // 65 characters are one over the limit. U+0085 is a control character that takes two bytes in
    // UTF-8, so a check on single ASCII bytes would miss it.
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
        vm->Features().ColorsFeature().CreateSwatchSet(c.name);
        EXPECT_EQ(vm->StatusMessage(), c.refusal) << c.name;
    }
    // "reds" is accepted beside "Reds", as names differ by case. With the 64-character name that
    // makes three sets; "All" is not counted here although the name list shows it.
    vm->Features().ColorsFeature().CreateSwatchSet("reds");
    vm->Features().ColorsFeature().CreateSwatchSet(std::string(64, 'y'));
    EXPECT_EQ(vm->Features().ColorsFeature().SwatchSets().size(), 3u);
    // Characters are counted as UTF-16 units: 32 astral characters are 64.
    std::string astral;
    for (int i = 0; i < 32; ++i) astral += "\U0001F600";
    std::string normalized;
    // The function returns a refusal, so false means the name is accepted. The 32 characters take
    // 128 bytes in UTF-8 but 64 UTF-16 units; one more letter makes 65.
    EXPECT_FALSE(ColorsViewModel::ValidateSwatchSetName(astral, {}, normalized));
    EXPECT_TRUE(ColorsViewModel::ValidateSwatchSetName(astral + "a", {}, normalized));

    // The number in the name is the current count, which grows with each set, so the names stay
    // unique. A refused name would leave the count unchanged and the loop would not end.
    while (vm->Features().ColorsFeature().SwatchSets().size() < 64)
        vm->Features().ColorsFeature().CreateSwatchSet(
            "Set " + std::to_string(vm->Features().ColorsFeature().SwatchSets().size()));
    vm->Features().ColorsFeature().CreateSwatchSet("One more");
    EXPECT_EQ(vm->StatusMessage(), "At most 64 swatch sets are supported.");
}

TEST_F(MainViewModelSwatchSetsTest, CtrlClickAddsThenRemovesAndAFullSetOnlyRemoves) {
    auto vm = MakeViewModel();
    vm->Features().ColorsFeature().ToggleSwatchInActiveSet("#ff0000");
    EXPECT_EQ(vm->StatusMessage(), "Select a swatch set, then Ctrl+click a swatch to add or remove it.");
    vm->Features().ColorsFeature().CreateSwatchSet("Reds");
    // Read after the set is created, so that just the two toggles below count, one step for adding
    // and one for removing.
    const int revision = vm->Features().ColorsFeature().SwatchSetRevision();
    vm->Features().ColorsFeature().ToggleSwatchInActiveSetCommand().Execute(std::string("#ff0000"));
    EXPECT_EQ(vm->StatusMessage(), "#FF0000 added to Reds");
    // Membership is decided by colour, not spelling: "red", "#ff0000" and "#FF0000" are the same
    // swatch.
    EXPECT_TRUE(vm->Features().ColorsFeature().IsSwatchInActiveSet("red"));
    vm->Features().ColorsFeature().ToggleSwatchInActiveSet("#FF0000");
    EXPECT_EQ(vm->StatusMessage(), "#FF0000 removed from Reds");
    EXPECT_FALSE(vm->Features().ColorsFeature().IsSwatchInActiveSet("#FF0000"));
    EXPECT_EQ(vm->Features().ColorsFeature().SwatchSetRevision(), revision + 2);
    vm->Features().ColorsFeature().ToggleSwatchInActiveSet("nonsense");
    EXPECT_EQ(vm->StatusMessage(), "Not a palette swatch.");

    // The set is empty again at this point, so #000000 to #0000FF fill it to exactly 256. That is
    // more than the palette's 64 swatches, so a colour need not be in the palette to be added.
    for (int i = 0; i < 256; ++i) vm->Features().ColorsFeature().ToggleSwatchInActiveSet(fmt::format("#{:06X}", i));
    vm->Features().ColorsFeature().ToggleSwatchInActiveSet("#FFFFFF");
    EXPECT_EQ(vm->StatusMessage(), "Swatch set Reds is full (max 256 swatches).");
    // #000005 is a member, so toggling it removes it; the limit is applied to additions and must
    // not block this.
    vm->Features().ColorsFeature().ToggleSwatchInActiveSet("#000005");
    EXPECT_EQ(vm->StatusMessage(), "#000005 removed from Reds");
}

// Refusals and tool reports reach the status bar through variables, so the
// check over the sources cannot see them: they are shown translated here.
TEST_F(MainViewModelSwatchSetsTest, RefusalsAndToolReportsShowInTheUsersLanguage) {
    auto vm = MakeViewModel();
    vm->Features().Language().SetCurrentLanguage("de");
    // The entries run in order on one view model. The first two creations are refused, so no set
    // is selected when the third asks for a deletion.
    const struct {
        std::function<void()> act;
        const char* shown;
    } cases[] = {
        {[&] { vm->Features().ColorsFeature().CreateSwatchSet("All"); },
         "'All' ist f\u00FCr die vollst\u00E4ndige Palette reserviert."},
        {[&] { vm->Features().ColorsFeature().CreateSwatchSet(" "); },
         "Geben Sie einen Namen f\u00FCr die Farbfeldgruppe ein."},
        {[&] { vm->Features().ColorsFeature().DeleteSwatchSet(); },
         "W\u00E4hlen Sie die Farbfeldgruppe, die gel\u00F6scht werden soll."},
        {[&] { vm->Features().ToolSettingsFeature().Clone().ReportCloneResult(1); },
         "Der Quellpunkt liegt au\u00DFerhalb der Arbeitsfl\u00E4che"},
        {[&] { vm->Features().ToolSettingsFeature().Clone().ReportCloneResult(99); },
         "Fehler in der Engine-Bibliothek"},
        {[&] {
             // Two toggles switch the mirror on and off again, leaving the message for switching
             // off as the last one.
             vm->Features().ToolSettingsFeature().ToggleMirror();
             vm->Features().ToolSettingsFeature().ToggleMirror();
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
    vm->Features().ColorsFeature().RenameSwatchSet("X");
    EXPECT_EQ(vm->StatusMessage(), "Select a swatch set to rename.");
    vm->Features().ColorsFeature().DeleteSwatchSet();
    EXPECT_EQ(vm->StatusMessage(), "Select a swatch set to delete.");
    vm->Features().ColorsFeature().CreateSwatchSet("Blues");
    vm->Features().ColorsFeature().CreateSwatchSet("Greens");
    // Goes into Greens, the set created last and therefore selected. Its swatch is looked up again
    // after the rename and the restart.
    vm->Features().ColorsFeature().ToggleSwatchInActiveSet("#00FF00");
    vm->Features().ColorsFeature().RenameSwatchSet("Greens");
    EXPECT_EQ(vm->StatusMessage(), "Swatch set renamed: Greens") << "its own name is allowed";
    vm->Features().ColorsFeature().RenameSwatchSet("Blues");
    EXPECT_EQ(vm->StatusMessage(), "That name is already used by another swatch set.");
    // The renamed set keeps its place in the list and stays selected, and the new name is trimmed
    // as at creation.
    vm->Features().ColorsFeature().RenameSwatchSetCommand().Execute(std::string(" Limes "));
    EXPECT_EQ(vm->Features().ColorsFeature().SwatchSetNames(), (std::vector<std::string>{"All", "Blues", "Limes"}));
    EXPECT_EQ(vm->Features().ColorsFeature().SelectedSwatchSet(), "Limes");
    // An unknown name falls back to "All" and does not keep the old selection.
    vm->Features().ColorsFeature().SetSelectedSwatchSet("Nothing by that name");
    EXPECT_EQ(vm->Features().ColorsFeature().SelectedSwatchSet(), "All");

    // The first view model still exists here, so the sets must have been stored when they changed,
    // not on destruction.
    auto restarted = MakeViewModel();
    EXPECT_EQ(restarted->Features().ColorsFeature().SwatchSetNames(), vm->Features().ColorsFeature().SwatchSetNames());
    EXPECT_EQ(restarted->Features().ColorsFeature().SelectedSwatchSet(), "All");
    restarted->Features().ColorsFeature().SetSelectedSwatchSet("Limes");
    // Finding the colour under the new name shows that renaming and storing kept the set's
    // contents.
    EXPECT_TRUE(restarted->Features().ColorsFeature().IsSwatchInActiveSet("#00ff00"));
    restarted->Features().ColorsFeature().DeleteSwatchSetCommand().Execute(CommandParameter{});
    EXPECT_EQ(restarted->StatusMessage(), "Swatch set deleted: Limes");
    EXPECT_EQ(restarted->Features().ColorsFeature().SelectedSwatchSet(), "All");
    EXPECT_EQ(restarted->Features().ColorsFeature().SwatchSetNames(), (std::vector<std::string>{"All", "Blues"}));

    std::vector<std::optional<SwatchSetData>> stored{SwatchSetData{std::string("All"), std::vector<NullableString>{}},
                                                     SwatchSetData{std::string("Kept"), std::vector<NullableString>{}}};
    // Restoring replaces the current sets, so Blues is gone. A stored "All" would otherwise stand
    // in the list twice.
    restarted->Features().ColorsFeature().RestoreSwatchSets(stored);
    EXPECT_EQ(restarted->Features().ColorsFeature().SwatchSetNames(), (std::vector<std::string>{"All", "Kept"}))
        << "a stored All is dropped";
}

TEST_F(MainViewModelSwatchSetsTest, ADamagedSwatchListIsKeptAsideAndTheDefaultsUsed) {
    // This is well-formed JSON with the wrong shape: Swatches is a number where a list belongs. It
    // has to be in the store before the view model is made, because the settings are read while it
    // is built.
    const std::string damaged = R"({"SwatchSets": [{"Name": "Reds", "Swatches": 7}]})";
    store_.Store().Write(AppPreferencesStorage::SettingsKey, damaged);
    auto vm = MakeViewModel();
    EXPECT_EQ(vm->Features().ColorsFeature().SwatchSetNames(), (std::vector<std::string>{"All"}));
    EXPECT_NE(vm->StatusMessage().find("could not be read; it was kept as app_preferences.json.unreadable-"),
              std::string::npos)
        << vm->StatusMessage();
    const size_t at = vm->StatusMessage().find("app_preferences.json.unreadable-");
    // The key of the kept copy is the fixed prefix plus a suffix of 15 characters, cut out of the
    // message. Reading it back shows that the damaged text was preserved unchanged.
    const std::string keptAs =
        vm->StatusMessage().substr(at, std::string("app_preferences.json.unreadable-").size() + 15);
    EXPECT_EQ(store_.Store().Read(keptAs), damaged);
}

}  // namespace
}  // namespace zamo
