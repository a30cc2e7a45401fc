// Each document tab keeps the view the user gave it while another tab is in
// front: a zoom made on the canvas itself comes back with its tab, the zoom
// readouts follow the tab shown and change it only when typed into.
#include <QLineEdit>
#include <QTabWidget>
#include <QWheelEvent>

#include <cmath>

#include "app/RuntimeCanvasTestSupport.h"
#include "app/canvas/NavigatorPanel.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

class TabViewStateTest : public test::KeyedRuntimeCanvasTest {
protected:
    ViewViewModel& View() { return vm().Features().ViewFeature(); }
    void Settle(DocumentCanvas* shown) {
        shown->repaint();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // A click on the canvas with the space bar held and the modifier down.
    static void SpaceClick(DocumentCanvas* on, Qt::KeyboardModifier modifier) {
        QTest::keyPress(on, Qt::Key_Space);
        QTest::mouseClick(on, Qt::LeftButton, modifier, on->rect().center());
        QTest::keyRelease(on, Qt::Key_Space);
    }
};

TEST_F(TabViewStateTest, AZoomMadeOnTheCanvasComesBackWithItsTab) {
    vm().Features().DockFeature().ActivatePanel("Navigator");
    auto other = test::OpenEmptyTab(*runtime, 300, 200);
    test::PickTab(*runtime, *tab);
    FocusCanvas();
    Settle(canvas);

    struct Case {
        const char* Gesture;
        std::function<void(DocumentCanvas*)> Zoom;
        CanvasCameraMode Mode;
    };
    const Case cases[] = {
        {"a wheel notch",
         [](DocumentCanvas* on) {
             const QPoint centre = on->rect().center();
             QWheelEvent wheel(centre, on->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(on, &wheel);
         },
         CanvasCameraMode::Manual},
        {"Ctrl+Alt+=",
         [](DocumentCanvas* on) { QTest::keyClick(on, Qt::Key_Equal, Qt::ControlModifier | Qt::AltModifier); },
         CanvasCameraMode::Manual},
        {"Ctrl+Alt+1",
         [](DocumentCanvas* on) { QTest::keyClick(on, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier); },
         CanvasCameraMode::ActualPixels},
        {"Space+Ctrl click", [](DocumentCanvas* on) { SpaceClick(on, Qt::ControlModifier); }, CanvasCameraMode::Manual},
        {"Space+Alt click", [](DocumentCanvas* on) { SpaceClick(on, Qt::AltModifier); }, CanvasCameraMode::Manual},
    };
    CanvasCamera& camera = canvas->Controller().Camera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Gesture);
        View().ZoomFit();
        Settle(canvas);
        const double fitted = camera.Zoom();
        c.Zoom(canvas);
        Settle(canvas);
        const double zoomed = camera.Zoom();
        ASSERT_NE(zoomed, fitted) << "the gesture did not zoom";
        EXPECT_EQ(View().CanvasZoomMode(), c.Mode);
        EXPECT_EQ(View().CanvasZoom(), zoomed);

        test::PickTab(*runtime, *other);
        Settle(test::CanvasOf(*runtime, *other));
        test::PickTab(*runtime, *tab);
        Settle(canvas);
        EXPECT_EQ(camera.Zoom(), zoomed) << "the tab came back refitted";
        EXPECT_EQ(camera.ZoomMode(), c.Mode);
        EXPECT_EQ(View().CanvasZoom(), zoomed);
        auto* navigator = runtime->Window()->findChild<NavigatorPanel*>();
        ASSERT_NE(navigator, nullptr);
        EXPECT_EQ(navigator->percentBox()->text().toStdString(), View().ZoomPercentText());
        canvas->setFocus();
    }
    // View > Actual Pixels after a wheel zoom shows the pixels one to one
    // again, although it was the last zoom chosen from the menu.
    test::FindMenuAction(runtime->Window(), "Ui.ActualPixels100")->trigger();
    Settle(canvas);
    ASSERT_EQ(camera.Zoom(), 1.0);
    cases[0].Zoom(canvas);
    Settle(canvas);
    ASSERT_NE(camera.Zoom(), 1.0);
    test::FindMenuAction(runtime->Window(), "Ui.ActualPixels100")->trigger();
    Settle(canvas);
    EXPECT_EQ(camera.Zoom(), 1.0);
    EXPECT_EQ(View().CanvasZoom(), 1.0);
}

// The label of an unnamed document's tab and the window title switch with
// the language, the unsaved mark with them.
TEST_F(TabViewStateTest, AnUnnamedTabAndTheWindowTitleReadInTheLanguageShown) {
    auto* pane = runtime->Window()->findChild<QTabWidget*>(QStringLiteral("DocumentsPane"));
    ASSERT_NE(pane, nullptr);
    engine().AddLayer("Ink");
    QCoreApplication::processEvents();
    const auto current = [&] { return pane->tabText(pane->currentIndex()).toStdString(); };
    const auto title = [&] { return runtime->Window()->windowTitle().toStdString(); };
    ASSERT_EQ(current(), "Untitled \u25CF");
    ASSERT_EQ(title().rfind("Untitled @ ", 0), 0u) << title();
    {
        test::ScopedLanguage language("de");
        QCoreApplication::processEvents();
        EXPECT_EQ(current(), "Unbenannt \u25CF");
        EXPECT_EQ(title().rfind("Unbenannt @ ", 0), 0u) << title();
        EXPECT_EQ(title().back(), '*');
        language.Switch("fr");
        QCoreApplication::processEvents();
        EXPECT_EQ(current(), "Sans titre \u25CF");
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(current(), "Untitled \u25CF");
    EXPECT_EQ(title().rfind("Untitled @ ", 0), 0u) << title();
}

// The zoom boxes of the status bar and the navigator commit what is typed
// into them, on Enter or on leaving them; a box merely clicked into and
// left changes nothing, so a fitted view stays fitted at its exact zoom.
TEST_F(TabViewStateTest, AZoomBoxLeftUntouchedKeepsTheFittedView) {
    vm().Features().DockFeature().ActivatePanel("Navigator");
    FocusCanvas();
    Settle(canvas);
    auto* navigator = runtime->Window()->findChild<NavigatorPanel*>();
    ASSERT_NE(navigator, nullptr);
    auto* status = runtime->Window()->findChild<QLineEdit*>(QStringLiteral("ZoomPercentBox"));
    ASSERT_NE(status, nullptr);
    CanvasCamera& camera = canvas->Controller().Camera();
    for (QLineEdit* box : {status, navigator->percentBox()}) {
        SCOPED_TRACE(box->objectName().toStdString());
        View().ZoomFit();
        Settle(canvas);
        const double fitted = camera.Zoom();
        ASSERT_NE(fitted * 100, std::round(fitted * 100)) << "the fit should not be a whole percentage";
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
        canvas->setFocus();
        Settle(canvas);
        EXPECT_EQ(View().CanvasZoomMode(), CanvasCameraMode::Fit);
        EXPECT_EQ(camera.Zoom(), fitted);

        // What is typed is still taken on leaving the box.
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, "250");
        canvas->setFocus();
        Settle(canvas);
        EXPECT_EQ(View().CanvasZoomMode(), CanvasCameraMode::Manual);
        EXPECT_EQ(camera.Zoom(), 2.5);
        EXPECT_EQ(box->text().toStdString(), "250%");
    }
}

}  // namespace
}  // namespace zamo
