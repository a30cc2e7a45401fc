/*
 * Runs the Preferences, About and Keyboard Shortcuts dialogs end to end through a MainViewModel,
 * opened by command name. A scripted dialog host takes the place of the windows and leaves each
 * dialog's view model where the test can reach it, so edits are made on that model and checked on
 * the editor's features, its status message and a new AppPreferencesStorage::Load. The settings
 * store is replaced by a counting one before a test body runs, because both the editor and the
 * storage helpers work through the current store. The host has to be attached before an opener
 * command is run; without it the opener only reports that it needs one.
 */
#include <gtest/gtest.h>

#include "shell/brush/BrushViewModel.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/menus/CustomShortcuts.h"
#include "shell/preferences/AboutDialogViewModel.h"
#include "shell/preferences/ApplicationDialogsViewModel.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/startup/ScriptedApplicationDialogs.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolSettingsViewModel.h"

namespace zamo {
namespace {

// Edit > Preferences, Help > About and the shortcut editor run by name as the
// menus run them, over the editor's real preferences and shortcut table.
class ApplicationDialogsTest : public test::ToolsViewModelTest {
protected:
    // The current store is shared by the whole process, so the earlier one is remembered here and
    // put back in TearDown. The swap has to come before a test makes its view model, or that model
    // would start from the settings of whatever store was current.
    void SetUp() override {
        previous_ = SettingsStoreHost::Current();
        SettingsStoreHost::SetCurrent(store_);
    }
    void TearDown() override { SettingsStoreHost::SetCurrent(previous_); }
    // An ASSERT returns only from the function it stands in. A missing command therefore fails the
    // test and skips Execute, but the calling test goes on with its next line.
    static void Run(MainViewModel& vm, const char* command) {
        ICommand* found = vm.FindCommand(command);
        ASSERT_NE(found, nullptr) << command;
        found->Execute({});
    }

    // GoogleTest builds a new fixture for each test, so stored preferences and the write count do
    // not carry over from one test to the next.
    std::shared_ptr<test::CountingStore> store_ = std::make_shared<test::CountingStore>();
    std::shared_ptr<ISettingsStore> previous_;
    // The view models get the address of this member. Being part of the fixture, it outlives the
    // view model that a test body holds in a local variable.
    test::ScriptedApplicationDialogs dialogs_;
};

// No host is attached here, which is what separates this test from the others. The commands must
// still be found by name, and each has to explain itself in the status line.
TEST_F(ApplicationDialogsTest, WithoutADialogHostEachOpenerSaysSo) {
    auto vm = MakeViewModel();
    const struct {
        const char* Command;
        const char* Status;
    } cases[] = {
        {"OpenPreferencesCommand", "Preferences needs a dialog host in this environment"},
        {"OpenAboutDialogCommand", "About dialog requires an active dialog host in this environment"},
        {"OpenKeyboardShortcutsCommand", "Keyboard Shortcuts needs a dialog host in this environment"},
    };
    for (const auto& c : cases) {
        // Cleared before each command so that the text compared below can only come from that
        // command.
        vm->SetStatusMessage("");
        Run(*vm, c.Command);
        EXPECT_EQ(vm->StatusMessage(), c.Status) << c.Command;
    }
}

TEST_F(ApplicationDialogsTest, APreferenceChangedInTheDialogTakesEffectAtOnceAndIsStored) {
    auto vm = MakeViewModel();
    vm->Context().SetApplicationDialogHost(&dialogs_);
    const uint32_t foreground = vm->Features().ColorsFeature().BrushColor();
    // Starts at a value no count can reach: if the dialog never ran the answer, the comparison
    // with 5 below fails instead of passing on a leftover number.
    int writesWhileOpen = -1;
    // The answer runs while the dialog counts as open, inside the opener command. Checks made in
    // it therefore show that a change takes effect before closing, which checks after Run could
    // not tell apart from applying on close.
    dialogs_.PreferencesAnswer = [&](PreferencesViewModel& model) {
        // Counted from inside the dialog, so writes made while the editor started or the dialog
        // opened are left out.
        const int before = store_->PreferenceWrites;
        model.SetFlag("ShowLayerNames", true);
        EXPECT_TRUE(vm->Features().ViewFeature().ShowLayerNames()) << "in force while the dialog is open";
        model.SetFlag("SelectionAntiAlias", false);
        EXPECT_FALSE(vm->Features().ToolSettingsFeature().SelectionAntiAlias());
        model.SetFlag("Stabilizer", true);
        EXPECT_TRUE(vm->Features().BrushFeature().Stabilizer());
        // Options are chosen by the address of an entry in the model's own list; entry 2 is the
        // five-minute choice, as the next check shows.
        model.SetSelectedAutoSaveOption(&PreferencesViewModel::AutoSaveOptions()[2]);
        EXPECT_EQ(vm->AutoSaveMinutes(), 5);
        model.SetSelectedBackdropOption(&PreferencesViewModel::BackdropOptions()[1]);
        EXPECT_EQ(vm->Features().ViewFeature().CanvasBackdrop(), CanvasBackdrop::White);
        // Three flags, the auto-save choice and the backdrop make five changes, hence the five
        // writes expected after the command returns.
        writesWhileOpen = store_->PreferenceWrites - before;
    };
    Run(*vm, "OpenPreferencesCommand");
    ASSERT_NE(dialogs_.Preferences, nullptr);
    EXPECT_EQ(writesWhileOpen, 5) << "one write per change, each after the whole record is in force";
    EXPECT_EQ(vm->StatusMessage(), "Preferences closed");
    EXPECT_EQ(vm->Features().ColorsFeature().BrushColor(), foreground)
        << "the dialog's record does not carry the colours back";

    // A new settings load sees what the dialog changed.
    const AppPreferencesData stored = AppPreferencesStorage::Load();
    EXPECT_TRUE(stored.ShowLayerNames);
    EXPECT_FALSE(stored.SelectionAntiAlias);
    EXPECT_TRUE(stored.Stabilizer);
    EXPECT_EQ(stored.AutoSaveMinutes, 5);
    // The record keeps the backdrop as a number: entry 1 of the options is White and is stored as
    // 1.
    EXPECT_EQ(stored.CanvasBackdropKind, 1);
    // The first editor is gone before the second is made, so the values seen in the second can
    // only have come through the store.
    vm.reset();
    auto restarted = MakeViewModel();
    EXPECT_TRUE(restarted->Features().ViewFeature().ShowLayerNames());
    EXPECT_EQ(restarted->AutoSaveMinutes(), 5);
}

TEST_F(ApplicationDialogsTest, OpeningAndClosingWithoutEditsWritesNothing) {
    AppPreferencesData odd;
    // Fifteen is offered neither as an auto-save interval nor as a font size. Opening the dialog
    // on such a record must not move it to the nearest choice and write that back.
    odd.AutoSaveMinutes = 15;
    odd.UiFontSize = 15;
    // Saved before the view model is made, since the editor takes its preferences from the store
    // when it starts.
    ASSERT_TRUE(AppPreferencesStorage::Save(odd));
    auto vm = MakeViewModel();
    vm->Context().SetApplicationDialogHost(&dialogs_);
    // Taken after the save above and after start-up, so the comparison covers opening and closing
    // alone.
    const int writes = store_->PreferenceWrites;
    Run(*vm, "OpenPreferencesCommand");
    ASSERT_NE(dialogs_.Preferences, nullptr);
    EXPECT_EQ(store_->PreferenceWrites, writes);
    EXPECT_EQ(dialogs_.Preferences->AutoSaveMinutes(), 15);
}

TEST_F(ApplicationDialogsTest, ThemeAndTypographyReachTheRunningInterface) {
    auto vm = MakeViewModel();
    vm->Context().SetApplicationDialogHost(&dialogs_);
    Run(*vm, "OpenPreferencesCommand");
    // The command has already returned, but the model stays reachable through the host and still
    // acts on the editor. Theme and font size are thus checked on the running view and in a new
    // load from the store.
    PreferencesViewModel& model = *dialogs_.Preferences;
    model.SelectThemeCommand().Execute(CommandParameter(std::string("studio_light")));
    EXPECT_EQ(vm->Features().ViewFeature().SelectedThemeKey(), "studio_light");
    EXPECT_FALSE(vm->Features().ViewFeature().IsDarkTheme());
    model.SetUiFontSize(14);
    EXPECT_EQ(vm->Features().ViewFeature().UiFontSize(), 14);
    EXPECT_EQ(AppPreferencesStorage::Load().ThemePreset, "studio_light");
    EXPECT_EQ(AppPreferencesStorage::Load().UiFontSize, 14);
}

TEST_F(ApplicationDialogsTest, ThePerformanceSummaryNamesTheBackendCanvasAndZoom) {
    auto vm = MakeViewModel();
    vm->Context().SetApplicationDialogHost(&dialogs_);
    ApplicationDialogsViewModel& feature = vm->Features().ApplicationDialogsFeature();
    // Asked before a document exists, the summary is one fixed sentence without backend, canvas or
    // zoom.
    EXPECT_EQ(feature.BuildPerformanceSummary(), "No document is open.");
    OpenDocument(*vm, 1920, 1080);
    vm->Features().ViewFeature().SetCanvasZoomMode(CanvasCameraMode::Manual);
    // Chosen to show the rounding: 0.333 appears as 0.3x in the summary, with one decimal.
    vm->Features().ViewFeature().SetCanvasZoom(0.333);
    EXPECT_EQ(
        feature.BuildPerformanceSummary(),
        "Preview backend: Cpu. Canvas: 1920 x 1080 px. Zoom: 0.3x (" +
            std::string(vm->Features().ViewFeature().CanvasZoomMode() == CanvasCameraMode::Manual ? "Manual" : "Fit") +
            ").");
    Run(*vm, "OpenPreferencesCommand");
    // The dialog has to show the same sentence the feature builds, so the two are compared
    // directly instead of repeating the text.
    EXPECT_EQ(dialogs_.Preferences->PerformanceSummary(), feature.BuildPerformanceSummary());
    EXPECT_EQ(dialogs_.Preferences->WindowSizeLabel(), "Current size: 1280 x 800 px. It fits the available work area.");
}

TEST_F(ApplicationDialogsTest, AboutShowsTheProductAndTheSystemFacts) {
    auto vm = MakeViewModel();
    vm->Context().SetApplicationDialogHost(&dialogs_);
    Run(*vm, "OpenAboutDialogCommand");
    ASSERT_NE(dialogs_.About, nullptr);
    const AboutDialogViewModel& about = *dialogs_.About;
    EXPECT_EQ(about.AppTitle(), "Zamo");
    EXPECT_EQ(about.Version(), "0.1.0-alpha");
    // A second model, made separately, must carry the same label; a label worked out anew for each
    // dialog could differ between two openings.
    EXPECT_EQ(about.BuildLabel(), AboutDialogViewModel().BuildLabel()) << "one label for the whole run";
    // A search backwards from position 0 can match only at position 0, so this asks whether the
    // label begins with the prefix.
    EXPECT_EQ(about.BuildLabel().rfind("build.", 0), 0u);
#if defined(__x86_64__) && defined(__linux__)
    // These two lines check the facts of the real machine and are compiled only where the answer
    // is known beforehand. SSE2 belongs to the x86-64 baseline, so it can be expected on such a
    // processor.
    EXPECT_EQ(about.PlatformHost(), "Desktop (Linux)");
    EXPECT_EQ(about.SimdAcceleration(), "Vector128, SSE2");
#endif
    // Facts are passed in so that every platform can be checked on one machine. The Android row
    // has its Linux flag set as well, and the system's name decides over it; the browser row has
    // no flag set and is also known by its text. Haiku matches nothing and falls to
    // Cross-Platform. The last two flags choose the SIMD text: both give "Vector128, SSE2", one
    // gives its own name, none gives "Scalar Fallback".
    const struct {
        SystemFacts Facts;
        const char* Host;
        const char* Simd;
    } cases[] = {
        {{"Linux 6.1 android-mainline", "aarch64", false, true, false, true, false}, "Android", "Vector128"},
        {{"Browser WASM", "wasm", false, false, false, false, false},
         "Web (WebAssembly / Avalonia.Browser)",
         "Scalar Fallback"},
        {{"Windows 11", "x86_64", true, false, false, true, true}, "Desktop (Windows)", "Vector128, SSE2"},
        {{"Darwin 23", "arm64", false, false, true, true, false}, "Desktop (macOS)", "Vector128"},
        {{"Haiku", "x86", false, false, false, false, true}, "Cross-Platform", "SSE2"},
    };
    for (const auto& c : cases) {
        const AboutDialogViewModel model(c.Facts);
        EXPECT_EQ(model.PlatformHost(), c.Host) << c.Facts.OperatingSystem;
        EXPECT_EQ(model.SimdAcceleration(), c.Simd) << c.Facts.OperatingSystem;
        EXPECT_EQ(model.OperatingSystem(), c.Facts.OperatingSystem);
    }
}

// The editor's menus as the dispatch index holds them.
class ShortcutEditorTest : public ApplicationDialogsTest {
protected:
    // Opens the shortcut editor over five known menu entries. The index is filled before the
    // command runs, and its order is the order of the unfiltered rows, so tests may address rows
    // by position. The caller has to keep the returned view model, because the bindings are read
    // from its shortcut table.
    std::unique_ptr<MainViewModel> MakeEditor() {
        auto vm = MakeViewModel();
        vm->Context().SetApplicationDialogHost(&dialogs_);
        vm->Shortcuts().SetShortcutDispatchIndex({newLayer_, layerVia_, layerNewGroup_, undo_, zoomIn_});
        Run(*vm, "OpenKeyboardShortcutsCommand");
        return vm;
    }
    // Keeps the order of the visible rows, so comparing the result checks the ranking as well as
    // which rows passed the filter.
    static std::vector<std::string> Titles(const KeyboardShortcutsViewModel& model) {
        std::vector<std::string> titles;
        for (const ShortcutRow& row : model.VisibleRows()) titles.push_back(row.Title);
        return titles;
    }
    // Takes key names, not characters: "D1" is the digit 1 and "OemOpenBrackets" is the bracket
    // key. Modifiers without a parameter here keep KeyChord's defaults.
    static KeyChord Chord(std::string key, bool ctrl = false, bool shift = false) {
        KeyChord chord;
        chord.Key = std::move(key);
        chord.Ctrl = ctrl;
        chord.Shift = shift;
        return chord;
    }

    CommandSearchEntry newLayer_{"New Layer", "Layer > New", "AddLayerCommand", "", "Ctrl+Shift+N"};
    CommandSearchEntry layerVia_{"Layer via Copy", "Layer > New", "DuplicateLayerCommand", "", "Ctrl+J"};
    // The one entry without a gesture of its own. It shows an empty shortcut in the list and gives
    // the capture test a command that starts unbound.
    CommandSearchEntry layerNewGroup_{"Group", "Layer > New", "GroupLayersCommand", "", ""};
    CommandSearchEntry undo_{"Undo", "Edit", "UndoCommand", "", "Ctrl+Z"};
    CommandSearchEntry zoomIn_{"Zoom In", "View", "ZoomInCommand", "", "Ctrl++"};
};

TEST_F(ShortcutEditorTest, TheFilterNarrowsAndRanksTheRows) {
    auto vm = MakeEditor();
    ASSERT_NE(dialogs_.Shortcuts, nullptr);
    KeyboardShortcutsViewModel& model = *dialogs_.Shortcuts;
    const std::vector<std::string> all{"New Layer", "Layer via Copy", "Group", "Undo", "Zoom In"};
    EXPECT_EQ(Titles(model), all);
    // A filter of blanks counts as no filter.
    model.SetFilterText("   ");
    EXPECT_EQ(Titles(model), all);
    // The title "Group" holds neither word, so it is found through its menu path, Layer > New. The
    // exact title comes first, and Group goes ahead of Layer via Copy although the index has them
    // the other way round, so the result is ranked and not merely filtered.
    model.SetFilterText("new layer");
    EXPECT_EQ(Titles(model), (std::vector<std::string>{"New Layer", "Group", "Layer via Copy"}));
    model.SetFilterText("zz");
    EXPECT_TRUE(model.VisibleRows().empty());
    // Clearing the filter brings back the index order, which the positions below rely on: 0 is New
    // Layer and 2 is Group.
    model.SetFilterText("");
    EXPECT_EQ(model.VisibleRows()[0].ShortcutDisplay, "Ctrl+Shift+N");
    EXPECT_EQ(model.VisibleRows()[2].ShortcutDisplay, "");
    EXPECT_FALSE(model.VisibleRows()[0].Customized);
}

TEST_F(ShortcutEditorTest, ACapturedKeyBindsTheCommandAndTheWindowRunsIt) {
    auto vm = MakeEditor();
    KeyboardShortcutsViewModel& model = *dialogs_.Shortcuts;
    // Bindings are stored and looked up under this key, made from the menu entry, and not under
    // the row's position or title.
    const std::string group = CustomShortcutTable::EntryKey(layerNewGroup_);
    EXPECT_FALSE(model.TryApplyCapturedKey(Chord("G", true))) << "browsing takes no keys";
    model.BeginCapture(group);
    EXPECT_EQ(model.StatusMessage(), "Press the new shortcut for \"Group\"\xE2\x80\xA6 (Escape cancels)");
    // A true result means that the key was taken, not that something was bound. Holding Shift on
    // the way to a longer chord must neither end the capture nor reach another handler.
    EXPECT_TRUE(model.TryApplyCapturedKey(Chord("LeftShift", false, true)));
    EXPECT_TRUE(model.IsCapturing()) << "a bare modifier keeps the prompt";
    // The digit key's name is turned into what the user reads: D1 with Ctrl and Shift is shown and
    // stored as Ctrl+Shift+1.
    EXPECT_TRUE(model.TryApplyCapturedKey(Chord("D1", true, true)));
    EXPECT_FALSE(model.IsCapturing());
    EXPECT_EQ(model.StatusMessage(), "Bound to Ctrl+Shift+1.");
    EXPECT_EQ(vm->Shortcuts().GetEffectiveShortcut(group), "Ctrl+Shift+1");
    EXPECT_TRUE(model.VisibleRows()[2].Customized);
    // Load makes a new record, so its table is held in a local while the entry found in it is read
    // below.
    const auto stored = AppPreferencesStorage::Load().CustomShortcuts;
    ASSERT_TRUE(stored && stored->Find(group));
    EXPECT_EQ(*stored->Find(group), "Ctrl+Shift+1");

    // Escape cancels a capture without binding; Backspace binds like any key.
    model.BeginCapture(CustomShortcutTable::EntryKey(undo_));
    // HandleKey is the entry that gives Escape its meaning: during a capture it cancels the
    // binding, and while browsing it closes the dialog, as the reset test shows.
    EXPECT_TRUE(model.HandleKey(Chord("Escape")));
    EXPECT_EQ(model.StatusMessage(), "Binding cancelled.");
    EXPECT_EQ(vm->Shortcuts().GetEffectiveShortcut(CustomShortcutTable::EntryKey(undo_)), "Ctrl+Z");
    model.BeginCapture(CustomShortcutTable::EntryKey(undo_));
    model.TryApplyCapturedKey(Chord("Backspace"));
    EXPECT_EQ(model.StatusMessage(), "Bound to Backspace.");

    // A gesture another command answers to: stored, the first such command named.
    model.BeginCapture(CustomShortcutTable::EntryKey(zoomIn_));
    model.TryApplyCapturedKey(Chord("J", true));
    EXPECT_EQ(model.StatusMessage(),
              "\xE2\x9A\xA0 Ctrl+J is already used by \"Layer via Copy\" (Layer > New); the custom binding wins.");
    // The command that loses the clash keeps its gesture in the table. The warning tells the user
    // who wins; it does not unbind the other command.
    EXPECT_EQ(vm->Shortcuts().GetEffectiveShortcut(CustomShortcutTable::EntryKey(layerVia_)), "Ctrl+J");
    // So is a key the canvas acts on without a menu entry, which the binding
    // takes from it, in the interface's language.
    const struct {
        KeyChord Key;
        const char* Language;
        std::string Shown;
    } canvasKeys[] = {
        {Chord("X"), "en",
         "\xE2\x9A\xA0 X is already used by \"Swap Primary & Secondary Colors\" (canvas keys); the custom binding "
         "wins."},
        {Chord("OemOpenBrackets", false, true), "en",
         "\xE2\x9A\xA0 Shift+[ is already used by \"Brush Hardness\" (canvas keys); the custom binding wins."},
        {Chord("D7"), "de",
         "\xE2\x9A\xA0 7 wird bereits von \u201EWerkzeugdeckkraft\u201C verwendet (Tasten der Arbeitsfl\u00E4che); "
         "die eigene Belegung hat Vorrang."},
    };
    for (const auto& c : canvasKeys) {
        // Set before the key is applied, because the warning is put into words at that moment. It
        // lives for one round of the loop, so the German row does not affect the checks that
        // follow.
        test::ScopedLanguage language(c.Language);
        // Every round binds Zoom In again. Its binding from the round before is replaced and is
        // not reported as a clash.
        model.BeginCapture(CustomShortcutTable::EntryKey(zoomIn_));
        model.TryApplyCapturedKey(c.Key);
        EXPECT_EQ(model.StatusMessage(), c.Shown) << c.Key.Key;
    }
    // A key nothing else takes is bound without a warning.
    model.BeginCapture(CustomShortcutTable::EntryKey(zoomIn_));
    model.TryApplyCapturedKey(Chord("F9"));
    EXPECT_EQ(model.StatusMessage(), "Bound to F9.");
    // A key the window keeps for itself is refused, and said so.
    model.BeginCapture(group);
    model.TryApplyCapturedKey(Chord("K", true));
    EXPECT_EQ(model.StatusMessage(), "Ctrl+K is reserved by the window and cannot be assigned.");
    // A refused key leaves the earlier binding in place: Group still has the chord it was given at
    // the start of this test.
    EXPECT_EQ(vm->Shortcuts().GetEffectiveShortcut(group), "Ctrl+Shift+1");
}

TEST_F(ShortcutEditorTest, ResetsRestoreTheMenuGesturesAndOnlyResetAllEndsACapture) {
    auto vm = MakeEditor();
    KeyboardShortcutsViewModel& model = *dialogs_.Shortcuts;
    const std::string undo = CustomShortcutTable::EntryKey(undo_), zoom = CustomShortcutTable::EntryKey(zoomIn_);
    // Read before anything is bound, so the check after the full reset compares with what the
    // table itself answered for this entry.
    const std::string zoomDefault = vm->Shortcuts().GetEffectiveShortcut(zoom);
    model.BeginCapture(undo);
    model.TryApplyCapturedKey(Chord("F7"));
    model.BeginCapture(zoom);
    model.TryApplyCapturedKey(Chord("F8"));
    // Left open on purpose: Undo is reset while the editor waits for a key for Zoom In, to show
    // that resetting one row leaves another row's capture alone.
    model.BeginCapture(zoom);
    model.ResetRow(undo);
    EXPECT_EQ(model.StatusMessage(), "Restored the default shortcut for that command.");
    EXPECT_EQ(vm->Shortcuts().GetEffectiveShortcut(undo), "Ctrl+Z");
    // The reset removes the entry instead of storing the menu's gesture as a custom one.
    EXPECT_FALSE(AppPreferencesStorage::Load().CustomShortcuts->Contains(undo));
    EXPECT_EQ(model.CaptureEntryKey(), zoom) << "the capture still binds the command whose Change… was clicked";
    model.ResetAll();
    EXPECT_FALSE(model.IsCapturing());
    EXPECT_EQ(model.StatusMessage(), "All shortcuts reset to their defaults.");
    EXPECT_EQ(vm->Shortcuts().GetEffectiveShortcut(zoom), zoomDefault);
    // The stored table is still there but has no entries, so Zoom In's F8 is gone from the
    // settings too and not just from the running editor.
    EXPECT_TRUE(AppPreferencesStorage::Load().CustomShortcuts->Empty());
    int closes = 0;
    model.RequestClose.Subscribe([&] { ++closes; });
    // The full reset has ended the capture, so Escape now reaches the browsing case and asks for
    // the window to close, once.
    EXPECT_TRUE(model.HandleKey(Chord("Escape")));
    EXPECT_EQ(closes, 1) << "Escape while browsing closes";
}

}  // namespace
}  // namespace zamo
