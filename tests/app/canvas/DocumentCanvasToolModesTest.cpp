// The tool modes of a document's real canvas in the running window: the
// shape tools' raster create mode, the quick mask's tool switch, the
// gradient drag, the cursor readout and the presentation capture key.
#include <QImage>
#include <QKeyEvent>

#include <cmath>
#include <filesystem>

#include "app/RuntimeCanvasTestSupport.h"
#include "engine/Engine.h"
#include "engine/SelectionOps.h"
#include "shell/canvas/PaintingController.h"
#include "shell/canvas/VectorController.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/selection/SelectionViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// Drives a live canvas with synthetic mouse and key events, then compares what the view models,
// the canvas controller and the engine's document each report. Tests choose tools and colours
// through the view models, act through the canvas, and read the result back from layer pixels,
// history length, the status line or a grab of the widget. Queued Qt events are usually run
// between an action and its checks, because one side may follow the other through the event loop.
// Pointer positions are given in document pixels and turned into widget points by OnScreen; the
// masks used here are 120 by 80.
class DocumentCanvasToolModesTest : public test::KeyedRuntimeCanvasTest {
protected:
    // A move event has no button of its own, so the held buttons are passed apart: LeftButton
    // continues a drag, NoButton is a plain hover.
    void MoveTo(QPoint to, Qt::MouseButtons buttons) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), canvas->mapToGlobal(QPointF(to)), Qt::NoButton, buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QCoreApplication::processEvents();
    }
    // Looked up anew on each call, so a change of active layer is noticed. The result is
    // dereferenced unchecked, so the document must have an active layer.
    const Layer& ActiveLayer() { return *MutableEngine(engine()).GetDocument().ActiveLayerRef(); }
    // The active layer's pixel at a document point (the layers start at the origin).
    Rgba PixelAt(uint32_t x, uint32_t y) {
        const Layer& layer = ActiveLayer();
        // Rows are packed with four bytes a pixel: on a layer 120 wide, (40, 35) gives (35 * 120 +
        // 40) * 4 = 16960. Nothing checks the range, and an x past the width would read from a
        // following row.
        const size_t i = (static_cast<size_t>(y) * layer.Width + x) * 4;
        return {layer.Pixels[i], layer.Pixels[i + 1], layer.Pixels[i + 2], layer.Pixels[i + 3]};
    }
    // The widget point is used directly as an image pixel, which matches a grab taken at a device
    // pixel ratio of 1.
    QColor Shown(const QImage& image, QPoint at) { return image.pixelColor(at); }
    // Opaque red for the brush and opaque blue as secondary, so a painted pixel tells which of the
    // two was used.
    void UseColours() {
        vm().Features().ColorsFeature().SetBrushColor(0xFFFF0000u);
        vm().Features().ColorsFeature().SetSecondaryColor(0xFF0000FFu);
        QCoreApplication::processEvents();
    }
};

// A letter held past the X server's repeat delay arrives as a press, then
// release and press pairs of one timestamp that the toolkit did not mark as
// repeats, then the last release: the tool springs back to the one before.
TEST_F(DocumentCanvasToolModesTest, ALetterHeldThroughUnmarkedRepeatsSpringsBack) {
    // Starts on a tool other than Brush, so that springing back can be told from staying.
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    QCoreApplication::processEvents();
    FocusCanvas();
    const auto send = [&](QEvent::Type type, ulong timestamp) {
        // The auto-repeat argument is left at its default of false, which is what makes these
        // repeats unmarked.
        QKeyEvent key(type, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
        key.setTimestamp(timestamp);
        QApplication::sendEvent(canvas, &key);
    };
    ulong t = 90000;
    send(QEvent::KeyPress, t);
    EXPECT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Brush);
    t += 660;
    // The first press is at 90000, the pairs fall at 90660, 90700, 90740 and 90780, and the last
    // release is at 90820. Both events of a pair share one timestamp.
    for (int i = 0; i < 4; ++i, t += 40) {
        send(QEvent::KeyRelease, t);
        send(QEvent::KeyPress, t);
        // Lets anything the release queued run now, so a spring back in the middle of the hold
        // would show in the next check.
        QCoreApplication::processEvents();
        EXPECT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Brush) << i;
    }
    send(QEvent::KeyRelease, t);
    // Polled rather than checked at once, as the return to Move need not happen inside the release
    // event itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return vm().Features().ToolsFeature().CurrentTool() == ToolKind::Move; }));
    EXPECT_EQ(canvas->Controller().Tool(), ToolKind::Move);
}

TEST_F(DocumentCanvasToolModesTest, TheRasterCreateModePaintsTheShapeIntoTheLayerWithOneHistoryEntry) {
    UseColours();
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Rectangle);
    vm().Features().ToolSettingsFeature().SetShapeCreateMode(ShapeCreateMode::Raster);
    QCoreApplication::processEvents();
    const uint64_t layerId = ActiveLayer().Id;
    const int history = engine().HistoryLen();

    Drag(OnScreen(20, 20), OnScreen(60, 50));
    QCoreApplication::processEvents();
    EXPECT_EQ(ActiveLayer().Id, layerId) << "painted into the active layer, no new one";
    // A null list and an empty one both mean that the layer holds no shapes.
    const std::vector<VectorShape>* shapes = MutableEngine(engine()).Vectors().ActiveVectorShapes();
    EXPECT_TRUE(!shapes || shapes->empty()) << "no editable shape was made";
    EXPECT_EQ(engine().HistoryLen(), history + 1);
    // (40, 35) is the middle of the box dragged from (20, 20) to (60, 50), well away from its
    // edges.
    EXPECT_EQ(PixelAt(40, 35), (Rgba{0, 0, 255, 255})) << "filled with the secondary colour";
    EXPECT_EQ(PixelAt(100, 70)[3], 0) << "outside the box nothing changed";
    EXPECT_EQ(canvas->Controller().Vector().SelectedShapeIndex(), -1);

    // The vector mode still keeps the shape editable.
    vm().Features().ToolSettingsFeature().SetShapeCreateMode(ShapeCreateMode::Vector);
    Drag(OnScreen(70, 10), OnScreen(100, 30));
    QCoreApplication::processEvents();
    // Fetched again after the drag, since the earlier pointer was null or described the layer
    // before this shape.
    shapes = MutableEngine(engine()).Vectors().ActiveVectorShapes();
    ASSERT_NE(shapes, nullptr);
    EXPECT_EQ(shapes->size(), 1u);
}

TEST_F(DocumentCanvasToolModesTest, QuickMaskFromTheMenuPaintsWithTheBrushAndEscapeGivesTheToolBack) {
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    std::vector<uint8_t> corner(120 * 80, 0);
    // One selected pixel in the top left corner, away from the stroke below. The final comparison
    // can then tell the old selection from an empty one and from the painted one.
    corner[0] = 255;
    engine().SetSelectionMask(corner);
    QAction* quickMask = test::FindMenuAction(runtime->Window(), "Ui.QuickMask");
    ASSERT_NE(quickMask, nullptr);
    quickMask->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(MutableEngine(engine()).Selection().QuickMaskActive());
    EXPECT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Brush);
    EXPECT_EQ(canvas->Controller().Tool(), ToolKind::Brush);
    EXPECT_EQ(vm().StatusMessage(), "Quick Mask — paint to edit the selection (red = protected, Q to exit)");
    EXPECT_TRUE(quickMask->isChecked());

    // The brush paints the mask, not the layer.
    const std::vector<uint8_t> pixels = ActiveLayer().Pixels;
    Drag(OnScreen(50, 40), OnScreen(70, 40));
    ASSERT_TRUE(MutableEngine(engine()).Selection().QuickMaskPixels());
    // One byte a pixel: the stroke runs along row 40 from x 50 to 70, so its middle is at 40 * 120
    // + 60 = 4860.
    EXPECT_EQ((*MutableEngine(engine()).Selection().QuickMaskPixels())[40 * 120 + 60], 255);
    EXPECT_EQ(ActiveLayer().Pixels, pixels);

    FocusCanvas();
    QTest::keyClick(canvas, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(MutableEngine(engine()).Selection().QuickMaskActive());
    EXPECT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Move);
    EXPECT_EQ(vm().StatusMessage(), "Quick Mask cancelled — selection unchanged");
    EXPECT_FALSE(quickMask->isChecked());
    ASSERT_TRUE(engine().GetSelectionMask());
    EXPECT_EQ(*engine().GetSelectionMask(), corner) << "what was painted is dropped";
}

// A refusal on the status line lasts while it holds: once the layer takes
// the paint, the next stroke takes the refusal away, but not a message said
// after it.
TEST_F(DocumentCanvasToolModesTest, ARefusalLeavesTheStatusLineOnceTheLayerTakesThePaint) {
    UseColours();
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    QCoreApplication::processEvents();
    const uint64_t id = ActiveLayer().Id;
    const char* const locked = "The active layer cannot be painted: it is locked or not a raster layer";
    const char* const hidden = "The active layer is hidden: show it to paint on it";
    struct Case {
        bool hide;              // hidden, else locked against paint
        const char* saidSince;  // a message shown after the refusal, or none
    };
    const Case cases[] = {{false, nullptr}, {true, nullptr}, {false, "Saved KRA"}};
    // Each case gets its own row, 10, 30 and then 50. Repeating a stroke over red already painted
    // could leave the bytes equal and fail the check that it painted.
    float y = 10;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hide ? "hidden" : "locked");
        if (k.hide)
            engine().SetLayerVisible(id, false);
        else
            engine().SetLayerLockFlags(id, LayerLockFlags::Paint);
        QCoreApplication::processEvents();
        std::vector<uint8_t> before = ActiveLayer().Pixels;
        Drag(OnScreen(20, y), OnScreen(60, y));
        QCoreApplication::processEvents();
        EXPECT_EQ(ActiveLayer().Pixels, before);
        EXPECT_EQ(vm().StatusMessage(), k.hide ? hidden : locked);

        // Both obstacles are lifted whichever one was set, so the same drag is now accepted and
        // the next case starts clean.
        engine().SetLayerVisible(id, true);
        engine().SetLayerLockFlags(id, LayerLockFlags::None);
        // Set between the refusal and the accepted stroke, so it is the newer message and has to
        // survive that stroke.
        if (k.saidSince) vm().SetStatusMessage(k.saidSince);
        QCoreApplication::processEvents();
        Drag(OnScreen(20, y), OnScreen(60, y));
        QCoreApplication::processEvents();
        MutableEngine(engine()).History().CommitPendingStrokeHistory();
        EXPECT_NE(ActiveLayer().Pixels, before) << "the stroke painted";
        if (k.saidSince)
            EXPECT_EQ(vm().StatusMessage(), k.saidSince);
        else
            EXPECT_NE(vm().StatusMessage(), k.hide ? hidden : locked);
        y += 20;
    }
}

TEST_F(DocumentCanvasToolModesTest, TheGradientDragShowsItsLineAndEndColoursAndCommitsOnce) {
    UseColours();
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Gradient);
    QCoreApplication::processEvents();
    const int history = engine().HistoryLen();
    const QPoint from = OnScreen(20, 40), to = OnScreen(100, 40), mid = (from + to) / 2;
    const QColor before = Shown(canvas->grab().toImage(), mid);
    // Press and move are sent without a release, which keeps the drag open for the grab and the
    // preview checks.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    MoveTo(to, Qt::LeftButton);

    const QImage dragging = canvas->grab().toImage();
    EXPECT_EQ(Shown(dragging, from), QColor(255, 0, 0)) << "the start marker shows the brush colour";
    EXPECT_EQ(Shown(dragging, to), QColor(0, 0, 255)) << "the end marker the secondary colour";
    const QColor line = Shown(dragging, mid);
    EXPECT_NE(line, before) << "the line crosses the document";
    // White blended over black at any strength gives equal channels, so smoothing of the line's
    // edge does not upset this.
    EXPECT_TRUE(line.red() == line.green() && line.green() == line.blue()) << "white over black";
    EXPECT_EQ(engine().HistoryLen(), history) << "nothing is applied while dragging";
    const auto linear = canvas->Controller().Painting().GradientDragPreview();
    ASSERT_TRUE(linear);
    EXPECT_FALSE(linear->Radius);

    // The radial kind rings the start at the drag's length.
    vm().Features().ToolSettingsFeature().SetGradientKind(1);
    // The kind changes in mid-drag with no further move, so the preview has to follow the current
    // setting. Its radius is in widget pixels, and the tolerance of 1 absorbs rounding.
    const auto radial = canvas->Controller().Painting().GradientDragPreview();
    ASSERT_TRUE(radial && radial->Radius);
    EXPECT_NEAR(*radial->Radius, to.x() - from.x(), 1.0);
    // Back to linear before the release, because the pixel checks below expect flat colour beyond
    // both ends: x 10 lies before the start at 20, and x 110 past the end at 100.
    vm().Features().ToolSettingsFeature().SetGradientKind(0);

    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
    QCoreApplication::processEvents();
    EXPECT_EQ(engine().HistoryLen(), history + 1);
    EXPECT_FALSE(canvas->Controller().Painting().GradientDragPreview());
    EXPECT_EQ(PixelAt(10, 40), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(110, 40), (Rgba{0, 0, 255, 255}));
}

TEST_F(DocumentCanvasToolModesTest, TheCursorReadoutAddsTheSelectionSizeAsThePointerMoves) {
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    // The corners are inclusive: 10 to 40 is 31 columns and 20 to 30 is 11 rows, hence "31 x 11".
    engine().SetSelectionMask(SelectionOps::CreateRectMask(120, 80, 10, 20, 40, 30));
    // Aims at the middle of a pixel, so 5.5 reads as 5 and a small rounding on the way to the
    // widget does not reach its neighbour.
    MoveTo(OnScreen(5.5f, 6.5f), Qt::NoButton);
    EXPECT_EQ(vm().Features().ViewFeature().Readouts().CursorPositionText(), "5, 6 px   31 x 11");
    vm().Features().SelectionFeature().DeselectCommand().Execute({});
    MoveTo(OnScreen(7.5f, 6.5f), Qt::NoButton);
    EXPECT_EQ(vm().Features().ViewFeature().Readouts().CursorPositionText(), "7, 6 px");
    // A selection made while the pointer rests shows its size at once.
    vm().Features().SelectionFeature().SelectAllCommand().Execute({});
    // No move is sent after selecting, so the readout must refresh from the selection change while
    // keeping the last position.
    EXPECT_EQ(vm().Features().ViewFeature().Readouts().CursorPositionText(), "7, 6 px   120 x 80");
    vm().Features().SelectionFeature().DeselectCommand().Execute({});
    EXPECT_EQ(vm().Features().ViewFeature().Readouts().CursorPositionText(), "7, 6 px");
}

TEST_F(DocumentCanvasToolModesTest, CtrlShiftF12CapturesTheCanvasTheWindowShows) {
    FocusCanvas();
    QTest::keyClick(canvas, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    const std::string prefix = "Presentation capture written to ";
    const std::string status = vm().StatusMessage();
    // Fatal on purpose: the folder is cut from this text and later deleted with its contents, so
    // the test must stop if the prefix differs.
    ASSERT_EQ(status.substr(0, prefix.size()), prefix) << status;
    const std::filesystem::path folder = status.substr(prefix.size());
    EXPECT_TRUE(std::filesystem::exists(folder / "composite.png"));
    EXPECT_TRUE(std::filesystem::exists(folder / "screen.png"));
    EXPECT_TRUE(std::filesystem::exists(folder / "report.txt"));
    // The file checks above do not end the test, so the folder is removed even when one of them
    // fails.
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zamo
