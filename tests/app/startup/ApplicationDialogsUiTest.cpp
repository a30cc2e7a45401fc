/*
 * Starts the whole application runtime for each test, opens dialogs through the main window's menu
 * actions and works their widgets with simulated clicks and keys. Each change is then checked
 * where it should arrive: in the view models, in the stored preferences, or in what a key pressed
 * in the main window does. Settings and shortcuts outlive a single test, so the tests that change
 * them put them back at their end. Dialogs are found again by type after each opening, since a
 * pointer to an earlier view is no longer valid to use.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "app/AppTestEnvironment.h"
#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/main/MainWindow.h"
#include "app/preferences/AboutDialogView.h"
#include "app/preferences/KeyboardShortcutsView.h"
#include "app/preferences/PreferencesView.h"
#include "app/startup/ApplicationRuntime.h"
#include "engine/Engine.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/main/EditorLanguage.h"
#include "shell/menus/CustomShortcuts.h"
#include "shell/preferences/KeyboardShortcutsViewModel.h"
#include "shell/preferences/PreferencesViewModel.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/theme/ThemeManager.h"

namespace zamo {
namespace {

// Evaluated during static initialisation, before a fixture starts a runtime that reads settings.
// Each test asserts it first, so none goes on to change preferences without a test home.
const bool homeIsSet = !test::AppTestHome().empty();

using test::FindMenuAction;

// Gives the first visible view of this type, or null, which the tests also use to prove that a
// dialog has closed. Hidden windows are passed over because a closed dialog may not be deleted
// yet.
template <typename View>
View* OpenView() {
    QCoreApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* view = top->findChild<View*>(); view && top->isVisible()) return view;
    return nullptr;
}

// The raw stored text rather than the parsed data, so even a rewrite with equal values in another
// form would show up; empty when nothing is stored.
std::optional<std::string> StoredPreferences() {
    return SettingsStoreHost::Current()->Read(AppPreferencesStorage::SettingsKey);
}

// The real window: Edit > Preferences, Help > About and Tools > Keyboard
// Shortcuts… open their dialogs, and what the dialogs change is in force in
// the window at once and in the settings files.
class ApplicationDialogsUiTest : public ::testing::Test {
protected:
    // Without the start-up splash, which holds back every key while it shows.
    void SetUp() override {
        // Remembered so that TearDown removes the variable just when this fixture introduced it.
        // It has to be set before the runtime starts.
        hadNoSplash_ = qEnvironmentVariableIsSet("ZAMO_NO_SPLASH");
        qputenv("ZAMO_NO_SPLASH", "1");
        QtTestApplication::Ensure();
        runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
        runtime_->Start({});
        // The texts checked are the English ones, whatever an earlier test left.
        vm().Features().Language().SetCurrentLanguage("en");
        // An open document gives the shortcut tests an active engine whose layers they can count.
        tab_ = std::make_shared<DocumentViewModel>(runtime_->Engines().OpenEmpty(40, 30), std::nullopt);
        vm().Tabs().AddOpenDocument(tab_);
        vm().Tabs().OnActiveDocumentChanged();
    }
    // Closes what a failed assertion may have left open, so the next test's lookup does not find
    // an old dialog. This has to come before runtime_ is reset, because the loop asks it for the
    // main window to spare.
    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != runtime_->Window() && widget->isVisible()) widget->close();
        QCoreApplication::processEvents();
        tab_.reset();
        runtime_.reset();
        if (!hadNoSplash_) qunsetenv("ZAMO_NO_SPLASH");
    }
    MainViewModel& vm() { return runtime_->ViewModel(); }
    // Takes the menu text's key, not the command's name. A failed ASSERT ends just this helper, so
    // callers check the view they look up afterwards for null.
    void Open(const char* key) {
        QAction* action = FindMenuAction(runtime_->Window(), key);
        ASSERT_NE(action, nullptr) << key;
        ASSERT_TRUE(action->isEnabled()) << key;
        action->trigger();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<ApplicationRuntime> runtime_;
    std::shared_ptr<DocumentViewModel> tab_;
    bool hadNoSplash_ = false;
};

TEST_F(ApplicationDialogsUiTest, PreferencesChangedInTheDialogAreInForceAtOnceAndStored) {
    ASSERT_TRUE(homeIsSet);
    // Opening and closing without an edit writes nothing.
    const std::optional<std::string> before = StoredPreferences();
    // Kept for the clean-up at the end, as the theme is changed below.
    const std::string theme = ThemeManager::Current().Key;
    Open("Ui.Preferences");
    PreferencesView* view = OpenView<PreferencesView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pageList()->count(), 6);
    // The performance page says what presents the canvas, the CPU composite,
    // and claims no GPU surface the program does not have.
    bool saysCpu = false;
    // Covers the labels of all pages, including those not showing, because findChildren descends
    // through the whole dialog.
    for (QLabel* label : view->findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().contains("Skia")) << label->text().toStdString();
        saysCpu = saysCpu || label->text().contains("presented from the CPU composite");
    }
    EXPECT_TRUE(saysCpu);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("CloseButton")), Qt::LeftButton);
    EXPECT_EQ(OpenView<PreferencesView>(), nullptr);
    EXPECT_EQ(StoredPreferences(), before);
    EXPECT_EQ(vm().StatusMessage(), "Preferences closed");

    Open("Ui.Preferences");
    view = OpenView<PreferencesView>();
    ASSERT_NE(view, nullptr);
    // The checks below are relative to this value, so the test holds whichever way the setting
    // stood: true must become false, and false true.
    const bool shown = vm().Features().ViewFeature().ShowLayerNames();
    // Brings up the page with the check box first, so that the click lands on a visible widget.
    view->pageList()->setCurrentRow(2);
    QCheckBox* layerNames = view->flagBox("ShowLayerNames");
    QTest::mouseClick(layerNames, Qt::LeftButton, {}, QPoint(6, layerNames->height() / 2));
    EXPECT_EQ(vm().Features().ViewFeature().ShowLayerNames(), !shown) << "in force while the dialog is open";
    EXPECT_EQ(AppPreferencesStorage::Load().ShowLayerNames, !shown) << "and stored";

    // The auto-save list, and a theme from its button.
    view->autoSaveBox()->setCurrentIndex(3);
    // Emitted by hand because setCurrentIndex does not send activated, which Qt keeps for a choice
    // made by the user. Index 3 stands for 10 minutes.
    emit view->autoSaveBox()->activated(3);
    EXPECT_EQ(vm().AutoSaveMinutes(), 10);
    view->pageList()->setCurrentRow(0);
    QTest::mouseClick(view->themeButton("studio_light"), Qt::LeftButton);
    EXPECT_EQ(ThemeManager::Current().Key, "studio_light");
    EXPECT_FALSE(vm().Features().ViewFeature().IsDarkTheme());

    // The key boxes never show what is typed; the model keeps the plain text.
    view->pageList()->setCurrentRow(3);
    QLineEdit* key = view->aiBox("GeminiApiKey");
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    QTest::keyClicks(key, QStringLiteral("sk-TEST-123"));
    EXPECT_EQ(view->ViewModel()->Ai().AiField("GeminiApiKey"), "sk-TEST-123");
    auto* status = view->findChild<QLabel*>(QStringLiteral("AiProviderStatusText"));
    EXPECT_EQ(status->text().toStdString(),
              "Google Gemini key is set. Cloud provider is ready; the AI tools are enabled.");
    // Looks for the beginning of the key, so a label that shows a shortened form of it fails as
    // well.
    for (QLabel* label : view->findChildren<QLabel*>()) EXPECT_FALSE(label->text().contains("sk-TEST"));

    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    EXPECT_EQ(OpenView<PreferencesView>(), nullptr);

    // A fresh load, as the next start makes, sees the dialog's changes.
    const AppPreferencesData stored = AppPreferencesStorage::Load();
    EXPECT_EQ(stored.ShowLayerNames, !shown);
    EXPECT_EQ(stored.AutoSaveMinutes, 10);
    EXPECT_EQ(stored.ThemePreset, "studio_light");

    // The later tests of this run start from the settings this one found.
    vm().Features().ViewFeature().SetTheme(theme);
    // The setters bring the running view models back; the raw text is written last so that it
    // replaces whatever was stored in the meantime. If nothing was stored at the start, there is
    // no text to put back.
    vm().Features().ViewFeature().SetShowLayerNames(shown);
    vm().Features().AiSettings().SetGeminiApiKey("");
    if (before) SettingsStoreHost::Current()->Write(AppPreferencesStorage::SettingsKey, *before);
}

TEST_F(ApplicationDialogsUiTest, ThePanelWidthSliderSnapsAndReportsThroughTheModel) {
    ASSERT_TRUE(homeIsSet);
    Open("Ui.Preferences");
    PreferencesView* view = OpenView<PreferencesView>();
    ASSERT_NE(view, nullptr);
    QSlider* slider = view->panelWidthSlider();
    EXPECT_EQ(slider->minimum(), 140);
    EXPECT_EQ(slider->maximum(), 900);
    // A value between two steps: the slider is given 347 and the model must hold 350. The label is
    // compared with the model's own text, so it has to follow the snapped width.
    slider->setValue(347);
    EXPECT_EQ(view->ViewModel()->PanelWidth(), 350);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("PanelWidthLabel"))->text().toStdString(),
              view->ViewModel()->PanelWidthLabel());
    // The reset runs the other way, from the model to the control: the slider itself must move to
    // 280.
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("ResetLayoutButton")), Qt::LeftButton);
    EXPECT_EQ(slider->value(), 280);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("PreferencesStatusText"))->text(),
              QStringLiteral("Layout reset to the 280 px default."));
}

TEST_F(ApplicationDialogsUiTest, AboutShowsTheVersionAndThePlatformAndOkCloses) {
    ASSERT_TRUE(homeIsSet);
    Open("Ui.AboutZAMO");
    AboutDialogView* view = OpenView<AboutDialogView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("AboutVersion"))->text(), QStringLiteral("v0.1.0-alpha"));
#if defined(__linux__)
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("AboutPlatformHost"))->text(), QStringLiteral("Desktop (Linux)"));
#endif
    // The values differ from build to build, so just the form is checked: a number, a date and
    // time in UTC, then at least seven hex digits or the word unknown. The anchors rule out any
    // text before or after it.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral(
                        "^build\\.\\d+ \u00B7 \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2} UTC \u00B7 ([0-9a-f]{7,}|unknown)$"))
                    .match(view->findChild<QLabel*>(QStringLiteral("AboutBuildLabel"))->text())
                    .hasMatch());
    // The sentence under the title reads in the user's language.
    auto* description = view->findChild<QLabel*>(QStringLiteral("AboutDescription"));
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(description->text().startsWith(QStringLiteral("A high-performance, deterministic image editor")));
    // Switched while the dialog is open, so the label has to change its text in place; a text set
    // once at opening would stay English.
    vm().Features().Language().SetCurrentLanguage("de");
    QCoreApplication::processEvents();
    EXPECT_TRUE(description->text().startsWith(QStringLiteral("Ein schneller, deterministischer Bildeditor")))
        << description->text().toStdString();
    vm().Features().Language().SetCurrentLanguage("en");
    QTest::mouseClick(view->okButton(), Qt::LeftButton);
    EXPECT_EQ(OpenView<AboutDialogView>(), nullptr);
}

TEST_F(ApplicationDialogsUiTest, AShortcutBoundInTheDialogRunsItsCommandInTheWindow) {
    ASSERT_TRUE(homeIsSet);
    Open("Ui.KeyboardShortcuts_2");
    KeyboardShortcutsView* view = OpenView<KeyboardShortcutsView>();
    ASSERT_NE(view, nullptr);
    // Narrows the list before the search for the row; the loop then goes by the command stored in
    // the item, not by the text shown.
    QTest::keyClicks(view->filterBox(), QStringLiteral("new layer"));
    QListWidget* list = view->shortcutsList();
    QWidget* row = nullptr;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString().startsWith(QStringLiteral("NewLayerCommand")))
            row = list->itemWidget(list->item(i));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row->findChild<QPushButton*>(QStringLiteral("ChangeButton")), Qt::LeftButton);
    ASSERT_TRUE(view->ViewModel()->IsCapturing());
    // A bare modifier waits; the window's Ctrl+S is captured, not run. Keys go
    // to the dialog's own focus: on a busy machine the window may still hold
    // the application's.
    QWidget* focus = view->focusWidget() ? view->focusWidget() : view;
    QTest::keyClick(focus, Qt::Key_Shift);
    EXPECT_TRUE(view->ViewModel()->IsCapturing());
    // Escape has two meanings here: during a capture it ends the capture and leaves the dialog
    // open, and while browsing it closes the dialog, as checked further down.
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(view->ViewModel()->IsCapturing());
    EXPECT_EQ(view->statusText()->text(), QStringLiteral("Binding cancelled."));
    EXPECT_NE(OpenView<KeyboardShortcutsView>(), nullptr) << "Escape in a capture does not close the dialog";

    // The row is looked up again because a widget pointer from before the cancelled capture would
    // dangle if the list had been rebuilt.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString().startsWith(QStringLiteral("NewLayerCommand")))
            row = list->itemWidget(list->item(i));
    QTest::mouseClick(row->findChild<QPushButton*>(QStringLiteral("ChangeButton")), Qt::LeftButton);
    focus = view->focusWidget() ? view->focusWidget() : view;
    QTest::keyClick(focus, Qt::Key_F9);
    EXPECT_EQ(view->statusText()->text(), QStringLiteral("Bound to F9."));
    // Shortcut keys carry a NUL after the command's name. It is added as a one-character string
    // because a NUL written inside the literal would end the text there and be lost.
    const std::string key = "NewLayerCommand" + std::string(1, '\0');
    EXPECT_EQ(vm().Shortcuts().GetEffectiveShortcut(key), "F9");
    const auto stored = AppPreferencesStorage::Load().CustomShortcuts;
    // Tells a missing entry from a wrong one: the dereference on the next line needs the entry to
    // be there.
    ASSERT_TRUE(stored && stored->Find(key));
    EXPECT_EQ(**stored->Find(key), "F9");
    // The keys stay on the row just bound, not on Reset All below the list,
    // where the next Space would drop every custom shortcut.
    focus = view->focusWidget() ? view->focusWidget() : view;
    EXPECT_NE(focus, view->findChild<QPushButton*>(QStringLiteral("ResetAllButton")));
    EXPECT_TRUE(list->isAncestorOf(focus));
    // Space presses the focused button. If that is the row's Change button a capture begins, and
    // Escape ends it, so the binding must still be F9 in both cases.
    QTest::keyClick(focus, Qt::Key_Space);
    if (view->ViewModel()->IsCapturing()) QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_EQ(vm().Shortcuts().GetEffectiveShortcut(key), "F9");

    // Escape while browsing closes; F9 on the canvas now adds a layer.
    focus = view->focusWidget() ? view->focusWidget() : view;
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_EQ(OpenView<KeyboardShortcutsView>(), nullptr);
    const std::shared_ptr<EngineService> active = vm().ActiveEngine();
    ASSERT_NE(active, nullptr);
    const size_t layers = active->Engine().GetDocument().Layers.size();
    // Deletes the closed dialog now, and the next line takes the focus from any remaining widget,
    // so that F9 is handled as a shortcut of the window and not as typing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (QWidget* typing = QApplication::focusWidget()) typing->clearFocus();
    QTest::keyClick(runtime_->Window(), Qt::Key_F9);
    QCoreApplication::processEvents();
    EXPECT_EQ(active->Engine().GetDocument().Layers.size(), layers + 1);
    EXPECT_EQ(vm().StatusMessage(), "Layer added");
    // Custom shortcuts are stored, so a binding left here would change which keys the following
    // tests find.
    vm().Shortcuts().ResetAllCustomShortcuts();
}

// The Change\u2026 button of the row of this command, in the list as shown.
QPushButton* ChangeButtonOf(KeyboardShortcutsView& view, const QString& command) {
    QListWidget* list = view.shortcutsList();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == command + QChar(0))
            return list->itemWidget(list->item(i))->findChild<QPushButton*>(QStringLiteral("ChangeButton"));
    return nullptr;
}

// Change\u2026 on the command's row, then the key.
void BindInDialog(KeyboardShortcutsView& view, const char* command, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QPushButton* change = ChangeButtonOf(view, QString::fromLatin1(command));
    ASSERT_NE(change, nullptr) << command;
    QTest::mouseClick(change, Qt::LeftButton);
    // The focus is read after the click, as the click decides which widget receives the captured
    // key.
    QTest::keyClick(view.focusWidget() ? view.focusWidget() : &view, key, modifiers);
}

// A key bound to a second command goes to it: the status says the new
// binding wins, and it does, in the window and after a restart.
TEST_F(ApplicationDialogsUiTest, AKeyBoundAgainRunsTheCommandBoundLast) {
    ASSERT_TRUE(homeIsSet);
    Open("Ui.KeyboardShortcuts_2");
    KeyboardShortcutsView* view = OpenView<KeyboardShortcutsView>();
    ASSERT_NE(view, nullptr);
    BindInDialog(*view, "NewLayerCommand", Qt::Key_F9);
    // The second binding takes F9 from New Layer, so the order of these two calls decides which
    // command the key must run.
    BindInDialog(*view, "DuplicateLayerCommand", Qt::Key_F9);
    EXPECT_TRUE(view->statusText()->text().contains(QStringLiteral("is already used by")))
        << view->statusText()->text().toStdString();
    const std::string newLayer = "NewLayerCommand" + std::string(1, '\0');
    const std::string duplicate = "DuplicateLayerCommand" + std::string(1, '\0');
    EXPECT_EQ(vm().Shortcuts().GetEffectiveShortcut(duplicate), "F9");
    EXPECT_EQ(vm().Shortcuts().GetEffectiveShortcut(newLayer), "Ctrl+Shift+N") << "New Layer has its own key back";
    const auto stored = AppPreferencesStorage::Load().CustomShortcuts;
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->Find(duplicate));
    // The loser's entry has to be gone from the stored shortcuts, not just outvoted in memory;
    // otherwise two commands would claim F9 when they are loaded again.
    EXPECT_FALSE(stored->Find(newLayer)) << "the next start runs what this one does";

    QTest::keyClick(view->focusWidget() ? view->focusWidget() : view, Qt::Key_Escape);
    ASSERT_EQ(OpenView<KeyboardShortcutsView>(), nullptr);
    const std::shared_ptr<EngineService> active = vm().ActiveEngine();
    ASSERT_NE(active, nullptr);
    // A reference to the live document, so its layer count can be read again after the key press.
    const Document& document = active->Engine().GetDocument();
    const size_t layers = document.Layers.size();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (QWidget* typing = QApplication::focusWidget()) typing->clearFocus();
    QTest::keyClick(runtime_->Window(), Qt::Key_F9);
    QCoreApplication::processEvents();
    ASSERT_EQ(document.Layers.size(), layers + 1);
    // The count alone cannot tell the commands apart, since New Layer would add one layer too; the
    // status names the one that ran.
    EXPECT_EQ(vm().StatusMessage(), "Layer duplicated");
    vm().Shortcuts().ResetAllCustomShortcuts();
}

// The keys the window answers itself (the HUD colour picker's Shift+Alt+C)
// follow the user's bindings as the menus' gestures do.
TEST_F(ApplicationDialogsUiTest, TheWindowsOwnKeysFollowTheUsersBindings) {
    ASSERT_TRUE(homeIsSet);
    const std::shared_ptr<EngineService> active = vm().ActiveEngine();
    ASSERT_NE(active, nullptr);
    // Presses a key in the main window as if nobody were typing: closed dialogs are deleted first
    // and the focus is cleared, so no text field can take the key.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (QWidget* typing = QApplication::focusWidget()) typing->clearFocus();
        QTest::keyClick(runtime_->Window(), key, modifiers);
        QCoreApplication::processEvents();
    };
    // Runs one edit in a freshly opened dialog and closes it again, so that the next key press
    // reaches the window and not the dialog.
    const auto inDialog = [&](const std::function<void(KeyboardShortcutsView&)>& edit) {
        Open("Ui.KeyboardShortcuts_2");
        KeyboardShortcutsView* view = OpenView<KeyboardShortcutsView>();
        ASSERT_NE(view, nullptr);
        edit(*view);
        QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("CloseButton")), Qt::LeftButton);
        ASSERT_EQ(OpenView<KeyboardShortcutsView>(), nullptr);
    };
    ColorsViewModel& colours = vm().Features().ColorsFeature();
    const Qt::KeyboardModifiers shiftAlt = Qt::ShiftModifier | Qt::AltModifier;

    inDialog([](KeyboardShortcutsView& view) {
        BindInDialog(view, "NewLayerCommand", Qt::Key_C, Qt::ShiftModifier | Qt::AltModifier);
    });
    // Counted after the binding was made, so the difference comes from the key press alone.
    const size_t layers = active->Engine().GetDocument().Layers.size();
    press(Qt::Key_C, shiftAlt);
    EXPECT_EQ(active->Engine().GetDocument().Layers.size(), layers + 1) << "the key runs the command bound to it";
    // The picker must stay shut as well: a window that handled its own key in addition to the
    // bound command would pass the layer check.
    EXPECT_FALSE(colours.IsHudColorPickerOpen());

    inDialog([](KeyboardShortcutsView& view) {
        // The reset comes first to take Shift+Alt+C away from New Layer again; the key then
        // belongs to neither command, and the press below must leave the picker closed.
        QTest::mouseClick(view.resetAllButton(), Qt::LeftButton);
        BindInDialog(view, "OpenHudColorPickerCommand", Qt::Key_F10);
    });
    press(Qt::Key_C, shiftAlt);
    EXPECT_FALSE(colours.IsHudColorPickerOpen()) << "the picker moved to F10";
    press(Qt::Key_F10, {});
    EXPECT_TRUE(colours.IsHudColorPickerOpen());
    // Closed between the steps, or the last check would see the picker that F10 opened.
    colours.CloseHudColorPicker();
    vm().Shortcuts().ResetAllCustomShortcuts();
    press(Qt::Key_C, shiftAlt);
    EXPECT_TRUE(colours.IsHudColorPickerOpen()) << "reset, the picker has its own key back";
    colours.CloseHudColorPicker();
}

// The Shortcuts page's reference names the keys the window answers to:
// each command's key is its menu gesture, each tool letter the one the
// Tools menu gives that tool.
TEST_F(ApplicationDialogsUiTest, TheShortcutReferenceNamesTheKeysTheWindowRuns) {
    ASSERT_TRUE(homeIsSet);
    const std::vector<CommandSearchEntry>& entries = vm().Shortcuts().GetShortcutEntries();
    // A tool without an entry gives "none", which matches no real key and so shows up in the
    // failure text. It is built as a std::string because both returns of the lambda must have the
    // same type.
    const auto toolKey = [&](const std::string& tool) {
        for (const CommandSearchEntry& entry : entries)
            if (entry.Command == "SelectToolCommand" && entry.Parameter == tool) return entry.Gesture;
        return std::string("none");
    };
    // Rows that stand for several tools at once, listed in the order of the description, because
    // the keys are joined in that order.
    const std::map<std::string, std::vector<std::string>> tools{
        {"Rect / Lasso / Magic wand selection", {"Select", "Lasso", "MagicWand"}},
        {"Move / Eyedropper / Pen", {"Move", "Eyedropper", "Pen"}},
        {"Brush / Eraser / Fill / Gradient / Text", {"Brush", "Eraser", "FloodFill", "Gradient", "Text"}},
    };
    for (const ShortcutEntry& row : PreferencesViewModel::Shortcuts()) {
        if (const auto it = tools.find(row.Description); it != tools.end()) {
            std::string keys;
            // Tools with the gestures A, B and C give "A / B / C"; the separator is left out
            // before the first.
            for (const std::string& tool : it->second) keys += (keys.empty() ? "" : " / ") + toolKey(tool);
            EXPECT_EQ(row.Keys, keys) << row.Description;
            continue;
        }
        // Other rows need one command whose gesture, once normalised, equals the row's text. The
        // row itself is not normalised, so a reference written in another form, such as with its
        // modifiers in a different order, fails.
        EXPECT_TRUE(std::any_of(
            entries.begin(), entries.end(),
            [&](const CommandSearchEntry& entry) { return ShortcutGestures::Normalize(entry.Gesture) == row.Keys; }))
            << row.Keys << " " << row.Description;
    }
}

}  // namespace
}  // namespace zamo
