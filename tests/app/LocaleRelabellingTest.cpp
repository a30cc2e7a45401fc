#include <map>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "QtTestApplication.h"
#include "app/MainWindow.h"
#include "shell/I18nService.h"
#include "shell/MainViewModel.h"
#include "shell/MemorySettingsStore.h"
#include "shell/PanelTitles.h"
#include "shell/SettingsStoreHost.h"
#include "shell/ThemePreset.h"
#include "app/TitleBar.h"
#include "app/WorkspaceChrome.h"

namespace zamo {
namespace {

// One text a widget shows: where it sits (the object and which of its texts)
// and what it reads.
struct Shown {
    const QObject* owner;
    std::string slot;
    std::string text;
    std::string where;
};

std::string Describe(const QObject* object) {
    std::string name = object->metaObject()->className();
    if (!object->objectName().isEmpty()) name += " '" + object->objectName().toStdString() + "'";
    return name;
}

// A menu entry's text without its gesture and with "&&" read as "&".
std::string EntryText(QString text) {
    const auto tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) text.truncate(tab);
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return text.toStdString();
}

void CollectMenu(const QMenu* menu, std::vector<Shown>& out, std::set<const QMenu*>& seen) {
    if (!menu || !seen.insert(menu).second) return;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        out.push_back({action, "text", EntryText(action->text()), "menu entry"});
        CollectMenu(action->menu(), out, seen);
    }
}

// The texts of the window's frame: every menu and action (menu bar, toolbar
// and panel menus), the title bar's search box, the dock panel titles and the
// document tabs.
std::vector<Shown> Collect(const MainWindow& window) {
    std::vector<Shown> out;
    std::set<const QMenu*> menus;
    if (const QLineEdit* search = window.Chrome()->Title()->SearchBox())
        out.push_back({search, "placeholder", search->placeholderText().toStdString(), "title bar search"});
    for (const QToolButton* button : window.findChildren<QToolButton*>()) CollectMenu(button->menu(), out, menus);
    for (const QDockWidget* dock : window.findChildren<QDockWidget*>())
        out.push_back({dock, "title", dock->windowTitle().toStdString(), Describe(dock)});
    for (const QTabBar* tabs : window.findChildren<QTabBar*>())
        for (int i = 0; i < tabs->count(); ++i)
            out.push_back({tabs, "tab" + std::to_string(i), tabs->tabText(i).toStdString(), Describe(tabs)});
    for (const QAction* action : window.findChildren<QAction*>()) {
        if (action->isSeparator()) continue;
        out.push_back({action, "text", EntryText(action->text()), "action"});
        CollectMenu(action->menu(), out, menus);
    }
    // Theme presets are shown by their own names in every language.
    std::erase_if(out, [](const Shown& shown) {
        for (const ThemePreset* preset : ThemePresets::All())
            if (shown.text == preset->Label) return true;
        return false;
    });
    return out;
}

// The texts each language's table gives, by key; panel titles also in the
// form the dock shows them (without their leading pictograph).
using Table = std::map<std::string, std::string>;

Table Load(std::string_view code) {
    Table table;
    for (const auto& [key, value] : I18nService::Instance().LoadLanguageDictionary(code)) table[key] = value;
    return table;
}

std::vector<std::string> Forms(const std::string& text) {
    std::vector<std::string> forms{text};
    const std::string stripped = PanelTitles::StripLeadingPictograph(text);
    if (stripped != text) forms.push_back(stripped);
    return forms;
}

class LocaleRelabellingTest : public ::testing::Test {
protected:
    LocaleRelabellingTest() {
        QtTestApplication::Ensure();
        qputenv("ZAMO_NO_SPLASH", "1");
        SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
        I18nService::Instance().Initialize("en");
        viewModel = std::make_unique<MainViewModel>();
        window = std::make_unique<MainWindow>(*viewModel);
        window->show();
        // The window's own default size, whatever screen the test runs on.
        window->resize(1440, 900);
        QCoreApplication::processEvents();
    }
    ~LocaleRelabellingTest() override {
        window.reset();
        viewModel.reset();
        I18nService::Instance().SetLanguage("en");
    }

    std::unique_ptr<MainViewModel> viewModel;
    std::unique_ptr<MainWindow> window;
};

TEST_F(LocaleRelabellingTest, SwitchingLanguageRelabelsMenusSearchDockTitlesAndTabs) {
    const Table english = Load("en");
    // English text (in each form it is shown) to the keys that give it.
    std::map<std::string, std::vector<std::string>> keysOf;
    for (const auto& [key, text] : english)
        for (const std::string& form : Forms(text)) keysOf[form].push_back(key);

    // The texts of the English window that come from the tables.
    struct Labelled {
        Shown shown;
        std::vector<std::string> keys;
    };
    std::vector<Labelled> labelled;
    for (const Shown& shown : Collect(*window)) {
        if (shown.text.empty()) continue;
        const auto found = keysOf.find(shown.text);
        if (found != keysOf.end()) labelled.push_back({shown, found->second});
    }
    // Every menu of the menu bar with its entries: far more than a handful.
    ASSERT_GT(labelled.size(), 40u);

    for (const char* code : {"tr", "es", "de", "fr", "it"}) {
        SCOPED_TRACE(code);
        const Table table = Load(code);
        I18nService::Instance().SetLanguage(code);
        QCoreApplication::processEvents();
        std::map<std::pair<const QObject*, std::string>, std::string> now;
        for (const Shown& shown : Collect(*window)) now[{shown.owner, shown.slot}] = shown.text;

        size_t changed = 0;
        for (const Labelled& item : labelled) {
            const auto current = now.find({item.shown.owner, item.shown.slot});
            ASSERT_NE(current, now.end()) << item.shown.where << " disappeared";
            // Any key that gives this English text may be the one bound here.
            std::set<std::string> accepted;
            for (const std::string& key : item.keys) {
                const auto translated = table.find(key);
                const std::string text = translated != table.end() ? translated->second : english.at(key);
                const bool stripped = item.shown.text != english.at(key);
                accepted.insert(stripped ? PanelTitles::StripLeadingPictograph(text) : text);
            }
            EXPECT_TRUE(accepted.count(current->second))
                << item.shown.where << ": \"" << item.shown.text << "\" reads \"" << current->second << "\"";
            if (current->second != item.shown.text) ++changed;
        }
        // Most labels differ between English and the other language.
        EXPECT_GT(changed, labelled.size() / 2);
    }
}

// A label or button narrower than the text it has to show cuts it off.
TEST_F(LocaleRelabellingTest, NoLabelIsCutOffAtTheDefaultWindowSizeInAnyLanguage) {
    for (const auto& language : I18nService::Instance().SupportedLanguages()) {
        SCOPED_TRACE(language.Code);
        I18nService::Instance().SetLanguage(language.Code);
        QCoreApplication::processEvents();
        window->resize(1440, 900);
        QCoreApplication::processEvents();
        size_t checked = 0;
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty() || label->wordWrap()) continue;
            if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())) continue;
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            EXPECT_LE(needed, label->contentsRect().width() + 1)
                << Describe(label) << ": \"" << label->text().toStdString() << "\"";
            ++checked;
        }
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || button->text().isEmpty()) continue;
            if (const auto* tool = qobject_cast<const QToolButton*>(button);
                tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            const int needed = button->fontMetrics().horizontalAdvance(button->text());
            EXPECT_LE(needed, button->width())
                << Describe(button) << ": \"" << button->text().toStdString() << "\"";
            ++checked;
        }
        EXPECT_GT(checked, 0u);
    }
}

}  // namespace
}  // namespace zamo
