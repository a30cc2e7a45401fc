/*
 * Tests user-defined shortcuts from key press to stored preference. ShortcutGestures turns pressed
 * chords and written gestures into one text form, and CustomShortcutTable binds that text to an
 * entry's key, reports conflicts and resolves presses against the dispatch index. The view model
 * tests add what surrounds the table: writes to the settings store, change notices, the status
 * message and the running of commands. Both fixtures replace something static, the trace sink or
 * the current settings store, and put the former one back when a test ends.
 */
#include <gtest/gtest.h>

#include "shell/canvas/ViewViewModel.h"
#include "shell/main/EditorLanguage.h"
#include "shell/menus/CustomShortcuts.h"
#include "shell/platform/Trace.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

// The flags are in the order ctrl, shift, alt, meta, while the formatted text puts Alt before
// Shift: Chord("S", true, true, true, true) reads "Ctrl+Alt+Shift+Meta+S".
KeyChord Chord(std::string key, bool ctrl = false, bool shift = false, bool alt = false, bool meta = false) {
    return KeyChord{std::move(key), ctrl, shift, alt, meta};
}

TEST(ShortcutGesturesTest, KeyPressesAndWrittenGesturesShareOneText) {
    // Digit keys lose their "D" and number pad keys keep their prefix, so "D0" and "NumPad5" stay
    // distinct from each other's row. A press of a modifier alone gives an empty text, meaning
    // there is no gesture yet.
    const struct {
        KeyChord Chord;
        std::string Text;
    } presses[] = {
        {Chord("D1", true, true), "Ctrl+Shift+1"},
        {Chord("D0"), "0"},
        {Chord("S", true, true, true, true), "Ctrl+Alt+Shift+Meta+S"},
        {Chord("NumPad5", true), "Ctrl+NumPad5"},
        {Chord("OemOpenBrackets", true), "Ctrl+["},
        {Chord("F5"), "F5"},
        {Chord("Add", true), "Ctrl+NumPadAdd"},
        {Chord("OemPlus", true), "Ctrl+="},
        {Chord("LeftShift", false, true), ""},
        {Chord("RightCtrl", true), ""},
        {Chord("LWin", false, false, false, true), ""},
        {Chord("System", false, false, true), ""},
        {Chord(""), ""},
    };
    for (const auto& p : presses) EXPECT_EQ(ShortcutGestures::FormatInputGesture(p.Chord), p.Text) << p.Chord.Key;

    // Written gestures must end in the same text as presses, or a stored binding would never match
    // a key. In "Ctrl++" the last plus is the key itself, and it becomes "Ctrl+=", just as a press
    // of OemPlus does.
    const struct {
        std::string Written;
        std::string Text;
    } written[] = {
        {"Alt+Ctrl+C", "Ctrl+Alt+C"},
        {"Ctrl+D0", "Ctrl+0"},
        {"  Ctrl+S  ", "Ctrl+S"},
        {"Ctrl++", "Ctrl+="},
        {"Ctrl+OemPlus", "Ctrl+="},
        {"Shift+F5", "Shift+F5"},
        {"Shift", ""},
        {"   ", ""},
        // Another letter case is another gesture, kept as written.
        {"ctrl+s", "ctrl+s"},
    };
    for (const auto& w : written) EXPECT_EQ(ShortcutGestures::Normalize(w.Written), w.Text) << w.Written;

    for (std::string_view reserved : {"Ctrl+K", "Esc", "Ctrl+Shift+F12", "Alt+F4"})
        EXPECT_TRUE(ShortcutGestures::IsReserved(reserved)) << reserved;
    EXPECT_FALSE(ShortcutGestures::IsReserved("Ctrl+Shift+K"));
}

// All entries made here share the path "File"; tests tell them apart by command and parameter.
CommandSearchEntry Entry(std::string title, std::string command, std::string gesture, std::string parameter = {}) {
    return {std::move(title), "File", std::move(command), std::move(parameter), std::move(gesture)};
}

std::string KeyOf(const CommandSearchEntry& e) { return CustomShortcutTable::EntryKey(e); }

class CustomShortcutTableTest : public ::testing::Test {
protected:
    CustomShortcutTableTest() {
        // The sink captures this, so it must not outlive the fixture. SetSink hands back the sink
        // it replaces, and the destructor reinstates that one.
        previousSink_ = Trace::SetSink([this](std::string_view line) { trace_.emplace_back(line); });
        table_.SetDispatchIndex({save_, open_, zoomIn_, zoomFit_});
    }
    ~CustomShortcutTableTest() override { Trace::SetSink(std::move(previousSink_)); }

    CommandSearchEntry save_ = Entry("Save", "SaveDocumentCommand", "Ctrl+S");
    CommandSearchEntry open_ = Entry("Open", "OpenFileCommand", "Ctrl+O");
    CommandSearchEntry zoomIn_ = Entry("Zoom", "ZoomCommand", "", "In");
    // Written with "D0" on purpose: conflicts and presses compare the normalized "Ctrl+Alt+0", so
    // the menu's own gestures have to be normalized as well.
    CommandSearchEntry zoomFit_ = Entry("Zoom", "ZoomCommand", "Ctrl+Alt+D0", "Fit");
    CustomShortcutTable table_;
    std::vector<std::string> trace_;
    Trace::Sink previousSink_;
};

TEST_F(CustomShortcutTableTest, AnotherEntrysMenuGestureIsReportedKeptAndWins) {
    // A conflict is a report and not a refusal: the result has both Stored and Conflict set, and
    // the binding takes effect.
    const auto assigned = table_.Set(KeyOf(open_), "  Ctrl+S ");
    EXPECT_TRUE(assigned.Stored);
    ASSERT_TRUE(assigned.Conflict);
    EXPECT_EQ(*assigned.Conflict, save_);
    EXPECT_EQ(table_.Find(KeyOf(open_)), "Ctrl+S") << "stored trimmed";
    // Save still shows Ctrl+S as its gesture, although a press now runs Open; only a clash between
    // two custom bindings removes one of them.
    EXPECT_EQ(table_.Effective(KeyOf(save_)), "Ctrl+S");

    const auto dispatch = table_.Resolve(Chord("S", true));
    ASSERT_TRUE(dispatch.Run);
    EXPECT_EQ(*dispatch.Run, open_);
    // Open's own Ctrl+O now does nothing, and keys no one uses pass on.
    EXPECT_TRUE(table_.Resolve(Chord("O", true)).Swallowed);
    // Swallowed without Run means the press has to stop here. If it were passed on, the menu would
    // still run Open by its old gesture.
    EXPECT_FALSE(table_.Resolve(Chord("O", true)).Run);
    EXPECT_FALSE(table_.Resolve(Chord("P", true)).Swallowed);
    EXPECT_FALSE(table_.Resolve(Chord("LeftShift", false, true)).Run);
}

// A key another custom binding holds goes to the binding made last, which
// is the one a press runs and the one stored.
TEST_F(CustomShortcutTableTest, AKeyBoundAgainRunsTheCommandBoundLast) {
    ASSERT_TRUE(table_.Set(KeyOf(save_), "F9").Stored);
    const auto assigned = table_.Set(KeyOf(open_), "F9");
    ASSERT_TRUE(assigned.Conflict);
    EXPECT_EQ(*assigned.Conflict, save_);
    const auto dispatch = table_.Resolve(Chord("F9"));
    ASSERT_TRUE(dispatch.Run);
    EXPECT_EQ(*dispatch.Run, open_);
    // Binding F9 to Open removed Save's binding altogether, so each key has at most one custom
    // binding and the stored map holds no duplicates.
    EXPECT_FALSE(table_.IsCustomized(KeyOf(save_)));
    EXPECT_EQ(table_.Effective(KeyOf(save_)), "Ctrl+S") << "Save has its menu gesture back";
    EXPECT_FALSE(table_.Resolve(Chord("S", true)).Swallowed) << "which the menus run again";

    CustomShortcutTable restarted;
    restarted.SetDispatchIndex({save_, open_, zoomIn_, zoomFit_});
    // Restore returns whether it dropped anything. With a null predicate the command names are not
    // checked, so only duplicate or reserved keys could have been dropped here.
    EXPECT_FALSE(restarted.Restore(table_.Store(), nullptr)) << "nothing for the next start to drop";
    EXPECT_EQ(restarted.Find(KeyOf(open_)), "F9");
    EXPECT_FALSE(restarted.IsCustomized(KeyOf(save_)));
}

TEST_F(CustomShortcutTableTest, EntriesAreTheCommandAndItsParameter) {
    // Both zoom entries have the same command and differ only in the parameter, so a key made from
    // the command alone would mix them up.
    table_.Set(KeyOf(zoomIn_), "Ctrl+Alt+D0");
    EXPECT_EQ(table_.Find(KeyOf(zoomIn_)), "Ctrl+Alt+0");
    EXPECT_FALSE(table_.IsCustomized(KeyOf(zoomFit_)));
    ASSERT_TRUE(table_.Resolve(Chord("D0", true, false, true)).Run);
    EXPECT_EQ(table_.Resolve(Chord("D0", true, false, true)).Run->Parameter, "In");
    // The entry asked about is not counted as its own conflict: zoomIn_ holds this gesture too,
    // but the answer is zoomFit_, whose menu gesture it is.
    EXPECT_EQ(table_.FindConflict(KeyOf(zoomIn_), "Ctrl+Alt+0"), zoomFit_);
    EXPECT_EQ(table_.FindConflict(KeyOf(zoomIn_), "Ctrl+Alt+9"), std::nullopt);
}

TEST_F(CustomShortcutTableTest, RefusedAndResetBindings) {
    // Three refusals: no entry key, a blank gesture, and a modifier without a key. The last two
    // normalize to an empty text.
    for (auto [key, gesture] :
         {std::pair<std::string, std::string>{"", "Ctrl+S"}, {KeyOf(open_), "  "}, {KeyOf(open_), "Shift"}})
        EXPECT_FALSE(table_.Set(key, gesture).Stored) << gesture;
    // A reserved key sets its own flag, so a caller can tell it from an unusable gesture and
    // explain the refusal.
    const auto reserved = table_.Set(KeyOf(open_), "Ctrl+K");
    EXPECT_FALSE(reserved.Stored);
    EXPECT_TRUE(reserved.Reserved);
    EXPECT_TRUE(table_.Empty());

    EXPECT_FALSE(table_.Reset(KeyOf(open_)));
    table_.Set(KeyOf(open_), "Ctrl+Shift+O");
    table_.Set(KeyOf(open_), "Ctrl+Shift+P");
    EXPECT_EQ(table_.Store().Size(), 1u) << "a second binding of an entry replaces the first";
    EXPECT_TRUE(table_.Reset(KeyOf(open_)));
    EXPECT_EQ(table_.Effective(KeyOf(open_)), "Ctrl+O");
    // The only binding was reset just above, so there is nothing left to remove and the result is
    // false.
    EXPECT_FALSE(table_.ResetAll());
    table_.Set(KeyOf(save_), "F9");
    EXPECT_TRUE(table_.ResetAll());
    EXPECT_TRUE(table_.Empty());
}

TEST_F(CustomShortcutTableTest, BindingsOfEntriesMissingFromTheMenuAreKeptAndPassedOver) {
    table_.Set(KeyOf(open_), "F9");
    table_.SetDispatchIndex({save_});
    // The entry is missing from the index, so there is nothing to run. The key is not swallowed
    // either and stays free for other uses, while the binding waits in the table for the entry to
    // return.
    EXPECT_FALSE(table_.Resolve(Chord("F9")).Run);
    EXPECT_FALSE(table_.Resolve(Chord("F9")).Swallowed);
    table_.SetDispatchIndex({save_, open_});
    ASSERT_TRUE(table_.Resolve(Chord("F9")).Run);
    EXPECT_EQ(*table_.Resolve(Chord("F9")).Run, open_);
}

TEST_F(CustomShortcutTableTest, RestoreDropsUnknownCommandsAndSecondBindingsOfAKey) {
    StringMap stored;
    stored.Set(KeyOf(open_), "F9");
    stored.Set(KeyOf(save_), "F9");
    // An entry key is the command, a NUL character and the parameter, which is empty here. The NUL
    // is appended as a char because a string literal would end at it.
    stored.Set(std::string("GoneCommand") + '\0', "F10");
    stored.Set(KeyOf(zoomIn_), "Esc");
    stored.Set(KeyOf(zoomFit_), "Alt+Ctrl+Z");
    // The predicate gets the command part of the key and says whether that command still exists.
    const bool dropped = table_.Restore(stored, [](std::string_view command) { return command != "GoneCommand"; });
    EXPECT_TRUE(dropped);
    EXPECT_EQ(table_.Find(KeyOf(open_)), "F9") << "the first binding of F9 stays";
    EXPECT_FALSE(table_.IsCustomized(KeyOf(save_)));
    EXPECT_FALSE(table_.IsCustomized(KeyOf(zoomIn_))) << "a reserved key is never bound";
    EXPECT_EQ(table_.Find(KeyOf(zoomFit_)), "Ctrl+Alt+Z");
    // One line is traced for each dropped binding, in stored order: Save as the second holder of
    // F9, then the unknown command, then the zoom entry on the reserved Esc.
    ASSERT_EQ(trace_.size(), 3u);
    EXPECT_NE(trace_[0].find("SaveDocumentCommand"), std::string::npos);
    EXPECT_NE(trace_[1].find("GoneCommand"), std::string::npos);
    EXPECT_NE(trace_[2].find("ZoomCommand"), std::string::npos);
}

using test::CountingStore;

class MainViewModelShortcutsTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        // The current store is shared by the whole process, so it is remembered here and put back
        // in TearDown.
        previous_ = SettingsStoreHost::Current();
        SettingsStoreHost::SetCurrent(store_);
    }
    void TearDown() override { SettingsStoreHost::SetCurrent(previous_); }

    // One store serves all view models of a test. That is how a second MakeViewModel call acts as
    // a restart that finds what the first one saved.
    std::shared_ptr<CountingStore> store_ = std::make_shared<CountingStore>();
    std::shared_ptr<ISettingsStore> previous_;
    CommandSearchEntry scaleUp_{"Increase", "View > Interface Scale", "UiScaleIncreaseCommand", "", "Ctrl++"};
    CommandSearchEntry scaleDown_{"Decrease", "View > Interface Scale", "UiScaleDecreaseCommand", "", "Ctrl+-"};
};

TEST_F(MainViewModelShortcutsTest, BindingsPersistThroughThePreferencesAndSurviveARestartAndALanguage) {
    const std::string key = CustomShortcutTable::EntryKey(scaleUp_);
    {
        auto vm = MakeViewModel();
        vm->Shortcuts().SetShortcutDispatchIndex({scaleUp_, scaleDown_});
        int changes = 0;
        vm->Shortcuts().CustomShortcutsChanged.Subscribe([&] { ++changes; });
        // Creating the view model may already have written preferences, so the checks count from
        // this baseline and not from zero.
        const int writes = store_->PreferenceWrites;
        EXPECT_FALSE(vm->Shortcuts().SetCustomShortcut(key, "Ctrl+Shift+U").Conflict);
        EXPECT_EQ(store_->PreferenceWrites, writes + 1);
        EXPECT_EQ(changes, 1);
        EXPECT_FALSE(vm->Shortcuts().ResetCustomShortcut(CustomShortcutTable::EntryKey(scaleDown_)));
        EXPECT_EQ(store_->PreferenceWrites, writes + 1) << "nothing removed, nothing written";
        // A reserved key is refused with a status message and leaves the write count as it was.
        EXPECT_FALSE(vm->Shortcuts().SetCustomShortcut(key, "Ctrl+K").Stored);
        EXPECT_EQ(vm->StatusMessage(), "That key is reserved and cannot be assigned.");
        EXPECT_EQ(store_->PreferenceWrites, writes + 1);
    }
    auto vm = MakeViewModel();
    EXPECT_EQ(vm->Shortcuts().FindCustomShortcut(key), "Ctrl+Shift+U");
    // The menus in another language carry other titles for the same commands.
    vm->Features().Language().SetCurrentLanguage("de");
    // The copy changes only title and path. The entry key is built from command and parameter, so
    // the stored binding still finds it.
    CommandSearchEntry translated = scaleUp_;
    translated.Title = "Vergrößern";
    translated.Path = "Ansicht > Oberflächenskalierung";
    const int writes = store_->PreferenceWrites;
    vm->Shortcuts().SetShortcutDispatchIndex({translated});
    EXPECT_EQ(store_->PreferenceWrites, writes);
    EXPECT_EQ(vm->Features().ViewFeature().UiScale(), 1.0);
    EXPECT_TRUE(vm->Shortcuts().TryDispatchCustomShortcut(Chord("U", true, true)));
    EXPECT_GT(vm->Features().ViewFeature().UiScale(), 1.0) << "the bound command ran";
    // The menu gesture "Ctrl++" normalizes to "Ctrl+=", the text this press gives. True means the
    // press was handled, although no command runs, because the entry now has another key.
    EXPECT_TRUE(vm->Shortcuts().TryDispatchCustomShortcut(Chord("OemPlus", true))) << "its own gesture is swallowed";
    EXPECT_FALSE(vm->Shortcuts().TryDispatchCustomShortcut(Chord("LeftShift", false, true)));

    vm->Shortcuts().ResetAllCustomShortcuts();
    // A fresh view model on the same store shows that the reset was saved and not just applied in
    // memory.
    auto restarted = MakeViewModel();
    EXPECT_FALSE(restarted->Shortcuts().IsShortcutCustomized(key));
}

TEST(PreferenceColorsTest, WrittenAsArgbAndReadBackWithAFallback) {
    // The text is alpha, red, green, blue with two digits each. The second value checks that
    // leading zeros are kept: 0x0A becomes "0A".
    EXPECT_EQ(EditorPreferences::ColorToPreferenceHex(0xFFFF0000u), "#FFFF0000");
    EXPECT_EQ(EditorPreferences::ColorToPreferenceHex(0x0A0B0C0Du), "#0A0B0C0D");
    const uint32_t fallback = 0xFF123456u;
    // Blank or malformed text gives the fallback. Outer spaces and lower-case digits are accepted,
    // and six digits mean an opaque color, so "#00FF00" reads as 0xFF00FF00.
    const struct {
        std::string_view Text;
        uint32_t Color;
    } cases[] = {{"", fallback},
                 {"   ", fallback},
                 {"#zzzzzz", fallback},
                 {"#FFFF0000", 0xFFFF0000u},
                 {" #80ff0000 ", 0x80FF0000u},
                 {"#00FF00", 0xFF00FF00u}};
    for (const auto& c : cases) EXPECT_EQ(EditorPreferences::ParsePreferenceColor(c.Text, fallback), c.Color) << c.Text;
}

}  // namespace
}  // namespace zamo
