/*
 * Builds the preferences dialog and the shortcut editor without a runtime, over a record,
 * callbacks and a shortcut table that live in the test, with German as the language. Widgets are
 * found by object name and driven directly, then the text shown is compared with what reached the
 * record or a callback. The rule behind the preference checks is that words on screen are
 * translated while stored values keep their fixed names. The Qt application has to exist before a
 * widget is made, so each test ensures it first.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/QtTestApplication.h"
#include "app/preferences/KeyboardShortcutsView.h"
#include "app/preferences/PreferencesView.h"
#include "shell/i18n/I18nService.h"
#include "shell/preferences/KeyboardShortcutsViewModel.h"
#include "shell/preferences/PreferencesViewModel.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

// A dialog over this record, in a window of its own that fits the screen.
PreferencesInputs Inputs(std::shared_ptr<AppPreferencesData> prefs) {
    // The callbacks give fixed answers: a panel width is accepted as it is and a layout reset
    // succeeds. The record is shared with the caller, so a test can read in it what the model
    // changed.
    PreferencesInputs in;
    in.PanelWidth = 280;
    in.ApplyPanelWidth = [](double width) { return width; };
    in.ResetLayout = [] { return true; };
    in.WindowSize = [] { return WindowSizeFacts{1280, 800, true}; };
    in.Preferences = std::move(prefs);
    return in;
}

// The font family box shows each family's name in the user's language, and
// choosing one stores the name the preferences file knows.
TEST(PreferencesViewTest, TheFontFamiliesReadInTheLanguageAndStoreTheirOwnNames) {
    QtTestApplication::Ensure();
    const test::ScopedLanguage language("de");
    auto prefs = std::make_shared<AppPreferencesData>();
    prefs->UiFontFamily = "Serif";
    int saves = 0;
    PreferencesInputs in = Inputs(prefs);
    // Counts how often the model hands the record on, so that a choice saved twice would show.
    in.ApplyPreferences = [&saves](const AppPreferencesData&) { ++saves; };
    auto model = std::make_shared<PreferencesViewModel>(std::move(in));
    {
        PreferencesView view(model);
        auto* box = view.findChild<QComboBox*>(QStringLiteral("FontFamilyBox"));
        ASSERT_NE(box, nullptr);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
        EXPECT_EQ(shown, (QStringList{QString::fromUtf8("Systemstandard"), QStringLiteral("Serifenlos"),
                                      QStringLiteral("Serifen"), QStringLiteral("Festbreite")}));
        EXPECT_EQ(box->currentText(), QStringLiteral("Serifen")) << "the stored family is the one shown";
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is emitted by hand after the index is set.
        box->setCurrentIndex(3);
        emit box->activated(3);
        // Index 3 is shown as "Festbreite", yet the record gets "Monospace".
        EXPECT_EQ(prefs->UiFontFamily, "Monospace");
        EXPECT_EQ(saves, 1);
    }
}

// Everything the dialog shows reads in the user's language: the theme
// names, the hold-key modifiers (which keep their stored names), the keys
// of the shortcut reference and the renderer summary.
TEST(PreferencesViewTest, ThemesModifiersKeysAndTheSummaryReadInTheLanguage) {
    QtTestApplication::Ensure();
    const test::ScopedLanguage language("de");
    auto prefs = std::make_shared<AppPreferencesData>();
    // Stays empty until the callback runs, which tells a record that was never applied from one
    // holding defaults.
    std::optional<AppPreferencesData> applied;
    PreferencesInputs in = Inputs(prefs);
    in.ApplyPreferences = [&applied](const AppPreferencesData& record) { applied = record; };
    // The summary arrives in English and the view has to translate it. The backend name and the
    // zoom mode pass through unchanged, as the text expected at the end shows.
    in.PerformanceSummary = [] { return std::string("Preview backend: Cpu. Canvas: 40 x 30 px. Zoom: 2x (Fit)."); };
    auto model = std::make_shared<PreferencesViewModel>(std::move(in));
    PreferencesView view(model);

    EXPECT_EQ(view.themeButton("dark")->text(), QStringLiteral("Dunkel"));
    EXPECT_EQ(view.themeButton("studio_light")->text(), QStringLiteral("Studio Hell"));

    auto* eyedropper = view.findChild<QComboBox*>(QStringLiteral("TemporaryTool_Eyedropper"));
    ASSERT_NE(eyedropper, nullptr);
    QStringList modifiers;
    for (int i = 0; i < eyedropper->count(); ++i) modifiers << eyedropper->itemText(i);
    EXPECT_EQ(modifiers, (QStringList{QStringLiteral("Strg/Cmd"), QStringLiteral("Alt"), QStringLiteral("Umschalt"),
                                      QStringLiteral("Keine")}));
    // The record names no hold-key tools, so Alt is the eyedropper's default.
    EXPECT_EQ(eyedropper->currentText(), QStringLiteral("Alt"));
    eyedropper->setCurrentIndex(3);
    emit eyedropper->activated(3);
    // Both optionals are checked before they are read: the applied record itself and the tool list
    // inside it.
    ASSERT_TRUE(applied && applied->TemporaryTools);
    // Changing one tool stores the list with both entries; the eyedropper is the second.
    ASSERT_EQ(applied->TemporaryTools->size(), 2u);
    EXPECT_EQ((*applied->TemporaryTools)[1]->Modifier, "None") << "stored by its own name";

    QStringList texts;
    for (QLabel* label : view.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Strg+Umschalt+S")));
    EXPECT_TRUE(texts.contains(QStringLiteral("B / E / F / G / V")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("PerformanceSummary"))->text(),
              QStringLiteral("Vorschau-Backend: Cpu. Arbeitsfläche: 40 x 30 px. Zoom: 2x (Fit)."));
}

// The shortcut editor names the keys it binds as the rows and the menus do.
TEST(KeyboardShortcutsViewTest, TheStatusNamesTheKeysInTheLanguage) {
    QtTestApplication::Ensure();
    const test::ScopedLanguage language("de");
    const CommandSearchEntry save{"Speichern", "Datei", "SaveDocumentCommand", "", "Ctrl+S"};
    const CommandSearchEntry open{"\xC3\x96ffnen", "Datei", "OpenFileCommand", "", "Ctrl+O"};
    CustomShortcutTable table;
    // The rows follow this order: row 0 is the save command and row 1 the open command.
    table.SetDispatchIndex({save, open});
    ShortcutEditorHooks hooks;
    // The hooks capture the table by reference and all work on that one table, so a gesture set
    // through one is seen by the others. The table is declared before the model and the view and
    // so outlives them.
    hooks.Entries = [&] { return table.DispatchIndex(); };
    hooks.EffectiveShortcut = [&](std::string_view key) { return table.Effective(key); };
    hooks.IsCustomized = [&](std::string_view key) { return table.IsCustomized(key); };
    hooks.SetCustomShortcut = [&](std::string_view key, std::string_view gesture) { return table.Set(key, gesture); };
    hooks.ResetCustomShortcut = [&](std::string_view key) { return table.Reset(key); };
    hooks.ResetAllCustomShortcuts = [&] { table.ResetAll(); };
    auto model = std::make_shared<KeyboardShortcutsViewModel>();
    model->Attach(hooks);
    KeyboardShortcutsView view(model);
    view.show();
    // Rebinds one row as a user would: click its Change button, then press the keys on whichever
    // widget has taken the focus, or on the view if none has. The result is the status line after
    // that.
    const auto bind = [&](int row, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QListWidget* list = view.shortcutsList();
        QTest::mouseClick(list->itemWidget(list->item(row))->findChild<QPushButton*>(QStringLiteral("ChangeButton")),
                          Qt::LeftButton);
        QTest::keyClick(view.focusWidget() ? view.focusWidget() : &view, key, modifiers);
        return view.statusText()->text();
    };
    EXPECT_EQ(bind(0, Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier),
              QStringLiteral("Belegt mit Strg+Umschalt+F9."));
    // Row 0 already holds this gesture, so row 1 gets a warning instead of "Belegt mit". Only the
    // start is compared, up to the translated key names.
    EXPECT_TRUE(bind(1, Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier)
                    .startsWith(QStringLiteral("\u26A0 Strg+Umschalt+F9 ")));
    // This status opens with the keys themselves, so the prefix is enough to show that they are
    // translated here too.
    EXPECT_TRUE(bind(1, Qt::Key_K, Qt::ControlModifier).startsWith(QStringLiteral("Strg+K ")));
}

}  // namespace
}  // namespace zamo
