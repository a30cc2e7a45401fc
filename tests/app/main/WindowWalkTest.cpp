// Every menu entry, quick option and panel button of the running window,
// walked with a document of raster, text, vector and SVG layers open. An
// entry fails when it is disabled while its command can run, when the name
// it is bound to resolves to nothing, and when it answers that the feature
// it runs in is not installed in the window.
#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>
#include <set>

#include "app/RuntimeCanvasTestSupport.h"
#include "app/dock/DockHost.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "engine/Engine.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/main/EditorContext.h"
#include "shell/main/EditorLanguage.h"
#include "shell/main/MainViewModel.h"
#include "shell/menus/BoundNames.h"
#include "shell/menus/CommandFeature.h"
#include "shell/menus/MenuModel.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// Entries that end the session the walk runs in.
const std::set<std::string> NotTriggered{"ExitCommand"};
// Commands that restyle the whole window run for one of their rows: the
// others differ only in the parameter, and each restyle takes seconds.
const std::set<std::string> RunForOneRow{"SetThemeCommand", "SetUiDensityCommand"};

constexpr char SvgMarkup[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"96\" height=\"64\">"
    "<rect id=\"box\" x=\"8\" y=\"8\" width=\"40\" height=\"30\" fill=\"#2080e0\"/>"
    "<path id=\"wave\" d=\"M50 50 C60 30 70 60 90 40\" stroke=\"#e02020\" stroke-width=\"3\" fill=\"none\"/></svg>";

// The walked document: an SVG layer, a raster layer with paint, a text layer
// and a vector layer with a rectangle, written once as a native file.
fs::path WriteWalkDocument(const fs::path& folder) {
    Engine engine("Walk", 96, 64, false);
    const std::string markup = SvgMarkup;
    engine.Svg().ImportSvgDocument(std::span(reinterpret_cast<const uint8_t*>(markup.data()), markup.size()),
                                   "walk.svg");
    engine.LayerList().AddLayer("Paint");
    Layer& paint = *engine.MutableDocument().Layers.back();
    for (size_t i = 0; i < paint.Pixels.size() / 4; i += 3)
        paint.Pixels[i * 4 + 1] = 200, paint.Pixels[i * 4 + 3] = 255;
    engine.LayerList().AddTextLayer("Words");
    engine.LayerList().AddVectorLayer("Shapes");
    RectShape rect;
    rect.Name = "Box";
    rect.X1 = 10, rect.Y1 = 10, rect.X2 = 50, rect.Y2 = 40;
    rect.FillColor = {255, 160, 0, 255};
    engine.Vectors().AddVectorShape(rect);
    const fs::path path = folder / "walk.zamo";
    engine.Files().SaveNative(path);
    return path;
}

class WindowWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
        runtime = test::StartShownRuntime();
        // The AI settings' commands run for real: keep their one cloud
        // endpoint on this machine.
        vm().Features().AiSettings().SetOpenAiBaseUrl("http://127.0.0.1:9/v1");
        document = WriteWalkDocument(test::AppTestHome());
        // Dialogs the commands open are answered with Cancel, also those
        // that run an event loop of their own.
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [this] { CloseOpenedWindows(); });
        closer.start();
        OpenFresh();
    }
    void TearDown() override {
        closer.stop();
        // The walk chose every language of the View menu; the tests after it
        // in this process start in English, as they would on their own.
        if (runtime) vm().Features().Language().SetCurrentLanguage("en");
        runtime.reset();
    }

    MainViewModel& vm() { return runtime->ViewModel(); }

    // A fresh copy of the document as the only tab, unless the one open is
    // still untouched.
    void OpenFresh() {
        const auto& tabs = vm().Tabs().OpenDocuments();
        if (fresh && tabs.size() == 1 && tabs.front() == fresh && !fresh->Engine()->CanUndo() && !fresh->IsDirty())
            return;
        const auto engine = runtime->Engines().OpenFromFileDetached(document);
        engine->RefreshComposite();
        fresh = std::make_shared<DocumentViewModel>(engine, document.string());
        EditorContext& editor = vm().Context();
        editor.AdoptDocument(engine, fresh);
        for (auto tab : std::vector(tabs))
            if (tab != fresh) editor.CloseTab(tab);
        vm().Tabs().OnActiveDocumentChanged();
        // The closed documents' views go now, not when an event loop would end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Every dialog's answers stand in the one order of the desktop, with the
    // affirmative one the default, so Enter never cancels.
    void CheckFoot(QDialog* window) {
        const std::string name = window->objectName().toStdString();
        if (!footsSeen.insert(name).second) return;
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (!button->isVisible() || !button->objectName().endsWith(QStringLiteral("CancelButton"))) continue;
            QWidget* foot = button->parentWidget();
            if (!foot || foot->objectName() != QStringLiteral("DialogFoot")) {
                findings.push_back(name + ": " + button->objectName().toStdString() + " is not in the dialog's foot");
                continue;
            }
            std::vector<QPushButton*> defaults;
            for (QPushButton* answer : foot->findChildren<QPushButton*>())
                if (answer->isDefault()) defaults.push_back(answer);
            // Where Enter presses a button at all, it is the affirmative one.
            if (defaults.size() > 1 ||
                (defaults.size() == 1 &&
                 defaults.front()->property(dialog::FootRoleProperty).toInt() != QDialogButtonBox::AcceptRole))
                findings.push_back(name + ": the foot's default button is not its affirmative one");
            if (button->autoDefault()) findings.push_back(name + ": a focused Cancel would take Enter");
        }
    }

    bool CloseOpenedWindows() {
        bool closed = false;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget == runtime->Window() || !widget->isVisible()) continue;
            if (auto* dialog = qobject_cast<QDialog*>(widget)) {
                CheckFoot(dialog);
                dialog->reject();
            } else
                widget->close();
            closed = true;
        }
        opened = opened || closed;
        return closed;
    }

    // What an entry did: the status line it left, and whether it changed the
    // document or opened a window.
    struct Outcome {
        std::string Status;
        bool Worked = false;
    };

    // Runs what the user does and lets the windows it opens be answered.
    Outcome Answer(const std::function<void()>& act) {
        vm().SetStatusMessage("");
        opened = false;
        act();
        // Until two turns in a row find no window to answer.
        for (int quiet = 0; quiet < 2;) {
            QCoreApplication::processEvents();
            quiet = CloseOpenedWindows() ? 0 : quiet + 1;
        }
        const auto& tabs = vm().Tabs().OpenDocuments();
        const bool changed =
            tabs.size() != 1 || tabs.front() != fresh || fresh->Engine()->CanUndo() || fresh->IsDirty();
        return {vm().StatusMessage(), opened || changed};
    }

    void Judge(const std::string& where, const Outcome& outcome) {
        for (const CommandFeature feature : {CommandFeature::SvgEditing, CommandFeature::ColorDialogs})
            if (outcome.Status == FeatureUnavailableText(feature))
                findings.push_back(where + ": answered \"" + outcome.Status + "\"");
    }

    // A disabled target is wrong when its command, run as command search or
    // a key runs it, does its work.
    void CheckDisabled(ICommand& command, const CommandParameter& parameter, const std::string& name,
                       const std::string& where) {
        if (!command.CanExecute(parameter)) return;
        const Outcome outcome = Answer([&] { command.Execute(parameter); });
        if (outcome.Worked) findings.push_back(where + ": disabled while " + name + " runs");
        OpenFresh();
    }

    // The checks of a bound action or button: its command resolves and it
    // is not disabled while the command would run.
    void CheckBound(QObject* target, bool enabled, const std::string& where) {
        const QString name = target->property(Binding::BoundCommandProperty).toString();
        if (name.isEmpty()) return;
        ICommand* command = vm().FindCommand(name.toStdString());
        if (!command) {
            findings.push_back(where + ": bound to " + name.toStdString() + ", which resolves to nothing");
            return;
        }
        if (!enabled)
            CheckDisabled(*command, target->property(Binding::BoundParameterProperty).value<CommandParameter>(),
                          name.toStdString(), where);
    }

    // Clicks every shown, enabled button under `root` once, after checking
    // its binding.
    void WalkButtons(QWidget* root, const std::string& where, std::set<const QObject*>& seen) {
        std::vector<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
            if (button->isVisible() && !seen.contains(button)) buttons.emplace_back(button);
        for (const QPointer<QAbstractButton>& button : buttons) {
            // A fresh document rebuilds the rows a button lay in.
            if (!button || !button->isVisible()) continue;
            seen.insert(button);
            QString label = button->text().isEmpty() ? button->toolTip() : button->text();
            if (label.isEmpty()) label = button->objectName();
            const std::string at = where + " > " + label.remove('&').toStdString();
            CheckBound(button, button->isEnabled(), at);
            if (!button || !button->isEnabled()) continue;
            ++triggered;
            Judge(at, Answer([&] { button->click(); }));
            OpenFresh();
        }
    }

    // Every name the widgets shown on the way bound must resolve too.
    void ExpectNoFindings() {
        for (const std::string& name : BoundNames::Unresolved(vm().Bindings(), vm().Bindings().AskedNames()))
            findings.push_back("bound name " + name + " resolves to nothing");
        EXPECT_EQ(findings, std::vector<std::string>{});
    }

    std::unique_ptr<ApplicationRuntime> runtime;
    fs::path document;
    std::shared_ptr<DocumentViewModel> fresh;
    QTimer closer;
    std::vector<std::string> findings;
    std::set<std::string> footsSeen;
    bool opened = false;
    size_t triggered = 0;
};

QString Header(const QAction* action) { return action->text().section('\t', 0, 0).remove('&'); }

// The actions of a menu with the model entries they were built from; a
// generated submenu lists items of its own, which have no entry.
void CollectMenu(QMenu* menu, const std::vector<MenuEntry>* entries, const std::string& path,
                 std::vector<std::tuple<QPointer<QAction>, const MenuEntry*, std::string>>& out) {
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QAction* action = actions[i];
        if (action->isSeparator()) continue;
        const MenuEntry* entry =
            entries && static_cast<size_t>(i) < entries->size() ? &(*entries)[static_cast<size_t>(i)] : nullptr;
        const std::string where = path + " > " + Header(action).toStdString();
        if (QMenu* sub = action->menu()) {
            // Submenus fill themselves when they open.
            emit sub->aboutToShow();
            const bool generated = entry && entry->Kind != MenuEntryKind::Submenu;
            CollectMenu(sub, entry && !generated ? &entry->Children : nullptr, where, out);
            continue;
        }
        out.emplace_back(action, entry, where);
    }
}

TEST_F(WindowWalkTest, EveryMenuEntryIsEnabledWhenItCanRunAndRunsItsFeature) {
    std::vector<std::tuple<QPointer<QAction>, const MenuEntry*, std::string>> entries;
    const std::vector<MenuEntry> model = MainMenus::Build(MenuHost::MainWindow);
    auto* bar = runtime->Window()->findChild<QMenuBar*>(QStringLiteral("TitleMenu"));
    ASSERT_NE(bar, nullptr);
    const QList<QAction*> tops = bar->actions();
    ASSERT_EQ(static_cast<size_t>(tops.size()), model.size());
    for (qsizetype i = 0; i < tops.size(); ++i)
        CollectMenu(tops[i]->menu(), &model[static_cast<size_t>(i)].Children, Header(tops[i]).toStdString(), entries);
    ASSERT_GT(entries.size(), 250u);

    std::set<std::string> restyled;
    for (const auto& [action, entry, where] : entries) {
        // A generated submenu rebuilds its items when what it lists changes
        // (recent files, plugins...): an item gone on the way is skipped.
        if (!action) continue;
        if (entry && entry->Kind == MenuEntryKind::Check && !vm().FindProperty<bool>(entry->CheckedWhen))
            findings.push_back(where + ": checks " + entry->CheckedWhen + ", which resolves to nothing");
        if (entry && !entry->Command.empty() && !vm().FindCommand(entry->Command))
            findings.push_back(where + ": runs " + entry->Command + ", which resolves to nothing");
        CheckBound(action, action->isEnabled(), where);
        if (!action->isEnabled() || !action->isVisible()) continue;
        if (entry && NotTriggered.contains(entry->Command)) continue;
        if (entry && RunForOneRow.contains(entry->Command) && !restyled.insert(entry->Command).second) continue;
        ++triggered;
        Judge(where, Answer([action] { action->trigger(); }));
        OpenFresh();
    }
    EXPECT_GT(triggered, 200u);
    ExpectNoFindings();
}

// The quick options of every tool, then the buttons of every panel tab.
TEST_F(WindowWalkTest, EveryQuickOptionAndPanelButtonRunsItsFeature) {
    auto* options = runtime->Window()->findChild<QWidget*>(QStringLiteral("SecondaryToolbar"));
    ASSERT_NE(options, nullptr);
    std::set<const QObject*> seen;
    for (int32_t kind = 0; kind <= static_cast<int32_t>(ToolKind::LensCorrection); ++kind) {
        vm().Features().ToolsFeature().SetCurrentTool(static_cast<ToolKind>(kind));
        QCoreApplication::processEvents();
        WalkButtons(options, "Quick options of tool " + std::to_string(kind), seen);
    }
    const size_t quickOptions = triggered;
    EXPECT_GT(quickOptions, 5u);

    auto* dock = runtime->Window()->findChild<DockHost*>();
    ASSERT_NE(dock, nullptr);
    for (QTabWidget* pane : dock->findChildren<QTabWidget*>()) {
        if (pane->objectName() == QStringLiteral("DocumentsPane")) continue;
        for (int tab = 0; tab < pane->count(); ++tab) {
            pane->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            if (QWidget* page = pane->widget(tab)) WalkButtons(page, pane->tabText(tab).toStdString() + " panel", seen);
        }
    }
    EXPECT_GT(triggered - quickOptions, 20u);
    ExpectNoFindings();
}

}  // namespace
}  // namespace zamo
