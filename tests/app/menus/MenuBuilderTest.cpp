/*
 * Fills menus from entry lists through MenuBuilder and checks that the resulting actions and a
 * MainViewModel stay in step. Control runs both ways: a test triggers an action and reads the view
 * model, or changes the view model and reads the action that is already in the menu. Tests over a
 * whole menu bar walk its actions and pick entries out by the dynamic properties the builder puts
 * on them, such as command, parameter and text key. Settings store and language belong to the
 * process and not to a test, so the fixture sets both again each time, before it creates the view
 * model.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/menus/MenuBuilder.h"
#include "app/mvvm/ViewModelBinding.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

using namespace MenuEntries;

class MenuBuilderTest : public ::testing::Test {
protected:
    // The order matters. Qt widgets need an application object before the first of them is built,
    // and the store and the language are in place before the view model exists, so whatever it
    // reads while being constructed comes from an empty in-memory store and English texts, not
    // from what an earlier test left behind.
    MenuBuilderTest() {
        QtTestApplication::Ensure();
        SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
        I18nService::Instance().Initialize("en");
        viewModel = std::make_unique<MainViewModel>();
    }
    // A member of the fixture, so it outlives the menus: those are locals of the test bodies, and
    // their actions are bound to this object.
    std::unique_ptr<MainViewModel> viewModel;
};

// The second entry names a property that does not exist; it is built along with the first to show
// that a bad name costs only its own entry.
TEST_F(MenuBuilderTest, CheckItemsBindBothWays) {
    QMenu menu;
    MenuBuilder::Populate(&menu, {Check("Menu.View", "RulersEnabled", "Ctrl+R"), Check("Menu.View", "NoSuchFlag")},
                          *viewModel);
    QAction* rulers = menu.actions().at(0);
    EXPECT_TRUE(rulers->isCheckable());
    EXPECT_EQ(rulers->isChecked(), viewModel->Features().ViewFeature().Aids().RulersEnabled());
    rulers->trigger();
    EXPECT_EQ(viewModel->Features().ViewFeature().Aids().RulersEnabled(), rulers->isChecked());
    // So far the change came from the menu. Here the flag is set directly and no action is
    // triggered, so the mark can follow only through the binding.
    viewModel->Features().ViewFeature().Aids().SetRulersEnabled(
        !viewModel->Features().ViewFeature().Aids().RulersEnabled());
    EXPECT_EQ(rulers->isChecked(), viewModel->Features().ViewFeature().Aids().RulersEnabled());
    // The entry was declared with Ctrl+R, yet the action carries no shortcut of its own, so Qt
    // does not fire it from the keyboard through the menu.
    EXPECT_TRUE(rulers->shortcut().isEmpty());
    // A flag the view model does not have leaves the entry disabled.
    EXPECT_FALSE(menu.actions().at(1)->isEnabled());
}

TEST_F(MenuBuilderTest, RadioMarksComeBackFromTheViewModel) {
    QMenu menu;
    // The mark is read from RulersEnabled while the command moves the Brushes panel. The two have
    // nothing to do with each other, so running the command cannot move the mark. Triggering a
    // checkable action makes Qt check it, and the flag is still false at that moment, so the
    // builder has to take the mark off again.
    MenuBuilder::Populate(&menu, {Radio("Menu.View", "Group", "RulersEnabled", "TogglePanelCommand", "Brushes")},
                          *viewModel);
    QAction* radio = menu.actions().at(0);
    viewModel->Features().ViewFeature().Aids().SetRulersEnabled(false);
    const std::string zone = viewModel->Features().DockFeature().GetPanelZone("Brushes");
    radio->trigger();
    // The command ran with its parameter, and Qt's own toggle was undone.
    EXPECT_NE(viewModel->Features().DockFeature().GetPanelZone("Brushes"), zone);
    EXPECT_FALSE(radio->isChecked());
    viewModel->Features().ViewFeature().Aids().SetRulersEnabled(true);
    EXPECT_TRUE(radio->isChecked());
}

TEST_F(MenuBuilderTest, VisibilityAndCapabilities) {
    QMenu menu;
    MenuBuilder::Populate(
        &menu,
        {Item("Ui.Exit", "ToggleRulersCommand").Needs(HostCapability::AppExit),
         Item("Ui.Save", "ToggleGridCommand").Visible(Condition::IsArtboardDocument),
         Separator(Condition::IsArtboardDocument), LiteralItem("Notes & more\xE2\x80\xA6", "ToggleGuidesCommand")},
        *viewModel);
    // The desktop grants every capability.
    EXPECT_TRUE(menu.actions().at(0)->isVisible());
    // The menu is not populated again between these steps: the same actions, the separator
    // included, are hidden and shown as the property changes.
    viewModel->SetIsArtboardDocument(false);
    EXPECT_FALSE(menu.actions().at(1)->isVisible());
    EXPECT_FALSE(menu.actions().at(2)->isVisible());
    viewModel->SetIsArtboardDocument(true);
    EXPECT_TRUE(menu.actions().at(1)->isVisible());
    EXPECT_TRUE(menu.actions().at(2)->isSeparator());
    // A literal keeps its text in every language.
    const test::ScopedLanguage language("fr");
    // The ampersand comes out doubled because Qt reads a single one in an action's text as the
    // mark of a mnemonic. The first entry was made from a text key, so the same switch of language
    // does change it.
    EXPECT_EQ(menu.actions().at(3)->text(), QStringLiteral("Notes && more…"));
    EXPECT_EQ(menu.actions().at(0)->text(), QStringLiteral("Quitter"));
}

// An entry that needs what the host cannot do is not shown: the browser
// grants none of the five capabilities.
TEST_F(MenuBuilderTest, EntriesNeedingWhatTheHostLacksAreHidden) {
    const HostCapability needs[] = {HostCapability::ModalHost, HostCapability::Encryption,
                                    HostCapability::LinkedResource, HostCapability::FolderOutput,
                                    HostCapability::AppExit};
    std::vector<MenuEntry> entries;
    // The entries share one text and one command and differ only in the capability they need, so
    // nothing else can explain a difference in visibility.
    for (HostCapability capability : needs) entries.push_back(Item("Ui.Exit", "ToggleRulersCommand").Needs(capability));
    MainViewModel browser;
    // Set before Populate runs, so this menu is built under the browser's capabilities from the
    // start, while the fixture's view model keeps those of the desktop.
    browser.Capabilities().Allowed = EditorCapabilities::Browser();
    QMenu onDesktop, inBrowser;
    MenuBuilder::Populate(&onDesktop, entries, *viewModel);
    MenuBuilder::Populate(&inBrowser, entries, browser);
    // Actions stand in the order of the entries, so one index serves the capability and both
    // menus.
    for (size_t i = 0; i < std::size(needs); ++i) {
        SCOPED_TRACE(std::string(HostCapabilityFlag(needs[i])));
        EXPECT_TRUE(onDesktop.actions().at(static_cast<qsizetype>(i))->isVisible());
        EXPECT_FALSE(inBrowser.actions().at(static_cast<qsizetype>(i))->isVisible());
    }
}

// Reduces one level of a menu to a list of strings, with "-" for a separator, so that a whole menu
// can be compared at once. A submenu counts only by its own text.
QStringList Texts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

TEST_F(MenuBuilderTest, WorkspaceSubmenuIsReadAtEveryOpening) {
    QMenu window;
    MenuBuilder::Populate(&window, {MainMenus::WorkspaceSubmenu()}, *viewModel);
    QAction* item = window.actions().at(0);
    EXPECT_EQ(item->objectName(), QStringLiteral("WindowMenuWorkspace"));
    QMenu* workspace = item->menu();
    QStringList expected;
    for (const std::string& name : viewModel->Features().DockFeature().Workspaces().GetWorkspacePresetNames())
        expected << QString::fromStdString(name);
    ASSERT_FALSE(expected.isEmpty());
    expected << QStringLiteral("-") << QStringLiteral("Save Current As…");
    // The submenu is already filled when Populate returns, as no aboutToShow has been sent yet.
    // With a new store there is no preset of the user's own, so the list ends with the save entry
    // and has no Delete.
    EXPECT_EQ(Texts(workspace), expected);

    // A preset of the user's own appears at the next opening, with Delete.
    ASSERT_TRUE(viewModel->Features().DockFeature().Workspaces().SaveWorkspacePreset("Mine"));
    // Sending the signal by hand stands in for opening the menu, which is when the presets are
    // read again. Delete is looked up only afterwards, since it did not exist before.
    emit workspace->aboutToShow();
    QAction* remove = workspace->actions().last();
    ASSERT_NE(remove->menu(), nullptr);
    EXPECT_EQ(remove->text(), QStringLiteral("Delete"));
    EXPECT_EQ(Texts(remove->menu()), QStringList{QStringLiteral("Mine")});
    EXPECT_TRUE(Texts(workspace).contains(QStringLiteral("Mine")));
    // Opening the Delete submenu does not rebuild its parent.
    emit remove->menu()->aboutToShow();
    EXPECT_EQ(workspace->actions().last(), remove);
    // The entry's text is the preset it deletes. Once "Mine" is gone nothing deletable is left, so
    // at the next opening the last entry is a plain one without a submenu.
    remove->menu()->actions().at(0)->trigger();
    EXPECT_TRUE(viewModel->Features().DockFeature().Workspaces().GetDeletableWorkspacePresetNames().empty());
    emit workspace->aboutToShow();
    EXPECT_EQ(workspace->actions().last()->menu(), nullptr);
}

// Every action below `menu`, submenus' own entries included.
void Walk(const QMenu* menu, const std::function<void(QAction*)>& visit) {
    for (QAction* a : menu->actions()) {
        // An entry that opens a submenu is visited too, and before its children, so a visitor
        // interested only in commands has to test menu() itself.
        visit(a);
        if (a->menu()) Walk(a->menu(), visit);
    }
}

// Expects every top-level action of the bar to have a menu, because its menu goes to Walk without
// a test for null.
void WalkBar(const QMenuBar* bar, const std::function<void(QAction*)>& visit) {
    for (QAction* top : bar->actions()) {
        visit(top);
        Walk(top->menu(), visit);
    }
}

// Qt shows what follows a tab in a menu text as the shortcut column. Only the part before it is
// the label: "Save\tCtrl+S" gives "Save".
QString Header(const QAction* action) { return action->text().section('\t', 0, 0); }

TEST_F(MenuBuilderTest, EveryEntryReachesACommandOfTheViewModel) {
    for (MenuHost host : {MenuHost::MainWindow, MenuHost::EditorView}) {
        std::unique_ptr<QMenuBar> bar(MenuBuilder::BuildMenuBar(*viewModel, host, nullptr));
        std::vector<std::string> missing;
        WalkBar(bar.get(), [&](QAction* action) {
            const std::string command = action->property(MenuBuilder::CommandProperty).toString().toStdString();
            if (command.empty() || action->menu() || viewModel->FindCommand(command)) return;
            // Gathered instead of asserted one at a time, so that a failure prints all unreachable
            // entries of a host together, each with its header and command.
            missing.push_back(Header(action).toStdString() + " -> " + command);
        });
        EXPECT_EQ(missing, std::vector<std::string>{});
    }
}

TEST_F(MenuBuilderTest, LanguageMenuRelabelsEveryEntryAtOnce) {
    std::unique_ptr<QMenuBar> bar(MenuBuilder::BuildMenuBar(*viewModel, MenuHost::MainWindow, nullptr));
    std::map<std::string, QAction*> languages;
    WalkBar(bar.get(), [&](QAction* a) {
        // The language entries share one command; the parameter holds the language code and
        // becomes the key of the map.
        if (a->property(MenuBuilder::CommandProperty).toString() == "SwitchLanguageCommand")
            languages[a->property("zamoParameter").toString().toStdString()] = a;
    });
    ASSERT_EQ(languages.size(), 6u);
    EXPECT_TRUE(languages["en"]->isChecked());
    // English is current at the start and stands last here, so each step is a real change and the
    // loop ends in the language it began with.
    for (const char* code : {"de", "tr", "fr", "es", "it", "en"}) {
        languages[code]->trigger();
        ASSERT_EQ(I18nService::Instance().CurrentLanguage(), code);
        for (const auto& [other, action] : languages) EXPECT_EQ(action->isChecked(), other == code) << other;
        // Counts the entries compared. Without it the visitor would pass having checked nothing if
        // the key property were absent.
        int keyed = 0;
        WalkBar(bar.get(), [&](QAction* a) {
            const QString key = a->property(MenuBuilder::KeyProperty).toString();
            if (key.isEmpty()) return;
            ++keyed;
            EXPECT_EQ(Header(a), Binding::MenuText(I18nService::Instance().GetString(key.toStdString())))
                << code << " " << key.toStdString();
            // Every key the menus use is in the table of this language.
            EXPECT_NE(I18nService::Instance().GetString(key.toStdString()), key.toStdString()) << code;
        });
        EXPECT_GT(keyed, 250);
    }
}

// Entries whose header is a fixed English text (Calculations..., Notes...)
// show it in the language chosen too, and the language items keep their
// own names; they stayed English in every language.
TEST_F(MenuBuilderTest, FixedTextsFollowTheLanguage) {
    std::unique_ptr<QMenuBar> bar(MenuBuilder::BuildMenuBar(*viewModel, MenuHost::MainWindow, nullptr));
    // Looks for command and parameter together, because entries such as the languages share a
    // command. If nothing matches, the text stays empty and the comparison fails.
    const auto header = [&](const char* command, const char* parameter = "") {
        QString text;
        WalkBar(bar.get(), [&](QAction* a) {
            if (a->property(MenuBuilder::CommandProperty).toString() == command &&
                a->property("zamoParameter").toString() == parameter)
                text = Header(a);
        });
        return text.toStdString();
    };
    const struct {
        const char* Command;
        const char* Parameter;
        const char* English;
        const char* German;
    } cases[] = {
        {"OpenCalculationsDialogCommand", "", "Calculations\u2026", "Kanalberechnungen\u2026"},
        {"OpenNotesDialogCommand", "", "Notes\u2026", "Notizen\u2026"},
        {"OpenAdjustmentsDialogCommand", "hue_saturation", "Hue / Saturation\u2026", "Farbton / S\u00e4ttigung\u2026"},
        {"ApplySimpleImageFilterCommand", "invert", "Invert / Negative", "Umkehren / Negativ"},
        {"SwitchLanguageCommand", "en", "English", "English"},
    };
    // The bar was built in English, so German can appear only if existing actions are relabelled;
    // the switch back checks the other direction.
    test::ScopedLanguage language("de");
    for (const auto& c : cases) EXPECT_EQ(header(c.Command, c.Parameter), c.German) << c.Command;
    language.Switch("en");
    for (const auto& c : cases) EXPECT_EQ(header(c.Command, c.Parameter), c.English) << c.Command;
}

// Entries whose commands exist do their work in the view model.
TEST_F(MenuBuilderTest, EntriesRunTheirCommandsWithTheirParameters) {
    std::unique_ptr<QMenuBar> bar(MenuBuilder::BuildMenuBar(*viewModel, MenuHost::MainWindow, nullptr));
    auto entry = [&](const char* command, const char* parameter = "") {
        QAction* found = nullptr;
        WalkBar(bar.get(), [&](QAction* a) {
            if (a->property(MenuBuilder::CommandProperty).toString() == command &&
                a->property("zamoParameter").toString() == parameter)
                found = a;
        });
        // The fatal ASSERT macros return from a void function and cannot be used in a lambda that
        // returns a value, hence EXPECT here.
        EXPECT_NE(found, nullptr) << command << " " << parameter;
        return found;
    };
    const struct {
        const char* Parameter;
        ToolKind Tool;
    } tools[] = {{"Select", ToolKind::Select},
                 {"Pen", ToolKind::Pen},
                 {"Brush", ToolKind::Brush},
                 {"MagicWand", ToolKind::MagicWand},
                 {"PuppetWarp", ToolKind::PuppetWarp}};
    for (const auto& t : tools) {
        entry("SelectToolCommand", t.Parameter)->trigger();
        EXPECT_EQ(viewModel->Features().ToolsFeature().CurrentTool(), t.Tool) << t.Parameter;
    }
    // Toggled twice: once to see the state change, once to see it come back to where it started.
    const bool expanded = viewModel->Features().DockFeature().ToolboxColumn().IsToolboxExpanded();
    entry("ToggleToolboxExpandedCommand")->trigger();
    EXPECT_NE(viewModel->Features().DockFeature().ToolboxColumn().IsToolboxExpanded(), expanded);
    entry("ToggleToolboxExpandedCommand")->trigger();
    EXPECT_EQ(viewModel->Features().DockFeature().ToolboxColumn().IsToolboxExpanded(), expanded);
    // Menu parameters are text, and the command turns them into numbers: "25" becomes a spacing of
    // 25.0.
    entry("SetGridSpacingCommand", "25")->trigger();
    EXPECT_EQ(viewModel->Features().ViewFeature().GridSpacing(), 25.0);
    entry("SetSnapDistanceCommand", "5")->trigger();
    EXPECT_EQ(viewModel->Features().ViewFeature().Aids().SnapDistanceUnits(), 5.0);
    // Density radio marks follow the view model.
    entry("SetUiDensityCommand", "Compact")->trigger();
    EXPECT_TRUE(entry("SetUiDensityCommand", "Compact")->isChecked());
    EXPECT_FALSE(entry("SetUiDensityCommand", "Comfortable")->isChecked());
}

}  // namespace
}  // namespace zamo
