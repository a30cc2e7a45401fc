// The documents pane follows the open documents, and each tab's canvas paints
// its own document through the real window.
#include <gtest/gtest.h>
#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include "AppTestEnvironment.h"
#include "QtTestApplication.h"
#include "app/ApplicationRuntime.h"
#include "app/DocumentCanvas.h"
#include "app/MainWindow.h"
#include "shell/DocumentTab.h"
#include "shell/EngineManager.h"
#include "shell/EngineService.h"

namespace zamo {
namespace {

// A namespace-scope constant, so AppTestHome() has already run by the time SetUp builds the first
// runtime.
const bool homeIsSet = !test::AppTestHome().empty();

// Each test gets a fresh ApplicationRuntime and works through its real window, with no documents
// carried over from another test. Changes reach the widgets through the event loop, so the helpers
// and tests pump events before they look at the pane or a canvas.
class DocumentTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
        runtime_->Start({});
        runtime_->Window()->show();
        QCoreApplication::processEvents();
    }
    // Locals of the test body, such as the tabs returned by Open, are already gone here, so the
    // runtime goes after the test's own references to its documents.
    void TearDown() override { runtime_.reset(); }

    MainViewModel& vm() { return runtime_->ViewModel(); }
    // The engine comes from the runtime's own manager. The tab is added before the active document
    // change is announced, and the events are pumped last, so on return the pane can be queried
    // for the new tab. Callers count on the newest document being the active one.
    std::shared_ptr<DocumentViewModel> Open(uint32_t width, uint32_t height) {
        auto tab = std::make_shared<DocumentViewModel>(runtime_->Engines().OpenEmpty(width, height), std::nullopt);
        vm().AddOpenDocument(tab);
        vm().OnActiveDocumentChanged();
        QCoreApplication::processEvents();
        return tab;
    }
    // The canvas the documents pane shows for the document's engine.
    DocumentCanvas* CanvasOf(const DocumentViewModel& document) {
        // Matched by engine identity rather than title or size, so two similar documents can't be
        // confused. Null means that no canvas in the window shows this engine.
        for (auto* canvas : runtime_->Window()->findChildren<DocumentCanvas*>())
            if (canvas->Engine() == document.Engine().get()) return canvas;
        return nullptr;
    }
    QTabWidget* DocumentsPane() { return runtime_->Window()->findChild<QTabWidget*>(QStringLiteral("DocumentsPane")); }

    std::unique_ptr<ApplicationRuntime> runtime_;
};

TEST_F(DocumentTabsTest, EveryOpenDocumentHasATabWithItsOwnCanvas) {
    auto first = Open(64, 48);
    auto second = Open(32, 32);
    QTabWidget* pane = DocumentsPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(vm().FindDocumentTab(first.get()), nullptr);
    ASSERT_NE(vm().FindDocumentTab(second.get()), nullptr);
    EXPECT_NE(CanvasOf(*first), nullptr);
    EXPECT_NE(CanvasOf(*second), nullptr);
    // The active document's tab is the current one.
    ASSERT_GE(pane->currentIndex(), 0);
    EXPECT_EQ(pane->tabText(pane->currentIndex()).toStdString(), second->TabTitle());
    // Counted relative to this point, so a tab the runtime may have opened by itself doesn't upset
    // the check after closing.
    const int tabs = pane->count();

    // Closing is a task that needs the event loop, hence the spin before Result() is read. The
    // test still holds second, so its address stays valid for the lookup afterwards.
    Task<bool> closing = vm().CloseSpecificDocumentAsync(second);
    ASSERT_TRUE(SpinUntil([&] { return closing.IsCompleted(); }));
    ASSERT_TRUE(closing.Result());
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().FindDocumentTab(second.get()), nullptr);
    EXPECT_EQ(pane->count(), tabs - 1);
}

TEST_F(DocumentTabsTest, ADragOnTheCanvasPaintsTheDocumentAndUndoTakesItBack) {
    auto tab = Open(200, 150);
    vm().SetCurrentTool(ToolKind::Brush);
    vm().SetStrokeSize(12);
    DocumentCanvas* canvas = CanvasOf(*tab);
    ASSERT_NE(canvas, nullptr);
    // The drag is laid out from the canvas's centre, which means nothing until the widget is shown
    // and has its size.
    ASSERT_TRUE(SpinUntil([&] { return canvas->isVisible() && canvas->width() > 50; }));
    QCoreApplication::processEvents();

    const Layer& layer = *tab->Engine()->Engine().GetDocument().Layers.back();
    const auto before = layer.Pixels;
    const QPoint centre = canvas->rect().center();
    QTest::mousePress(canvas, Qt::LeftButton, {}, centre - QPoint(30, 0));
    // Thirteen moves, from (-30, -10) to (30, 10) around the centre, as step / 3 is integer
    // division. The last one is the release point. The short wait after each lets timers and
    // queued events run during the stroke.
    for (int step = -30; step <= 30; step += 5) {
        QTest::mouseMove(canvas, centre + QPoint(step, step / 3));
        QTest::qWait(5);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, centre + QPoint(30, 10));
    // The stroke may outlast the release event, so the pixels are compared only once the engine
    // reports it finished.
    ASSERT_TRUE(SpinUntil([&] { return !tab->Engine()->StrokeActive(); }));

    EXPECT_NE(tab->Engine()->Engine().GetDocument().Layers.back()->Pixels, before) << "the drag painted nothing";
    EXPECT_TRUE(vm().CanUndo());
    EXPECT_TRUE(tab->IsDirty());
    vm().Undo();
    QCoreApplication::processEvents();
    // The layer is looked up again through the document, so this reads what the document holds
    // after the undo.
    EXPECT_EQ(tab->Engine()->Engine().GetDocument().Layers.back()->Pixels, before);
}

TEST_F(DocumentTabsTest, TheZoomCommandsMoveTheVisibleCanvasAndTheCanvasReportsItsZoom) {
    auto tab = Open(400, 300);
    DocumentCanvas* canvas = CanvasOf(*tab);
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return canvas->isVisible(); }));
    const double before = canvas->Controller().Camera().Zoom();
    vm().ZoomIn();
    QCoreApplication::processEvents();
    EXPECT_GT(canvas->Controller().Camera().Zoom(), before);
    EXPECT_DOUBLE_EQ(canvas->Controller().Camera().Zoom(), vm().CanvasZoom());

    // A zoom the canvas makes itself (the wheel) reaches the view model.
    const double commanded = vm().CanvasZoom();
    const QPoint centre = canvas->rect().center();
    // An angle delta of 120 is one notch of an ordinary wheel. The pixel delta is left empty, and
    // the position is the canvas centre in both local and global coordinates.
    QWheelEvent wheel(centre, canvas->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas, &wheel);
    // sendEvent delivers the wheel at once, and repaint paints at once instead of queueing, so
    // both are done before the remaining events are pumped and the zooms compared.
    canvas->repaint();
    QCoreApplication::processEvents();
    EXPECT_NE(canvas->Controller().Camera().Zoom(), commanded) << "the wheel did not zoom";
    EXPECT_DOUBLE_EQ(vm().CanvasZoom(), canvas->Controller().Camera().Zoom());
}

}  // namespace
}  // namespace zamo
