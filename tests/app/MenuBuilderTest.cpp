/*
 * Fills bare menus from entry descriptions and checks how each QAction stays tied to the view
 * model properties and commands that the descriptions name as strings. The tests work from both
 * ends, triggering actions and calling setters, and read the other end straight away without
 * running the event loop, so updates have to arrive synchronously. Actions are fetched by
 * position, so the order of the entries in each Populate call matters.
 */
#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include "app/MenuBuilder.h"
#include "QtTestApplication.h"
#include "shell/I18nService.h"
#include "shell/MainViewModel.h"
#include "shell/MemorySettingsStore.h"
#include "shell/SettingsStoreHost.h"

namespace zamo {
namespace {

using namespace MenuEntries;

class MenuBuilderTest : public ::testing::Test {
protected:
    MenuBuilderTest() {
        QtTestApplication::Ensure();
        SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
        I18nService::Instance().Initialize("en");
        viewModel = std::make_unique<MainViewModel>();
    }
    std::unique_ptr<MainViewModel> viewModel;
};

TEST_F(MenuBuilderTest, CheckItemsBindBothWays) {
    QMenu menu;
    MenuBuilder::Populate(&menu, {Check("Menu.View", "RulersEnabled", "Ctrl+R"), Check("Menu.View", "NoSuchFlag")},
                          *viewModel);
    QAction* rulers = menu.actions().at(0);
    EXPECT_TRUE(rulers->isCheckable());
    EXPECT_EQ(rulers->isChecked(), viewModel->RulersEnabled());
    rulers->trigger();
    EXPECT_EQ(viewModel->RulersEnabled(), rulers->isChecked());
    viewModel->SetRulersEnabled(!viewModel->RulersEnabled());
    EXPECT_EQ(rulers->isChecked(), viewModel->RulersEnabled());
    // The entry was described with Ctrl+R, yet the QAction must carry no shortcut of its own, so
    // Qt does not handle the gesture through this action.
    EXPECT_TRUE(rulers->shortcut().isEmpty());
    // A flag the view model does not have leaves the entry disabled.
    EXPECT_FALSE(menu.actions().at(1)->isEnabled());
}

TEST_F(MenuBuilderTest, RadioMarksComeBackFromTheViewModel) {
    QMenu menu;
    MenuBuilder::Populate(&menu, {Radio("Menu.View", "Group", "RulersEnabled", "TogglePanelCommand", "Brushes")},
                          *viewModel);
    QAction* radio = menu.actions().at(0);
    // Starting from false makes the two marks differ: trigger() flips the checkable action to
    // checked, while TogglePanelCommand moves the Brushes panel and leaves RulersEnabled alone, so
    // the entry has to fall back to unchecked.
    viewModel->SetRulersEnabled(false);
    const std::string zone = viewModel->GetPanelZone("Brushes");
    radio->trigger();
    // The command ran with its parameter, and Qt's own toggle was undone.
    EXPECT_NE(viewModel->GetPanelZone("Brushes"), zone);
    EXPECT_FALSE(radio->isChecked());
    viewModel->SetRulersEnabled(true);
    EXPECT_TRUE(radio->isChecked());
}

TEST_F(MenuBuilderTest, VisibilityAndCapabilities) {
    QMenu menu;
    MenuBuilder::Populate(&menu,
                          {Item("Ui.Exit", "ToggleRulersCommand").Needs(HostCapability::AppExit),
                           Item("Ui.Save", "ToggleGridCommand").Visible("RulersEnabled"), Separator("RulersEnabled"),
                           LiteralItem("Notes & more\xE2\x80\xA6", "ToggleGuidesCommand")},
                          *viewModel);
    // The desktop grants every capability, so a view model without the flag shows the entry.
    EXPECT_TRUE(menu.actions().at(0)->isVisible());
    // Entries 1 and 2, the item and the separator, both name RulersEnabled as their visibility
    // flag, so this one setter hides both and the next call brings them back.
    viewModel->SetRulersEnabled(false);
    EXPECT_FALSE(menu.actions().at(1)->isVisible());
    EXPECT_FALSE(menu.actions().at(2)->isVisible());
    viewModel->SetRulersEnabled(true);
    EXPECT_TRUE(menu.actions().at(1)->isVisible());
    EXPECT_TRUE(menu.actions().at(2)->isSeparator());
    // A literal keeps its text in every language.
    I18nService::Instance().SetLanguage("fr");
    // Qt reads a single & in action text as a mnemonic marker, so the literal's "Notes & more…"
    // has to be stored with the ampersand doubled.
    EXPECT_EQ(menu.actions().at(3)->text(), QStringLiteral("Notes && more…"));
    EXPECT_EQ(menu.actions().at(0)->text(), QStringLiteral("Quitter"));
    I18nService::Instance().SetLanguage("en");
}

}  // namespace
}  // namespace zamo
