// The canvas's keys in the running window: a tapped tool letter keeps its
// tool, a held one springs back; the keys reach the canvas under the pointer
// from a panel button, never from a text box; the focus comes home to the
// canvas after a dialog and a panel button; the command search closes after
// it ran a command and gives the focus back; the canvas of another tab
// shown takes the focus the hidden one had.
#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "app/RuntimeCanvasTestSupport.h"
#include "app/dock/DockHost.h"
#include "app/main/TitleBar.h"
#include "app/main/WorkspaceChrome.h"
#include "app/menus/CommandSearchPopup.h"
#include "engine/Engine.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/menus/CommandSearch.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

class CanvasKeyFocusTest : public test::KeyedRuntimeCanvasTest {
protected:
    ToolKind Tool() { return vm().Features().ToolsFeature().CurrentTool(); }
    QWidget* Focused() { return QApplication::focusWidget(); }
    QAbstractButton* PanelButton(const char* name) {
        auto* button = runtime->Window()->findChild<QAbstractButton*>(QString::fromLatin1(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    // The one dialog window shown over the main window, or null.
    QWidget* ShownDialog() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != runtime->Window() && top->isVisible() && qobject_cast<QDialog*>(top)) return top;
        return nullptr;
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
};

TEST_F(CanvasKeyFocusTest, ATappedLetterKeepsItsToolAndAHeldOneSpringsBack) {
    FocusCanvas();
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    QTest::keyClick(canvas, Qt::Key_E);
    EXPECT_EQ(Tool(), ToolKind::Eraser) << "a tap keeps the eraser";
    EXPECT_EQ(canvas->Controller().Tool(), ToolKind::Eraser);

    QTest::keyPress(canvas, Qt::Key_M);
    EXPECT_EQ(Tool(), ToolKind::Select);
    QTest::qWait(400);
    QTest::keyRelease(canvas, Qt::Key_M);
    EXPECT_EQ(Tool(), ToolKind::Eraser) << "a hold springs back to the tapped tool";

    // A stroke while the letter is down makes it a hold, however quick.
    QTest::keyPress(canvas, Qt::Key_B);
    Drag(OnScreen(20, 20), OnScreen(60, 40));
    QTest::keyRelease(canvas, Qt::Key_B);
    EXPECT_EQ(Tool(), ToolKind::Eraser);
    EXPECT_TRUE(engine().CanUndo()) << "the brush painted";
}

// Keys typed while a panel button has the focus reach the canvas under the
// pointer; typed into a text box they stay there.
TEST_F(CanvasKeyFocusTest, KeysReachTheCanvasUnderThePointerUnlessATextBoxHasTheFocus) {
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    QAbstractButton* button = PanelButton("MoveLayerUpButton");
    ASSERT_NE(button, nullptr);
    button->setFocus(Qt::TabFocusReason);
    QTest::mouseMove(canvas, canvas->rect().center());
    Settle();
    QTest::keyClick(button, Qt::Key_E);
    EXPECT_EQ(Tool(), ToolKind::Eraser);
    EXPECT_EQ(Focused(), canvas) << "the canvas took the focus with the key";

    QLineEdit* box = runtime->Window()->Chrome()->Title()->SearchBox();
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key_B);
    EXPECT_EQ(Tool(), ToolKind::Eraser);
    EXPECT_EQ(box->text(), QStringLiteral("b"));
    QTest::keyClick(box, Qt::Key_Escape);

    // Away from the canvas a panel button's keys stay its own.
    button->setFocus(Qt::TabFocusReason);
    QTest::mouseMove(button, button->rect().center());
    Settle();
    QTest::keyClick(button, Qt::Key_B);
    EXPECT_EQ(Tool(), ToolKind::Eraser);
    EXPECT_EQ(Focused(), button);
}

// A click on a panel button and a closed dialog give the canvas the focus
// back, so Space pans with the text tool instead of making a text layer.
TEST_F(CanvasKeyFocusTest, TheFocusComesHomeToTheCanvasAfterAPanelButtonAndADialog) {
    FocusCanvas();
    QAbstractButton* newLayer = PanelButton("NewLayerButton");
    ASSERT_NE(newLayer, nullptr);
    QTest::mouseClick(newLayer, Qt::LeftButton);
    Settle();
    EXPECT_EQ(engine().Engine().GetDocument().Layers.size(), 2u);
    EXPECT_EQ(Focused(), canvas);

    runtime->Window()->Chrome()->Title()->SearchBox()->setFocus(Qt::ActiveWindowFocusReason);
    QAction* blur = test::FindMenuAction(runtime->Window(), "Ui.GaussianBlur_2");
    ASSERT_NE(blur, nullptr);
    blur->trigger();
    Settle();
    QWidget* dialog = ShownDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
    Settle();
    ASSERT_EQ(ShownDialog(), nullptr);
    runtime->Window()->activateWindow();
    Settle();
    EXPECT_EQ(Focused(), canvas);

    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Text);
    const size_t layers = engine().Engine().GetDocument().Layers.size();
    QTest::keyPress(Focused(), Qt::Key_Space);
    Drag(OnScreen(30, 30), OnScreen(50, 40));
    QTest::keyRelease(Focused(), Qt::Key_Space);
    Settle();
    EXPECT_EQ(engine().Engine().GetDocument().Layers.size(), layers) << "Space-drag panned";
}

// Ctrl+K, a command's name and Enter run it; its dialog answered, the search
// stays closed and the focus is back on the canvas, so Ctrl+Z undoes.
TEST_F(CanvasKeyFocusTest, TheCommandSearchClosesAfterItRanACommandAndGivesTheFocusBack) {
    FocusCanvas();
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    Drag(OnScreen(20, 20), OnScreen(80, 50));
    const int32_t painted = engine().HistoryCurrent();
    QLineEdit* box = runtime->Window()->Chrome()->Title()->SearchBox();
    QTest::keyClick(canvas, Qt::Key_K, Qt::ControlModifier);
    ASSERT_EQ(Focused(), box);
    QTest::keyClicks(box, "gaussian");
    ASSERT_FALSE(runtime->Window()->Palette().Results().empty());
    QTest::keyClick(box, Qt::Key_Return);
    Settle();
    QWidget* dialog = ShownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(runtime->Window()->Palette().IsOpen());
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ApplyButton")), Qt::LeftButton);
    Settle();
    ASSERT_EQ(ShownDialog(), nullptr);
    runtime->Window()->activateWindow();
    Settle();
    EXPECT_FALSE(runtime->Window()->Palette().IsOpen());
    EXPECT_FALSE(runtime->Window()->SearchPopup()->isVisible());
    EXPECT_EQ(Focused(), canvas);
    ASSERT_TRUE(SpinUntil([&] { return engine().HistoryCurrent() == painted + 1; })) << "the blur applied";
    QTest::keyClick(Focused(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(SpinUntil([&] { return engine().HistoryCurrent() == painted; })) << "Ctrl+Z reached the window";
}

// Ctrl+K, a few letters and Escape: the search is given up and the keys go
// back to the canvas, so Ctrl+D deselects and a tool letter picks its tool
// instead of typing into the box.
TEST_F(CanvasKeyFocusTest, EscapeInTheCommandSearchGivesTheKeysBackToTheCanvas) {
    FocusCanvas();
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    MutableEngine(engine()).Selection().CreateSelectionRect(10, 10, 40, 30, SelectionMode::Replace);
    engine().NotifySelectionChanged();
    QLineEdit* box = runtime->Window()->Chrome()->Title()->SearchBox();
    QTest::keyClick(canvas, Qt::Key_K, Qt::ControlModifier);
    ASSERT_EQ(Focused(), box);
    QTest::keyClicks(box, "grid");
    QTest::keyClick(box, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(runtime->Window()->Palette().IsOpen());
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(Focused(), canvas);
    QTest::keyClick(Focused(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(engine().Engine().Selection().GetSelectionMask().has_value()) << "Ctrl+D deselected";
    QTest::keyClick(Focused(), Qt::Key_E);
    EXPECT_EQ(Tool(), ToolKind::Eraser);
    EXPECT_TRUE(box->text().isEmpty());
}

// Showing another tab hides the focused canvas, and the toolkit passes the
// focus on to the next control, a panel's text box as often as not; the
// canvas shown takes it instead, so that Ctrl+Z and the tool letters act on
// its document rather than typing into that box.
TEST_F(CanvasKeyFocusTest, TheCanvasOfATabShownTakesTheFocusTheHiddenOneHad) {
    FocusCanvas();
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    Drag(OnScreen(20, 20), OnScreen(80, 50));
    const int32_t painted = engine().HistoryCurrent();
    auto second = test::OpenEmptyTab(*runtime, 60, 40);
    DocumentCanvas* other = test::CanvasOf(*runtime, *second);
    ASSERT_NE(other, nullptr);
    Settle();
    EXPECT_EQ(Focused(), other);

    // The box next in the chain gets the focus when the canvas hides.
    QLineEdit* box = runtime->Window()->findChild<QLineEdit*>(QStringLiteral("LayerSearchBox"));
    ASSERT_TRUE(box && box->isVisible());
    QWidget::setTabOrder(other, box);
    QTabWidget* tabs = runtime->Window()->findChild<DockHost*>()->documentsWidget();
    int first = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(canvas)) first = i;
    ASSERT_GE(first, 0);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(first).center());
    Settle();
    ASSERT_TRUE(canvas->isVisible());
    EXPECT_EQ(Focused(), canvas);
    QTest::keyClick(Focused(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(SpinUntil([&] { return engine().HistoryCurrent() == painted - 1; })) << "Ctrl+Z undid the stroke";
    QTest::keyClick(Focused(), Qt::Key_E);
    EXPECT_EQ(Tool(), ToolKind::Eraser);
    EXPECT_TRUE(box->text().isEmpty());
}

}  // namespace
}  // namespace zamo
