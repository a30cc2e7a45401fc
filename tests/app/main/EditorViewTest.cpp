/*
 * Tests the editor's frame and the way it shows dialogs. A view with no parent shows a dialog as a
 * card on its own overlay, while a view placed inside another widget opens a real dialog window.
 * The File menu is read by action keys, and the last test presses grips, title bar and caption
 * buttons against a fake window host that records the requests. In that test the steps build on
 * each other, because the recorded counts and the window state carry over from one press to the
 * next.
 */
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/main/MainEditorView.h"
#include "app/main/TitleBar.h"
#include "app/main/WorkspaceChrome.h"
#include "app/main/WorkspaceHost.h"
#include "app/menus/MenuBuilder.h"
#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/EditorHosts.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {
namespace {

// Records what the frame asks of its window.
class FakeWindowHost final : public IEditorWindowHost {
public:
    // The state goes both ways: the test sets it to pose as a maximized window, and the frame
    // changes it through SetHostWindowState. The fake only stores the value and sends no notice of
    // the change.
    Qt::WindowStates HostWindowState() const override { return state; }
    void SetHostWindowState(Qt::WindowStates s) override { state = s; }
    QSize HostClientSize() const override { return {}; }
    QList<QScreen*> HostScreens() const override { return {}; }
    QPoint HostPosition() const override { return {}; }
    void SetHostPosition(QPoint) override {}
    double RenderScaling() const override { return 1; }
    QWindow* PlatformWindow() const override { return nullptr; }
    void BeginResizeDrag(Qt::Edges edges) override { resizes.push_back(edges); }
    void BeginMoveDrag() override { ++moves; }
    void CloseHost() override { ++closes; }

    Qt::WindowStates state = Qt::WindowNoState;
    std::vector<Qt::Edges> resizes;
    int moves = 0;
    int closes = 0;
};

class EditorViewTest : public ::testing::Test {
protected:
    EditorViewTest() {
        QtTestApplication::Ensure();
        SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
        I18nService::Instance().Initialize("en");
        viewModel = std::make_unique<MainViewModel>();
    }
    std::unique_ptr<MainViewModel> viewModel;
};

// Sends a single press with no release, straight to the target. No hit testing takes place, so the
// target receives it even where a child covers the point.
void Press(QWidget* target, Qt::MouseButton button, QPoint at = QPoint(2, 2)) {
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

TEST_F(EditorViewTest, BareViewShowsDialogsAsCards) {
    MainEditorView view(*viewModel);
    view.resize(1400, 1000);
    view.show();
    QCoreApplication::processEvents();

    struct Case {
        int Width, Height;
        bool Modal;
        QSize Card;
    };
    // In the 1400 by 1000 view the dialog asking for 1200 by 900 gets a card of 1100 by 860, while
    // the one asking for 500 by 300 keeps its size.
    for (const Case& c : {Case{1200, 900, true, {1100, 860}}, Case{500, 300, false, {500, 300}}}) {
        auto* body = new QLabel(QStringLiteral("body"));
        EditorDialog dialog(body, QStringLiteral("Title"), c.Width, c.Height, true, c.Modal);
        int closed = 0;
        QObject::connect(&dialog, &EditorDialog::Closed, [&] { ++closed; });
        view.ShowDialogAsync(&dialog);
        EXPECT_TRUE(view.DialogOverlay()->isVisible());
        EXPECT_EQ(view.DialogCard()->size(), c.Card);
        EXPECT_EQ(body->parentWidget()->objectName(), QStringLiteral("DialogContent"));
        // The card shows no title of its own.
        EXPECT_TRUE(view.DialogCard()->findChildren<QLabel*>().size() == 1);
        // Only a modal dialog blocks the workspace behind it.
        EXPECT_EQ(view.DialogOverlay()->testAttribute(Qt::WA_TransparentForMouseEvents), !c.Modal);
        EXPECT_EQ(view.DialogOverlay()->palette().color(QPalette::Window), MainEditorView::OverlayScrim(c.Modal));
        // The two cases also end in different ways, one by the dialog's request to close and one
        // by a direct Close; both must hide the overlay, release the body and report Closed once.
        if (c.Modal) {
            emit dialog.CloseRequested();
        } else {
            dialog.Close();
        }
        EXPECT_FALSE(view.DialogOverlay()->isVisible());
        // The body comes back without a parent, so it outlives the card and the test deletes it at
        // the end of the round.
        EXPECT_EQ(body->parentWidget(), nullptr);
        EXPECT_EQ(closed, 1);
        // After the end the host no longer listens to the body.
        emit dialog.CloseRequested();
        dialog.Close();
        EXPECT_EQ(closed, 1);
        delete body;
    }
    // An alpha of 0x66 is 102 of 255, a black at 40 percent.
    EXPECT_EQ(MainEditorView::OverlayScrim(true), QColor(0, 0, 0, 0x66));
}

TEST_F(EditorViewTest, ViewInsideAWindowOpensDialogsInWindows) {
    QWidget top;
    // The parent is what sets this case apart from the bare view: the same call now leaves the
    // overlay hidden and puts the body in a window owned by the top widget.
    auto* view = new MainEditorView(*viewModel, &top);
    top.resize(1200, 800);
    top.show();
    QCoreApplication::processEvents();
    auto* body = new QLabel(QStringLiteral("body"));
    EditorDialog dialog(body, QStringLiteral("Canvas Size"), 400, 200, false, true);
    view->ShowDialogAsync(&dialog);
    EXPECT_FALSE(view->DialogOverlay()->isVisible());
    auto* window = qobject_cast<QDialog*>(body->window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Canvas Size"));
    EXPECT_EQ(window->parentWidget(), &top);
    EXPECT_EQ(window->minimumSize(), QSize(400, 200));
    // Closing the window itself, not the dialog object, must still mark the dialog as closed.
    window->close();
    EXPECT_TRUE(dialog.IsClosed());
    delete body;
}

TEST_F(EditorViewTest, EditorViewFileMenuHidesWhatTheHostCannotDo) {
    MainEditorView view(*viewModel);
    QMenu* file = view.Chrome()->Title()->Menu()->actions().at(0)->menu();
    QStringList keys;
    // Keys are compared instead of captions, so the check doesn't depend on the language. An
    // action without the property adds an empty string, which matches neither key.
    for (QAction* a : file->actions()) keys << a->property(MenuBuilder::KeyProperty).toString();
    EXPECT_FALSE(keys.contains(QStringLiteral("Ui.PrintOpen")));
    EXPECT_TRUE(keys.contains(QStringLiteral("Ui.Exit")));
}

TEST_F(EditorViewTest, FrameActsOnItsWindowHost) {
    WorkspaceChrome chrome(*viewModel, viewModel->Features().DockFeature(), MenuHost::MainWindow);
    InstallWorkspaceViews(chrome, *viewModel);
    chrome.resize(1200, 800);
    chrome.show();
    QCoreApplication::processEvents();
    FakeWindowHost host;
    // Without a host every frame action is inert.
    auto* southEast = chrome.findChild<ResizeGrip*>("ResizeGripSouthEast");
    ASSERT_NE(southEast, nullptr);
    // Nothing is asserted here; the press only has to pass without a host to call.
    Press(southEast, Qt::LeftButton);
    chrome.SetWindowHost(&host);

    Press(southEast, Qt::RightButton);
    EXPECT_TRUE(host.resizes.empty());
    Press(southEast, Qt::LeftButton);
    ASSERT_EQ(host.resizes.size(), 1u);
    EXPECT_EQ(host.resizes[0], Qt::BottomEdge | Qt::RightEdge);
    // The corner lies over the end of the bottom strip.
    EXPECT_EQ(chrome.childAt(chrome.width() - 2, chrome.height() - 2), southEast);
    host.state = Qt::WindowMaximized;
    Press(southEast, Qt::LeftButton);
    // The count stays at the 1 from the earlier press, so a maximized window starts no resize.
    EXPECT_EQ(host.resizes.size(), 1u);

    TitleBar* title = chrome.Title();
    QWidget* search = title->findChild<QWidget*>("CommandSearchHost");
    // A point 40 pixels to the right of the search host, at height 13. The assertion below makes
    // sure no control lies there, as otherwise the missing move while maximized would prove
    // nothing.
    const QPoint free(search->mapTo(title, QPoint(search->width() + 40, 0)).x(), 13);
    ASSERT_FALSE(title->IsInteractiveControl(title->childAt(free)));
    Press(title, Qt::LeftButton, free);
    EXPECT_EQ(host.moves, 0);  // maximized windows are not dragged
    host.state = Qt::WindowNoState;
    Press(title, Qt::LeftButton, free);
    EXPECT_EQ(host.moves, 1);
    const QPoint onMenu = title->Menu()->mapTo(title, QPoint(5, 5));
    EXPECT_TRUE(title->IsInteractiveControl(title->childAt(onMenu)));
    // The press goes to the title bar itself although the menu covers the point, so the title bar
    // has to judge by position that no move may start.
    Press(title, Qt::LeftButton, onMenu);
    EXPECT_EQ(host.moves, 1);

    QTest::mouseDClick(title, Qt::LeftButton, Qt::NoModifier, free);
    EXPECT_EQ(host.state, Qt::WindowMaximized);
    auto* maximize = chrome.findChild<QToolButton*>("MaximizeRestoreIcon");
    // The fake host announces no state change, so the icon has to be brought up to date by the
    // frame's own handling of the double click, and again by the button click below.
    EXPECT_EQ(maximize->property("zamoIcon").toString(), QStringLiteral("window_restore.svg"));
    QTest::mouseClick(maximize, Qt::LeftButton);
    EXPECT_EQ(host.state, Qt::WindowNoState);
    EXPECT_EQ(maximize->property("zamoIcon").toString(), QStringLiteral("window_max.svg"));
    QTest::mouseClick(chrome.findChild<QToolButton*>("CaptionClose"), Qt::LeftButton);
    EXPECT_EQ(host.closes, 1);
}

}  // namespace
}  // namespace zamo
