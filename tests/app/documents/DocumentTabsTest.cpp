// The documents pane follows the open documents, and each tab's canvas paints
// its own document through the real window.
#include <gtest/gtest.h>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include "app/AppTestEnvironment.h"
#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/canvas/DocumentCanvas.h"
#include "app/canvas/NavigatorView.h"
#include "app/main/MainWindow.h"
#include "app/startup/ApplicationRuntime.h"
#include "engine/Engine.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/canvas/NavigatorGeometry.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/documents/DocumentTab.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/panels/HistogramViewModel.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/panels/PathsViewModel.h"
#include "shell/panels/SlicesViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// Initialised at namespace scope, so AppTestHome() has been called before any fixture below starts
// a runtime.
const bool homeIsSet = !test::AppTestHome().empty();

// GoogleTest builds a new fixture for each test, so each one starts its own runtime and window in
// SetUp and drops them in TearDown. The raw canvas, pane and navigator pointers the tests take
// belong to that window and must not outlive the test body.
class DocumentTabsTest : public ::testing::Test {
protected:
    void SetUp() override { runtime_ = test::StartShownRuntime(); }
    void TearDown() override { runtime_.reset(); }

    MainViewModel& vm() { return runtime_->ViewModel(); }
    std::shared_ptr<DocumentViewModel> Open(uint32_t width, uint32_t height) {
        return test::OpenEmptyTab(*runtime_, width, height);
    }
    // The canvas the documents pane shows for the document's engine.
    DocumentCanvas* CanvasOf(const DocumentViewModel& document) { return test::CanvasOf(*runtime_, document); }
    // Looked up by Qt object name, so renaming the widget makes this return null. The tests assert
    // on the pointer before they use it.
    QTabWidget* DocumentsPane() { return runtime_->Window()->findChild<QTabWidget*>(QStringLiteral("DocumentsPane")); }

    std::unique_ptr<ApplicationRuntime> runtime_;
};

// Opening a document adds a tab and makes it current, and closing it takes exactly that tab away.
// Both the view model's tab list and the widget's own count are checked, since either could fall
// out of step with the other.
TEST_F(DocumentTabsTest, EveryOpenDocumentHasATabWithItsOwnCanvas) {
    auto first = Open(64, 48);
    auto second = Open(32, 32);
    QTabWidget* pane = DocumentsPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(vm().Tabs().FindDocumentTab(first.get()), nullptr);
    ASSERT_NE(vm().Tabs().FindDocumentTab(second.get()), nullptr);
    EXPECT_NE(CanvasOf(*first), nullptr);
    EXPECT_NE(CanvasOf(*second), nullptr);
    // The active document's tab is the current one.
    ASSERT_GE(pane->currentIndex(), 0);
    EXPECT_EQ(pane->tabText(pane->currentIndex()).toStdString(), second->TabTitle());
    // Counted just before the close and compared as a difference, so the test does not depend on
    // which other tabs the pane holds.
    const int tabs = pane->count();

    // The close is asynchronous, so the test spins until the task completes and reads Result()
    // only then. `second` still holds the view model afterwards, so the pointer passed to
    // FindDocumentTab stays valid although its tab is gone.
    Task<bool> closing = vm().Features().FilesFeature().CloseSpecificDocumentAsync(second);
    ASSERT_TRUE(SpinUntil([&] { return closing.IsCompleted(); }));
    ASSERT_TRUE(closing.Result());
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().Tabs().FindDocumentTab(second.get()), nullptr);
    EXPECT_EQ(pane->count(), tabs - 1);
}

// The marker is a suffix on the tab's label. The edit goes to `second`, the document opened last
// and so the active one, while `first` shows that the other label is left alone.
TEST_F(DocumentTabsTest, ATabShowsTheUnsavedMarkerOnceItsDocumentIsEdited) {
    auto first = Open(64, 48);
    auto second = Open(32, 32);
    QTabWidget* pane = DocumentsPane();
    ASSERT_NE(pane, nullptr);
    // Finds a document's tab by asking which page contains its canvas, because the label is the
    // very thing under test and cannot serve as the key. An empty string means no page matched,
    // which is why the first result is asserted to be non-empty.
    auto textOf = [&](const std::shared_ptr<DocumentViewModel>& document) {
        for (int i = 0; i < pane->count(); ++i)
            if (pane->widget(i) && pane->widget(i)->isAncestorOf(CanvasOf(*document))) return pane->tabText(i);
        return QString();
    };
    const QString clean = textOf(second);
    ASSERT_FALSE(clean.isEmpty());
    EXPECT_FALSE(clean.endsWith(QString::fromUtf8(" \u25CF")));

    vm().Features().LayersFeature().AddLayer();
    QCoreApplication::processEvents();
    ASSERT_TRUE(second->IsDirty());
    // toStdString() yields UTF-8, so the label is compared byte for byte with the clean label
    // followed by a space and the marker.
    EXPECT_EQ(textOf(second).toStdString(), clean.toStdString() + " \u25CF");
    EXPECT_EQ(textOf(first).toStdString(), first->TabTitle()) << "the other tab keeps its own label";
}

// Sends a real mouse drag through the canvas widget and follows it to the engine's pixels, the
// history and the dirty flag, then expects a single undo to bring back the whole layer.
TEST_F(DocumentTabsTest, ADragOnTheCanvasPaintsTheDocumentAndUndoTakesItBack) {
    auto tab = Open(200, 150);
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    vm().Features().BrushFeature().SetStrokeSize(12);
    DocumentCanvas* canvas = CanvasOf(*tab);
    ASSERT_NE(canvas, nullptr);
    // The canvas must be shown and laid out before its rectangle is read, or the drag's
    // coordinates would be worked out from a size it does not keep.
    ASSERT_TRUE(SpinUntil([&] { return canvas->isVisible() && canvas->width() > 50; }));
    QCoreApplication::processEvents();

    const Layer& layer = *tab->Engine()->Engine().GetDocument().Layers.back();
    // Taken by value, not by reference, so it can be compared after the stroke. Later checks look
    // up Layers.back() afresh rather than relying on `layer` across the stroke and the undo.
    const auto before = layer.Pixels;
    const QPoint centre = canvas->rect().center();
    QTest::mousePress(canvas, Qt::LeftButton, {}, centre - QPoint(30, 0));
    // Thirteen moves from 30 pixels left of the centre to 30 right. step / 3 is integer division,
    // so y runs from -10 to 10 and, for example, step -25 gives -8. The short wait lets events run
    // between moves, and the release lands on the last point.
    for (int step = -30; step <= 30; step += 5) {
        QTest::mouseMove(canvas, centre + QPoint(step, step / 3));
        QTest::qWait(5);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, centre + QPoint(30, 10));
    // The stroke may still be active when the release returns, so the pixels are read only once
    // the engine reports that it has ended.
    ASSERT_TRUE(SpinUntil([&] { return !tab->Engine()->StrokeActive(); }));

    EXPECT_NE(tab->Engine()->Engine().GetDocument().Layers.back()->Pixels, before) << "the drag painted nothing";
    EXPECT_TRUE(vm().Features().HistoryFeature().CanUndo());
    EXPECT_TRUE(tab->IsDirty());
    vm().Features().HistoryFeature().Undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(tab->Engine()->Engine().GetDocument().Layers.back()->Pixels, before);
}

// Checks both directions of the zoom link: a command on the view model changes the canvas camera,
// and a zoom made on the canvas comes back to the view model.
TEST_F(DocumentTabsTest, TheZoomCommandsMoveTheVisibleCanvasAndTheCanvasReportsItsZoom) {
    auto tab = Open(400, 300);
    DocumentCanvas* canvas = CanvasOf(*tab);
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return canvas->isVisible(); }));
    const double before = canvas->Controller().Camera().Zoom();
    vm().Features().ViewFeature().ZoomIn();
    QCoreApplication::processEvents();
    EXPECT_GT(canvas->Controller().Camera().Zoom(), before);
    EXPECT_DOUBLE_EQ(canvas->Controller().Camera().Zoom(), vm().Features().ViewFeature().CanvasZoom());

    // A zoom the canvas makes itself (the wheel) reaches the view model.
    const double commanded = vm().Features().ViewFeature().CanvasZoom();
    const QPoint centre = canvas->rect().center();
    // An angle delta of 120 is one notch of an ordinary mouse wheel in Qt. The pixel delta is left
    // empty, and the global position is mapped from the same local point so that the two agree.
    QWheelEvent wheel(centre, canvas->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas, &wheel);
    canvas->repaint();
    QCoreApplication::processEvents();
    // This must hold for the next check to mean anything: the two zooms were already equal before
    // the wheel, so they would still match if the event had been ignored.
    EXPECT_NE(canvas->Controller().Camera().Zoom(), commanded) << "the wheel did not zoom";
    EXPECT_DOUBLE_EQ(vm().Features().ViewFeature().CanvasZoom(), canvas->Controller().Camera().Zoom());
}

// The selected path and the slices are drawn where they lie on the
// document, following the view's flips.
TEST_F(DocumentTabsTest, TheSelectedPathAndTheSlicesAreOutlinedOnTheDocument) {
    auto tab = Open(200, 160);
    DocumentCanvas* canvas = CanvasOf(*tab);
    ASSERT_NE(canvas, nullptr);
    // The paths and slices are written straight into the engine's document, past the view models.
    // The two Refresh calls below are therefore needed before a row can be selected or the overlay
    // checked.
    Document& doc = MutableEngine(tab->Engine()).MutableDocument();
    DocumentPaths paths;
    DocumentPath square;
    square.Name = "Square";
    PathContour contour;
    contour.Closed = true;
    // Knots are fractions of the document's size. On 200 by 160 the square runs from x 50 to 150
    // and y 40 to 120. All three coordinate pairs of a knot are the same point, so the sides are
    // straight.
    for (auto [x, y] : {std::pair{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}})
        contour.Knots.push_back({x, y, x, y, x, y});
    square.Contours.push_back(contour);
    paths.Paths.push_back(square);
    doc.Paths = paths;
    DocumentSlices slices;
    DocumentSlice slice;
    slice.SliceId = 3;
    slice.Left = 10, slice.Top = 100, slice.Right = 60, slice.Bottom = 150;
    slices.Slices.push_back(slice);
    doc.Slices = slices;
    vm().Features().PathsFeature().RefreshPaths(&doc);
    vm().Features().SlicesFeature().RefreshSlices(&doc);
    vm().Features().PathsFeature().SelectPathRow(0);
    vm().Features().SlicesFeature().SetSliceOverlayEnabled(true);
    vm().Features().DockFeature().ActivatePanel("Slices");
    ASSERT_TRUE(SpinUntil([&] { return vm().Features().SlicesFeature().SlicesPanelShown(); }));
    QCoreApplication::processEvents();

    // Whether a pixel within two of the document point's place on screen matches.
    auto near = [&](double docX, double docY, auto match) {
        const QImage shot = canvas->grab().toImage();
        const auto at = canvas->Controller().Camera().ToScreen(float(docX), float(docY));
        EXPECT_TRUE(at.has_value());
        const double ratio = shot.devicePixelRatio();
        const int cx = int(std::lround(at->X * ratio)), cy = int(std::lround(at->Y * ratio));
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (match(shot.pixelColor(cx + dx, cy + dy))) return true;
        return false;
    };
    // The colours are matched by range, not exact value. The upper bounds matter as much as the
    // lower ones: white has enough red and green for orange but fails green < 200 and blue < 100.
    auto orange = [](QColor c) { return c.red() > 230 && c.green() > 150 && c.green() < 200 && c.blue() < 100; };
    auto blue = [](QColor c) { return c.blue() > 220 && c.red() < 90 && c.green() > 160; };
    auto sliceColour = [&](QColor c) { return orange(c) || blue(c); };
    // The square's top edge at a quarter of the height; its middle is the document.
    EXPECT_TRUE(near(100, 40, orange));
    EXPECT_FALSE(near(100, 80, orange));
    // The middle of the slice's bottom edge: x runs from 10 to 60, so 35, and the bottom is at
    // 150.
    EXPECT_TRUE(near(35, 150, sliceColour));
    // Flipped, the outlines stay on the same document points.
    canvas->Controller().Camera().SetViewFlipHorizontal(true);
    // The flip was set directly on the camera, so the test asks for the repaint itself, and
    // processEvents() lets it run before the next grab.
    canvas->update();
    QCoreApplication::processEvents();
    // A point on the square's right edge. The square is symmetric from left to right, so it is the
    // off-centre slice in the next check that shows whether the outlines really follow the flip.
    EXPECT_TRUE(near(150, 60, orange));
    EXPECT_TRUE(near(10, 125, sliceColour));
    // Well to the right of the slice, whose right edge is at 60, and also below the square's
    // bottom edge at 120, whose orange would count as a slice colour too.
    EXPECT_FALSE(near(120, 125, sliceColour));
    // Without the slice overlay, the slice is not drawn.
    vm().Features().SlicesFeature().SetSliceOverlayEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(near(10, 125, sliceColour));
}

// A document's slices tint nothing while the Slices panel is away, and with
// it on screen only what lies outside the selected slice: the selected
// slice's own pixels are presented as the document holds them.
TEST_F(DocumentTabsTest, SlicesShadeOnlyOutsideTheSelectedSliceAndOnlyWithTheirPanelShown) {
    auto tab = Open(120, 80);
    DocumentCanvas* canvas = CanvasOf(*tab);
    ASSERT_NE(canvas, nullptr);
    tab->Engine()->FillActiveLayerOrSelection({129, 129, 129, 255});
    Document& doc = MutableEngine(tab->Engine()).MutableDocument();
    // Slice 1 covers the whole canvas, as a PSD's automatic slice does; slice
    // 2 its left half.
    DocumentSlices slices;
    // Rows are chosen by position, not by SliceId: row 0 is slice 1 over the whole canvas and row
    // 1 is slice 2 over the left half.
    slices.Slices = {DocumentSlice{}, DocumentSlice{}};
    slices.Slices[0].SliceId = 1;
    slices.Slices[0].Right = 120, slices.Slices[0].Bottom = 80;
    slices.Slices[1].SliceId = 2;
    slices.Slices[1].Right = 60, slices.Slices[1].Bottom = 80;
    doc.Slices = slices;
    vm().Features().SlicesFeature().RefreshSlices(&doc);
    vm().Features().SlicesFeature().SetSliceOverlayEnabled(true);
    ASSERT_TRUE(SpinUntil([&] { return canvas->isVisible(); }));

    // Returns the exact colour at one document point, with no search around it, so the points must
    // lie inside flat areas. (30, 40) and (90, 40) are the middles of the two halves, away from
    // the slice edges at 0, 60 and 120.
    auto presented = [&](double docX, double docY) {
        canvas->repaint();
        const QImage shot = canvas->grab().toImage();
        const auto at = canvas->Controller().Camera().ToScreen(float(docX), float(docY));
        EXPECT_TRUE(at.has_value());
        const double ratio = shot.devicePixelRatio();
        const QColor c = shot.pixelColor(int(std::lround(at->X * ratio)), int(std::lround(at->Y * ratio)));
        return std::array<int, 3>{c.red(), c.green(), c.blue()};
    };
    const std::array<int, 3> grey{129, 129, 129};
    struct Case {
        const char* What;
        bool PanelShown;
        int Selected;
        std::array<int, 3> Left, Right;
    };
    // The shaded value is 129 + (shade - 129) * 36 / 255 for each channel: red 255 gives 146.8,
    // green 176 gives 135.6 and blue 64 gives 119.8, which round to 147, 136 and 120.
    const Case cases[] = {
        {"panel away, whole-canvas slice selected", false, 0, grey, grey},
        {"panel shown, whole-canvas slice selected", true, 0, grey, grey},
        // The shade (FFB040 at alpha 36) over grey 129.
        {"panel shown, left half selected", true, 1, grey, {147, 136, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.PanelShown) {
            vm().Features().DockFeature().ActivatePanel("Slices");
            ASSERT_TRUE(SpinUntil([&] { return vm().Features().SlicesFeature().SlicesPanelShown(); }));
        } else {
            // Bringing Layers forward puts the Slices panel away. The overlay stays enabled
            // throughout, so panel visibility and the selected row are what differ between the
            // cases.
            vm().Features().DockFeature().ActivatePanel("Layers");
            ASSERT_TRUE(SpinUntil([&] { return !vm().Features().SlicesFeature().SlicesPanelShown(); }));
        }
        vm().Features().SlicesFeature().SelectSliceRow(c.Selected);
        EXPECT_EQ(presented(30, 40), c.Left);
        EXPECT_EQ(presented(90, 40), c.Right);
    }
}

// Samples points on and off the expected grid lines, first with the grid off, then at a spacing of
// 50 and then of 25.
TEST_F(DocumentTabsTest, TheGridLiesOverTheDocumentEverySpacing) {
    auto tab = Open(400, 300);
    DocumentCanvas* canvas = CanvasOf(*tab);
    ASSERT_NE(canvas, nullptr);
    vm().Features().ViewFeature().SetGridSpacing(50.0);
    // Looks one pixel to either side along x, so it finds vertical lines. Neutral pixels have
    // equal red and blue and never pass. At y = 77 the nearest horizontal lines of the 50 grid are
    // at 50 and 100, so they cannot be mistaken for a hit.
    auto bluish = [&](double docX, double docY) {
        const QImage shot = canvas->grab().toImage();
        const auto at = canvas->Controller().Camera().ToScreen(float(docX), float(docY));
        const double ratio = shot.devicePixelRatio();
        for (int d = -1; d <= 1; ++d) {
            const QColor c = shot.pixelColor(int(std::lround(at->X * ratio)) + d, int(std::lround(at->Y * ratio)));
            if (c.blue() > c.red() + 15) return true;
        }
        return false;
    };
    EXPECT_FALSE(bluish(100, 77)) << "no grid until it is switched on";
    vm().Features().ViewFeature().SetGridEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bluish(100, 77)) << "a minor line every 50 pixels";
    // 125 lies midway between the lines at 100 and 150. At the later spacing of 25 it is itself on
    // a line, so the same point must change its answer.
    EXPECT_FALSE(bluish(125, 77));
    vm().Features().ViewFeature().SetGridSpacing(25.0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bluish(125, 77));
    vm().Features().ViewFeature().SetGridEnabled(false);
}

// The navigator shows the active document with the canvas's view on it; a
// press beside the view centres the canvas there, a drag on it pans along.
TEST_F(DocumentTabsTest, TheNavigatorShowsTheViewAndMovesTheCanvas) {
    auto tab = Open(800, 600);
    DocumentCanvas* canvas = CanvasOf(*tab);
    ASSERT_NE(canvas, nullptr);
    // Parented to the window, which deletes it if an assertion ends the test early. On the normal
    // path it is deleted at the end, while the view model it was given still exists.
    auto* navigator = new NavigatorView(vm().Features().ViewFeature(), runtime_->Window());
    navigator->setGeometry(0, 0, 208, 164);
    navigator->show();
    navigator->refresh();
    ASSERT_FALSE(navigator->thumbnail().isNull());
    // The 800 by 600 document is scaled to 256 on its long side, so its height is 600 * 256 / 800
    // = 192.
    EXPECT_EQ(navigator->thumbnail().width(), 256);
    EXPECT_EQ(navigator->thumbnail().height(), 192);

    CanvasCamera& camera = canvas->Controller().Camera();
    camera.SetZoomMode(CanvasCameraMode::Manual);
    camera.SetZoom(camera.Zoom() * 4);
    canvas->repaint();
    // Corners 0 and 2 of the viewport quad are opposite, so their midpoint is the centre of the
    // view in document coordinates. The camera is read anew on each call.
    auto centre = [&] {
        const auto quad = NavigatorGeometry::ViewportQuad(camera);
        return PointD{((*quad)[0].X + (*quad)[2].X) / 2, ((*quad)[0].Y + (*quad)[2].Y) / 2};
    };
    const CanvasRect thumb = navigator->thumbDestination();
    // Turns a document point into a whole navigator pixel. In a widget 208 wide, one pixel stands
    // for about 4 document pixels or more, so rounding alone shifts the result. This is why the
    // checks below allow a difference of 8.
    auto onThumb = [&](double docX, double docY) {
        const PointD c = NavigatorGeometry::DocumentToControl({docX, docY}, thumb, 800, 600);
        return QPoint(int(std::lround(c.X)), int(std::lround(c.Y)));
    };
    // A press on the document's upper left, outside the view, centres it there
    // (far enough in that the canvas's pan limits do not hold it back).
    QTest::mouseClick(navigator, Qt::LeftButton, {}, onThumb(250, 220));
    canvas->repaint();
    EXPECT_NEAR(centre().X, 250, 8);
    EXPECT_NEAR(centre().Y, 220, 8);
    EXPECT_FALSE(navigator->isDraggingViewport());

    // A drag that starts on the view carries it along.
    const PointD before = centre();
    // Pressing at the centre of the view starts a drag instead of a jump, so the view is expected
    // to move by the full drag distance, 100 across and 50 down.
    QTest::mousePress(navigator, Qt::LeftButton, {}, onThumb(before.X, before.Y));
    EXPECT_TRUE(navigator->isDraggingViewport());
    // A move changes no button, hence NoButton, but must report the left button as held to count
    // as part of the drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(onThumb(before.X + 100, before.Y + 50)),
                     navigator->mapToGlobal(QPointF(onThumb(before.X + 100, before.Y + 50))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(navigator, &move);
    QTest::mouseRelease(navigator, Qt::LeftButton, {}, onThumb(before.X + 100, before.Y + 50));
    canvas->repaint();
    EXPECT_FALSE(navigator->isDraggingViewport());
    EXPECT_NEAR(centre().X, before.X + 100, 8);
    EXPECT_NEAR(centre().Y, before.Y + 50, 8);
    delete navigator;
}

// The histogram is read for its panel alone: behind the Layers tab an edit
// starts no pass, and the pass runs as the user brings the panel forward.
TEST_F(DocumentTabsTest, TheHistogramIsReadOnlyWhileItsPanelShows) {
    auto tab = Open(64, 48);
    HistogramViewModel& histogram = vm().Features().HistogramFeature();
    auto* pane = runtime_->Window()->findChild<QTabWidget*>(QStringLiteral("RightBottomPane"));
    ASSERT_NE(pane, nullptr);
    // Tabs are found by the id stored in their tab data, not by their label or a fixed position.
    // -1 means there is no such tab, so the id is checked once before it is used for clicks.
    auto indexOf = [pane](const char* id) {
        for (int i = 0; i < pane->count(); ++i)
            if (pane->tabBar()->tabData(i).toString() == QLatin1String(id)) return i;
        return -1;
    };
    ASSERT_GE(indexOf("Histogram"), 0);
    ASSERT_NE(pane->currentIndex(), indexOf("Histogram")) << "tabbed behind another panel";
    auto click = [pane](int index) {
        QTest::mouseClick(pane->tabBar(), Qt::LeftButton, {}, pane->tabBar()->tabRect(index).center());
        QCoreApplication::processEvents();
    };

    // The later counts are relative to this one, so passes made while the runtime started or the
    // document opened do not matter.
    const int passes = histogram.HistogramRecomputeCount;
    tab->Engine()->AddLayer("Ink");
    QCoreApplication::processEvents();
    EXPECT_FALSE(histogram.IsHistogramTimerRunning());
    EXPECT_EQ(histogram.HistogramRecomputeCount, passes);

    click(indexOf("Histogram"));
    ASSERT_EQ(pane->currentIndex(), indexOf("Histogram"));
    // The edit made while the panel was hidden costs one pass when the tab is shown, and click()
    // has already processed the events, so no timer wait is needed here.
    EXPECT_EQ(histogram.HistogramRecomputeCount, passes + 1) << "brought up to date as it shows";
    // 64 * 48 = 3,072 pixels. \xC2\xB7 is the UTF-8 middle dot, and the space after it also ends
    // the hex escape, which would otherwise swallow the digits that follow.
    EXPECT_EQ(histogram.HistogramStatsText(), "3,072 px \xC2\xB7 256 bins");

    // Shown, an edit is read at the next tick; hidden again, none is.
    tab->Engine()->AddLayer("More");
    EXPECT_TRUE(histogram.IsHistogramTimerRunning());
    // Waits for exactly one more pass. Equality is intended: a second pass for the same edit could
    // carry the count past the target and fail the wait.
    ASSERT_TRUE(SpinUntil([&] { return histogram.HistogramRecomputeCount == passes + 2; }));
    click(indexOf("Layers"));
    tab->Engine()->AddLayer("Hidden");
    EXPECT_EQ(histogram.HistogramRecomputeCount, passes + 2);
    // The timer may still be running from when the panel was shown. Waiting for it to stop gives a
    // pending tick its chance to run, so the unchanged count afterwards shows that the hidden edit
    // was not read.
    ASSERT_TRUE(SpinUntil([&] { return !histogram.IsHistogramTimerRunning(); }));
    EXPECT_EQ(histogram.HistogramRecomputeCount, passes + 2);
}

}  // namespace
}  // namespace zamo
