/*
 * Drives the selection, crop and move tools of a real CanvasView with mouse and key events and
 * checks what they leave in the engine. Most expected results come from a twin: a second engine on
 * the same picture that gets the equivalent commands directly, so that masks and pixels can be
 * compared byte for byte. The view is kept at zoom 1 by the fixture, which makes a control point
 * the document pixel plus 100 both ways; tests that zoom ask the camera or state the result
 * themselves. Time moves only when the manual dispatcher is advanced, which each simulated drag
 * step does by 16 ms. The cancel tests share one list of interruptions and return to the fixture's
 * document after each.
 */
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/CanvasTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/canvas/CanvasView.h"
#include "engine/Engine.h"
#include "shell/canvas/CropController.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/canvas/MagneticLassoSelection.h"
#include "shell/canvas/SelectionController.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using Points = std::vector<std::pair<uint32_t, uint32_t>>;

// The size of the fixture's document, and W is also the stride of a selection mask: pixel (x, y)
// is byte y * W + x.
constexpr int W = 200, H = 100;

// Opaque red with a green 60 x 40 block at (100, 30).
QImage Blocks() {
    QImage image(W, H, QImage::Format_RGBA8888);
    image.fill(QColor(255, 0, 0));
    // Both bounds are exclusive, so the last green pixel is (159, 69) and (160, 70) is red again.
    // Later checks on either side of the block rely on this.
    for (int y = 30; y < 70; ++y)
        for (int x = 100; x < 160; ++x) image.setPixelColor(x, y, QColor(0, 160, 0));
    return image;
}

// The canvas at zoom 1, centred in a 400 x 300 view: document pixel (x, y)
// lies under control point (x + 100, y + 100).
class CanvasSelectionTest : public ::testing::Test {
protected:
    // The view is sized and shown before the document is attached, so the first frame is laid out
    // for 400 x 300.
    CanvasSelectionTest() {
        QtTestApplication::Ensure();
        view = std::make_unique<CanvasView>(ui, nullptr, &clock);
        view->resize(400, 300);
        service = ServiceWith(ui, Blocks());
        view->show();
        ShowFixtureDocument();
        view->grab();
    }

    // Back on the fixture's document, at zoom 1.
    void ShowFixtureDocument() {
        view->SetEngine(service.get());
        view->grab();  // the first frame fits
        // Set after the first frame, because the fit done there would replace it. At is wrong
        // until this has run.
        view->Controller().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
    }

    // Escape, a lost pointer grab and a switch to the other document, each
    // sent in the middle of a gesture.
    using Cancel = std::pair<const char*, std::function<void()>>;
    // The lambdas hold this and a reference to the other service, so that service must outlive the
    // list. The order counts too: the crop test replaces entry 1, the lost grab.
    std::vector<Cancel> Cancels(EngineService& other) {
        return {
            {"escape", [this] { QTest::keyClick(view.get(), Qt::Key_Escape); }},
            {"lost grab",
             [this] {
                 // Sent as a bare event, with no mouse release before it, the way a grab is lost
                 // while the button is still down.
                 QEvent ungrab(QEvent::UngrabMouse);
                 QApplication::sendEvent(view.get(), &ungrab);
             }},
            {"document switch", [this, &other] { view->SetEngine(&other); }},
        };
    }

    // Holds only at zoom 1 with the document centred; after a zoom change use the camera's
    // ToScreen.
    static QPoint At(int x, int y) { return {x + 100, y + 100}; }
    Engine& E() { return MutableEngine(service); }
    Bytes Pixels() { return E().GetDocument().Layers[0]->Pixels; }
    // Returns a copy, so a result kept before a gesture does not change with the engine's mask. An
    // empty optional means no selection, which is not the same as a mask of zeros.
    std::optional<Bytes> Selection() {
        const auto& mask = E().Selection().GetSelectionMask();
        return mask ? std::optional<Bytes>(*mask) : std::nullopt;
    }

    void Press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::mousePress(view.get(), Qt::LeftButton, m, p);
    }
    void Release(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::mouseRelease(view.get(), Qt::LeftButton, m, p);
    }
    // The event carries the held left button, so the view sees a drag and not a hover. The clock
    // then advances by 16 ms to let work waiting on the dispatcher run before the caller checks
    // anything.
    void Move(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton, m);
        QApplication::sendEvent(view.get(), &move);
        ui.AdvanceBy(16ms);
    }
    void Click(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
        Press(p, m);
        Release(p, m);
    }

    // The engine of a twin document that gets the commands directly.
    std::unique_ptr<EngineService> Twin() { return ServiceWith(ui, Blocks()); }

    // Destroyed in reverse order: the view goes before the service whose engine it shows, and both
    // go before the dispatcher and clock.
    ManualUiDispatcher ui;
    FrozenClock clock;
    std::unique_ptr<EngineService> service;
    std::unique_ptr<CanvasView> view;
};

// Three tools times four modifier sets. Each round starts both engines from the same selection,
// drags in the view and gives the twin the one command the drag should amount to.
TEST_F(CanvasSelectionTest, DragSelectionsCombineByTheirModifiersExactlyAsTheEngineCommands) {
    struct Tool {
        ToolKind Kind;
        std::function<void(Engine&, SelectionMode, const Points&)> Expected;
    };
    // All three describe the same drag from (40, 30) to (150, 80). For the ellipse that box gives
    // the centre (40 + 150) / 2 = 95, (30 + 80) / 2 = 55 and the radii 55 and 25. Only the lasso
    // needs the path.
    const std::vector<Tool> tools = {
        {ToolKind::Select,
         [](Engine& e, SelectionMode m, const Points&) { e.Selection().CreateSelectionRect(40, 30, 150, 80, m); }},
        {ToolKind::EllipseSelect,
         [](Engine& e, SelectionMode m, const Points&) { e.Selection().CreateSelectionEllipse(95, 55, 55, 25, m); }},
        {ToolKind::Lasso,
         [](Engine& e, SelectionMode m, const Points& path) { e.Selection().CreateSelectionLasso(path, m); }},
    };
    const std::vector<std::pair<Qt::KeyboardModifiers, SelectionMode>> modifiers = {
        {Qt::NoModifier, SelectionMode::Replace},
        {Qt::ShiftModifier, SelectionMode::Add},
        {Qt::AltModifier, SelectionMode::Subtract},
        {Qt::ShiftModifier | Qt::AltModifier, SelectionMode::Intersect},
    };
    const Bytes pixels = Pixels();
    const int history = service->HistoryLen();
    for (const Tool& tool : tools) {
        for (const auto& [keys, mode] : modifiers) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(tool.Kind) << " mode " << static_cast<int>(mode));
            view->Controller().SetTool(tool.Kind);
            // The earlier selection overlaps the drag in part, from (40, 30) to (120, 70), so that
            // the four modes give four different masks. With no selection, or one that matched,
            // some of them would agree.
            E().Selection().CreateSelectionRect(20, 20, 120, 70, SelectionMode::Replace);
            auto twin = Twin();
            MutableEngine(twin).Selection().CreateSelectionRect(20, 20, 120, 70, SelectionMode::Replace);

            // From (40, 30) past the bottom-right corner and back to (150, 80).
            Points path{{40, 30}};
            // The modifiers are held from the press to the release, so this test does not tell
            // which of these events decides the mode.
            Press(At(40, 30), keys);
            for (const auto& [x, y] : Points{{90, 40}, {150, 60}, {170, 90}, {150, 80}}) {
                Move(At(static_cast<int>(x), static_cast<int>(y)), keys);
                // The lasso's expected path is the press point followed by each move. The detour
                // to (170, 90) matters to it, while the rectangle and ellipse must have forgotten
                // it by the release.
                path.emplace_back(x, y);
            }
            EXPECT_TRUE(view->Controller().Selection().IsSelecting());
            Release(At(150, 80), keys);
            tool.Expected(MutableEngine(twin), mode, path);
            ASSERT_TRUE(Selection());
            EXPECT_EQ(*Selection(), *MutableEngine(twin).Selection().GetSelectionMask());
            EXPECT_FALSE(view->Controller().Selection().IsSelecting());
        }
    }
    EXPECT_EQ(Pixels(), pixels);
    EXPECT_EQ(service->HistoryLen(), history) << "selections record no history";
}

// Clicks only collect corners; the selection is made when the polygon closes, either by a click
// near the first corner or by a double click.
TEST_F(CanvasSelectionTest, PolygonClicksCloseNearTheFirstPointOrByDoubleClick) {
    view->Controller().SetTool(ToolKind::PolygonSelect);
    const Points corners{{10, 10}, {120, 15}, {100, 90}, {20, 70}};
    for (const auto& [x, y] : corners) Click(At(static_cast<int>(x), static_cast<int>(y)));
    EXPECT_EQ(view->Controller().Selection().SelectionPolygon(), corners);
    EXPECT_FALSE(Selection());
    // It is 5 and 4 pixels off the first corner, about 6.4 in all. The closing click is not a
    // corner itself: the twin's lasso gets just the four.
    Click(At(15, 14));  // within 10 pixels of the first click
    auto twin = Twin();
    MutableEngine(twin).Selection().CreateSelectionLasso(corners, SelectionMode::Replace);
    ASSERT_TRUE(Selection());
    EXPECT_EQ(*Selection(), *MutableEngine(twin).Selection().GetSelectionMask());

    // A double click closes with Shift adding the new polygon.
    const Points second{{150, 10}, {190, 20}, {170, 60}};
    for (const auto& [x, y] : second) Click(At(static_cast<int>(x), static_cast<int>(y)));
    // As the platform sends a double click: a press and release, then the
    // double-click press.
    Click(At(160, 80), Qt::ShiftModifier);
    // The corner (160, 80) must end up in the polygon once, although it is pressed more than once.
    // It lies some 70 pixels from the first corner, so nearness cannot be what closes the shape.
    QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::ShiftModifier, At(160, 80));
    // The first three corners were clicked without a modifier, so Shift at the closing corner is
    // enough to make the mode Add. The twin still holds the first polygon, to which this one is
    // added.
    MutableEngine(twin).Selection().CreateSelectionLasso(Points{{150, 10}, {190, 20}, {170, 60}, {160, 80}},
                                                         SelectionMode::Add);
    EXPECT_EQ(*Selection(), *MutableEngine(twin).Selection().GetSelectionMask());
    EXPECT_TRUE(view->Controller().Selection().SelectionPolygon().empty());
}

// The clicks lie three to five pixels outside the green block, and the tool has to pull the
// outline in to its edges.
TEST_F(CanvasSelectionTest, TheMagneticLassoSelectsTheRingTracedAlongTheEdges) {
    view->Controller().SetTool(ToolKind::MagneticLasso);
    const Points clicks{{96, 26}, {164, 27}, {163, 74}, {97, 73}};
    for (const auto& [x, y] : clicks) Click(At(static_cast<int>(x), static_cast<int>(y)));
    Click(At(97, 27));
    // The expected ring comes from the same tracer, run on the composite with the raw clicks. This
    // proves that the tool passes the right input; the two pixel checks at the end prove that the
    // ring itself is sensible.
    const Points ring = MagneticLassoSelection::Trace(*service->CompositeBytes(), W, H, clicks);
    ASSERT_GT(ring.size(), 2u);
    auto twin = Twin();
    MutableEngine(twin).Selection().CreateSelectionLasso(ring, SelectionMode::Replace);
    ASSERT_TRUE(Selection());
    EXPECT_EQ(*Selection(), *MutableEngine(twin).Selection().GetSelectionMask());
    // The ring follows the green block's edges.
    EXPECT_EQ((*Selection())[50 * W + 130], 255);
    // Ten rows above the block's top edge at 30, so an outline that strayed from the edge would
    // show here.
    EXPECT_EQ((*Selection())[20 * W + 130], 0);
}

TEST_F(CanvasSelectionTest, TheMagicWandSelectsTheClickedRegionWithTheModifiersMode) {
    view->Controller().SetTool(ToolKind::MagicWand);
    Click(At(120, 50));
    auto twin = Twin();
    // No workspace is set in this fixture, so the tool falls back to a tolerance of 32 with
    // anti-aliasing on. The test with a workspace passes 0 and false instead.
    MutableEngine(twin).Selection().CreateSelectionMagicWand(120, 50, 32, SelectionMode::Replace, true);
    ASSERT_TRUE(Selection());
    EXPECT_EQ(*Selection(), *MutableEngine(twin).Selection().GetSelectionMask());
    // Shift adds the red surround to the green block. The intersection with a click on green that
    // follows then has both colours to cut down.
    Click(At(5, 5), Qt::ShiftModifier);
    MutableEngine(twin).Selection().CreateSelectionMagicWand(5, 5, 32, SelectionMode::Add, true);
    EXPECT_EQ(*Selection(), *MutableEngine(twin).Selection().GetSelectionMask());
    Click(At(110, 40), Qt::ShiftModifier | Qt::AltModifier);
    MutableEngine(twin).Selection().CreateSelectionMagicWand(110, 40, 32, SelectionMode::Intersect, true);
    EXPECT_EQ(*Selection(), *MutableEngine(twin).Selection().GetSelectionMask());
}

// Dragging from the bottom right must give the same mask as dragging from the top left: the two
// corners are put in order, not taken as start and end.
TEST_F(CanvasSelectionTest, AMarqueeIsTheSameEitherWayAndAReleaseBesideTheCanvasStopsAtItsEdge) {
    view->Controller().SetTool(ToolKind::Select);
    Press(At(150, 80));
    Move(At(40, 30));
    Release(At(40, 30));
    auto twin = Twin();
    MutableEngine(twin).Selection().CreateSelectionRect(40, 30, 150, 80, SelectionMode::Replace);
    ASSERT_TRUE(Selection());
    EXPECT_EQ(*Selection(), *MutableEngine(twin).Selection().GetSelectionMask());

    Press(At(120, 60));
    Move(At(190, 95));
    Move(At(260, 140));
    Release(At(260, 140));
    // The release at (260, 140) is clamped to the last pixel, (199, 99). Selection corners are
    // inclusive pixel positions, hence W - 1 and not W.
    MutableEngine(twin).Selection().CreateSelectionRect(120, 60, W - 1, H - 1, SelectionMode::Replace);
    EXPECT_EQ(*Selection(), *MutableEngine(twin).Selection().GetSelectionMask());
}

// A selection made beforehand serves as the witness: it must survive each interrupted gesture, and
// the other document must not pick up any of it.
TEST_F(CanvasSelectionTest, EscapeALostGrabOrADocumentSwitchLeaveDocumentSelectionAndHistoryAsTheyWere) {
    E().Selection().CreateSelectionRect(5, 5, 30, 30, SelectionMode::Replace);
    const Bytes selection = *Selection();
    const Bytes pixels = Pixels();
    const int history = service->HistoryLen();
    auto other = Twin();
    // Also looks at the other engine, because after a document switch the remaining moves and the
    // release arrive there. A failed ASSERT leaves only this lambda, not the test.
    auto unchanged = [&](const char* what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(Selection());
        EXPECT_EQ(*Selection(), selection);
        EXPECT_EQ(Pixels(), pixels);
        EXPECT_EQ(service->HistoryLen(), history);
        EXPECT_FALSE(MutableEngine(other).Selection().GetSelectionMask());
        EXPECT_FALSE(view->Controller().Selection().IsSelecting());
    };
    const std::vector<Cancel> cancels = Cancels(*other);
    for (ToolKind tool : {ToolKind::Select, ToolKind::EllipseSelect, ToolKind::Lasso}) {
        for (const auto& [name, cancel] : cancels) {
            SCOPED_TRACE(static_cast<int>(tool));
            view->Controller().SetTool(tool);
            Press(At(50, 40));
            Move(At(100, 60));
            Move(At(140, 90));
            cancel();
            // The pointer goes on moving and the button comes up after the cancel. Neither may
            // revive the gesture or start one in the document now shown.
            Move(At(150, 95));
            Release(At(150, 95));
            unchanged(name);
            ShowFixtureDocument();
        }
    }

    // The polygon tools: Escape and a document switch drop the clicks.
    for (ToolKind tool : {ToolKind::PolygonSelect, ToolKind::MagneticLasso}) {
        // A lost grab is left out here: between the clicks of a polygon no button is held, so
        // there is no drag to lose.
        for (bool escape : {true, false}) {
            SCOPED_TRACE(static_cast<int>(tool));
            view->Controller().SetTool(tool);
            for (const auto& [x, y] : Points{{40, 20}, {150, 25}, {120, 80}}) Click(At(int(x), int(y)));
            if (escape)
                QTest::keyClick(view.get(), Qt::Key_Escape);
            else
                view->SetEngine(other.get());
            // Before the check, so that the view is back on the fixture's document and the click
            // below lands there.
            ShowFixtureDocument();
            unchanged(escape ? "polygon escape" : "polygon switch");
            Click(At(42, 21));  // would have closed the polygon: now it starts a new one
            EXPECT_EQ(view->Controller().Selection().SelectionPolygon().size(), 1u);
            // Drops the single corner just placed, so that the next round starts without one.
            QTest::keyClick(view.get(), Qt::Key_Escape);
        }
    }

    // Quick mask: Escape mid-stroke leaves quick-mask mode and the selection as it was.
    view->Controller().SetTool(ToolKind::Brush);
    service->EnterQuickMask();
    Press(At(60, 50));
    Move(At(90, 55));
    // Confirms that the stroke was under way, since Escape with no stroke running would prove
    // nothing about interrupting one.
    EXPECT_TRUE(view->Controller().Selection().IsQuickMaskDragging());
    QTest::keyClick(view.get(), Qt::Key_Escape);
    Release(At(90, 55));
    EXPECT_FALSE(E().Selection().QuickMaskActive());
    unchanged("quick mask");
}

// One stroke paints from (30, 40) to (60, 40), a second with Alt erases from (45, 40) to (50, 40)
// inside it. The twin repeats both with direct calls; then the tint, its rebuilding and the final
// selection are checked.
TEST_F(CanvasSelectionTest, QuickMaskStrokesPaintTheMaskAndAltErases) {
    view->Controller().SetTool(ToolKind::Brush);
    view->Controller().Context().StrokeSize = 12;
    service->EnterQuickMask();
    const int history = service->HistoryLen();
    const Bytes pixels = Pixels();
    Press(At(30, 40));
    Move(At(60, 40));
    Release(At(60, 40));
    Press(At(45, 40), Qt::AltModifier);
    Move(At(50, 40), Qt::AltModifier);
    Release(At(50, 40), Qt::AltModifier);

    auto twin = Twin();
    Engine& t = MutableEngine(twin);
    t.Selection().EnterQuickMask();
    t.Selection().QuickMaskResetStroke();
    // One call for each pointer position of the drag. The third argument is false where Alt
    // erases, 12 is the StrokeSize set above, and the last is the hardness, 0 here as no workspace
    // supplies one.
    t.Selection().QuickMaskPaint(30, 40, true, 12, 0);
    t.Selection().QuickMaskPaint(60, 40, true, 12, 0);
    // Separates the strokes, so that the erasing begins at (45, 40) and not as a continuation from
    // (60, 40).
    t.Selection().QuickMaskResetStroke();
    t.Selection().QuickMaskPaint(45, 40, false, 12, 0);
    t.Selection().QuickMaskPaint(50, 40, false, 12, 0);
    ASSERT_TRUE(E().Selection().QuickMaskPixels());
    EXPECT_EQ(*E().Selection().QuickMaskPixels(), *t.Selection().QuickMaskPixels());
    EXPECT_EQ(Pixels(), pixels) << "the brush painted the mask, not the layer";
    EXPECT_EQ(service->HistoryLen(), history);

    // Red is tinted by how little of each pixel the mask holds.
    const QImage g = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const Bytes& quick = *t.Selection().QuickMaskPixels();
    // The tint has red 180 and an alpha that falls as the mask rises. Where the mask is 0 the
    // alpha is 25500 / 255 = 100 and the red 155 + 70.6 = 225.6; where it is 255 the alpha is 0
    // and the red stays 255. The formula holds only where the document is red, so the points keep
    // left of x = 100. A difference of 1 allows for rounding in the blend.
    for (const auto& [x, y] : Points{{5, 90}, {30, 40}, {36, 38}, {47, 40}}) {
        const int a = (25500 - 100 * quick[y * W + x]) / 255;
        const double red = 255 * (1 - a / 255.0) + 180 * a / 255.0;
        EXPECT_NEAR(g.pixelColor(At(int(x), int(y))).red(), red, 1) << x << ", " << y;
    }
    // With the next line this makes sure the samples include both ends of the mask's range, and
    // not just values in between.
    EXPECT_EQ(quick[90 * W + 5], 0);
    EXPECT_EQ(quick[40 * W + 30], 255);
    // The tint is rebuilt only when the quick mask changed.
    const int tints = view->Selection().Ants().TintBuildCount();
    // Nothing changed since the last frame, so this one must reuse the tint. The click that
    // follows adds one dab, which costs one rebuild.
    view->grab();
    EXPECT_EQ(view->Selection().Ants().TintBuildCount(), tints);
    Click(At(150, 80));
    view->grab();
    EXPECT_EQ(view->Selection().Ants().TintBuildCount(), tints + 1);
    // The twin gets the same dab, or the comparison after leaving quick mask would differ around
    // (150, 80).
    t.Selection().QuickMaskResetStroke();
    t.Selection().QuickMaskPaint(150, 80, true, 12, 0);

    service->ExitQuickMask();
    ASSERT_TRUE(Selection());
    EXPECT_EQ(*Selection(), *t.Selection().QuickMaskPixels());
}

// The engine is changed directly here, so the service is told by hand to let the controller and
// view take notice.
TEST_F(CanvasSelectionTest, MarchingAntsDashTheBorderAndTheBitmapIsBuiltOncePerSelection) {
    E().Selection().CreateSelectionRect(40, 30, 80, 60, SelectionMode::Replace);
    service->NotifySelectionChanged();
    // Read instead of assumed to be 0, as the dash pattern expected below is shifted by it.
    const uint32_t offset = view->Controller().Selection().MarchingAntsOffset();
    QImage g = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Along x + y the pattern repeats every 8 pixels, four white and then four black. With an
    // offset of 0, (42, 30) gives 72 % 8 = 0 and is white, while (40, 30) gives 70 % 8 = 6 and is
    // black.
    auto dash = [&](int x, int y) { return (x + y + offset) % 8 < 4 ? QColor(255, 255, 255) : QColor(0, 0, 0); };
    // Points on all four sides. The bottom and right ones lie on row 60 and column 80, because the
    // border is drawn on the selection's own outermost pixels.
    for (const auto& [x, y] : Points{{40, 30}, {42, 30}, {45, 30}, {80, 47}, {61, 60}, {40, 55}})
        EXPECT_EQ(g.pixelColor(At(int(x), int(y))), dash(int(x), int(y))) << x << ", " << y;
    EXPECT_EQ(g.pixelColor(At(60, 45)), QColor(255, 0, 0)) << "inside shows the composite";
    EXPECT_EQ(g.pixelColor(At(39, 45)), QColor(255, 0, 0)) << "outside too";
    const int builds = view->Selection().Ants().BuildCount();

    // The ants timer moves the dashes without building the bitmap again.
    ui.AdvanceBy(50ms);
    // One step in 50 ms. The offset wraps at 8, the length of the pattern, so the dashes run on
    // without a jump.
    EXPECT_EQ(view->Controller().Selection().MarchingAntsOffset(), (offset + 1) % 8);
    g = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(g.pixelColor(At(42, 30)), (42 + 30 + offset + 1) % 8 < 4 ? QColor(255, 255, 255) : QColor(0, 0, 0));
    EXPECT_EQ(view->Selection().Ants().BuildCount(), builds);
    // No notification follows this change: drawing the next frame has to be enough to notice the
    // new mask and build the bitmap once more.
    E().Selection().SelectionGrow(1);
    view->grab();
    EXPECT_EQ(view->Selection().Ants().BuildCount(), builds + 1);
}

// When zoomed out, several document pixels share a screen pixel, and a border one pixel wide could
// vanish in places. Each zoom is checked along the full length of all four sides.
TEST_F(CanvasSelectionTest, MarchingAntsKeepEveryEdgeOfTheSelectionWhenZoomedOut) {
    E().Selection().CreateSelectionRect(40, 30, 80, 60, SelectionMode::Replace);
    service->NotifySelectionChanged();
    // Pure white and black occur nowhere in the red and green document, so either colour inside it
    // must be an ant.
    auto isAnt = [](const QColor& c) { return c == QColor(255, 255, 255) || c == QColor(0, 0, 0); };
    for (const double zoom : {0.7, 0.5, 0.3, 0.17, 0.1}) {
        SCOPED_TRACE(zoom);
        view->Controller().Camera().SetPhysicalZoomAt({200, 150}, zoom, CanvasCameraMode::Manual);
        const QImage g = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const PointD a = *view->Controller().Camera().ToScreen(40, 30);
        // The corners are inclusive: the selection ends after pixel (80, 60).
        const PointD b = *view->Controller().Camera().ToScreen(81, 61);
        // Each screen column along the top and bottom edge and each row along
        // the sides shows an ant within a pixel of where the edge falls (a
        // cell holding the edge may reach a screen pixel past it).
        auto shown = [&](int along, int across, bool horizontal) {
            // Looks across the edge, from one pixel before to one pixel after it. For a horizontal
            // edge this varies y, for a vertical one x.
            for (int d = -1; d <= 1; ++d)
                if (isAnt(horizontal ? g.pixelColor(along, across + d) : g.pixelColor(across + d, along))) return true;
            return false;
        };
        // Rounded inwards, so that only columns lying fully within the selection count. At zoom
        // 0.5 the edges are at x = 170 and 190.5, which gives the columns 170 to 189.
        const int left = int(std::ceil(a.X)), right = int(std::floor(b.X)) - 1;
        const int top = int(std::ceil(a.Y)), bottom = int(std::floor(b.Y)) - 1;
        int missing = 0;
        // Adds up to two misses per column, one for the top and one for the bottom edge; the next
        // line does the same for the rows and sides.
        for (int x = left; x <= right; ++x) missing += !shown(x, int(a.Y), true) + !shown(x, int(b.Y), true);
        for (int y = top; y <= bottom; ++y) missing += !shown(y, int(a.X), false) + !shown(y, int(b.X), false);
        EXPECT_EQ(missing, 0);
        // Without this a view that covered the whole selection in black and white would pass.
        EXPECT_FALSE(isAnt(g.pixelColor(int((a.X + b.X) / 2), int((a.Y + b.Y) / 2)))) << "the inside stays clear";
    }
}

// The preview is given in control coordinates, unlike the selection itself, so that it can be
// drawn as it is.
TEST_F(CanvasSelectionTest, TheGesturePreviewFollowsThePointer) {
    view->Controller().SetTool(ToolKind::Select);
    Press(At(20, 10));
    Move(At(70, 50));
    SelectionGesturePreview preview = view->Controller().Selection().SelectionPreview();
    EXPECT_EQ(preview.Kind, SelectionGesturePreview::Shape::Rectangle);
    // The box spans the two pointer positions, 70 - 20 = 50 by 50 - 10 = 40, and does not count
    // the end pixel as the finished selection does.
    EXPECT_EQ(preview.Box, (CanvasRect{120, 110, 50, 40}));
    const QImage g = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // On the left edge, 20 pixels below its top. Which of the two dash colours falls here is left
    // open.
    const QColor edge = g.pixelColor(120, 130);
    EXPECT_TRUE(edge == QColor(255, 255, 255) || edge == QColor(0, 0, 0)) << "dashed outline on the marquee";
    Release(At(70, 50));
    EXPECT_EQ(view->Controller().Selection().SelectionPreview().Kind, SelectionGesturePreview::Shape::None);

    view->Controller().SetTool(ToolKind::PolygonSelect);
    Click(At(10, 10));
    Click(At(60, 10));
    Move(At(60, 60));
    preview = view->Controller().Selection().SelectionPreview();
    EXPECT_EQ(preview.Kind, SelectionGesturePreview::Shape::Polyline);
    // Just the clicked corners. The pointer's position is kept apart as the end of the rubber
    // band, since it is no corner until it is clicked.
    EXPECT_EQ(preview.Points.size(), 2u);
    ASSERT_TRUE(preview.RubberBandEnd);
    EXPECT_EQ(preview.RubberBandEnd->X, 160);
    EXPECT_EQ(preview.RubberBandEnd->Y, 160);
}

using CanvasCropTest = CanvasSelectionTest;

// Release leaves the rectangle pending and only Enter changes the document, so the history is
// checked both before and after the key.
TEST_F(CanvasCropTest, ADraggedRectangleCropsOnEnterAsOneUndoableStep) {
    view->Controller().SetTool(ToolKind::Crop);
    const int history = service->HistoryLen();
    Press(At(20, 10));
    Move(At(80, 40));
    Move(At(120, 70));
    Release(At(120, 70));
    ASSERT_TRUE(view->Controller().Crop().IsCropPending());
    const std::optional<CropPreview> preview = view->Controller().Crop().CropPreviewGeometry();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->Rect, (CanvasRect{120, 110, 100, 60}));
    EXPECT_EQ(preview->Width, 100u);
    EXPECT_EQ(preview->Height, 60u);
    const QImage g = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(g.pixelColor(At(60, 40)), QColor(255, 0, 0)) << "inside is not shaded";
    // Black at alpha 128 over red 255 leaves 255 * (1 - 128 / 255) = 127.
    EXPECT_EQ(g.pixelColor(At(150, 90)), QColor(127, 0, 0)) << "outside is shaded by black at alpha 128";
    EXPECT_EQ(service->HistoryLen(), history) << "nothing is cropped before Enter";

    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_FALSE(view->Controller().Crop().IsCropPending());
    EXPECT_EQ(E().GetCanvasSize(), (std::pair<int32_t, int32_t>{100, 60}));
    EXPECT_EQ(service->HistoryLen(), history + 1);
    const Layer& layer = *E().GetDocument().Layers[0];
    // The old (100, 30) less the crop's corner (20, 10) is (80, 20). Its left neighbour, checked
    // next, is still red, which pins the shift to the exact pixel.
    EXPECT_EQ(layer.GetPixel(80, 20), (Rgba{0, 160, 0, 255})) << "the block's corner at (100, 30) of the old canvas";
    EXPECT_EQ(layer.GetPixel(79, 20), (Rgba{255, 0, 0, 255}));
    service->Undo();
    EXPECT_EQ(E().GetCanvasSize(), (std::pair<int32_t, int32_t>{W, H}));
}

// The steps build on one another: each drag starts from the rectangle that the one before left, so
// changing one set of numbers changes those that follow.
TEST_F(CanvasCropTest, HandlesMoveAndResizeThePendingRectangleAndAClickIsNoCrop) {
    view->Controller().SetTool(ToolKind::Crop);
    CanvasController& c = view->Controller();
    Click(At(50, 50));
    EXPECT_FALSE(c.Crop().IsCropPending()) << "a click is not a rectangle";

    Press(At(20, 10));
    Move(At(120, 70));
    Release(At(120, 70));
    // Inside: the whole rectangle moves.
    Press(At(60, 40));
    Move(At(70, 45));
    Release(At(70, 45));
    // Moved by the pointer's travel of (10, 5) at an unchanged size of 100 x 60.
    EXPECT_EQ(c.Crop().CropRectangle(), (std::array<float, 4>{30, 15, 130, 75}));
    // The top-left handle moves only the left and top edges, past the right
    // edge as well: the rectangle is read normalised.
    Press(At(30, 15));
    Move(At(150, 20));
    Release(At(150, 20));
    // The left edge went to 150, past the right edge at 130, and the top edge to 20. Put in order,
    // the rectangle runs from 130 to 150 and from 20 to 75.
    EXPECT_EQ(c.Crop().CropRectangle(), (std::array<float, 4>{130, 20, 150, 75}));
    // Hovering a side handle shows the resize cursor.
    Move(At(150, 50));
    // Built by hand because Move always reports the left button as held, and the cursor is to be
    // tested for a plain hover. The point is 2.5 pixels from the middle of the right side, (150,
    // 47.5).
    QMouseEvent hover(QEvent::MouseMove, QPointF(At(150, 50)), view->mapToGlobal(QPointF(At(150, 50))), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &hover);
    EXPECT_EQ(view->cursor().shape(), Qt::SizeHorCursor);

    // Partly outside the canvas: shown and labelled clipped, cropped clamped.
    Press(At(180, 80));
    // The press at (180, 80) was outside the pending rectangle, so this drag draws a new one
    // instead of moving the old.
    Move(At(260, 140));
    Release(At(260, 140));
    ASSERT_TRUE(c.Crop().CropPreviewGeometry());
    // Of the 80 x 60 drawn, the canvas holds 200 - 180 = 20 by 100 - 80 = 20.
    EXPECT_EQ(c.Crop().CropPreviewGeometry()->Width, 20u);
    EXPECT_EQ(c.Crop().CropPreviewGeometry()->Height, 20u);
    // The keypad's Enter key, where the other crop tests press Return: both apply the crop.
    QTest::keyClick(view.get(), Qt::Key_Enter);
    EXPECT_EQ(E().GetCanvasSize(), (std::pair<int32_t, int32_t>{20, 20}));
}

// The opposite case to the one above: here the corner has to be clamped as well as the size, or
// the crop would begin at a negative position.
TEST_F(CanvasCropTest, ARectanglePastTheLeftAndTopEdgesCropsWhatItShows) {
    view->Controller().SetTool(ToolKind::Crop);
    CanvasController& c = view->Controller();
    // Dragged from inside up and left beyond the canvas: the shown part is
    // 0..120 x 0..50.
    Press(At(120, 50));
    Move(At(40, 10));
    Move(At(-30, -20));
    Release(At(-30, -20));
    ASSERT_TRUE(c.Crop().CropPreviewGeometry());
    // From the canvas edge at 0 to the press point: the 30 columns and 20 rows beyond the edges do
    // not count.
    EXPECT_EQ(c.Crop().CropPreviewGeometry()->Width, 120u);
    EXPECT_EQ(c.Crop().CropPreviewGeometry()->Height, 50u);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(E().GetCanvasSize(), (std::pair<int32_t, int32_t>{120, 50}));
    const Layer& layer = *E().GetDocument().Layers[0];
    // The crop starts at the old origin, so positions are unchanged: the block still begins at x =
    // 100 and is now cut off after column 119.
    EXPECT_EQ(layer.GetPixel(119, 40), (Rgba{0, 160, 0, 255})) << "the block reaches the new right edge";
    EXPECT_EQ(layer.GetPixel(99, 40), (Rgba{255, 0, 0, 255}));
}

// Zoomed in, a rectangle's edges fall between pixels: the crop keeps the
// size its label shows. The corner and the size were truncated apart, so a
// label of 30 x 20 px cropped 30 x 19.
TEST_F(CanvasCropTest, ARectangleBetweenPixelsCropsTheSizeItsLabelShows) {
    view->Controller().Camera().SetPhysicalZoomAt({100, 100}, 4, CanvasCameraMode::Manual);
    view->Controller().SetTool(ToolKind::Crop);
    CanvasController& c = view->Controller();
    // From (10.25, 10.75) to (40.75, 30.25) on the canvas.
    Press({137, 139});
    Move({200, 180});
    Move({259, 217});
    Release({259, 217});
    // Quarters are exact in a float, so comparing for equality is sound here.
    ASSERT_EQ(c.Crop().CropRectangle(), (std::array<float, 4>{10.25f, 10.75f, 40.75f, 30.25f}));
    const std::optional<CropPreview> preview = c.Crop().CropPreviewGeometry();
    ASSERT_TRUE(preview);
    // The sides measure 30.5 and 19.5, and both halves go to the even number, 30 and 20. The
    // corner is rounded to (10, 11).
    EXPECT_EQ((std::pair{preview->Width, preview->Height}), (std::pair{30u, 20u}));
    // Taken before the crop, which moves this pixel to (0, 0).
    const Rgba corner = E().GetDocument().Layers[0]->GetPixel(10, 11);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(E().GetCanvasSize(), (std::pair<int32_t, int32_t>{30, 20}));
    EXPECT_EQ(E().GetDocument().Layers[0]->GetPixel(0, 0), corner) << "from the nearest pixel edges";
}

TEST_F(CanvasCropTest, EscapeALostGrabOrADocumentSwitchCropNothing) {
    view->Controller().SetTool(ToolKind::Crop);
    const Bytes pixels = Pixels();
    const int history = service->HistoryLen();
    auto other = Twin();
    // A lost grab ends the drag with the rectangle still pending: Escape
    // then forgets it.
    std::vector<Cancel> cancels = Cancels(*other);
    // The earlier lambda is copied into the new one before the assignment. Calling cancels[1] from
    // inside instead would make the entry call itself without end.
    cancels[1].second = [this, lost = cancels[1].second] {
        lost();
        QTest::keyClick(view.get(), Qt::Key_Escape);
    };
    for (const auto& [name, cancel] : cancels) {
        SCOPED_TRACE(name);
        Press(At(20, 10));
        Move(At(120, 70));
        cancel();
        Release(At(120, 70));
        // Return after the cancel must find nothing to crop. After a document switch the key goes
        // to the other document, which is why its size is checked too.
        QTest::keyClick(view.get(), Qt::Key_Return);
        EXPECT_FALSE(view->Controller().Crop().IsCropPending());
        EXPECT_EQ(E().GetCanvasSize(), (std::pair<int32_t, int32_t>{W, H}));
        EXPECT_EQ(Pixels(), pixels);
        EXPECT_EQ(service->HistoryLen(), history);
        EXPECT_EQ(MutableEngine(other).GetCanvasSize(), (std::pair<int32_t, int32_t>{W, H}));
        ShowFixtureDocument();
        // Leaving the crop tool and choosing it again gives the next round a start without
        // leftovers from this one.
        view->Controller().SetTool(ToolKind::Brush);
        view->Controller().SetTool(ToolKind::Crop);
    }
}

TEST_F(CanvasCropTest, ChoosingTheToolWithASelectionStartsFromItsBounds) {
    E().Selection().CreateSelectionRect(10, 5, 19, 7, SelectionMode::Replace);
    view->Controller().SetTool(ToolKind::Crop);
    EXPECT_TRUE(view->Controller().Crop().IsCropPending());
    // Selection corners are inclusive pixels while crop edges lie between pixels: columns 10 to 19
    // end at 20 and rows 5 to 7 end at 8.
    EXPECT_EQ(view->Controller().Crop().CropRectangle(), (std::array<float, 4>{10, 5, 20, 8}));
    view->Controller().SetTool(ToolKind::Brush);
    EXPECT_FALSE(view->Controller().Crop().IsCropPending());
}

// The selection covers red as well as part of the green block, so a wrong offset or a hole left in
// the wrong place shows in the comparison with the twin.
TEST_F(CanvasSelectionTest, TheMoveToolCarriesTheSelectedPixelsAndDropsThemAsOneStep) {
    E().Selection().CreateSelectionRect(90, 20, 129, 49, SelectionMode::Replace);
    view->Controller().SetTool(ToolKind::Move);
    const int history = service->HistoryLen();
    Press(At(100, 30));
    // The press must fall inside the selection; the lifting starts with it, before any move.
    ASSERT_TRUE(view->Controller().Selection().IsMovingSelection());
    Move(At(120, 35));
    Move(At(130, 40));
    // The preview stands at the offset; the document under it has the hole.
    const std::optional<SelectionController::FloatingMovePreview> preview =
        view->Controller().Selection().MovePreview();
    ASSERT_TRUE(preview);
    // The pointer went (30, 10), so the selection's corner (90, 20) stands at (120, 30), which is
    // (220, 130) on the control. The size is that of the inclusive selection, 40 x 30.
    EXPECT_EQ(preview->Rect, (CanvasRect{220, 130, 40, 30}));
    const QImage g = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(g.pixelColor(At(135, 45)), QColor(0, 160, 0)) << "the lifted green, drawn at the offset";
    Release(At(130, 40));
    EXPECT_FALSE(view->Controller().Selection().IsMovingSelection());

    auto twin = Twin();
    Engine& t = MutableEngine(twin);
    t.Selection().CreateSelectionRect(90, 20, 129, 49, SelectionMode::Replace);
    // BeginMove and EndMove return an empty optional on success. The twin jumps straight to the
    // end point, so the view's stop at (120, 35) must leave no trace.
    ASSERT_EQ(t.Transforms().MoveSelection().BeginMove(100, 30), std::nullopt);
    t.Transforms().MoveSelection().MoveTo(130, 40);
    ASSERT_EQ(t.Transforms().MoveSelection().EndMove(), std::nullopt);
    EXPECT_EQ(Pixels(), t.GetDocument().Layers[0]->Pixels);
    EXPECT_EQ(*Selection(), *t.Selection().GetSelectionMask());
    EXPECT_EQ(service->HistoryLen(), history + 1);
    // The length before the move is the index of the entry it added.
    EXPECT_EQ(service->Engine().GetDocument().History.EntryDescription(history), "Move Selection");
}

TEST_F(CanvasSelectionTest, AMoveCancelledByEscapeALostGrabOrADocumentSwitchPutsEverythingBack) {
    E().Selection().CreateSelectionRect(90, 20, 129, 49, SelectionMode::Replace);
    const Bytes pixels = Pixels();
    const Bytes selection = *Selection();
    const int history = service->HistoryLen();
    auto other = Twin();
    const std::vector<Cancel> cancels = Cancels(*other);
    view->Controller().SetTool(ToolKind::Move);
    for (const auto& [name, cancel] : cancels) {
        SCOPED_TRACE(name);
        Press(At(100, 30));
        Move(At(140, 60));
        // The lifted selection counts as an open stroke in the engine. Checking it here makes sure
        // there is something to put back when the cancel comes.
        ASSERT_TRUE(E().Painting().StrokeActive());
        cancel();
        Move(At(150, 70));
        Release(At(150, 70));
        EXPECT_FALSE(E().Painting().StrokeActive());
        EXPECT_EQ(Pixels(), pixels);
        EXPECT_EQ(*Selection(), selection);
        EXPECT_EQ(service->HistoryLen(), history);
        // The other engine was made from the same picture, so its pixels can be compared with
        // those of the first.
        EXPECT_EQ(other->Engine().GetDocument().Layers[0]->Pixels, pixels) << "the other document is untouched";
        ShowFixtureDocument();
    }
}

TEST_F(CanvasSelectionTest, TheMovePreviewStaysSharpAtFourHundredPercentAndShowsAFractionalOffset) {
    // Ten by ten pixels at the block's top-left corner, all of them green.
    E().Selection().CreateSelectionRect(100, 30, 109, 39, SelectionMode::Replace);
    view->Controller().SetTool(ToolKind::Move);
    view->Controller().Camera().SetPhysicalZoomAt({200, 150}, 4, CanvasCameraMode::Manual);
    view->grab();
    const std::optional<PointD> press = view->Controller().Camera().ToScreen(105, 35);
    ASSERT_TRUE(press);
    Press(QPoint(static_cast<int>(press->X), static_cast<int>(press->Y)));
    ASSERT_TRUE(view->Controller().Selection().IsMovingSelection());
    // Moved through the service, in document coordinates, to give an exact offset of (12.5, -3)
    // whatever the rounding of the press above.
    service->MoveSelectionTo(105 + 12.5f, 35 - 3);
    const std::optional<SelectionController::FloatingMovePreview> preview =
        view->Controller().Selection().MovePreview();
    ASSERT_TRUE(preview);
    const std::optional<PointD> corner = view->Controller().Camera().ToScreen(100 + 12.5f, 30 - 3);
    // The half pixel is kept: the corner is at 112.5 in the document, and at 400 % that is a whole
    // number of control pixels.
    EXPECT_EQ(preview->Rect, (CanvasRect{corner->X, corner->Y, 40, 40})) << "10 x 10 pixels at 400 %";
    const QImage g = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // One lifted pixel is a solid 4 x 4 square: no smoothing at its edges.
    const int x = static_cast<int>(corner->X) + 8, y = static_cast<int>(corner->Y) + 8;
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) EXPECT_EQ(g.pixelColor(x + dx, y + dy), QColor(0, 160, 0)) << dx << ", " << dy;
    // Ends the move while the view and service are alive, so that no stroke is open at the end of
    // the test.
    QTest::keyClick(view.get(), Qt::Key_Escape);
}

// A workspace that only keeps what the canvas tells it.
class RecordingWorkspace final : public StubWorkspace {
public:
    // Both values differ from what the tools use without a workspace, 32 and true, so a tool that
    // ignored the workspace would give another mask.
    CanvasToolOptions ToolOptions() const override {
        CanvasToolOptions options;
        options.MagicWandTolerance = 0;
        options.SelectionAntiAlias = false;
        return options;
    }
    double BrushHardness() const override { return 100; }
    void ShowStatus(std::string_view key, std::vector<std::string>) override { Status.emplace_back(key); }

    std::vector<std::string> Status;
};

// Checks that the tools ask the workspace for their settings, one at a time: the wand's options,
// the brush's hardness and last the status line for a refused move.
TEST_F(CanvasSelectionTest, TheWorkspacesSettingsAndStatusLineReachTheSelectionTools) {
    RecordingWorkspace workspace;
    view->Controller().SetWorkspace(&workspace);
    auto twin = Twin();
    view->Controller().SetTool(ToolKind::MagicWand);
    Click(At(120, 50));
    MutableEngine(twin).Selection().CreateSelectionMagicWand(120, 50, 0, SelectionMode::Replace, false);
    EXPECT_EQ(*Selection(), *MutableEngine(twin).Selection().GetSelectionMask()) << "tolerance 0, no anti-aliasing";

    view->Controller().SetTool(ToolKind::Brush);
    view->Controller().Context().StrokeSize = 9;
    service->EnterQuickMask();
    Click(At(40, 40));
    MutableEngine(twin).Selection().EnterQuickMask();
    // The workspace's hardness of 100 reaches the engine as 1, so the engine's scale runs from 0
    // to 1.
    MutableEngine(twin).Selection().QuickMaskPaint(40, 40, true, 9, 1);
    EXPECT_EQ(*E().Selection().QuickMaskPixels(), *MutableEngine(twin).Selection().QuickMaskPixels())
        << "painted at hardness 100";
    // Quick mask has to be off before the move tool is tried.
    service->CancelQuickMask();

    // The position lock alone is enough to refuse the move. The whole status list is compared
    // below, so the steps before must have reported nothing.
    E().Masks().SetLayerLockFlags(E().LayerList().ActiveLayerId(), LayerLockFlags::Position);
    const Bytes pixels = Pixels();
    view->Controller().SetTool(ToolKind::Move);
    Press(At(120, 50));
    Release(At(130, 50));
    EXPECT_EQ(Pixels(), pixels);
    EXPECT_EQ(workspace.Status, (std::vector<std::string>{"Code.Status.MoveToolActiveLayerIsNotEditable"}));
    // The workspace is a local and dies before the fixture's view, so the view must let go of it
    // here.
    view->Controller().SetWorkspace(nullptr);
}

TEST_F(CanvasCropTest, PerspectiveCornersAreDraggedOntoTheCanvasAndEnterStraightensAndCrops) {
    RecordingWorkspace workspace;
    view->Controller().SetWorkspace(&workspace);
    CanvasController& c = view->Controller();
    c.SetTool(ToolKind::PerspectiveCrop);
    ASSERT_TRUE(c.Crop().IsPerspectiveCropInitialized());
    // Set in by a tenth of the canvas on each side, 20 of 200 and 10 of 100. The order is top
    // left, top right, bottom right, bottom left, and the indices used below depend on it.
    EXPECT_EQ(c.Crop().PerspectiveCropCorners(),
              (std::array<PointD, 4>{PointD{20, 10}, PointD{180, 10}, PointD{180, 90}, PointD{20, 90}}));
    const int history = service->HistoryLen();

    Press(At(20, 10));
    Move(At(30, 15));
    Release(At(30, 15));
    Press(At(180, 90));
    Move(At(260, 150));  // beyond the canvas: pinned to its corner
    Release(At(260, 150));
    EXPECT_EQ(c.Crop().PerspectiveCropCorners()[0], (PointD{30, 15}));
    // These corners are edges and not pixels, so the limit is (200, 100), where a selection would
    // stop at (199, 99).
    EXPECT_EQ(c.Crop().PerspectiveCropCorners()[2], (PointD{W, H}));

    // Escape puts the corners back; a bow tie is refused with the status and kept.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(c.Crop().PerspectiveCropCorners()[0], (PointD{20, 10}));
    Press(At(180, 90));
    // Puts the bottom-right corner on the line x = 20 between the two left ones. Three corners in
    // a row enclose no convex shape with four sides.
    Move(At(20, 50));
    Release(At(20, 50));
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(workspace.Status,
              (std::vector<std::string>{"Code.Status.PerspectiveCropTheFourCornersMustFormAConvexNonD"}));
    // A refusal keeps the tool's corners, so the user can correct them; the Escape below depends
    // on the tool still being active.
    EXPECT_TRUE(c.Crop().IsPerspectiveCropInitialized());
    EXPECT_EQ(service->HistoryLen(), history);

    QTest::keyClick(view.get(), Qt::Key_Escape);
    Press(At(20, 10));
    Move(At(30, 15));
    Release(At(30, 15));
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_FALSE(c.Crop().IsPerspectiveCropInitialized());
    // The twin straightens and crops its whole document by the same call.
    auto twin = Twin();
    const std::array<PointD, 4> quad{PointD{30, 15}, PointD{180, 10}, PointD{180, 90}, PointD{20, 90}};
    // The target size is the mean of opposite sides: (150.1 + 160) / 2 is about 155 and (75.7 +
    // 80) / 2 about 78.
    ASSERT_TRUE(MutableEngine(twin).Geometry().PerspectiveCrop(quad, 155, 78));
    EXPECT_EQ(E().GetCanvasSize(), (std::pair<int32_t, int32_t>{155, 78}));
    EXPECT_EQ(Pixels(), twin->Engine().GetDocument().Layers[0]->Pixels);
    ASSERT_EQ(service->HistoryLen(), history + 1) << "straightened and cropped in one entry";
    EXPECT_EQ(service->HistoryDescription(history), "Perspective Crop");
    service->Undo();
    EXPECT_EQ(E().GetCanvasSize(), (std::pair<int32_t, int32_t>{W, H}));
    // A fresh twin provides the untouched picture, since the one above has been cropped.
    EXPECT_EQ(Pixels(), Twin()->Engine().GetDocument().Layers[0]->Pixels);
    view->Controller().SetWorkspace(nullptr);
}

}  // namespace
}  // namespace zamo
