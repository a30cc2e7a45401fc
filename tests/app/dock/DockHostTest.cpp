/*
 * Runs the dock's widget tree against a real layout factory and checks that the two stay in step
 * in both directions. Splitter drags and tab choices must reach the factory's model, and zone
 * changes in the factory must reach the panes. Panel drags and closes leave the host as signals,
 * which MakeHost connects back to the factory; document closes go to an owner object instead.
 * Tests that use MakeHost declare the factory before the host, because the host and the connected
 * lambdas refer to it until the host is destroyed.
 */
#include "app/dock/DockHost.h"

#include <algorithm>

#include <QAbstractButton>
#include <QLabel>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "shell/dock/DockTestSupport.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

// Stands in for the application behind the factory and writes down the ids it is called with, in
// order. It carries nothing out, so a document it is asked to close stays open until the test
// removes it.
class RecordingOwner final : public IDockOwner {
public:
    void RestorePanelsIfHiddenByShortcut() override {}
    void CloseDocument(DocumentDockable& document) override { closed.push_back(document.Id); }
    void ActivateDocument(DocumentDockable& document) override { activated.push_back(document.Id); }
    std::optional<std::string> TrackedPanelZone(std::string_view) const override { return std::nullopt; }
    std::vector<std::string> closed, activated;
};

class DockHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
    }

    // A factory with the Brushes panel in the left column, shown 1000 x 700.
    std::unique_ptr<DockHost> MakeHost(ZamoDockFactory& factory, bool moveBrushes = true) {
        // The layout has to exist before a panel can be moved in it, and the move comes before the
        // host is built, so the host starts from the final arrangement.
        factory.CreateLayout();
        if (moveBrushes) factory.ApplyPanelZone("Brushes", "Left1Top");
        auto host = std::make_unique<DockHost>(factory);
        QObject::connect(host.get(), &DockHost::panelDragFinished,
                         [&factory](const QString& panel, const QString& zone, bool commit) {
                             // A cancelled drag, or one that ended over no zone, leaves the layout
                             // as it was. The lambda holds the factory by reference, so the
                             // factory must outlive the host.
                             if (commit && !zone.isEmpty())
                                 factory.ApplyPanelZone(panel.toStdString(), zone.toStdString());
                         });
        // Closing a panel is just another move, to the zone named Hidden; the host itself only
        // asks for it.
        QObject::connect(host.get(), &DockHost::panelCloseRequested,
                         [&factory](const QString& panel) { factory.ApplyPanelZone(panel.toStdString(), "Hidden"); });
        host->resize(1000, 700);
        host->show();
        // Lets the show and layout events run, so that splitter sizes and tab rectangles are
        // settled before a test reads them.
        QCoreApplication::processEvents();
        return host;
    }

    // Reads the id kept in each tab's data, not its text, which changes with the language and need
    // not equal the id: the tab with id ToolSettings is an example of a name no user is shown as
    // such.
    static QStringList TabIds(QTabWidget* tabs) {
        QStringList ids;
        for (int i = 0; i < tabs->count(); ++i) ids << tabs->tabBar()->tabData(i).toString();
        return ids;
    }

    // Gives -1 for a panel without a tab in this pane, which tests use to show that it is gone.
    static int TabIndex(QTabWidget* tabs, const QString& id) { return TabIds(tabs).indexOf(id); }

    // Holds the settings entries for the length of a test. Two factories made one after the other
    // in the same test share them, which is what makes a restart testable.
    test::StoreScope scope;
};

TEST_F(DockHostTest, SplitterSizesFollowTheModel) {
    ZamoDockFactory factory;
    auto host = MakeHost(factory);
    // The three widths and two handles of 4 fill the host: 280 + 4 + 432 + 4 + 280 = 1000. A
    // tolerance of 1 leaves room for rounding.
    const QList<int> sizes = host->mainSplitter()->sizes();
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_NEAR(sizes[0], 280, 1);
    EXPECT_NEAR(sizes[1], 432, 1);
    EXPECT_NEAR(sizes[2], 280, 1);

    // The tabs are the model's lists with its active tab current.
    QTabWidget* rightTop = host->paneWidget(factory.RightTopPane().get());
    EXPECT_EQ(TabIds(rightTop), (QStringList{"Color", "Properties", "ToolSettings", "Navigator"}));
    EXPECT_EQ(rightTop->tabText(rightTop->currentIndex()), "Color");
    // The opposite direction: choosing a tab in the widget has to change the active panel in the
    // model.
    rightTop->setCurrentIndex(TabIndex(rightTop, "Navigator"));
    EXPECT_EQ(factory.RightTopPane()->ActiveDockable()->Id, "Navigator");

    // Emptying the left column hides it and gives the documents its width.
    factory.ApplyPanelZone("Brushes", "RightTop");
    QCoreApplication::processEvents();
    EXPECT_FALSE(host->columnSplitter(true)->isVisible());
    // One handle is left, so the documents take all but the right column and it.
    EXPECT_NEAR(host->mainSplitter()->sizes()[2], 280, 1);
    EXPECT_NEAR(host->mainSplitter()->sizes()[1], 1000 - 4 - 280, 1);
}

TEST_F(DockHostTest, DraggedLayoutSurvivesARestartExactly) {
    QList<int> sizesBefore;
    std::string fileBefore;
    {
        // The inner scope ends the first session completely. What the second one knows can come
        // only from the stored entries.
        ZamoDockFactory factory;
        auto host = MakeHost(factory);
        QSplitterHandle* handle = host->mainSplitter()->handle(1);
        // Gripped at x = 2 and let go at x = 62, the first handle travels 60, so the left column
        // grows from 280 to 340.
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 100));
        QTest::mouseMove(handle, QPoint(62, 100));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(62, 100));
        EXPECT_NEAR(factory.Layout().Data().LeftPanelWidth, 340, 1);

        // A panel carried to another zone by its tab, and one closed.
        QTabWidget* rightBottom = host->paneWidget(factory.RightBottomPane().get());
        QTabBar* bar = rightBottom->tabBar();
        const QPoint start = bar->tabRect(TabIndex(rightBottom, "History")).center();
        // The tab bar receives the mouse events even while the pointer is over another column, so
        // the target is converted to the bar's coordinates. Going 200 below the column's centre
        // puts it in the lower half, hence Left1Bottom.
        const QPoint target =
            bar->mapFrom(host.get(), host->columnSplitter(true)->geometry().center() + QPoint(0, 200));
        QTest::mousePress(bar, Qt::LeftButton, {}, start);
        // The first move is long enough to turn the press into a drag; the second carries the tab
        // to its target.
        QTest::mouseMove(bar, start + QPoint(30, 0));
        QTest::mouseMove(bar, target);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, target);
        EXPECT_EQ(factory.BuildPanelZoneMap().Find("History")->value(), "Left1Bottom");
        QTabWidget* rightTop = host->paneWidget(factory.RightTopPane().get());
        qobject_cast<QAbstractButton*>(
            rightTop->tabBar()->tabButton(TabIndex(rightTop, "Navigator"), QTabBar::RightSide))
            ->click();
        EXPECT_EQ(factory.BuildPanelZoneMap().Find("Navigator")->value(), "Hidden");
        QCoreApplication::processEvents();

        // Read after the events above have run, since the closed and moved tabs may still have
        // changed the layout.
        sizesBefore = host->mainSplitter()->sizes();
        host->detach();
        ASSERT_TRUE(factory.CaptureAndSaveLayout());
        fileBefore = scope.Store().Entries["layout_settings.json"];
    }
    ZamoDockFactory factory;
    // Brushes must not be moved by hand this time, or the test would repair a layout that had not
    // been restored.
    auto host = MakeHost(factory, false);
    EXPECT_EQ(host->mainSplitter()->sizes(), sizesBefore);
    EXPECT_EQ(TabIds(host->paneWidget(factory.LeftBottomPane().get())), QStringList{"History"});
    EXPECT_EQ(TabIndex(host->paneWidget(factory.RightTopPane().get()), "Navigator"), -1);
    // Saving a restored layout untouched must give the same text again. A width that drifted by
    // rounding on each load would show up here.
    ASSERT_TRUE(factory.CaptureAndSaveLayout());
    EXPECT_EQ(scope.Store().Entries["layout_settings.json"], fileBefore);
}

TEST_F(DockHostTest, DocumentTabsCloseThroughTheOwner) {
    RecordingOwner owner;
    ZamoDockFactory factory(&owner);
    auto host = MakeHost(factory);
    auto a = std::make_shared<DocumentDockable>("a", "A.png");
    auto b = std::make_shared<DocumentDockable>("b", "B.png");
    factory.AddDocument(a);
    factory.AddDocument(b);
    QTabWidget* documents = host->documentsWidget();
    ASSERT_EQ(documents->count(), 2);
    // Each added document comes to the front, so the owner hears of a, then b, and then a again
    // when the first tab is chosen.
    EXPECT_EQ(documents->currentIndex(), 1);
    documents->setCurrentIndex(0);
    EXPECT_EQ(owner.activated, (std::vector<std::string>{"a", "b", "a"}));

    // The click must do no more than tell the owner, which here only records the id. The tab is
    // therefore still there for the next line to take its page from.
    qobject_cast<QAbstractButton*>(documents->tabBar()->tabButton(1, QTabBar::RightSide))->click();
    EXPECT_EQ(owner.closed, std::vector<std::string>{"b"});
    QPointer<QWidget> page = documents->widget(1);
    factory.RemoveDocument(b);
    // Objects given to deleteLater are destroyed when their DeferredDelete event is delivered. No
    // event loop is running here to do it, so the events are sent explicitly before the guarded
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(documents->count(), 1);
    EXPECT_TRUE(page.isNull());  // the closed document's view is released
}

// The close buttons on the panels' and the documents' tabs are tipped in
// the user's language, also after a switch, not with Qt's "Close Tab".
TEST_F(DockHostTest, TabCloseButtonsAreTippedInTheUsersLanguage) {
    RecordingOwner owner;
    ZamoDockFactory factory(&owner);
    auto host = MakeHost(factory);
    factory.AddDocument(std::make_shared<DocumentDockable>("a", "A.png"));
    QCoreApplication::processEvents();
    test::ScopedLanguage language("en");
    // English comes last, so the way back to the starting language is tested as a real switch too.
    for (const char* code : {"de", "tr", "en"}) {
        SCOPED_TRACE(code);
        language.Switch(code);
        QCoreApplication::processEvents();
        const QString close = QString::fromStdString(I18nService::Instance().GetString("Ui.Close"));
        size_t buttons = 0;
        for (const QTabWidget* tabs : host->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (const QWidget* button = tabs->tabBar()->tabButton(i, QTabBar::RightSide)) {
                    EXPECT_EQ(button->toolTip(), close) << tabs->tabText(i).toStdString();
                    ++buttons;
                }
        // Without this count the loop would also pass if it found no close buttons at all.
        EXPECT_GT(buttons, 3u);
    }
}

TEST_F(DockHostTest, TabDragReportsZonesAndCancels) {
    ZamoDockFactory factory;
    auto host = MakeHost(factory);
    // Left of the host counts as outside it, so a drop there floats the panel. The documents area
    // is no panel zone and gives an empty name. In the right column the height decides: 50 is in
    // the upper pane, 650 in the lower.
    EXPECT_EQ(host->zoneAt(QPoint(-5, 10)), "Floating");
    EXPECT_EQ(host->zoneAt(host->documentsWidget()->geometry().center()), "");
    EXPECT_EQ(host->zoneAt(QPoint(990, 50)), "RightTop");
    EXPECT_EQ(host->zoneAt(QPoint(990, 650)), "RightBottom");

    QStringList finished;
    QObject::connect(host.get(), &DockHost::panelDragFinished,
                     [&](const QString& panel, const QString& zone, bool commit) {
                         // Joins panel, zone and outcome into one entry. A cancelled drag carries
                         // an empty zone, which is why two colons meet in the expected
                         // Color::cancel.
                         finished << panel + ":" + zone + (commit ? ":commit" : ":cancel");
                     });
    QTabWidget* rightTop = host->paneWidget(factory.RightTopPane().get());
    QTabBar* bar = rightTop->tabBar();
    const QPoint start = bar->tabRect(TabIndex(rightTop, "Color")).center();
    // A press and a small move is no drag.
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    QTest::mouseMove(bar, start + QPoint(2, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(2, 0));
    EXPECT_TRUE(finished.isEmpty());
    // Escape during a drag cancels it.
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    // 40 pixels start a drag where the 2 above did not.
    QTest::mouseMove(bar, start + QPoint(40, 0));
    QTest::keyClick(bar, Qt::Key_Escape);
    // The button comes up after Escape has ended the drag. The list must still hold a single
    // entry, so this release may not report a second time.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(40, 0));
    EXPECT_EQ(finished, QStringList{"Color::cancel"});
    EXPECT_EQ(factory.BuildPanelZoneMap().Find("Color")->value(), "RightTop");
}

// With deferral on, only the front tab of each pane is built with the host;
// a hidden one is built when its tab is shown, when its widget is asked for,
// or after the host has painted, each once and in its own tab.
TEST_F(DockHostTest, HiddenTabsAreBuiltWhenShownAskedForOrAfterThePaint) {
    DockHost::SetDeferHiddenPanels(true);
    // The flag belongs to the class, not to one host, and would carry over into other tests. A
    // destructor resets it even when an assertion leaves the test early.
    struct Reset {
        ~Reset() { DockHost::SetDeferHiddenPanels(false); }
    } reset;
    ZamoDockFactory factory;
    factory.CreateLayout();
    std::vector<std::string> built;
    // Built without MakeHost, because a function that makes the panels is needed. It records every
    // id it is called with and returns a label showing that id, so both the moment of building and
    // the right tab can be checked.
    DockHost host(factory, [&built](const PanelTool& panel) {
        built.push_back(panel.Id);
        return new QLabel(QString::fromStdString(panel.Id));
    });
    QTabWidget* rightTop = host.paneWidget(factory.RightTopPane().get());
    const QStringList ids = TabIds(rightTop);
    const int navigator = ids.indexOf("Navigator"), propertiesTab = ids.indexOf("Properties");
    ASSERT_EQ(ids.first(), "Color");
    ASSERT_GT(navigator, 0);
    ASSERT_GT(propertiesTab, 0);
    auto has = [&built](const char* id) { return std::find(built.begin(), built.end(), id) != built.end(); };
    // Color and Layers are in front in the two right panes, so the constructor has already built
    // them.
    EXPECT_TRUE(has("Color"));
    EXPECT_TRUE(has("Layers"));
    EXPECT_FALSE(has("Navigator"));
    EXPECT_FALSE(has("Properties"));
    auto labelAt = [rightTop](int index) { return qobject_cast<QLabel*>(rightTop->widget(index)); };
    // The hidden tab's page is not one of the labels, so the cast gives null until the panel is
    // built.
    EXPECT_EQ(labelAt(navigator), nullptr);

    const QString navigatorTitle = rightTop->tabText(navigator);
    // Showing the tab swaps its page for the real panel. The checks below make sure the swap keeps
    // the tab's index, title, id and place in front, and that the model follows.
    rightTop->setCurrentIndex(navigator);
    ASSERT_NE(labelAt(navigator), nullptr);
    EXPECT_EQ(labelAt(navigator)->text(), "Navigator");
    EXPECT_EQ(labelAt(navigator)->objectName(), "NavigatorPanel");
    EXPECT_EQ(rightTop->currentIndex(), navigator);
    EXPECT_EQ(rightTop->tabText(navigator), navigatorTitle);
    EXPECT_EQ(TabIds(rightTop), ids);
    EXPECT_EQ(factory.RightTopPane()->ActiveDockable()->Id, "Navigator");

    // Asking for a widget builds it in its own tab without bringing that tab forward: Navigator
    // stays current.
    QWidget* properties = host.panelWidget("Properties");
    EXPECT_EQ(rightTop->widget(propertiesTab), properties);
    EXPECT_EQ(rightTop->currentIndex(), navigator);

    host.resize(1000, 700);
    host.show();
    const size_t panels = factory.Panels().size();
    // The remaining panels arrive as events are processed. The limit of 500 turns keeps a panel
    // that is never built from hanging the test; the label checks below would then fail.
    for (int turn = 0; turn < 500 && built.size() < panels; ++turn) QCoreApplication::processEvents();
    std::vector<std::string> sorted = built;
    std::sort(sorted.begin(), sorted.end());
    // In a sorted copy equal ids stand side by side, so finding no equal neighbours proves that no
    // panel was built twice.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (const ToolDock* pane : {factory.LeftTopPane().get(), factory.LeftBottomPane().get(),
                                 factory.RightTopPane().get(), factory.RightBottomPane().get()}) {
        QTabWidget* widget = host.paneWidget(pane);
        for (int i = 0; i < widget->count(); ++i) {
            const auto* label = qobject_cast<QLabel*>(widget->widget(i));
            ASSERT_NE(label, nullptr) << widget->tabBar()->tabData(i).toString().toStdString();
            // The label's text is the id it was built for, so a panel placed in another's tab is
            // caught.
            EXPECT_EQ(label->text(), widget->tabBar()->tabData(i).toString());
        }
    }
    host.detach();
}

}  // namespace
}  // namespace zamo
