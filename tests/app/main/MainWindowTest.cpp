#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/QtTestApplication.h"
#include "app/color/ColorHexEntryDialogView.h"
#include "app/dock/DockHost.h"
#include "app/main/MainWindow.h"
#include "app/main/StatusBarView.h"
#include "app/main/TitleBar.h"
#include "app/main/WorkspaceChrome.h"
#include "app/menus/CommandSearchPopup.h"
#include "app/menus/MenuBuilder.h"
#include "app/menus/QtKeyChord.h"
#include "app/menus/ViewModelKeyTarget.h"
#include "app/widgets/SplashScreenOverlay.h"
#include "app/widgets/ValueSlider.h"
#include "core/Errors.h"
#include "engine/Engine.h"
#include "filter/ExamplePlugins.h"
#include "filter/PluginRegistry.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/dock/ZamoDockFactory.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/i18n/PanelTitles.h"
#include "shell/main/AiBusyState.h"
#include "shell/main/MainViewModel.h"
#include "shell/menus/CustomShortcuts.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/platform/Trace.h"
#include "shell/plugins/PluginsViewModel.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/theme/ThemePreset.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        QtTestApplication::Ensure();
        qputenv("ZAMO_NO_SPLASH", "1");
        SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
        I18nService::Instance().Initialize("en");
        viewModel = std::make_unique<MainViewModel>();
        window = std::make_unique<MainWindow>(*viewModel);
        window->show();
        QCoreApplication::processEvents();
    }
    ~MainWindowTest() override {
        window.reset();
        viewModel.reset();
    }

    QMenu* TopMenu(int index) const { return window->Chrome()->Title()->Menu()->actions().at(index)->menu(); }
    QAction* Entry(QMenu* menu, const QString& key) const {
        for (QAction* action : menu->actions())
            if (action->property(MenuBuilder::KeyProperty).toString() == key) return action;
        ADD_FAILURE() << key.toStdString();
        return nullptr;
    }

    // For the tests that open a document: they outlive the view model.
    ManualUiDispatcher ui;
    EngineManager engines{ui};
    std::unique_ptr<MainViewModel> viewModel;
    std::unique_ptr<MainWindow> window;
};

void CollectActions(QMenu* menu, QList<QAction*>& into) {
    for (QAction* action : menu->actions()) {
        into.append(action);
        if (action->menu()) CollectActions(action->menu(), into);
    }
}

TEST_F(MainWindowTest, MenuBarShowsTheMenusWithGesturesButRegistersNoKey) {
    QMenuBar* bar = window->Chrome()->Title()->Menu();
    const auto titles = [bar] {
        QStringList shown;
        for (QAction* action : bar->actions())
            if (action->isVisible()) shown << action->text();
        return shown;
    };
    // Plugins stays hidden while no plugin contributes anything, and shows
    // once the example filter plugins are registered.
    PluginRegistry::ResetForTesting();
    viewModel->Features().PluginsFeature().RefreshPluginFilters();
    EXPECT_EQ(titles(), (QStringList{"File", "Edit", "Tools", "Image", "Layer", "Select", "Filter", "View", "Window",
                                     "AI", "More"}));
    RegisterExamplePlugins();
    viewModel->Features().PluginsFeature().RefreshPluginFilters();
    EXPECT_EQ(titles(), (QStringList{"File", "Edit", "Tools", "Image", "Layer", "Select", "Filter", "View", "Window",
                                     "AI", "Plugins", "More"}));
    QList<QAction*> all;
    for (QAction* top : bar->actions()) CollectActions(top->menu(), all);
    ASSERT_FALSE(all.isEmpty());
    for (QAction* action : all) EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();

    QMenu* file = TopMenu(0);
    EXPECT_EQ(Entry(file, "Ui.SaveACopy")->text(), QStringLiteral("Save a Copy…\tCtrl+Alt+S"));
    // A literal "&" is shown, not taken as a mnemonic.
    EXPECT_EQ(Entry(file, "Ui.SaveBackupSettings")->text(), QStringLiteral("Save && Backup Settings…"));
    // No plugin entries: the plugin submenu and its separator are hidden,
    // and the first visible entry is New….
    EXPECT_FALSE(file->actions().at(0)->isVisible());
    EXPECT_FALSE(file->actions().at(1)->isVisible());
    EXPECT_EQ(file->actions().at(2)->text(), QStringLiteral("New…\tCtrl+N"));
    EXPECT_EQ(Entry(TopMenu(1), "Ui.ClearLayer")->text(), QStringLiteral("Clear Layer\tDel"));
    // The Fade header reads "Fade…" while there is nothing to fade.
    EXPECT_EQ(TopMenu(1)->findChild<QAction*>("EditFade")->text(), QStringLiteral("Fade…\tCtrl+Shift+F"));
}

TEST_F(MainWindowTest, EntriesFollowTheirCommandsAndTheLanguage) {
    QMenu* file = TopMenu(0);
    // Commands the view model does not offer (yet) leave their entries
    // disabled; the file commands it offers enable theirs.
    EXPECT_TRUE(Entry(file, "Ui.Save")->isEnabled());
    EXPECT_FALSE(Entry(file, "Ui.RecentFiles")->isEnabled());
    // The View menu's rulers command exists: Ctrl+R through the window's
    // key dispatch flips it.
    const bool rulers = viewModel->Features().ViewFeature().Aids().RulersEnabled();
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_NE(viewModel->Features().ViewFeature().Aids().RulersEnabled(), rulers);

    const test::ScopedLanguage language("de");
    EXPECT_EQ(window->Chrome()->Title()->Menu()->actions().at(0)->text(), QStringLiteral("Datei"));
    // The gestures name their keys as German desktops do.
    EXPECT_EQ(Entry(file, "Ui.SaveAs")->text(), QStringLiteral("Speichern unter…\tStrg+Umschalt+S"));
    EXPECT_EQ(Entry(TopMenu(1), "Ui.ClearLayer")->text().section('\t', 1), QStringLiteral("Entf"));
    EXPECT_EQ(window->Chrome()->Title()->SearchBox()->placeholderText(), QStringLiteral("Befehle suchen… (Strg+K)"));
    // So does the Fade entry, whose header the view model makes.
    EXPECT_EQ(TopMenu(1)->findChild<QAction*>("EditFade")->text(), QStringLiteral("Verblassen…\tStrg+Umschalt+F"));
    // The keys run their commands as before.
    QCoreApplication::processEvents();
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(viewModel->Features().ViewFeature().Aids().RulersEnabled(), rulers);
}

TEST_F(MainWindowTest, LayoutPlacesMenuToolbarWorkspaceAndStatusBar) {
    window->resize(1200, 800);
    QCoreApplication::processEvents();
    auto top = [&](QWidget* w) { return w->mapTo(window.get(), QPoint(0, 0)).y(); };
    TitleBar* title = window->Chrome()->Title();
    QWidget* toolbar = window->findChild<QWidget*>("SecondaryToolbar");
    QWidget* workspace = window->findChild<QWidget*>("WorkspaceRoot");
    QWidget* status = window->findChild<QWidget*>("StatusBar");
    ASSERT_TRUE(toolbar && workspace && status);
    // A 6-pixel frame of grips surrounds the body on every side.
    EXPECT_EQ(title->mapTo(window.get(), QPoint(0, 0)), QPoint(6, 6));
    EXPECT_EQ(title->height(), 26);
    EXPECT_EQ(top(toolbar), 6 + 26);
    EXPECT_EQ(toolbar->height(), 28);
    EXPECT_EQ(top(workspace), top(toolbar) + 28);
    EXPECT_EQ(top(status) + status->height(), window->height() - 6);
    EXPECT_EQ(status->height(), 22);
    EXPECT_TRUE(title->Menu()->isVisible());
    // The dock host fills the workspace.
    ASSERT_NE(window->Chrome()->Dock(), nullptr);
    EXPECT_TRUE(window->Chrome()->Dock()->isVisible());

    // Full screen leaves only the workspace.
    viewModel->Features().DockFeature().ToggleFullScreenCommand().Execute({});
    QCoreApplication::processEvents();
    EXPECT_FALSE(title->isVisible());
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_FALSE(status->isVisible());
    // Escape leaves it again, even from a text box.
    window->Chrome()->Status()->ZoomPercentBox()->setFocus();
    QTest::keyClick(window->Chrome()->Status()->ZoomPercentBox(), Qt::Key_Escape);
    EXPECT_FALSE(viewModel->Features().DockFeature().IsFullScreenActive());
}

TEST_F(MainWindowTest, KeysTypedIntoTextBoxesStayThereButCtrlKFindsTheSearch) {
    QLineEdit* zoom = window->Chrome()->Status()->ZoomPercentBox();
    zoom->setFocus();
    QCoreApplication::processEvents();
    const bool rulers = viewModel->Features().ViewFeature().Aids().RulersEnabled();
    const std::string zone = viewModel->Features().DockFeature().GetPanelZone("ToolSettings");
    QTest::keyClick(zoom, Qt::Key_Tab);
    QTest::keyClick(zoom, Qt::Key_5);
    QTest::keyClick(zoom, Qt::Key_BracketRight);
    EXPECT_EQ(viewModel->Features().DockFeature().GetPanelZone("ToolSettings"), zone);
    EXPECT_EQ(viewModel->Features().ViewFeature().Aids().RulersEnabled(), rulers);
    // Ctrl+K reaches the window before the line edit can take it.
    QTest::keyClick(zoom, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->Chrome()->Title()->SearchBox());

    // Outside a text box F4 toggles the tool settings panel, with Ctrl too:
    // a panel behind another tab comes to the front first, then hides.
    window->Chrome()->Dock()->setFocus();
    const bool inFront = viewModel->Features().DockFeature().DockFactory()->IsPanelInFront("ToolSettings");
    QTest::keyClick(window->Chrome()->Dock(), Qt::Key_F4, Qt::ControlModifier);
    if (!inFront) {
        EXPECT_TRUE(viewModel->Features().DockFeature().DockFactory()->IsPanelInFront("ToolSettings"));
        EXPECT_EQ(viewModel->Features().DockFeature().GetPanelZone("ToolSettings"), zone);
        QTest::keyClick(window->Chrome()->Dock(), Qt::Key_F4, Qt::ControlModifier);
    }
    EXPECT_NE(viewModel->Features().DockFeature().GetPanelZone("ToolSettings"), zone);
}

// A number typed into a value field (a brush or shape setting) is finished
// by Tab as in a text box; Tab hid every panel, the field's among them.
TEST_F(MainWindowTest, TabAfterANumberTypedIntoAValueFieldLeavesThePanelsShown) {
    window->activateWindow();
    QCoreApplication::processEvents();
    ValueSlider* field = nullptr;
    for (ValueSlider* candidate : window->findChildren<ValueSlider*>())
        if (candidate->isVisible() && candidate->isEnabled() && candidate->focusPolicy() != Qt::NoFocus &&
            candidate->minimum() <= 42 && candidate->maximum() >= 42) {
            field = candidate;
            break;
        }
    ASSERT_NE(field, nullptr);
    field->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QTest::keyClick(field, Qt::Key_4);
    QTest::keyClick(field, Qt::Key_2);
    ASSERT_TRUE(field->isEditing());
    QTest::keyClick(field, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_FALSE(viewModel->Features().DockFeature().ArePanelsHiddenByShortcut());
    EXPECT_TRUE(field->isVisible());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->value(), 42);

    // Outside a typed entry Tab still hides the panels.
    window->Chrome()->Dock()->setFocus();
    QTest::keyClick(window->Chrome()->Dock(), Qt::Key_Tab);
    EXPECT_TRUE(viewModel->Features().DockFeature().ArePanelsHiddenByShortcut());
}

TEST_F(MainWindowTest, CloseWithUnsavedWorkAsksAndCloseOnlyAfterTheAnswer) {
    bool unsaved = true;
    int prompts = 0;
    std::function<void(bool)> answer;
    viewModel->HasAnyUnsavedWork = [&] { return unsaved; };
    viewModel->NotifyAndCloseAll = [&](std::function<void(bool)> done) {
        ++prompts;
        answer = std::move(done);
    };
    window->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(prompts, 1);
    window->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts, 1);
    // Cancel keeps the window; the next close asks again.
    answer(false);
    EXPECT_TRUE(window->isVisible());
    window->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts, 2);
    // Everything saved or discarded: the window closes without another prompt.
    answer(true);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(prompts, 2);
}

TEST_F(MainWindowTest, FileExitClosesThroughTheGuard) {
    bool unsaved = true;
    int prompts = 0;
    viewModel->HasAnyUnsavedWork = [&] { return unsaved; };
    viewModel->NotifyAndCloseAll = [&](std::function<void(bool)>) { ++prompts; };
    QMenu* file = TopMenu(0);
    QAction* exit = Entry(file, "Ui.Exit");
    ASSERT_TRUE(exit->isEnabled());
    exit->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(window->isVisible());

    MainViewModel clean;
    {
        MainWindow other(clean);
        other.show();
        clean.ExitCommand().Execute({});
        EXPECT_FALSE(other.isVisible());
    }
    // Without a window the view model asks the application to shut down.
    int shutdowns = 0;
    clean.ShutDownApplication = [&] { ++shutdowns; };
    clean.ExitCommand().Execute({});
    EXPECT_EQ(shutdowns, 1);
}

TEST_F(MainWindowTest, ComputedValuesBindLikeProperties) {
    std::string title = "photo.png @ 100%";
    bool document = false;
    viewModel->RegisterComputedProperty("Title", [&] { return MainViewModel::ComputedValue(title); });
    viewModel->RegisterComputedProperty("HasOpenDocument", [&] { return MainViewModel::ComputedValue(document); });
    viewModel->PropertyChanged.Emit("Title");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("photo.png @ 100%"));
    EXPECT_EQ(window->findChild<QLabel*>("TitleText")->text(), QStringLiteral("photo.png @ 100%"));
    title = "photo.png @ 100%*";
    viewModel->PropertyChanged.Emit("Title");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("photo.png @ 100%*"));
    // Enabled bindings follow computed flags too, also on an entry whose
    // command is still to come.
    EXPECT_FALSE(Entry(TopMenu(0), "Ui.PlaceEmbedded")->isEnabled());
    document = true;
    viewModel->PropertyChanged.Emit("HasOpenDocument");
    EXPECT_TRUE(Entry(TopMenu(0), "Ui.PlaceEmbedded")->isEnabled());
    QWidget* artboard = window->findChild<QWidget*>("ArtboardMarker");
    EXPECT_FALSE(artboard->isVisible());
    viewModel->SetIsArtboardDocument(true);
    EXPECT_TRUE(artboard->isVisible());
}

TEST_F(MainWindowTest, CloseCancelledByAnotherPartyKeepsTheGuardArmed) {
    bool unsaved = false;
    int prompts = 0;
    viewModel->HasAnyUnsavedWork = [&] { return unsaved; };
    viewModel->NotifyAndCloseAll = [&](std::function<void(bool)>) { ++prompts; };
    auto veto = QObject::connect(window.get(), &MainWindow::Closing, [](QCloseEvent* e) { e->ignore(); });
    window->close();
    EXPECT_TRUE(window->isVisible());
    QObject::disconnect(veto);
    unsaved = true;
    window->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(prompts, 1);
}

QMimeData* Files(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << (p.startsWith("http") ? QUrl(p) : QUrl::fromLocalFile(p));
    data->setUrls(urls);
    return data;
}

TEST_F(MainWindowTest, DroppedFilesOpenInTurn) {
    std::vector<std::string> opened;
    viewModel->DroppedFileOpener = [&](const std::string& path) {
        opened.push_back(path);
        return !path.ends_with("broken.png");
    };
    const QPoint at(200, 200);
    {
        std::unique_ptr<QMimeData> data(Files({"/tmp/notes.txt", "/tmp/b.PNG"}));
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    }
    {
        std::unique_ptr<QMimeData> data(Files({"/tmp/notes.txt"}));
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QCoreApplication::sendEvent(window.get(), &enter);
        EXPECT_FALSE(enter.isAccepted());
    }
    std::unique_ptr<QMimeData> data(Files({"/tmp/broken.png", "http://example.com/x.png", "/tmp/a.jpg"}));
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);
    EXPECT_EQ(opened, (std::vector<std::string>{"/tmp/broken.png", "/tmp/a.jpg"}));
    EXPECT_EQ(viewModel->StatusMessage(), "Could not open: broken.png");
}

TEST_F(MainWindowTest, StatusBarShowsTheBusyOperationAndItsCancel) {
    auto* cancel = window->findChild<QPushButton*>("BusyOperationCancelButton");
    auto* busy = window->findChild<QProgressBar*>("AiBusyIndicator");
    ASSERT_TRUE(cancel && busy);
    EXPECT_FALSE(cancel->isVisible());
    viewModel->Features().AiBusy().BeginAiBusy("Generative Fill\xE2\x80\xA6", true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(busy->isVisible());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancelling…"));
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_EQ(viewModel->StatusMessage(), "Generative Fill\xE2\x80\xA6 cancelling\xE2\x80\xA6");
    viewModel->Features().AiBusy().EndAiBusy();
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));

    // A long message is cut on one line and leaves the zoom box where it was.
    QWidget* zoom = window->Chrome()->Status()->ZoomPercentBox();
    const QPoint before = zoom->mapTo(window.get(), QPoint());
    viewModel->SetStatusMessage(std::string(500, 'x'));
    QCoreApplication::processEvents();
    auto* message = window->findChild<ElidedLabel*>("StatusMessageText");
    EXPECT_TRUE(message->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(zoom->mapTo(window.get(), QPoint()), before);
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

TEST_F(MainWindowTest, TheEditorsStartUpBuildsTheSearchIndexRightAfterTheFirstFrame) {
    window.reset();
    viewModel = std::make_unique<MainViewModel>();
    MainWindow::SetDeferSearchIndex(true);
    window = std::make_unique<MainWindow>(*viewModel);
    window->show();
    MainWindow::SetDeferSearchIndex(false);
    // Shown, not painted yet: the menus are not read before the first frame.
    EXPECT_EQ(window->CommandSearchIndexBuildCount(), 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (int turn = 0; turn < 50 && window->CommandSearchIndexBuildCount() == 0; ++turn) QTest::qWait(1);
    EXPECT_EQ(window->CommandSearchIndexBuildCount(), 1);
    // More frames build nothing more; the search finds the live menus.
    window->update();
    QTest::qWait(5);
    EXPECT_EQ(window->CommandSearchIndexBuildCount(), 1);
    QLineEdit* box = window->Chrome()->Title()->SearchBox();
    QTest::keyClick(window->Chrome()->Dock(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClicks(box, "save a c");
    ASSERT_FALSE(window->Palette().Results().empty());
    EXPECT_EQ(window->Palette().Results().front().Title, "Save a Copy");
}

// The fixed-size documents are File menu entries, so the command search
// finds them by their size; running one opens a transparent tab at once.
TEST_F(MainWindowTest, TheFixedSizeNewDocumentsAreFoundAndRunFromTheCommandSearch) {
    // A window over a view model that can open documents.
    window.reset();
    viewModel = std::make_unique<MainViewModel>(engines, ui);
    window = std::make_unique<MainWindow>(*viewModel);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QLineEdit* box = window->Chrome()->Title()->SearchBox();
    const struct {
        const char* Query;
        const char* Title;
        uint32_t Width, Height;
    } cases[] = {{"1280", "New 1280\u00D7720", 1280, 720}, {"3840", "New 3840\u00D72160 (4K)", 3840, 2160}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Query);
        const size_t tabs = viewModel->Tabs().OpenDocuments().size();
        QTest::keyClick(window->Chrome()->Dock(), Qt::Key_K, Qt::ControlModifier);
        box->clear();
        QTest::keyClicks(box, c.Query);
        ASSERT_FALSE(window->Palette().Results().empty());
        EXPECT_EQ(window->Palette().Results().front().Title, c.Title);
        EXPECT_EQ(window->Palette().Results().front().Path, "File");
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_EQ(viewModel->Tabs().OpenDocuments().size(), tabs + 1);
        const auto engine = viewModel->ActiveEngine();
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->CanvasWidth(), c.Width);
        EXPECT_EQ(engine->CanvasHeight(), c.Height);
        EXPECT_EQ(engine->CompositePixels()[3], 0) << "transparent";
        EXPECT_EQ(viewModel->Tabs().OpenDocuments().back()->TabTitle(), "Untitled");
        EXPECT_EQ(viewModel->StatusMessage(),
                  "New document " + std::to_string(c.Width) + "\u00D7" + std::to_string(c.Height));
    }
}

// The keyboard shortcuts editor lists the commands of the shortcut index:
// after a language switch they carry the new language's titles, not those
// of the language the index was first read in.
TEST_F(MainWindowTest, ALanguageSwitchRereadsTheMenusForTheShortcutIndex) {
    const auto listed = [this](std::string_view title) {
        for (const CommandSearchEntry& entry : viewModel->Shortcuts().GetShortcutEntries())
            if (entry.Title == title && entry.Path != "(menu)") return true;
        return false;
    };
    ASSERT_TRUE(listed("Preferences"));
    test::ScopedLanguage language("de");
    for (int turn = 0; turn < 50 && !listed("Einstellungen"); ++turn) QTest::qWait(1);
    const bool german = listed("Einstellungen") && !listed("Preferences");
    language.Switch("en");
    EXPECT_TRUE(german);
    for (int turn = 0; turn < 50 && !listed("Preferences"); ++turn) QTest::qWait(1);
    EXPECT_TRUE(listed("Preferences"));
}

// The built-in workspaces are named in the interface's language in the
// Window menu and the command search, and applying one by that name sets
// the workspace's panels; they stayed English in every language.
TEST_F(MainWindowTest, TheBuiltInWorkspacesAreFoundAndAppliedByTheirNamesInTheLanguageShown) {
    test::ScopedLanguage language("de");
    QCoreApplication::processEvents();
    QMenu* workspace = nullptr;
    QList<QAction*> all;
    for (QAction* top : window->Chrome()->Title()->Menu()->actions()) CollectActions(top->menu(), all);
    for (QAction* action : all)
        if (action->menu() && action->property(MenuBuilder::KeyProperty).toString().contains("Workspace"))
            workspace = action->menu();
    ASSERT_NE(workspace, nullptr);
    QStringList shown;
    for (QAction* action : workspace->actions())
        if (action->property(MenuBuilder::CommandProperty) == QStringLiteral("ApplyWorkspacePresetCommand"))
            shown << action->text();
    EXPECT_EQ(shown, (QStringList{"Standard", "Malen", "Fotoretusche", "Minimalistisch", "Klassisch"}));

    QLineEdit* box = window->Chrome()->Title()->SearchBox();
    window->FocusCommandSearchBox();
    QTest::keyClicks(box, "malen");
    ASSERT_FALSE(window->Palette().Results().empty());
    EXPECT_EQ(window->Palette().Results().front().Title, "Malen");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(viewModel->StatusMessage(), "Arbeitsbereich: Malen");
    EXPECT_EQ(viewModel->Features().DockFeature().BrushesZone(), "Left1Top");
    EXPECT_EQ(viewModel->Features().DockFeature().GetPanelZone("History"), "Hidden");
}

TEST_F(MainWindowTest, CommandSearchIndexesTheLiveMenus) {
    QLineEdit* box = window->Chrome()->Title()->SearchBox();
    // Opening the window built the index once.
    EXPECT_EQ(window->CommandSearchIndexBuildCount(), 1);
    const int builds = window->CommandSearchIndexBuildCount();
    QTest::keyClick(window->Chrome()->Dock(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_GT(window->CommandSearchIndexBuildCount(), builds);
    EXPECT_TRUE(window->Palette().IsOpen());

    QTest::keyClicks(box, "save a c");
    ASSERT_FALSE(window->Palette().Results().empty());
    const CommandSearchEntry& first = window->Palette().Results().front();
    EXPECT_EQ(first.Title, "Save a Copy");
    EXPECT_EQ(first.Path, "File");
    EXPECT_EQ(first.Gesture, "Ctrl+Alt+S");
    EXPECT_TRUE(window->SearchPopup()->isVisible());
    // The SVG editing commands without a menu item are found too, and Enter
    // runs the first result: without an SVG edit session a path command
    // leaves everything as it was, silently.
    box->clear();
    QTest::keyClicks(box, "combine union");
    ASSERT_FALSE(window->Palette().Results().empty());
    EXPECT_EQ(window->Palette().Results().front().Path, "SVG Mode Bar > Path > Combine");
    viewModel->SetStatusMessage("");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(viewModel->StatusMessage(), "");
    // The search gave the focus back after it ran the command.
    EXPECT_NE(QApplication::focusWidget(), box);
    window->FocusCommandSearchBox();
    QTest::keyClicks(box, "save a c");
    // Escape clears the text, closes the palette and gives the focus back.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(window->Palette().IsOpen());
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_FALSE(window->SearchPopup()->isVisible());
    EXPECT_NE(QApplication::focusWidget(), box);
    window->FocusCommandSearchBox();

    // The index picks up the current language at the next opening.
    const test::ScopedLanguage language("de");
    const int before = window->CommandSearchIndexBuildCount();
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(window->CommandSearchIndexBuildCount(), before + 1);
    QTest::keyClicks(box, "kopie spei");
    ASSERT_FALSE(window->Palette().Results().empty());
    EXPECT_EQ(window->Palette().Results().front().Title, "Kopie speichern");
    EXPECT_EQ(window->Palette().Results().front().Path, "Datei");
    // A press elsewhere closes the palette and still reaches its target.
    QTest::mouseClick(window->Chrome()->Status()->ZoomPercentBox(), Qt::LeftButton);
    EXPECT_FALSE(window->Palette().IsOpen());
    EXPECT_EQ(QApplication::focusWidget(), window->Chrome()->Status()->ZoomPercentBox());
}

// The tools are found by the names the toolbox shows, in every language,
// also those no menu offers; Enter picks the tool. A tool of the Tools menu
// is found there once.
TEST_F(MainWindowTest, CommandSearchFindsTheToolsByTheirShownNames) {
    QLineEdit* box = window->Chrome()->Title()->SearchBox();
    ToolsViewModel& tools = viewModel->Features().ToolsFeature();
    const struct {
        const char* Language;
        const char* Query;
        const char* Title;
        const char* Path;
        ToolKind Tool;
    } cases[] = {
        {"en", "clone st", "Clone Stamp", "Toolbox > Retouch", ToolKind::CloneStamp},
        {"en", "red-eye", "Red-eye Removal", "Toolbox > Retouch", ToolKind::RedEyeRemoval},
        {"en", "recolor", "Recolor", "Toolbox > Paint", ToolKind::Recolor},
        {"de", "kopierstempel", "Kopierstempel", "Werkzeugleiste > Retusche", ToolKind::CloneStamp},
        {"es", "clonar", "Tampón de clonar", "Caja de herramientas > Retoque", ToolKind::CloneStamp},
        {"fr", "TAMPON", "Tampon de duplication", "Boîte à outils > Retouche", ToolKind::CloneStamp},
        {"it", "timbro", "Timbro clone", "Casella degli strumenti > Ritocco", ToolKind::CloneStamp},
        {"tr", "klon", "Klon Damgası", "Araç kutusu > Rötuş", ToolKind::CloneStamp},
    };
    test::ScopedLanguage language("en");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Language) + " " + c.Query);
        language.Switch(c.Language);
        tools.SetCurrentTool(ToolKind::Brush);
        window->FocusCommandSearchBox();
        box->clear();
        QTest::keyClicks(box, QString::fromUtf8(c.Query));
        ASSERT_FALSE(window->Palette().Results().empty());
        const CommandSearchEntry& first = window->Palette().Results().front();
        EXPECT_EQ(first.Title, c.Title);
        EXPECT_EQ(first.Path, c.Path);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(tools.CurrentTool(), c.Tool);
    }
    language.Switch("en");
    window->FocusCommandSearchBox();
    box->clear();
    QTest::keyClicks(box, "magic wand");
    std::vector<std::string> paths;
    for (const CommandSearchEntry& e : window->Palette().Results())
        if (e.Title == "Magic Wand") paths.push_back(e.Path);
    EXPECT_EQ(paths, std::vector<std::string>{"Tools"});
    EXPECT_EQ(window->Palette().Results().front().Gesture, "W");
    QTest::keyClick(box, Qt::Key_Escape);
}

// The drop-down is as tall as its rows, shows the row Enter will run and
// follows Up and Down; Enter runs the row shown (it then comes first, as a
// command run from the palette does).
TEST_F(MainWindowTest, CommandSearchShowsItsRowsAndEnterRunsTheShownSelection) {
    QLineEdit* box = window->Chrome()->Title()->SearchBox();
    window->FocusCommandSearchBox();
    QTest::keyClicks(box, "snap");
    const CommandPalette& palette = window->Palette();
    ASSERT_GE(palette.Results().size(), 3u);
    const auto rows = [&] {
        return window->SearchPopup()->findChildren<QPushButton*>(QStringLiteral("SearchResultRow"));
    };
    ASSERT_EQ(static_cast<size_t>(rows().size()), palette.Results().size());
    int rowsHeight = 0;
    for (QPushButton* row : rows()) rowsHeight += row->minimumHeight();
    EXPECT_GT(rowsHeight, 20 * rows().size());
    EXPECT_EQ(window->SearchPopup()->height(), std::min(420, rowsHeight + 2));
    EXPECT_TRUE(window->SearchPopup()->isVisible());
    const auto shownSelection = [&] {
        std::vector<std::string> shown;
        for (QPushButton* row : rows())
            if (row->isChecked())
                shown.push_back(row->findChild<QLabel*>(QStringLiteral("SearchResultTitle"))->text().toStdString());
        return shown;
    };
    ASSERT_EQ(palette.Selected(), std::optional<size_t>(0));
    EXPECT_EQ(shownSelection(), std::vector<std::string>{palette.Results()[0].Title});
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Up);
    ASSERT_EQ(palette.Selected(), std::optional<size_t>(1));
    const std::string shown = palette.Results()[1].Title;
    EXPECT_EQ(shownSelection(), std::vector<std::string>{shown});
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(palette.IsOpen());
    QTest::keyClicks(box, "snap");
    ASSERT_FALSE(palette.Results().empty());
    EXPECT_EQ(palette.Results().front().Title, shown);
}

// Keys typed into a field or a dialog stay there: Ctrl+A in the layers
// panel's opacity field and letters typed into the hex dialog select nothing
// on the canvas; showing the History tab hands its name field no focus, so
// the next Ctrl+Z reaches the window's keys.
TEST_F(MainWindowTest, KeysTypedIntoFieldsAndDialogsNeverReachTheCanvas) {
    const auto service = engines.OpenEmpty(32, 24);
    viewModel->Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
    viewModel->Tabs().OnActiveDocumentChanged();
    window->activateWindow();
    QCoreApplication::processEvents();
    const auto selected = [&] {
        return service->Engine().Selection().GetSelectionMask().has_value() ||
               viewModel->StatusMessage() == "Selected all";
    };
    ASSERT_FALSE(selected());

    auto* opacity = window->findChild<ValueSlider*>(QStringLiteral("LayerOpacitySlider"));
    ASSERT_NE(opacity, nullptr);
    opacity->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(opacity, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(selected()) << viewModel->StatusMessage();

    OpenColorHexEntry(viewModel->Features().ColorsFeature(), *viewModel, window.get());
    QCoreApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    ASSERT_NE(focused->window(), window.get()) << "the dialog took the focus";
    QTest::keyClicks(focused, "aBc");
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(selected()) << viewModel->StatusMessage();
    QTest::keyClick(focused, Qt::Key_Escape);
    QCoreApplication::processEvents();

    // The History tab shown from its tab bar.
    QTabBar* bar = nullptr;
    int historyTab = -1;
    for (QTabBar* candidate : window->findChildren<QTabBar*>())
        for (int i = 0; i < candidate->count(); ++i)
            if (candidate->tabText(i) == QStringLiteral("History")) bar = candidate, historyTab = i;
    ASSERT_NE(bar, nullptr);
    auto* name = window->findChild<QLineEdit*>(QStringLiteral("SnapshotName"));
    ASSERT_NE(name, nullptr);
    // What Qt does when the shown page takes the focus from a hidden one.
    name->setFocus();
    bar->setCurrentIndex(historyTab == 0 ? 1 : 0);
    bar->setCurrentIndex(historyTab);
    QCoreApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), name);
    EXPECT_FALSE(QtKeyChord::IsTextInput(QApplication::focusWidget()));
}

// A row whose command cannot run now is greyed as its menu item is, and
// turns runnable once the command can run.
TEST_F(MainWindowTest, CommandSearchGreysTheRowsOfCommandsThatCannotRunNow) {
    window.reset();
    viewModel = std::make_unique<MainViewModel>(engines, ui);
    window = std::make_unique<MainWindow>(*viewModel);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto service = engines.OpenEmpty(32, 24);
    viewModel->Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
    viewModel->Tabs().OnActiveDocumentChanged();
    QLineEdit* box = window->Chrome()->Title()->SearchBox();
    const auto row = [&](const char* query, const QString& title) -> QPushButton* {
        window->FocusCommandSearchBox();
        box->clear();
        QTest::keyClicks(box, query);
        for (QPushButton* found : window->SearchPopup()->findChildren<QPushButton*>(QStringLiteral("SearchResultRow")))
            if (found->findChild<QLabel*>(QStringLiteral("SearchResultTitle"))->text() == title) return found;
        return nullptr;
    };
    const size_t layers = service->Document().Layers.size();
    QPushButton* undo = row("undo", QStringLiteral("Undo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled()) << "nothing to undo yet";
    QTest::keyClick(box, Qt::Key_Escape);

    service->AddLayer("Ink");
    ASSERT_EQ(service->Document().Layers.size(), layers + 1);

    undo = row("undo", QStringLiteral("Undo"));
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->isEnabled());
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(service->Document().Layers.size(), layers);
}

TEST_F(MainWindowTest, CommandSearchRunsAClickedRow) {
    QLineEdit* box = window->Chrome()->Title()->SearchBox();
    window->FocusCommandSearchBox();
    // The View menu comes with its own owner; a row of its rulers command
    // stands in for it here.
    window->Palette().SetIndex({{"Rulers", "View", "ToggleRulersCommand", "", "Ctrl+R"}});
    QTest::keyClicks(box, "rulers");
    auto* row = window->SearchPopup()->findChild<QPushButton*>();
    ASSERT_NE(row, nullptr);
    const bool rulers = viewModel->Features().ViewFeature().Aids().RulersEnabled();
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_NE(viewModel->Features().ViewFeature().Aids().RulersEnabled(), rulers);
    EXPECT_FALSE(window->Palette().IsOpen());
    EXPECT_TRUE(box->text().isEmpty());
    // Enter with no row runs nothing and closes the palette.
    QTest::keyClicks(box, "no such command");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(viewModel->Features().ViewFeature().Aids().RulersEnabled(), !rulers);
    EXPECT_FALSE(window->Palette().IsOpen());
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

TEST_F(MainWindowTest, PluginShortcutsRunThroughTheRealKeyPath) {
    std::vector<std::string> ran;
    window->KeyTarget().PluginShortcuts = [](std::string_view gesture) -> std::optional<std::string> {
        if (gesture == "Ctrl+Shift+K") return "sample.invert";
        if (gesture == "Ctrl+Alt+K") return "missing";
        return std::nullopt;
    };
    window->KeyTarget().PluginActions = [&](std::string_view id) {
        if (id == "missing") throw InvalidOperationError("Unknown plugin action: missing");
        ran.emplace_back(id);
    };
    QWidget* dock = window->Chrome()->Dock();
    dock->setFocus();
    QTest::keyClick(dock, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ran, std::vector<std::string>{"sample.invert"});
    EXPECT_EQ(viewModel->StatusMessage(), "Plugin action: sample.invert");
    QTest::keyClick(dock, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(viewModel->StatusMessage(), "Unknown plugin action: missing");
}

TEST_F(MainWindowTest, CustomShortcutsRunFromTheKeysAndShowInTheMenus) {
    QList<QAction*> actions;
    for (QAction* top : window->Chrome()->Title()->Menu()->actions())
        if (top->menu()) CollectActions(top->menu(), actions);
    QAction* scaleUp = nullptr;
    for (QAction* action : actions)
        if (action->property(MenuBuilder::CommandProperty).toString() == QStringLiteral("UiScaleIncreaseCommand"))
            scaleUp = action;
    ASSERT_NE(scaleUp, nullptr);
    const QString own = scaleUp->text().section('\t', 1);
    ASSERT_FALSE(own.isEmpty());
    CommandSearchEntry entry;
    entry.Command = "UiScaleIncreaseCommand";
    const std::string key = CustomShortcutTable::EntryKey(entry);

    viewModel->Shortcuts().SetCustomShortcut(key, "Ctrl+Shift+F9");
    EXPECT_EQ(scaleUp->text().section('\t', 1), QStringLiteral("Ctrl+Shift+F9"));
    QWidget* dock = window->Chrome()->Dock();
    dock->setFocus();
    double scale = viewModel->Features().ViewFeature().UiScale();
    QTest::keyClick(dock, Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_GT(viewModel->Features().ViewFeature().UiScale(), scale);
    // The entry's own gesture no longer fires, in any language.
    scale = viewModel->Features().ViewFeature().UiScale();
    QTest::keyClick(dock, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(viewModel->Features().ViewFeature().UiScale(), scale);
    const test::ScopedLanguage language("de");
    window->RebuildCommandSearchIndex();
    EXPECT_EQ(scaleUp->text().section('\t', 1), QStringLiteral("Strg+Umschalt+F9"));
    QTest::keyClick(dock, Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_GT(viewModel->Features().ViewFeature().UiScale(), scale);

    EXPECT_TRUE(viewModel->Shortcuts().ResetCustomShortcut(key));
    EXPECT_EQ(scaleUp->text().section('\t', 1), QString(own).replace(QStringLiteral("Ctrl"), QStringLiteral("Strg")));
    scale = viewModel->Features().ViewFeature().UiScale();
    QTest::keyClick(dock, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_GT(viewModel->Features().ViewFeature().UiScale(), scale);
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

class SplashTest : public ::testing::Test {
protected:
    SplashTest() {
        QtTestApplication::Ensure();
        qunsetenv("ZAMO_NO_SPLASH");
        SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
        I18nService::Instance().Initialize("en");
        previous_ = Trace::SetSink([this](std::string_view line) { log.emplace_back(line); });
        MainWindow::SplashMinimumDisplayMilliseconds = 300;
    }
    ~SplashTest() override {
        Trace::SetSink(previous_);
        MainWindow::SplashMinimumDisplayMilliseconds = 5000;
        qputenv("ZAMO_NO_SPLASH", "1");
    }
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

    MainViewModel viewModel;
    std::vector<std::string> log;
    Trace::Sink previous_;
};

TEST_F(SplashTest, SplashWaitsForTheCalibrationAndTakesTheKeysMeanwhile) {
    std::function<void(double)> finish;
    MainWindow window(viewModel);
    window.Calibration.Calibrate = [&](std::function<void(double)> done) { finish = std::move(done); };
    window.show();
    SplashScreenOverlay* splash = window.Splash();
    EXPECT_TRUE(splash->isVisible());
    QTRY_COMPARE(splash->statusText(), QStringLiteral("Loading panels and workspace layout..."));
    // Keys do not reach the window hidden behind the splash.
    const bool rulers = viewModel.Features().ViewFeature().Aids().RulersEnabled();
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(viewModel.Features().ViewFeature().Aids().RulersEnabled(), rulers);
    // The minimum time passes while the calibration still runs.
    QTRY_COMPARE(splash->statusText(), QStringLiteral("Optimizing drawing engine..."));
    ASSERT_TRUE(finish);
    finish(12.345);
    QTRY_COMPARE(splash->statusText(), QStringLiteral("Ready"));
    EXPECT_TRUE(Logged("OnMainWindowLoaded: Drawing calibration completed: 12.35 ms."));
    QTRY_VERIFY(!splash->isVisible());
    EXPECT_TRUE(Logged("OnMainWindowLoaded: Splash overlay dismissed."));
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_NE(viewModel.Features().ViewFeature().Aids().RulersEnabled(), rulers);
}

TEST_F(SplashTest, TheSplashSpeaksTheChosenLanguage) {
    const test::ScopedLanguage language("de");
    std::function<void(double)> finish;
    {
        MainWindow window(viewModel);
        window.Calibration.Calibrate = [&](std::function<void(double)> done) { finish = std::move(done); };
        window.show();
        SplashScreenOverlay* splash = window.Splash();
        QTRY_COMPARE(splash->statusText(), QStringLiteral("Bedienfelder und Arbeitsbereich werden geladen..."));
        EXPECT_EQ(splash->detailText(), QStringLiteral("Oberfläche wird vorbereitet..."));
        QTRY_COMPARE(splash->statusText(), QStringLiteral("Zeichen-Engine wird optimiert..."));
        EXPECT_EQ(splash->detailText(), QStringLiteral("Wird kalibriert..."));
        finish(1.0);
        QTRY_COMPARE(splash->statusText(), QStringLiteral("Bereit"));
    }
}

TEST_F(SplashTest, ClosingDuringTheSplashCancelsIt) {
    {
        MainWindow window(viewModel);
        window.show();
        EXPECT_TRUE(window.Splash()->isVisible());
        window.close();
    }
    EXPECT_TRUE(Logged("OnMainWindowLoaded: Splash cancelled (window closed)."));
    QTest::qWait(400);
    EXPECT_FALSE(Logged("OnMainWindowLoaded: Fading out splash overlay..."));
}

TEST_F(SplashTest, SuppressedSplashCalibratesOnlyWithoutABaseline) {
    qputenv("ZAMO_NO_SPLASH", "1");
    int calibrations = 0;
    for (bool calibrated : {true, false}) {
        MainWindow window(viewModel);
        window.Calibration.IsCalibrated = [calibrated] { return calibrated; };
        window.Calibration.Calibrate = [&](std::function<void(double)>) { ++calibrations; };
        window.show();
        EXPECT_FALSE(window.Splash()->isVisible());
    }
    EXPECT_EQ(calibrations, 1);
    EXPECT_TRUE(Logged("OnMainWindowLoaded: SplashOverlay suppressed by ShouldSuppressSplash()."));
}

// Language switching over the whole window.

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

// Widgets whose texts are data rather than table texts, though some read
// like a table's English: the document's layer names, the brush catalogue's
// names, messages and progress the view model reports, the search popup's
// results (rebuilt on every query) and Qt's own colour dialog.
bool ShowsTableTexts(const QWidget* widget) {
    static const std::set<QString> data{QStringLiteral("LayerName"),        QStringLiteral("StatusMessageText"),
                                        QStringLiteral("StatusTextBlock"),  QStringLiteral("DetailTextBlock"),
                                        QStringLiteral("BrushPaletteHost"), QStringLiteral("CommandSearchPopup")};
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (data.count(w->objectName()) || qobject_cast<const QColorDialog*>(w)) return false;
        if (w->isWindow()) break;
    }
    return true;
}

// The texts of the window: every menu and action (menu bar, toolbar and
// panel menus), the dock panel titles and document tabs, and every widget's
// text, tooltip and placeholder (the panels' labels, buttons and fields).
std::vector<Shown> Collect(const MainWindow& window) {
    std::vector<Shown> out;
    std::set<const QMenu*> menus;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!ShowsTableTexts(widget)) continue;
        const std::string where = Describe(widget) + " in " + Describe(widget->window());
        out.push_back({widget, "tooltip", widget->toolTip().toStdString(), where});
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            out.push_back({widget, "text", label->text().toStdString(), where});
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            out.push_back({widget, "text", EntryText(button->text()), where});
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            out.push_back({widget, "placeholder", edit->placeholderText().toStdString(), where});
    }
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
    // Theme presets, and the languages of View > Language, are shown by their
    // own names in every language.
    std::erase_if(out, [](const Shown& shown) {
        for (const ThemePreset* preset : ThemePresets::All())
            if (shown.text == preset->Label) return true;
        for (const LanguageOption& language : I18nService::Instance().SupportedLanguages())
            if (shown.text == language.DisplayName) return true;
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

// A text shown whole, or cut with an ellipsis where it is longer than its
// place (an effect's name in the layer style list).
bool ReadsAsOneOf(const std::string& shown, const std::set<std::string>& texts) {
    if (texts.count(shown)) return true;
    static constexpr std::string_view ellipsis = "\u2026";
    if (!shown.ends_with(ellipsis) || shown.size() == ellipsis.size()) return false;
    const std::string_view kept = std::string_view(shown).substr(0, shown.size() - ellipsis.size());
    return std::ranges::any_of(texts, [kept](const std::string& text) { return text.starts_with(kept); });
}

TEST_F(MainWindowTest, SwitchingLanguageRelabelsMenusSearchDockTitlesAndTabs) {
    // A window over a view model with an open document, so the Layers and
    // History panels show their rows and controls.
    window.reset();
    viewModel = std::make_unique<MainViewModel>(engines, ui);
    const auto service = engines.OpenEmpty(32, 24);
    viewModel->Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
    viewModel->Tabs().OnActiveDocumentChanged();
    // A name no table holds: user content stays as typed in every language.
    service->AddLayer("Inkwork");
    service->NotifyDocumentChanged();
    window = std::make_unique<MainWindow>(*viewModel);
    window->show();
    // The window's own default size, whatever screen the test runs on.
    window->resize(1440, 900);
    QCoreApplication::processEvents();
    const Table english = Load("en");
    // English text (in each form it is shown) to the keys that give it.
    std::map<std::string, std::vector<std::string>> keysOf;
    for (const auto& [key, text] : english) {
        // Brush card names are words that layers and workspace presets are
        // also named ("Ink", "Default"); the brushes panel's test covers them.
        if (key.starts_with("Ui.Brushes.")) continue;
        for (const std::string& form : Forms(text)) keysOf[form].push_back(key);
    }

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
    // The panels' own controls are among them: the Layers panel's search
    // field and row toggles, the History panel's snapshot controls, the start
    // surface, the busy Cancel, the Slices toggle and the eyedropper sizes.
    std::set<std::string> seen;
    for (const Labelled& item : labelled)
        seen.insert(item.shown.owner->objectName().toStdString() + "/" + item.shown.slot);
    for (const char* control :
         {"LayerSearchBox/placeholder", "LayerEyeToggle/tooltip", "LayerKindFilter/tooltip", "SnapshotName/placeholder",
          "NewSnapshotButton/text", "RestoreSnapshotButton/text", "NewDocumentButton/text",
          "BusyOperationCancelButton/text", "SliceOverlayToggle/text", "EyedropperSize3/tooltip"})
        EXPECT_TRUE(seen.count(control)) << control;

    test::ScopedLanguage language("en");
    for (const char* code : {"tr", "es", "de", "fr", "it"}) {
        SCOPED_TRACE(code);
        const Table table = Load(code);
        language.Switch(code);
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
            EXPECT_TRUE(ReadsAsOneOf(current->second, accepted))
                << item.shown.where << ": \"" << item.shown.text << "\" reads \"" << current->second << "\"";
            if (current->second != item.shown.text) ++changed;
        }
        // Most labels differ between English and the other language.
        EXPECT_GT(changed, labelled.size() / 2);
    }
}

// A label or button narrower than the text it has to show cuts it off.
TEST_F(MainWindowTest, NoLabelIsCutOffAtTheDefaultWindowSizeInAnyLanguage) {
    test::ScopedLanguage shown("en");
    for (const auto& language : I18nService::Instance().SupportedLanguages()) {
        SCOPED_TRACE(language.Code);
        shown.Switch(language.Code);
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
            EXPECT_LE(needed, button->width()) << Describe(button) << ": \"" << button->text().toStdString() << "\"";
            ++checked;
        }
        for (const ValueSlider* slider : window->findChildren<ValueSlider*>()) {
            if (!slider->isVisible()) continue;
            EXPECT_TRUE(slider->showsWholeText())
                << Describe(slider) << ": \"" << slider->label().toStdString() << "\" " << slider->width() << " wide";
            ++checked;
        }
        EXPECT_GT(checked, 0u);
        // scripts/screenshots keeps the window in every language to look at.
        if (const char* folder = std::getenv("ZAMO_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(folder) + "/language-" +
                                            QString::fromStdString(language.Code) + ".png"));
        }
    }
}

}  // namespace
}  // namespace zamo
