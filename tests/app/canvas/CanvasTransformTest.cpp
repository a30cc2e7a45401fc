// The free transform driven on the real canvas: handle drags preview on the
// layer, Enter commits what the preview showed as one entry, and every way
// out of a drag puts the exact pixels back.
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "app/AppTestEnvironment.h"
#include "app/CanvasTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/canvas/CanvasView.h"
#include "app/canvas/DocumentCanvas.h"
#include "app/main/MainWindow.h"
#include "app/panels/HistoryPanel.h"
#include "app/startup/ApplicationRuntime.h"
#include "io/png/PngCodec.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/canvas/TransformController.h"
#include "shell/documents/DocumentTab.h"
#include "shell/documents/PlacedGraphicsViewModel.h"
#include "shell/edit/EditCommandsViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/main/EditorLanguage.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Drives the transform tool with synthetic mouse, key and menu input, then checks the layer or
// selection, the history and the transform session against one another. The first fixture puts one
// engine service under a bare canvas view at a fixed zoom, so its points can be written as
// constants; the runtime fixtures start the whole window and take points from the frame the
// controller reports. The usual path is to choose the tool, drag, copy the previewed state, end
// the session and compare. Copies are taken before the step under test because a preview changes
// the document's own layer, and a session's parameters are read before the key that ends it.
constexpr int W = 200, H = 100;
constexpr float Pi = std::numbers::pi_v<float>;

// Opaque red with a green 60 x 40 block at (100, 30) and a blue ramp row,
// so moves, scales and turns all change pixels.
QImage Pattern() {
    // Four bytes a pixel in red, green, blue, alpha order, which the byte-wise comparisons of
    // layer pixels depend on. The loops use exclusive upper bounds, so the block covers x 100 to
    // 159 and y 30 to 69.
    QImage image(W, H, QImage::Format_RGBA8888);
    image.fill(QColor(255, 0, 0));
    for (int y = 30; y < 70; ++y)
        for (int x = 100; x < 160; ++x) image.setPixelColor(x, y, QColor(0, 160, 0));
    // The ramp gives each column its own blue value, 0 to 199, which stays within the 0 to 255
    // range of a colour channel. A shift by a single column therefore changes this row even where
    // the plain red areas would look the same. Row 10 lies above the block, so neither overwrites
    // the other.
    for (int x = 0; x < W; ++x) image.setPixelColor(x, 10, QColor(0, 0, x));
    return image;
}

// A snapshot that owns its pixels. It has to be a copy: a reference to the live layer would change
// along with the preview, and a comparison of before and after would then compare the layer with
// itself.
struct LayerState {
    Bytes Pixels;
    float OffsetX, OffsetY;
    uint32_t Width, Height;
};

// Copies the bottom layer, which must exist. The result stays usable after the service is
// destroyed, which the twin documents rely on, since they live only inside the helper that builds
// them.
LayerState StateOf(EngineService& service) {
    const Layer& l = *service.Engine().GetDocument().Layers[0];
    return {l.Pixels, l.OffsetX, l.OffsetY, l.Width, l.Height};
}

// Same geometry and every channel within one level.
void ExpectWithinOneLevel(const LayerState& actual, const LayerState& expected) {
    // A failed ASSERT here leaves this helper but not the test that called it, so the caller goes
    // on with its next check.
    ASSERT_EQ(actual.Width, expected.Width);
    ASSERT_EQ(actual.Height, expected.Height);
    EXPECT_FLOAT_EQ(actual.OffsetX, expected.OffsetX);
    EXPECT_FLOAT_EQ(actual.OffsetY, expected.OffsetY);
    // The loop below indexes both buffers with the size of the first, so equal sizes have to be
    // established before it runs.
    ASSERT_EQ(actual.Pixels.size(), expected.Pixels.size());
    // Keeping the largest difference gives one failure with one number instead of a report for
    // every byte. Channel values 200 and 201 pass, 200 and 202 fail.
    int worst = 0;
    for (size_t i = 0; i < actual.Pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(actual.Pixels[i]) - int(expected.Pixels[i])));
    EXPECT_LE(worst, 1);
}

// The canvas at zoom 1, centred in a 400 x 300 view: document pixel (x, y)
// lies under control point (x + 100, y + 100). The frame of the whole layer
// has its top-left corner at (100, 100), its centre at (200, 150) and its
// rotate handle 24 pixels above the top edge, at (200, 76).
class CanvasTransformTest : public ::testing::Test {
protected:
    // The application object has to exist before the first widget is made, which is a rule of Qt.
    // The view is built without an engine and receives its first one from Fresh.
    CanvasTransformTest() {
        QtTestApplication::Ensure();
        view = std::make_unique<CanvasView>(ui, nullptr, &clock);
        view->resize(400, 300);
        view->show();
        Fresh();
    }

    // A new fixture document on the canvas, at zoom 1.
    void Fresh() {
        // The view is pointed at the new engine before the old service is released by the move
        // assignment. In the opposite order the view would for a moment hold a pointer to a
        // destroyed engine.
        auto next = ServiceWith(ui, Pattern());
        view->SetEngine(next.get());
        service = std::move(next);
        view->grab();
        // Zoom 1 around the view's centre leaves margins of (400 - 200) / 2 = 100 at the sides and
        // (300 - 100) / 2 = 100 above and below. Every constant control point in the tests of this
        // fixture depends on this call, so a test that switches the view to another document and
        // back has to repeat it.
        view->Controller().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
    }

    CanvasController& C() { return view->Controller(); }
    // Built anew on each call from the current view, so no pointer helper outlives the widget it
    // drives.
    CanvasPointer Pointer() { return {view.get(), ui}; }
    void Press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) { Pointer().Press(p, m); }
    void Release(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) { Pointer().Release(p, m); }
    void Move(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) { Pointer().Move(p, m); }
    // A full gesture with two moves, one at the midpoint and one at the end. The number of moves
    // matters to the liquify tests, which expect one stamp from each of them. Tests that need to
    // interrupt a gesture call Press, Move and Release themselves.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier) {
        Press(from, m);
        Move((from + to) / 2, m);
        Move(to, m);
        Release(to, m);
    }
    // The twin document given the same transform directly.
    LayerState Expected(const FreeTransformParams& p) {
        // The twin starts from the same picture but has no canvas, and the parameters go straight
        // to the engine. Comparing it with the canvas's result therefore shows whether the
        // controller passed on the same transform that it reported.
        auto twin = ServiceWith(ui, Pattern());
        MutableEngine(twin).Transforms().TransformLayer(twin->ActiveLayerId(), "Transform Free", std::nullopt,
                                                        p.TranslateX, p.TranslateY, p.ScaleX, p.ScaleY, p.AngleRad,
                                                        p.PivotX, p.PivotY);
        return StateOf(*twin);
    }

    // Members are destroyed in reverse order, so the view goes first and the service, clock and
    // dispatcher it was given outlive it. Moving the view above them would break that.
    ManualUiDispatcher ui;
    FrozenClock clock;
    std::unique_ptr<EngineService> service;
    std::unique_ptr<CanvasView> view;
};

// Runs one gesture per case and follows it through four states: untouched, previewed, committed
// and undone. The committed layer is compared with the preview and with the twin from Expected,
// both within one level, while the undone layer has to match the start exactly.
TEST_F(CanvasTransformTest, EachHandleDragCommitsWhatItPreviewedAsOneEntry) {
    // From and To are control points, Tx and Ty are document pixels, the scales are factors and
    // Angle is in radians. At zoom 1 a control pixel and a document pixel have the same size, so
    // distances carry over unchanged.
    struct Case {
        const char* Name;
        QPoint From, To;
        Qt::KeyboardModifiers Keys;
        float Tx, Ty, ScaleX, ScaleY, Angle;
    };
    // The expected values follow from distances to the centre (200, 150). The corner (100, 100) is
    // about 111.8 away and (150, 125) about 55.9, which gives 0.5. The right side goes from 100 to
    // 200 away, which gives 2, and the top from 50 to 25, which gives 0.5. The rotate handle
    // starts 74 above the centre and ends 74 to its right, a quarter turn clockwise on screen.
    const std::vector<Case> cases = {
        {"inside moves", {180, 140}, {210, 120}, Qt::NoModifier, 30, -20, 1, 1, 0},
        // Corner handles scale by the distance from the centre on both axes.
        {"corner halves", {100, 100}, {150, 125}, Qt::NoModifier, 0, 0, 0.5f, 0.5f, 0},
        // Past the centre the distance grows again, and the sign stays.
        {"corner crossing the centre", {100, 100}, {250, 175}, Qt::NoModifier, 0, 0, 0.5f, 0.5f, 0},
        {"side stretches one axis", {300, 150}, {400, 150}, Qt::NoModifier, 0, 0, 2, 1, 0},
        {"side with Shift stretches both", {300, 150}, {400, 150}, Qt::ShiftModifier, 0, 0, 2, 2, 0},
        {"top stretches the other axis", {200, 100}, {200, 125}, Qt::NoModifier, 0, 0, 1, 0.5f, 0},
        {"rotate handle turns", {200, 76}, {274, 150}, Qt::NoModifier, 0, 0, 1, 1, Pi / 2},
        // 40 degrees from the centre snaps to 45 with Shift.
        {"rotate with Shift snaps", {200, 76}, {200 + 77, 150 + 64}, Qt::ShiftModifier, 0, 0, 1, 1, Pi / 4 + Pi / 2},
        // Just outside a corner, beyond its square, the frame turns too.
        {"corner zone turns", {85, 88}, {85, 212}, Qt::NoModifier, 0, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Taken before the tool is chosen, so that it also covers whatever opening the session
        // might do to the layer.
        const LayerState before = StateOf(*service);
        const int history = service->HistoryLen();
        C().SetTool(ToolKind::Transform);
        ASSERT_TRUE(C().Transform().IsTransformActive());
        Drag(c.From, c.To, c.Keys);
        // Read after the release and before Enter, because the commit ends the session these
        // values belong to. The same copy is used later to build the expected result.
        const FreeTransformParams p = C().Transform().CurrentFreeTransform();
        EXPECT_NEAR(p.TranslateX, c.Tx, 1e-3);
        EXPECT_NEAR(p.TranslateY, c.Ty, 1e-3);
        EXPECT_NEAR(p.ScaleX, c.ScaleX, 1e-3);
        EXPECT_NEAR(p.ScaleY, c.ScaleY, 1e-3);
        // This case is picked out by its name and its Angle of 0 is not used. The press lies at
        // (-115, -62) from the centre and the release at (-115, 62), so the two angles are about
        // -151.7 and 151.7 degrees and differ by 303.3.
        if (std::string(c.Name) == "corner zone turns") {
            // The turn is measured around the centre from the press.
            const float expected = std::atan2(62.f, -115.f) - std::atan2(-62.f, -115.f);
            EXPECT_NEAR(std::remainder(p.AngleRad - expected, 2 * Pi), 0, 1e-3);
        } else {
            // The remainder maps the difference to the range from -Pi to Pi, so angles that differ
            // by whole turns count as equal. A plain subtraction would fail for 270 against -90
            // degrees.
            EXPECT_NEAR(std::remainder(p.AngleRad - c.Angle, 2 * Pi), 0, 1e-3);
        }
        EXPECT_EQ(service->HistoryLen(), history) << "a drag records nothing";
        const LayerState preview = StateOf(*service);
        // Either sign of a change is enough, because a pure move can show up in the layer's offset
        // while its pixel bytes stay the same.
        EXPECT_TRUE(preview.Pixels != before.Pixels || preview.OffsetX != before.OffsetX) << "previewed live";

        QTest::keyClick(view.get(), Qt::Key_Return);
        EXPECT_FALSE(C().Transform().IsTransformActive());
        EXPECT_EQ(C().Tool(), ToolKind::Move);
        // The assertion guards the next line: entries are numbered from 0, so the old length is
        // the index of the new entry, and it exists only if the history grew.
        ASSERT_EQ(service->HistoryLen(), history + 1);
        EXPECT_EQ(service->HistoryDescription(history), "Transform Free");
        ASSERT_TRUE(service->LastFreeTransform);
        EXPECT_EQ(service->LastFreeTransform->ScaleX, p.ScaleX);
        // Two separate promises are checked: Enter keeps what the user saw, and what the user saw
        // is what the engine makes of the reported parameters.
        ExpectWithinOneLevel(StateOf(*service), preview);
        ExpectWithinOneLevel(StateOf(*service), Expected(p));

        // Undo is held to exact equality, unlike the commit, since it has to bring back the stored
        // pixels and not a transform computed backwards.
        service->Undo();
        const LayerState undone = StateOf(*service);
        EXPECT_EQ(undone.Pixels, before.Pixels);
        EXPECT_EQ(undone.Width, before.Width);
        EXPECT_EQ(undone.OffsetX, before.OffsetX);
        // A new document for the next case, so that neither the undone entry nor the remembered
        // free transform carries over.
        Fresh();
    }
}

// Presses and drags a corner, runs one of the cancelling actions while the button is still down,
// and only then releases. Each pass checks the pixels, the offset, the width, the history and the
// modified flag, then presses Enter to show that no leftover change is waiting.
TEST_F(CanvasTransformTest, EscapeALostGrabOrADocumentSwitchPutTheExactPixelsBack) {
    auto other = ServiceWith(ui, Pattern());
    for (const auto& [name, cancel] : GestureCancels(*view, *other)) {
        SCOPED_TRACE(name);
        // The previous pass may have ended by showing the other document, so the view is put back
        // first and the camera after it, before any control point is used.
        view->SetEngine(service.get());
        view->Controller().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
        C().SetTool(ToolKind::Transform);
        const LayerState before = StateOf(*service);
        const int history = service->HistoryLen();
        // Saved as a value so the check is that a cancelled drag leaves the flag as it was,
        // whichever state that is.
        const bool modified = service->Engine().GetDocument().Modified;
        // The bottom-right corner, dragged outward.
        Press({300, 200});
        Move({340, 230});
        // Without this the later equality would also hold for a drag that did nothing, and the
        // test would prove nothing about cancelling.
        ASSERT_NE(StateOf(*service).Pixels, before.Pixels);
        cancel();
        // The button comes up after the gesture was cancelled. This late release must not finish
        // the drag or commit it.
        Release({340, 230});
        const LayerState after = StateOf(*service);
        EXPECT_EQ(after.Pixels, before.Pixels);
        EXPECT_EQ(after.OffsetX, before.OffsetX);
        EXPECT_EQ(after.Width, before.Width);
        EXPECT_EQ(service->HistoryLen(), history);
        EXPECT_EQ(service->Engine().GetDocument().Modified, modified);
        EXPECT_FALSE(MutableEngine(service).Transforms().TransformPreviewActive());
        EXPECT_FALSE(C().Transform().IsTransformDragging());
        // Nothing is left to commit afterwards.
        QTest::keyClick(view.get(), Qt::Key_Return);
        EXPECT_EQ(StateOf(*service).Pixels, before.Pixels);
        EXPECT_EQ(service->HistoryLen(), history);
        // Leaving the tool lets the next pass open a new session by choosing it again.
        C().SetTool(ToolKind::Brush);
    }
    // The other service is local to this test and is destroyed before the fixture's view, so the
    // view must not be left pointing at it.
    view->SetEngine(service.get());
}

// One pass covers both halves of the name: the press at (20, 20) lies 80 pixels left of and above
// the frame's corner and changes nothing, and the Enter that follows then applies an unchanged
// transform. Neither may leave an entry.
TEST_F(CanvasTransformTest, AnApplyWithoutAChangeOrAPressOffTheFrameRecordsNothing) {
    const LayerState before = StateOf(*service);
    const int history = service->HistoryLen();
    C().SetTool(ToolKind::Transform);
    // Far outside the frame and its corner zones nothing is grabbed.
    Drag({20, 20}, {60, 60});
    EXPECT_FALSE(C().Transform().HasPendingTransformChange());
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(StateOf(*service).Pixels, before.Pixels);
    EXPECT_EQ(service->HistoryLen(), history);
    // An apply that changes nothing must not be remembered as the last free transform either.
    EXPECT_FALSE(service->LastFreeTransform);
}

// A text layer's frame is drawn where the text shows, its own offsets
// added; it was drawn at the layer's offsets alone, over the canvas corner.
TEST_F(CanvasTransformTest, ATextLayerIsFramedWhereItShows) {
    // The layer is turned into a text layer by editing the document directly, which leaves its 200
    // x 100 pixels in place. The frame's size therefore stays known while its position comes from
    // the text data.
    Layer& layer = *MutableEngine(service).MutableDocument().Layers[0];
    TextData text;
    text.OffsetX = 20.5f;
    text.OffsetY = 10;
    layer.Type = LayerType::Text;
    layer.Data = text;
    C().SetTool(ToolKind::Transform);
    // Left, top, right, bottom. The text offset of 20.5 gives a left edge of 20, so the fraction
    // is dropped, and the right edge is 20 + 200 = 220. In control points the bottom-right corner
    // is (220 + 100, 110 + 100) = (320, 210), where the drag below starts.
    const std::array<float, 4> bounds{20, 10, 220, 110};
    EXPECT_EQ(C().Transform().TransformBounds(), bounds);
    // The frame's bottom-right corner is grabbed where it is drawn, and the
    // text grows from there.
    Drag({320, 210}, {340, 230});
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(service->HistoryDescription(service->HistoryLen() - 1), "Transform Free");
    // The corner is pulled 20 pixels outwards in both directions, so the committed layer has to be
    // wider than its original 200.
    EXPECT_GT(service->Engine().GetDocument().Layers[0]->Width, 200u);
}

TEST_F(CanvasTransformTest, ASelectionFramesTheTransformAndLeavingTheToolKeepsTheChange) {
    MutableEngine(service).Selection().CreateSelectionRect(100, 30, 160, 70, SelectionMode::Replace);
    C().SetTool(ToolKind::Transform);
    // The rectangle was created with the corners (100, 30) and (160, 70), both included, whereas
    // the bounds end one past the last pixel. That is why the right and bottom edges are 161 and
    // 71.
    const std::array<float, 4> bounds{100, 30, 161, 71};
    EXPECT_EQ(C().Transform().TransformBounds(), bounds);
    const int history = service->HistoryLen();
    // Inside the block's frame, control (230, 150).
    Drag({230, 150}, {200, 150});
    // Picking another tool stands in for Enter here. The pending move is applied as an entry, and
    // the tool stays the one that was picked instead of turning to the move tool.
    C().SetTool(ToolKind::Brush);
    EXPECT_FALSE(C().Transform().IsTransformActive());
    ASSERT_EQ(service->HistoryLen(), history + 1);
    EXPECT_EQ(service->HistoryDescription(history), "Transform Free");
    EXPECT_EQ(C().Tool(), ToolKind::Brush);
}

// Above eight million pixels only the frame moves while dragging, and the
// change is still applied when the tool changes rather than lost.
TEST_F(CanvasTransformTest, ALargeCanvasMovesOnlyTheFrameYetStillApplies) {
    // 3000 x 3000 is nine million pixels, just over the limit named above.
    QImage big(3000, 3000, QImage::Format_RGBA8888);
    big.fill(QColor(0, 0, 255));
    // The white diagonal breaks up the plain blue, so a shift of the picture can be told from its
    // pixels. On a single colour a move inside the layer would change nothing that could be
    // compared.
    for (int y = 0; y < 3000; ++y) big.setPixelColor(y, y, QColor(255, 255, 255));
    auto large = ServiceWith(ui, big);
    view->SetEngine(large.get());
    view->grab();
    const Bytes before = large->Engine().GetDocument().Layers[0]->Pixels;
    const int history = large->HistoryLen();
    C().SetTool(ToolKind::Transform);
    // The zoom of this document is not set by the test, so the drag starts from the centre the
    // controller reports, in control coordinates, and not from a constant.
    const TransformFrame frame = *C().Transform().TransformedFrame();
    const QPoint centre(int(frame.Centre.X), int(frame.Centre.Y));
    Drag(centre, centre + QPoint(20, 0));
    // Only the direction is checked, because 20 control pixels make a number of document pixels
    // that depends on the zoom.
    EXPECT_GT(C().Transform().CurrentFreeTransform().TranslateX, 0);
    EXPECT_EQ(large->Engine().GetDocument().Layers[0]->Pixels, before);
    // The frame itself is measured in control pixels, so it has to follow the pointer by 20 at
    // whatever zoom the view chose.
    EXPECT_NEAR(C().Transform().TransformedFrame()->Centre.X, frame.Centre.X + 20, 1e-3);
    C().SetTool(ToolKind::Brush);
    EXPECT_EQ(large->HistoryLen(), history + 1);
    const Layer& moved = *large->Engine().GetDocument().Layers[0];
    // The picture may have moved in its pixels or by its offset; one of the two shows that the
    // deferred transform was really applied.
    EXPECT_TRUE(moved.Pixels != before || moved.OffsetX != 0);
    // The large service dies with this test while the view lives on in the fixture, so the view is
    // given its own service again.
    view->SetEngine(service.get());
}

// A 1000 x 1000 layer scaled and turned by its handles: the preview the
// drag leaves is what Enter commits, within one level, as one entry.
TEST_F(CanvasTransformTest, AThousandPixelLayerCommitsItsPreviewAsOneUndoableEntry) {
    QImage square(1000, 1000, QImage::Format_RGBA8888);
    // The remainders keep the channels within 0 to 255 and give neighbouring pixels different
    // colours, so resampling or shifting by a small amount shows up almost everywhere.
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x) square.setPixelColor(x, y, QColor(x % 256, y % 256, (x * 7 + y * 3) % 256));
    auto large = ServiceWith(ui, square);
    view->SetEngine(large.get());
    view->grab();
    const Layer& layer = *large->Engine().GetDocument().Layers[0];
    const LayerState before{layer.Pixels, layer.OffsetX, layer.OffsetY, layer.Width, layer.Height};
    const int history = large->HistoryLen();
    C().SetTool(ToolKind::Transform);
    const TransformFrame frame = *C().Transform().TransformedFrame();
    // Handles are reported with fractions while mouse events take whole pixels. Rounding to the
    // nearest keeps the press within half a pixel of the handle on each axis, where cutting off
    // could miss it by almost a whole one.
    const auto q = [](PointD p) { return QPoint(int(std::lround(p.X)), int(std::lround(p.Y))); };
    // The bottom-right corner pulled outwards, then the rotate handle turned.
    Drag(q(frame.BottomRight), q(frame.BottomRight) + QPoint(30, 30));
    // The frame is fetched again because the first drag changed its size and moved the rotate
    // handle with it. The position from before would miss the handle.
    const TransformFrame scaled = *C().Transform().TransformedFrame();
    Drag(q(scaled.RotateHandle), q(scaled.RotateHandle) + QPoint(60, 0));
    const FreeTransformParams p = C().Transform().CurrentFreeTransform();
    // These two guards show that both gestures took hold. If the second press had missed its
    // handle, the rest would test a scale alone.
    ASSERT_GT(p.ScaleX, 1.01f);
    ASSERT_GT(std::abs(p.AngleRad), 0.01f);
    EXPECT_EQ(large->HistoryLen(), history);
    // The layer is looked up again in the document after each step, and its state is copied at
    // once.
    const Layer& shown = *large->Engine().GetDocument().Layers[0];
    const LayerState preview{shown.Pixels, shown.OffsetX, shown.OffsetY, shown.Width, shown.Height};
    ASSERT_NE(preview.Pixels, before.Pixels);

    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_EQ(large->HistoryLen(), history + 1);
    const Layer& committed = *large->Engine().GetDocument().Layers[0];
    ExpectWithinOneLevel({committed.Pixels, committed.OffsetX, committed.OffsetY, committed.Width, committed.Height},
                         preview);
    large->Undo();
    // Pixels, width and offset have to match exactly after one undo, so the scale and the turn
    // belong to one entry.
    const Layer& undone = *large->Engine().GetDocument().Layers[0];
    EXPECT_EQ(undone.Pixels, before.Pixels);
    EXPECT_EQ(undone.Width, before.Width);
    EXPECT_EQ(undone.OffsetX, before.OffsetX);
    view->SetEngine(service.get());
}

// The Transform tool in selection mode moves the selection's outline: the
// layer's pixels and the history stay as they were.
class SelectionModeWorkspace final : public StubWorkspace {
public:
    // The controller reads and ends the mode through the workspace, so a plain flag is enough to
    // start the mode from a test and to see that it was ended.
    bool TransformSelectionMode() const override { return mode; }
    void SetTransformSelectionMode(bool on) override { mode = on; }
    // Keeps the message key and drops the arguments, so the tests compare keys and do not depend
    // on the wording or language of the text.
    void ShowStatus(std::string_view key, std::vector<std::string>) override { status = key; }
    bool mode = false;
    std::string status;
};

// Repeats the same drag of the selection's outline and ends the session in a different way each
// time. The ways divide into those that keep the moved mask and those that bring the old one back;
// the layer and the history stay unchanged in both groups.
TEST_F(CanvasTransformTest, SelectionModeMovesTheOutlineOnlyAndEveryWayOutEndsTheMode) {
    SelectionModeWorkspace workspace;
    C().SetWorkspace(&workspace);
    auto other = ServiceWith(ui, Pattern());
    MutableEngine(service).Selection().CreateSelectionRect(100, 30, 160, 70, SelectionMode::Replace);
    // A copy of the mask itself, used both to set up each case and as the expected result where
    // the outline must return.
    const SelectionMask baseline = *MutableEngine(service).Selection().GetSelectionMask();
    const LayerState before = StateOf(*service);
    const int history = service->HistoryLen();
    constexpr const char* Kept = "Code.Status.SelectionTransformedSelectionEditsAreNotUndoable";
    // End performs the way out, Moved tells whether the dragged mask or the starting one must be
    // left, and Status is the message key expected afterwards.
    struct Case {
        const char* Name;
        std::function<void()> End;
        bool Moved;
        const char* Status;
    };
    const std::vector<Case> cases = {
        {"enter", [&] { QTest::keyClick(view.get(), Qt::Key_Return); }, true, Kept},
        {"double click",
         [&] {
             // The click lands where the drag ended. The outline's frame then spans about (170,
             // 110) to (231, 151) in control points, so the double click falls inside it.
             QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, {200, 130});
         },
         true, Kept},
        {"leaving the tool", [&] { C().SetTool(ToolKind::Brush); }, true, Kept},
        {"escape", [&] { QTest::keyClick(view.get(), Qt::Key_Escape); }, false,
         "Code.Status.SelectionTransformCancelled"},
        {"document switch", [&] { view->SetEngine(other.get()); }, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        view->SetEngine(service.get());
        C().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
        // Selection edits have no history entry to undo, so the starting outline is written back
        // by hand. Without this a case would begin where the one before it left the outline.
        MutableEngine(service).Selection().SetSelectionMask(baseline);
        // The mode has to be on before the tool is chosen, since choosing the tool opens the
        // session and decides whether it works on the outline or on the pixels. The status is
        // cleared too, so an empty one at the end means that nothing was reported.
        workspace.mode = true;
        workspace.status.clear();
        C().SetTool(ToolKind::Transform);
        ASSERT_TRUE(C().Transform().IsTransformActive());
        // Inside the block's frame, 30 pixels left and 20 up.
        Drag({230, 150}, {200, 130});
        const std::optional<MaskBounds> moved = MutableEngine(service).Selection().TryGetSelectionBounds();
        ASSERT_TRUE(moved);
        // The drag moves by (-30, -20), so the corner (100, 30) goes to (70, 10) and (160, 70)
        // goes to (130, 50). Both corners belong to the selection.
        EXPECT_EQ(std::tuple(moved->MinX, moved->MinY, moved->MaxX, moved->MaxY), std::tuple(70u, 10u, 130u, 50u))
            << "previewed live";
        EXPECT_EQ(StateOf(*service).Pixels, before.Pixels);
        // Copied while the session is open; it is what Enter, a double click and a change of tool
        // have to leave behind.
        const SelectionMask preview = *MutableEngine(service).Selection().GetSelectionMask();

        c.End();
        EXPECT_FALSE(C().Transform().IsTransformActive());
        EXPECT_FALSE(workspace.mode);
        EXPECT_EQ(workspace.status, c.Status);
        EXPECT_EQ(*MutableEngine(service).Selection().GetSelectionMask(), c.Moved ? preview : baseline);
        EXPECT_EQ(StateOf(*service).Pixels, before.Pixels);
        EXPECT_EQ(StateOf(*service).OffsetX, before.OffsetX);
        EXPECT_EQ(service->HistoryLen(), history);
        EXPECT_FALSE(MutableEngine(service).Transforms().TransformPreviewActive());
        C().SetTool(ToolKind::Brush);
    }

    // Without a selection no session opens, and the mode ends with a word.
    view->SetEngine(service.get());
    // With nothing selected there is no outline to frame, so choosing the tool must switch the
    // mode off again and say why instead of falling back to the layer's pixels.
    MutableEngine(service).Selection().ClearSelection();
    workspace.mode = true;
    C().SetTool(ToolKind::Transform);
    EXPECT_FALSE(C().Transform().IsTransformActive());
    EXPECT_FALSE(workspace.mode);
    EXPECT_EQ(workspace.status, "Code.Status.NoSelectionToTransform");
    C().SetTool(ToolKind::Brush);
    // The workspace is a local object, so the controller has to let go of it before the test
    // returns.
    C().SetWorkspace(nullptr);
}

class FreeTransformCommandTest : public test::KeyedRuntimeCanvasTest {
protected:
    // A left-button drag on the canvas from the transform frame's centre.
    void DragFromCentre(QPoint by) {
        // Needs an open session, because the optional frame is read without a check.
        const TransformFrame frame = *canvas->Controller().Transform().TransformedFrame();
        // Cutting off the fraction moves the start by less than a pixel, which still lies well
        // inside the frame. The drag is relative to this start, so the error does not reach the
        // distance moved.
        const QPoint centre(int(frame.Centre.X), int(frame.Centre.Y));
        Drag(centre, centre + by);
    }
};

// The menu's Free Transform opens the session on the active document's
// canvas, and the tool settings' OK commits it.
TEST_F(FreeTransformCommandTest, TheCommandOpensTheSessionAndTheConfirmCommitsIt) {
    // Runs the commands of the view models instead of keys, with the event queue processed after
    // each so that queued work is done before the checks. The canvas controller and the tool
    // settings each keep their own view of the session, and the test asks both at the start and at
    // the end.
    const int history = engine().HistoryLen();
    vm().Features().ToolSettingsFeature().FreeTransformCommand().Execute({});
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Transform);
    ASSERT_TRUE(canvas->Controller().Transform().IsTransformActive());
    EXPECT_TRUE(vm().Features().ToolSettingsFeature().IsTransformSessionActive());
    DragFromCentre({15, 5});

    vm().Features().ToolSettingsFeature().ConfirmTransformCommand().Execute({});
    QCoreApplication::processEvents();
    EXPECT_FALSE(canvas->Controller().Transform().IsTransformActive());
    EXPECT_FALSE(vm().Features().ToolSettingsFeature().IsTransformSessionActive());
    EXPECT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Move);
    ASSERT_EQ(engine().HistoryLen(), history + 1);
    EXPECT_EQ(engine().HistoryDescription(history), "Transform Free");
}

// A placed image arrives inside the free transform, framed whole: one larger
// than the canvas fitted and centred, a smaller one as placed. Enter keeps
// what the frame shows as one more entry; Escape leaves the layer where the
// placement put it.
class PlacedImageTransformTest : public test::KeyedRuntimeCanvasTest {};

TEST_F(PlacedImageTransformTest, APlacedImageArrivesInsideTheFreeTransform) {
    // The expected scale applies to both axes. Entries counts the history steps added by placing
    // the image and by ending the session together.
    struct Case {
        const char* name;
        uint32_t width, height;
        bool enter;
        float scale;
        // The placed layer's opaque pixels at the end: left, top, right, bottom.
        RectF shown;
        int entries;
    };
    // On the 120 x 80 canvas an image of 240 x 100 needs the smaller of 120 / 240 = 0.5 and 80 /
    // 100 = 0.8. At 0.5 it is 120 x 50 and centred at a top of (80 - 50) / 2 = 15. The last two
    // numbers of shown are compared with the width and the height. Applying adds a second entry to
    // that of the placement; Escape, or Enter without a change, does not.
    const Case cases[] = {
        {"larger, applied", 240, 100, true, 0.5f, {0, 15, 120, 50}, 2},
        {"larger, escaped", 240, 100, false, 0.5f, {0, 0, 240, 100}, 1},
        {"smaller", 30, 20, true, 1.0f, {0, 0, 30, 20}, 1},
    };
    for (const Case& k : cases) {
        // A selection does not frame the placed layer.
        MutableEngine(engine()).Selection().CreateSelectionRect(10, 10, 20, 20, SelectionMode::Replace);
        const int history = engine().HistoryLen();
        // Bytes of 255 make every pixel opaque, so the opaque bounds checked at the end cover the
        // whole image. The width is widened to size_t before multiplying, so the byte count is not
        // computed in 32 bits.
        const Bytes png =
            PngCodec::EncodeWithOptions(Bytes(size_t{k.width} * k.height * 4, 255), k.width, k.height, nullptr);
        std::string status;
        ASSERT_TRUE(vm().Features().PlacedGraphicsFeature().TryPlaceEmbeddedSmartObject(png, "badge.png", status))
            << status;
        QCoreApplication::processEvents();
        // Placing makes the new layer the active one. Its id is kept because it is looked up again
        // after the session has ended.
        const uint64_t placed = engine().ActiveLayerId();
        const TransformController& transform = canvas->Controller().Transform();
        EXPECT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Transform) << k.name;
        ASSERT_TRUE(transform.IsTransformActive()) << k.name;
        // The bounds are those of the unscaled image, not of the small selection made before. The
        // fit to the canvas is a scale on top of them, so the frame can be smaller than these
        // numbers.
        const std::array<float, 4> whole{0, 0, float(k.width), float(k.height)};
        EXPECT_EQ(transform.TransformBounds(), whole) << k.name;
        EXPECT_FLOAT_EQ(transform.CurrentFreeTransform().ScaleX, k.scale) << k.name;
        EXPECT_FLOAT_EQ(transform.CurrentFreeTransform().ScaleY, k.scale) << k.name;
        // The fit counts as a change that waits to be applied. That is what makes Enter record an
        // entry for the large image although nobody dragged anything, and none for the small one.
        EXPECT_EQ(transform.HasPendingTransformChange(), k.scale != 1.0f) << k.name;

        FocusCanvas();
        QTest::keyClick(canvas, k.enter ? Qt::Key_Return : Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(transform.IsTransformActive()) << k.name;
        EXPECT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Move) << k.name;
        const Layer* layer = engine().Engine().GetDocument().GetLayerById(placed);
        ASSERT_NE(layer, nullptr) << k.name;
        // One pixel of tolerance, since scaled edges can be partly transparent or fall between
        // pixels.
        const RectF shown = layer->GetOpaqueBounds();
        EXPECT_NEAR(shown.X, k.shown.X, 1) << k.name;
        EXPECT_NEAR(shown.Y, k.shown.Y, 1) << k.name;
        EXPECT_NEAR(shown.Width, k.shown.Width, 1) << k.name;
        EXPECT_NEAR(shown.Height, k.shown.Height, 1) << k.name;
        EXPECT_EQ(engine().HistoryLen(), history + k.entries) << k.name;
        // The next transform of the layer is a plain one.
        vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Transform);
        QCoreApplication::processEvents();
        // Opens a second session on the same layer to show that the fitting scale belonged to the
        // placement alone. If it were kept, the next apply would shrink the layer again.
        EXPECT_FLOAT_EQ(transform.CurrentFreeTransform().ScaleX, 1.0f) << k.name;
        vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
        QCoreApplication::processEvents();
    }
}

// An edit, then a transform dragged and not applied: undo takes back the
// transform alone, as a step that redo gives back, and the edit stays. Redo
// with a transform open drops it. Either way no step changes the pixels
// beneath the preview, for Enter to bring the old ones back.
TEST_F(FreeTransformCommandTest, UndoTakesBackAnOpenTransformAloneAndRedoDropsOne) {
    auto& settings = vm().Features().ToolSettingsFeature();
    auto& history = vm().Features().HistoryFeature();
    // The layer's pixels where they lie (a move may only change its offset).
    const auto pixels = [&] {
        // The tuple holds copies, so a value taken earlier keeps its pixels while the document
        // changes.
        const Layer& layer = *engine().Engine().GetDocument().Layers[0];
        return std::tuple{layer.Pixels, layer.OffsetX, layer.OffsetY, layer.Width, layer.Height};
    };
    // Opens a session through the command and leaves it with an unapplied drag. A failed assertion
    // inside returns from the lambda only, and the test continues.
    const auto transformDragged = [&](QPoint by) {
        settings.FreeTransformCommand().Execute({});
        QCoreApplication::processEvents();
        ASSERT_TRUE(canvas->Controller().Transform().IsTransformActive());
        DragFromCentre(by);
        QCoreApplication::processEvents();
    };
    // Fills a 40 x 20 block with blue and then drops the selection, so the transform that follows
    // works on the whole layer and has something visible to move.
    MutableEngine(engine()).Selection().CreateSelectionRect(10, 10, 49, 29, SelectionMode::Replace);
    engine().FillActiveLayerOrSelection({0, 0, 255, 255});
    MutableEngine(engine()).Selection().ClearSelection();
    engine().NotifyDocumentChanged();
    // The index of the fill's entry. The steps below are counted from it: the transform, once it
    // is recorded, sits at filled + 1.
    const int32_t filled = engine().HistoryCurrent();
    const auto afterFill = pixels();

    transformDragged({15, 5});
    ASSERT_NE(pixels(), afterFill) << "the preview moved the fill";
    // Undo meets an open, unapplied transform. It has to close the session and return to the fill,
    // not go one step further back and take the fill away.
    history.UndoCommand().Execute({});
    QCoreApplication::processEvents();
    EXPECT_FALSE(canvas->Controller().Transform().IsTransformActive());
    EXPECT_EQ(engine().HistoryCurrent(), filled);
    EXPECT_EQ(pixels(), afterFill);
    // The session is already closed, so this confirm finds nothing to apply. It checks that no
    // stored preview is written over the undone pixels.
    settings.ConfirmTransformCommand().Execute({});
    EXPECT_EQ(pixels(), afterFill) << "Enter brings nothing back";
    history.RedoCommand().Execute({});
    // The redo proves that the interrupted drag was kept as a step although it was never
    // confirmed. The index is asserted before the entry at that position is read.
    ASSERT_EQ(engine().HistoryCurrent(), filled + 1);
    EXPECT_EQ(engine().HistoryDescription(filled + 1), "Transform Free");
    const auto moved = pixels();
    EXPECT_NE(moved, afterFill);

    history.UndoCommand().Execute({});
    // A different drag, 10 down instead of 15 right and 5 down, so the pixels tell whether the
    // redo brought back the recorded move or kept the open one.
    transformDragged({0, 10});
    history.RedoCommand().Execute({});
    QCoreApplication::processEvents();
    EXPECT_FALSE(canvas->Controller().Transform().IsTransformActive());
    EXPECT_EQ(engine().HistoryCurrent(), filled + 1);
    EXPECT_EQ(pixels(), moved);
    settings.ConfirmTransformCommand().Execute({});
    EXPECT_EQ(pixels(), moved);
    // The entries run from 0 to filled + 1, so a length of filled + 2 shows that the dropped drag
    // left no entry of its own.
    EXPECT_EQ(engine().HistoryLen(), filled + 2);
}

// A filter run while a transform is dragged and not applied takes the layer
// as the transform shows it, applied first: the filter ran on the preview,
// and Enter then put the transformed pixels it began with back over the
// filter's result, which was lost behind a history step that kept it.
TEST_F(FreeTransformCommandTest, AFilterAppliesAnOpenTransformFirst) {
    auto& settings = vm().Features().ToolSettingsFeature();
    MutableEngine(engine()).Selection().CreateSelectionRect(10, 10, 49, 29, SelectionMode::Replace);
    engine().FillActiveLayerOrSelection({0, 0, 255, 255});
    MutableEngine(engine()).Selection().ClearSelection();
    engine().NotifyDocumentChanged();
    const int32_t filled = engine().HistoryCurrent();
    settings.FreeTransformCommand().Execute({});
    QCoreApplication::processEvents();
    ASSERT_TRUE(canvas->Controller().Transform().IsTransformActive());
    DragFromCentre({15, 5});
    QCoreApplication::processEvents();

    // The filter is started while the drag is still pending. Two entries are expected from this
    // one command, the transform first and then the filter.
    vm().FindCommand("ApplyFilterCommand")->Execute(CommandParameter(std::string("invert")));
    // The filter's entry may arrive later, so the test waits for it. On a timeout the status
    // message is printed as the likeliest hint.
    ASSERT_TRUE(SpinUntil([&] { return engine().HistoryCurrent() == filled + 2; })) << vm().StatusMessage();
    EXPECT_FALSE(canvas->Controller().Transform().IsTransformActive());
    EXPECT_EQ(engine().HistoryDescription(filled + 1), "Transform Free");
    EXPECT_EQ(engine().HistoryDescription(filled + 2), "Filter: invert");
    const Layer& layer = *engine().Engine().GetDocument().Layers[0];
    // A copy of the filtered pixels, compared after the confirm, which must not find a session
    // that could write its own pixels back.
    const PixelBuffer inverted = layer.Pixels;
    settings.ConfirmTransformCommand().Execute({});
    QCoreApplication::processEvents();
    EXPECT_EQ(layer.Pixels, inverted) << "Enter brings nothing back";
    vm().Features().HistoryFeature().UndoCommand().Execute({});
    const PixelBuffer moved = layer.Pixels;
    // After one undo the layer holds the moved fill without the filter, so the two states can be
    // compared byte by byte. Every fourth byte is alpha, which the inversion leaves out. For the
    // blue fill 0, 0, 255 the filtered colour is 255, 255, 0.
    for (size_t i = 0; i < moved.size(); ++i) {
        if (i % 4 != 3) {
            ASSERT_EQ(inverted[i], 255 - moved[i]) << "the filter inverted the moved fill, at " << i;
        }
    }
}

// Transform Selection puts the document's canvas into the outline mode; the
// tool settings' OK moves the selection and reports it in the status line.
TEST_F(FreeTransformCommandTest, TransformSelectionMovesTheOutlineThroughTheCanvas) {
    // Without a selection the command is not available. It becomes so once there is one and the
    // document has announced the change.
    EXPECT_FALSE(vm().Features().EditFeature().TransformSelectionCommand().CanExecute({}));
    MutableEngine(engine()).Selection().CreateSelectionRect(10, 10, 29, 19, SelectionMode::Replace);
    engine().NotifyDocumentChanged();
    ASSERT_TRUE(vm().Features().EditFeature().TransformSelectionCommand().CanExecute({}));
    const int history = engine().HistoryLen();

    vm().Features().EditFeature().TransformSelectionCommand().Execute({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(vm().Features().ToolSettingsFeature().TransformSelectionMode());
    EXPECT_EQ(vm().StatusMessage(),
              "Transforming the selection (not the pixels) \u2014 drag the handles, then OK to apply, Esc to cancel.");
    ASSERT_TRUE(canvas->Controller().Transform().IsTransformActive());
    // A second request while the session is open is refused.
    vm().Features().EditFeature().TransformSelectionCommand().Execute({});
    EXPECT_EQ(vm().StatusMessage(), "Finish the current transform first (OK or Cancel).");
    // Ten document pixels turned into control pixels. At a scale of 2 the pointer has to travel
    // 20; a fixed distance would move the outline by a different amount at each zoom.
    DragFromCentre({int(std::lround(10 * canvas->Controller().Camera().LogicalScale())), 0});

    vm().Features().ToolSettingsFeature().ConfirmTransformCommand().Execute({});
    QCoreApplication::processEvents();
    EXPECT_FALSE(canvas->Controller().Transform().IsTransformActive());
    EXPECT_FALSE(vm().Features().ToolSettingsFeature().TransformSelectionMode());
    EXPECT_EQ(vm().StatusMessage(), "Selection transformed \u2014 selection edits are not undoable.");
    const std::optional<MaskBounds> bounds = MutableEngine(engine()).Selection().TryGetSelectionBounds();
    ASSERT_TRUE(bounds);
    // The distance is rounded to whole control pixels, so only the direction is checked on the x
    // axis. The drag is level, so the top edge has to stay at exactly 10.
    EXPECT_GT(bounds->MinX, 10u);
    EXPECT_EQ(bounds->MinY, 10u);
    EXPECT_EQ(engine().HistoryLen(), history);
}

// Transform Selection belongs to the document it started in: picking another
// tab applies the outline as it stands (once, or not at all when it did not
// move) and ends the mode, and Enter there leaves both documents' selections
// and histories alone and reports nothing about them.
class TransformSelectionSwitchTest : public test::KeyedRuntimeCanvasTest {
protected:
    // Enter typed on the canvas, the window active and the canvas focused.
    void PressEnterOn(DocumentCanvas* shown) {
        // The window is made active before the canvas takes the focus, and the events are
        // processed so that both changes have arrived when the key is sent. The second round of
        // events lets whatever the key started finish before the checks.
        runtime->Window()->activateWindow();
        QApplication::setActiveWindow(runtime->Window());
        shown->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(shown, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
};

TEST_F(TransformSelectionSwitchTest, PickingAnotherTabEndsTheOutlineSessionOfItsDocument) {
    const std::shared_ptr<DocumentViewModel> first = tab;
    const std::shared_ptr<DocumentViewModel> second = test::OpenEmptyTab(*runtime, 120, 80);
    DocumentCanvas* other = test::CanvasOf(*runtime, *second);
    ASSERT_NE(other, nullptr);
    // Returns a copy of the mask and needs a selection to exist, since the pointer is read without
    // a check.
    const auto mask = [](const DocumentViewModel& document) {
        return *MutableEngine(document.Engine()).Selection().GetSelectionMask();
    };
    // The second document gets a selection of its own. If Enter acted on the wrong document, this
    // mask would change and give it away.
    MutableEngine(second->Engine()).Selection().CreateSelectionRect(50, 40, 69, 49, SelectionMode::Replace);
    second->Engine()->NotifyDocumentChanged();
    const std::vector<uint8_t> secondBefore = mask(*second);
    struct Case {
        const char* what;
        int moveBy;
    };
    for (const Case& c : {Case{"dragged", 10}, Case{"left at rest", 0}}) {
        SCOPED_TRACE(c.what);
        // The pass before ended on the second tab, so the first one is brought forward again, and
        // the assertion makes sure that the menu command will act on it.
        test::PickTab(*runtime, *first);
        ASSERT_EQ(runtime->Engines().Active().get(), first->Engine().get());
        MutableEngine(first->Engine()).Selection().CreateSelectionRect(10, 10, 29, 19, SelectionMode::Replace);
        first->Engine()->NotifyDocumentChanged();
        QCoreApplication::processEvents();
        const std::vector<uint8_t> firstBefore = mask(*first);
        const int firstHistory = first->Engine()->HistoryLen(), secondHistory = second->Engine()->HistoryLen();
        QAction* command = test::FindMenuAction(runtime->Window(), "Ui.TransformSelection");
        ASSERT_NE(command, nullptr);
        command->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(canvas->Controller().Transform().IsTransformActive());
        // The second case opens the session but does not drag, so the switch has to end it without
        // touching the mask.
        if (c.moveBy) {
            const TransformFrame frame = *canvas->Controller().Transform().TransformedFrame();
            const QPoint centre(int(frame.Centre.X), int(frame.Centre.Y));
            Drag(centre, centre + QPoint(int(std::lround(c.moveBy * canvas->Controller().Camera().LogicalScale())), 0));
        }
        // The outline as previewed just before the switch, which is what the document has to keep.
        const std::vector<uint8_t> firstMoved = mask(*first);

        test::PickTab(*runtime, *second);
        ASSERT_EQ(runtime->Engines().Active().get(), second->Engine().get());
        EXPECT_FALSE(canvas->Controller().Transform().IsTransformActive()) << "the session ends with the switch";
        EXPECT_FALSE(vm().Features().ToolSettingsFeature().TransformSelectionMode());
        EXPECT_FALSE(vm().Features().ToolSettingsFeature().IsTransformSessionActive());
        EXPECT_EQ(mask(*first), c.moveBy ? firstMoved : firstBefore);
        if (c.moveBy) {
            const std::optional<MaskBounds> bounds = MutableEngine(first->Engine()).Selection().TryGetSelectionBounds();
            ASSERT_TRUE(bounds);
            // The exact position tells one application from two: the left edge goes from 10 to 20,
            // and a move applied again would put it at 30.
            EXPECT_EQ(bounds->MinX, 10u + c.moveBy) << "moved once";
        }

        // Enter goes to the canvas now in front. All the masks and history lengths are compared
        // again, because a session left over from the first document would show itself only at
        // this point.
        PressEnterOn(other);
        EXPECT_FALSE(other->Controller().Transform().IsTransformActive());
        EXPECT_NE(vm().StatusMessage(), "Selection transformed \u2014 selection edits are not undoable.");
        EXPECT_EQ(mask(*second), secondBefore);
        EXPECT_EQ(mask(*first), c.moveBy ? firstMoved : firstBefore);
        EXPECT_EQ(first->Engine()->HistoryLen(), firstHistory);
        EXPECT_EQ(second->Engine()->HistoryLen(), secondHistory);
    }
}

// A free transform dragged in one document and left for another tab is kept
// there as its one entry; Enter in the tab brought forward neither commits
// it nor records anything in either document.
TEST_F(TransformSelectionSwitchTest, AFreeTransformLeftForAnotherTabIsKeptInItsOwnDocument) {
    const std::shared_ptr<DocumentViewModel> first = tab;
    // Gives the first document a coloured block, so a move changes its picture, and clears the
    // selection so that the whole layer is transformed.
    MutableEngine(first->Engine()).Selection().CreateSelectionRect(10, 10, 49, 29, SelectionMode::Replace);
    first->Engine()->FillActiveLayerOrSelection({0, 0, 255, 255});
    MutableEngine(first->Engine()).Selection().ClearSelection();
    first->Engine()->NotifyDocumentChanged();
    const std::shared_ptr<DocumentViewModel> second = test::OpenEmptyTab(*runtime, 120, 80);
    DocumentCanvas* other = test::CanvasOf(*runtime, *second);
    ASSERT_NE(other, nullptr);
    test::PickTab(*runtime, *first);
    ASSERT_EQ(runtime->Engines().Active().get(), first->Engine().get());
    const int firstHistory = first->Engine()->HistoryLen(), secondHistory = second->Engine()->HistoryLen();
    // A copy of the second document's pixels, needed to show that nothing is applied to it after
    // the switch.
    const auto secondPixels = second->Engine()->Engine().GetDocument().Layers[0]->Pixels;

    QAction* command = test::FindMenuAction(runtime->Window(), "Ui.FreeTransform");
    ASSERT_NE(command, nullptr);
    command->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(canvas->Controller().Transform().IsTransformActive());
    const TransformFrame frame = *canvas->Controller().Transform().TransformedFrame();
    const QPoint centre(int(frame.Centre.X), int(frame.Centre.Y));
    Drag(centre, centre + QPoint(15, 5));
    QCoreApplication::processEvents();

    test::PickTab(*runtime, *second);
    ASSERT_EQ(runtime->Engines().Active().get(), second->Engine().get());
    EXPECT_FALSE(canvas->Controller().Transform().IsTransformActive()) << "the session ends with the switch";
    EXPECT_FALSE(vm().Features().ToolSettingsFeature().IsTransformSessionActive());
    // Changing tabs counts as applying for a pixel transform, just as it does for the outline,
    // except that here an entry is recorded, and in the document where the drag was made.
    ASSERT_EQ(first->Engine()->HistoryLen(), firstHistory + 1) << "the dragged transform is kept";
    EXPECT_EQ(first->Engine()->HistoryDescription(firstHistory), "Transform Free");
    // The preview has to be closed as well. An open one would leave the engine with pixels waiting
    // to be put back.
    EXPECT_FALSE(MutableEngine(first->Engine()).Transforms().TransformPreviewActive());

    PressEnterOn(other);
    EXPECT_EQ(first->Engine()->HistoryLen(), firstHistory + 1);
    EXPECT_EQ(second->Engine()->HistoryLen(), secondHistory);
    EXPECT_EQ(second->Engine()->Engine().GetDocument().Layers[0]->Pixels, secondPixels);
}

// The right click on the real start-up's canvas: the menu the press opens
// lists the entries for the tool and layer, and an entry runs its command.
class CanvasContextMenuTest : public FreeTransformCommandTest {
protected:
    // Right-clicks the canvas and returns the menu that opened, or null.
    QMenu* RightClick() {
        // Menus from earlier clicks stay children of the canvas, so they are deleted first and a
        // menu found afterwards comes from this click. A pointer returned by an earlier call is
        // therefore dead after the next one. The list is a copy, so deleting while walking it is
        // allowed.
        for (QMenu* old : canvas->findChildren<QMenu*>()) delete old;
        QTest::mousePress(canvas, Qt::RightButton, Qt::NoModifier, {60, 40});
        QTest::mouseRelease(canvas, Qt::RightButton, Qt::NoModifier, {60, 40});
        const QList<QMenu*> menus = canvas->findChildren<QMenu*>();
        // Null means that the press opened no menu, which is the expected result for tools that
        // use the right button themselves.
        return menus.isEmpty() ? nullptr : menus.back();
    }
    // The entries' texts, "-" for a separator.
    static std::vector<std::string> Texts(QMenu& menu) {
        std::vector<std::string> out;
        for (QAction* a : menu.actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return out;
    }
    // Compares the full text, including the tab and the shortcut after it, and returns null if no
    // entry matches. Callers that use the result directly rely on the entry being there.
    static QAction* Entry(QMenu& menu, const std::string& text) {
        for (QAction* a : menu.actions())
            if (a->text().toStdString() == text) return a;
        return nullptr;
    }
    // Sets the tool through the view model and then checks that the canvas followed. A failed
    // assertion leaves this helper only, not the test.
    void UseTool(ToolKind tool) {
        vm().Features().ToolsFeature().SetCurrentTool(tool);
        QCoreApplication::processEvents();
        ASSERT_EQ(canvas->Controller().Tool(), tool);
    }
};

TEST_F(CanvasContextMenuTest, TheCanvasMenuListsTheLayerClipboardTransformAndSelectionEntries) {
    UseTool(ToolKind::Brush);
    QMenu* menu = RightClick();
    ASSERT_NE(menu, nullptr);
    // The order is part of the check. Shortcuts are joined to the text by a tab, and the first
    // entry is a header built from the layer's name and kind.
    const std::vector<std::string> expected = {"Background (Raster)",
                                               "Select Pixels",
                                               "Blending Options...",
                                               "Layer via Copy\tCtrl+J",
                                               "Delete Layer",
                                               "-",
                                               "Cut\tCtrl+X",
                                               "Copy\tCtrl+C",
                                               "Paste\tCtrl+V",
                                               "Paste in Place\tCtrl+Shift+V",
                                               "Paste as Raster\tCtrl+Alt+V",
                                               "-",
                                               "Transform Tool",
                                               "Flip Horizontal",
                                               "Flip Vertical",
                                               "Rotate 90\u00b0 CW",
                                               "Rotate 90\u00b0 CCW",
                                               "Rotate 180\u00b0",
                                               "-",
                                               "Fill Selection\tShift+F5"};
    EXPECT_EQ(Texts(*menu), expected);
    EXPECT_FALSE(menu->actions()[0]->isEnabled()) << "the header";

    // Layer via Copy duplicates the layer as one entry.
    const size_t layers = engine().Engine().GetDocument().Layers.size();
    const int history = engine().HistoryLen();
    QAction* copy = Entry(*menu, "Layer via Copy\tCtrl+J");
    ASSERT_TRUE(copy && copy->isEnabled());
    copy->trigger();
    menu->close();
    EXPECT_EQ(engine().Engine().GetDocument().Layers.size(), layers + 1);
    EXPECT_EQ(engine().HistoryLen(), history + 1);

    // With a selection tool the transform section goes; a selection adds
    // Stroke Selection and Deselect, which drops it.
    UseTool(ToolKind::Lasso);
    MutableEngine(engine()).Selection().CreateSelectionRect(10, 10, 29, 19, SelectionMode::Replace);
    engine().NotifyDocumentChanged();
    menu = RightClick();
    ASSERT_NE(menu, nullptr);
    const std::vector<std::string> texts = Texts(*menu);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Transform Tool"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Flip Horizontal"), 0);
    // The next check reaches three entries back from the end, which is only valid if there are at
    // least three.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()),
              (std::vector<std::string>{"Fill Selection\tShift+F5", "Stroke Selection", "Deselect\tCtrl+D"}));
    Entry(*menu, "Deselect\tCtrl+D")->trigger();
    menu->close();
    EXPECT_FALSE(engine().GetSelectionMask());

    // A group has neither Rasterize Layer nor Select Pixels.
    const uint64_t group = MutableEngine(engine()).LayerList().AddGroup("Folder");
    engine().SetActiveLayer(group);
    menu = RightClick();
    ASSERT_NE(menu, nullptr);
    const std::vector<std::string> groupTexts = Texts(*menu);
    EXPECT_EQ(std::vector<std::string>(groupTexts.begin(), groupTexts.begin() + 5),
              (std::vector<std::string>{"Folder (Group)", "Blending Options...", "Layer via Copy\tCtrl+J",
                                        "Delete Layer", "-"}));
    menu->close();

    // The eyedropper keeps its right press: no menu.
    UseTool(ToolKind::Eyedropper);
    EXPECT_EQ(RightClick(), nullptr);
}

// The header names the layer's kind in the interface's language.
TEST_F(CanvasContextMenuTest, TheHeaderNamesTheLayersKindInTheInterfacesLanguage) {
    UseTool(ToolKind::Brush);
    // The ids of all three layers are collected before the language changes, so one loop can make
    // each active in turn. The layers' own names stay as they are; just the kind in brackets is
    // translated.
    const uint64_t background = engine().Engine().GetDocument().Layers.front()->Id;
    const uint64_t text = engine().AddTextLayer("Words");
    const uint64_t group = MutableEngine(engine()).LayerList().AddGroup("Folder");
    vm().Features().Language().SetCurrentLanguage("fr");
    QCoreApplication::processEvents();
    struct Case {
        uint64_t layer;
        const char* header;
    };
    for (const Case& c :
         {Case{background, "Background (Matricielle)"}, Case{text, "Words (Texte)"}, Case{group, "Folder (Groupe)"}}) {
        SCOPED_TRACE(c.header);
        engine().SetActiveLayer(c.layer);
        QMenu* menu = RightClick();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Texts(*menu).front(), c.header);
        menu->close();
    }
    // The language is set back to English at the end, as the other tests compare English texts.
    vm().Features().Language().SetCurrentLanguage("en");
}

// Opens the menu three times within one session, because its check marks are set as it opens. The
// turn chosen from it also leaves the warp mode, since a quarter turn is a free transform.
TEST_F(CanvasContextMenuTest, TheTransformMenuSwitchesModesTurnsAndApplies) {
    UseTool(ToolKind::Transform);
    ASSERT_TRUE(canvas->Controller().Transform().IsTransformActive());
    QMenu* menu = RightClick();
    ASSERT_NE(menu, nullptr);
    const std::vector<std::string> expected = {"Transform Tool Actions",
                                               "-",
                                               "Free",
                                               "Perspective",
                                               "Warp",
                                               "Cage",
                                               "Liquify",
                                               "Mesh",
                                               "-",
                                               "Mirror Horizontal",
                                               "Mirror Vertical",
                                               "Rotate 90 degrees Clockwise",
                                               "Rotate 90 degrees CounterClockwise",
                                               "-",
                                               "Apply",
                                               "Reset"};
    EXPECT_EQ(Texts(*menu), expected);
    EXPECT_TRUE(Entry(*menu, "Free")->isChecked());
    EXPECT_FALSE(Entry(*menu, "Warp")->isChecked());
    Entry(*menu, "Warp")->trigger();
    menu->close();
    EXPECT_EQ(canvas->Controller().Transform().CurrentTransformMode(), TransformController::TransformMode::Warp);

    menu = RightClick();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Entry(*menu, "Warp")->isChecked()) << "the menu shows the mode at its opening";
    Entry(*menu, "Rotate 90 degrees Clockwise")->trigger();
    menu->close();
    EXPECT_EQ(canvas->Controller().Transform().CurrentTransformMode(), TransformController::TransformMode::Free);
    // A quarter turn clockwise is a positive angle of Pi / 2, the same direction as dragging the
    // rotate handle to the right.
    EXPECT_NEAR(canvas->Controller().Transform().CurrentFreeTransform().AngleRad, Pi / 2, 1e-6);

    const int history = engine().HistoryLen();
    menu = RightClick();
    ASSERT_NE(menu, nullptr);
    Entry(*menu, "Apply")->trigger();
    menu->close();
    EXPECT_FALSE(canvas->Controller().Transform().IsTransformActive());
    ASSERT_EQ(engine().HistoryLen(), history + 1);
    EXPECT_EQ(engine().HistoryDescription(history), "Transform Free");
    // After the turn the width and height have changed places, about 80 x 120, so comparing the
    // two is enough.
    const Layer& turned = *engine().Engine().GetDocument().Layers[0];
    EXPECT_GT(turned.Height, turned.Width) << "the 120 x 80 layer stands upright";
}

// A layer whose position is locked, and a group, are refused at every door
// to the free transform, with the reason on the status line: no session
// opens, and a drag and Enter after it change nothing.
TEST_F(CanvasContextMenuTest, ALockedLayerOrAGroupIsRefusedAtEveryDoorAndSaysWhy) {
    // Another document's canvas follows the tool change too, and may open
    // its own session: the panel speaks of this one's.
    test::OpenEmptyTab(*runtime, 60, 40);
    // Opening a tab brings it to the front, so the test's own tab is picked again before anything
    // is tried on it.
    test::PickTab(*runtime, *tab);
    ASSERT_EQ(runtime->Engines().Active().get(), tab->Engine().get());
    // Gives the layer a colour, so a transform that slipped through would change pixels that can
    // be compared.
    engine().FillActiveLayerOrSelection(Rgba{200, 40, 40, 255});
    const uint64_t id = engine().ActiveLayerId();
    // Each door is a name and an action that tries to open a session on the active layer. They are
    // kept as functions because the same list is run for the locked layer and again for the group.
    const std::vector<std::pair<const char*, std::function<void()>>> doors = {
        {"Ctrl+T on the canvas",
         [&] {
             FocusCanvas();
             QTest::keyClick(canvas, Qt::Key_T, Qt::ControlModifier);
         }},
        {"the toolbox's tool", [&] { vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Transform); }},
        {"the canvas menu's entry",
         [&] {
             QMenu* menu = RightClick();
             ASSERT_NE(menu, nullptr);
             Entry(*menu, "Transform Tool")->trigger();
             menu->close();
         }},
    };
    // Takes the expected message and runs all the doors against the layer that is active at the
    // time. The pixels and the history length are read once at the start, so a change let through
    // by one door would also fail the doors after it.
    const auto everyDoorRefuses = [&](const std::string& status) {
        QCoreApplication::processEvents();
        const std::vector<uint8_t> pixels = engine().Engine().GetDocument().Layers[0]->Pixels;
        const int history = engine().HistoryLen();
        QAction* entry = test::FindMenuAction(runtime->Window(), "Ui.FreeTransform");
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->isEnabled()) << "the Edit menu's entry is greyed out";
        for (const auto& [name, open] : doors) {
            SCOPED_TRACE(name);
            // The move tool's canvas menu holds the transform entry.
            vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
            QCoreApplication::processEvents();
            // Emptied before each door, so the message found afterwards must come from this
            // attempt and not from the one before.
            vm().SetStatusMessage("");
            open();
            QCoreApplication::processEvents();
            EXPECT_FALSE(canvas->Controller().Transform().IsTransformActive());
            EXPECT_FALSE(vm().Features().ToolSettingsFeature().IsTransformSessionActive());
            EXPECT_EQ(vm().StatusMessage(), status);
            // A door that leaves the move tool, which moves a group, hands the
            // drag below to the eyedropper, which changes nothing.
            if (vm().Features().ToolsFeature().CurrentTool() == ToolKind::Move)
                vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Eyedropper);
            Drag(OnScreen(60, 40), OnScreen(90, 50));
            FocusCanvas();
            // Enter after the drag shows that no hidden session collected the drag and waits to be
            // applied.
            QTest::keyClick(canvas, Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_EQ(engine().HistoryLen(), history);
            EXPECT_EQ(engine().Engine().GetDocument().Layers[0]->Pixels, pixels);
        }
    };
    {
        SCOPED_TRACE("a position-locked layer");
        engine().SetLayerLockFlags(id, LayerLockFlags::Position);
        everyDoorRefuses("The active layer's position is locked: it cannot be transformed.");
    }
    {
        SCOPED_TRACE("a group");
        // The lock is lifted before grouping, so the refusal that follows is due to the group and
        // not to the lock.
        engine().SetLayerLockFlags(id, LayerLockFlags::None);
        const uint64_t ids[] = {id};
        engine().GroupLayers(ids, "Group");
        ASSERT_EQ(engine().Engine().GetDocument().ActiveLayerRef()->Type, LayerType::Group);
        everyDoorRefuses("A group cannot be transformed: transform the layers inside it.");
    }
}

// The perspective, grid and liquify modes resample pixels, which a vector
// layer's shapes would draw over again: its session keeps to the free mode,
// says so when another is picked, and starts free even after another layer
// used a grid. Its free transform undoes and redoes whole.
TEST_F(CanvasContextMenuTest, AVectorLayerTakesTheFreeTransformOnlyAndItUndoesWhole) {
    // The raster layer is put into warp mode and the session cancelled, which leaves a mode that
    // the next session could pick up. The vector layer that follows must not inherit it.
    UseTool(ToolKind::Transform);
    QMenu* menu = RightClick();
    ASSERT_NE(menu, nullptr);
    Entry(*menu, "Warp")->trigger();
    menu->close();
    ASSERT_EQ(canvas->Controller().Transform().CurrentTransformMode(), TransformController::TransformMode::Warp);
    vm().Features().ToolSettingsFeature().CancelTransformCommand().Execute({});

    engine().AddVectorLayer("Shapes");
    RectShape rect;
    rect.X1 = 20, rect.Y1 = 20, rect.X2 = 60, rect.Y2 = 50;
    engine().AddVectorShape(rect);
    QCoreApplication::processEvents();
    const Layer& layer = *engine().Engine().GetDocument().ActiveLayerRef();
    // A copy of the drawn shape. The reference above it follows the live layer and could not serve
    // as the state from before.
    const std::vector<uint8_t> before = layer.Pixels;
    UseTool(ToolKind::Transform);
    ASSERT_TRUE(canvas->Controller().Transform().IsTransformActive());
    EXPECT_EQ(canvas->Controller().Transform().CurrentTransformMode(), TransformController::TransformMode::Free);
    // The entries are in the menu and can be picked, but the choice has to be refused. The status
    // is emptied in each pass, so the message is shown to come from that pick.
    for (const char* mode : {"Perspective", "Warp", "Cage", "Liquify", "Mesh"}) {
        SCOPED_TRACE(mode);
        vm().SetStatusMessage("");
        menu = RightClick();
        ASSERT_NE(menu, nullptr);
        Entry(*menu, mode)->trigger();
        menu->close();
        EXPECT_EQ(canvas->Controller().Transform().CurrentTransformMode(), TransformController::TransformMode::Free);
        EXPECT_EQ(vm().StatusMessage(), "Vector layers take the free transform only: move, scale and rotate.");
    }

    const int history = engine().HistoryLen();
    DragFromCentre({12, 6});
    vm().Features().ToolSettingsFeature().ConfirmTransformCommand().Execute({});
    QCoreApplication::processEvents();
    ASSERT_EQ(engine().HistoryLen(), history + 1);
    EXPECT_EQ(engine().HistoryDescription(history), "Transform Free");
    const std::vector<uint8_t> moved = engine().Engine().GetDocument().ActiveLayerRef()->Pixels;
    // The move must have changed the drawn pixels. Otherwise the undo and redo comparisons below
    // would hold without either doing anything.
    ASSERT_NE(moved, before);
    engine().Undo();
    EXPECT_EQ(engine().Engine().GetDocument().ActiveLayerRef()->Pixels, before);
    engine().Redo();
    EXPECT_EQ(engine().Engine().GetDocument().ActiveLayerRef()->Pixels, moved);
}

// Every mode's step reads in the interface's language in the history panel.
TEST_F(CanvasContextMenuTest, EachModesHistoryRowReadsInTheInterfacesLanguage) {
    engine().FillActiveLayerOrSelection(Rgba{200, 40, 40, 255});
    vm().Features().Language().SetCurrentLanguage("de");
    QCoreApplication::processEvents();
    auto* history = runtime->Window()->findChild<HistoryPanel*>();
    ASSERT_NE(history, nullptr);
    using Mode = TransformController::TransformMode;
    // Each mode with the German text expected in the history panel. The mode also selects how the
    // session works, so each row comes from a real apply and not from a translated string alone.
    const std::pair<Mode, const char*> cases[] = {
        {Mode::Free, "Frei transformieren"},  {Mode::Perspective, "Perspektivisch transformieren"},
        {Mode::Warp, "Verkr\u00FCmmen"},      {Mode::Cage, "K\u00E4fig-Transformation"},
        {Mode::Liquify, "Verfl\u00FCssigen"}, {Mode::Mesh, "Gitter-Transformation"},
    };
    for (const auto& [mode, row] : cases) {
        SCOPED_TRACE(row);
        UseTool(ToolKind::Transform);
        canvas->Controller().Transform().SwitchTransformMode(mode);
        // The frame's top-left corner: a scale handle, a corner or a grid
        // point, and inside the liquify frame.
        Drag(OnScreen(0, 0), OnScreen(12, 9));
        vm().Features().ToolSettingsFeature().ConfirmTransformCommand().Execute({});
        QCoreApplication::processEvents();
        QListWidget* steps = history->steps();
        // One row for the fill and one for this mode's step. The count stays at two in each pass,
        // because the step undone at the end of a pass is replaced by the next one.
        ASSERT_EQ(steps->count(), 2);
        // The dot in front marks the step the document is at, which is the one just applied.
        EXPECT_EQ(steps->item(steps->count() - 1)->text().toStdString(), "\u25CF " + std::string(row));
        // The layer back where the next mode's frame expects it.
        engine().Undo();
        QCoreApplication::processEvents();
    }
    vm().Features().Language().SetCurrentLanguage("en");
}

// Switching between the selection and the whole layer while a transform is
// shown shows it again for the new choice, and the apply keeps what is
// shown.
TEST_F(CanvasContextMenuTest, TheScopePickedDuringTheSessionIsPreviewedAndApplied) {
    engine().FillActiveLayerOrSelection(Rgba{200, 40, 40, 255});
    MutableEngine(engine()).Selection().CreateSelectionRect(10, 10, 39, 39, SelectionMode::Replace);
    engine().NotifyDocumentChanged();
    // Limits the transform to the selected 30 x 30 block from the start; the radio buttons change
    // this later while the session is open.
    vm().Features().ToolSettingsFeature().SetTransformSelectionScope(true);
    UseTool(ToolKind::Transform);
    QCoreApplication::processEvents();
    auto* whole = runtime->Window()->findChild<QRadioButton*>("Ui.WholeLayer");
    auto* selectionOnly = runtime->Window()->findChild<QRadioButton*>("Ui.SelectionOnly");
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(selectionOnly, nullptr);
    // The offset is the fourth value, index 3, which the checks below read. It tells the two
    // scopes apart: moving the whole layer changes it, moving a block inside the layer does not.
    const auto layerState = [this] {
        const Layer& l = *engine().Engine().GetDocument().Layers[0];
        return std::tuple(l.Pixels, l.Width, l.Height, l.OffsetX, l.OffsetY);
    };
    DragFromCentre({10, 0});
    const auto selected = layerState();
    ASSERT_EQ(std::get<3>(selected), 0) << "the layer keeps its place, the block moves within it";

    // Switches the scope without a new drag. The session keeps its transform of 10 control pixels
    // to the right and has to build the preview again from the untouched layer, or the moved block
    // would be carried along.
    whole->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(vm().Features().ToolSettingsFeature().TransformSelectionScope());
    const auto wholeLayer = layerState();
    EXPECT_NE(std::get<3>(wholeLayer), 0) << "the whole layer is shown moved";
    selectionOnly->click();
    QCoreApplication::processEvents();
    // Full equality with the first preview shows that going to the other scope and back leaves no
    // trace.
    EXPECT_EQ(layerState(), selected) << "and back to the selection alone";
    whole->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(layerState(), wholeLayer);

    const int history = engine().HistoryLen();
    vm().Features().ToolSettingsFeature().ConfirmTransformCommand().Execute({});
    QCoreApplication::processEvents();
    ASSERT_EQ(engine().HistoryLen(), history + 1);
    EXPECT_EQ(layerState(), wholeLayer) << "the apply keeps what was shown";
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

using Mode = TransformController::TransformMode;

// The other modes on the same fixture: the frame of the whole 200 x 100
// layer spans control (100, 100) to (300, 200).
class CanvasTransformModeTest : public CanvasTransformTest {
protected:
    // The twin document given the engine operation the mode stands for, with
    // the session's state as the drag left it.
    LayerState ExpectedFor(Mode mode) {
        // Must be called while the session is still open, because the corners, grid points and
        // stamps are read from the controller, and Enter ends the session that holds them.
        auto twin = ServiceWith(ui, Pattern());
        // The controller keeps points in double precision and the engine operations here take
        // single precision, so the points are converted one by one in the same order.
        const auto points = [](std::span<const PointD> from) {
            std::vector<PointF> out;
            for (const PointD& p : from) out.push_back({float(p.X), float(p.Y)});
            return out;
        };
        const uint64_t id = twin->ActiveLayerId();
        const auto [l, t, r, b] = C().Transform().TransformBounds();
        // Top left, top right, bottom right, bottom left: the order in which the dragged corners
        // are listed too, so that each resting corner is paired with its own moved one.
        const std::vector<PointF> bounds{{l, t}, {r, t}, {r, b}, {l, b}};
        // Perspective and liquify have their own engine operations. The remaining modes differ
        // only in the size of their grid, so warp, cage and mesh share the last branch. The
        // description is left empty because the twin is compared by its layer and not by its
        // history.
        if (mode == Mode::Perspective)
            MutableEngine(twin).Transforms().TransformLayerPerspective(
                id, bounds, points(C().Transform().TransformCorners()), "", std::nullopt);
        else if (mode == Mode::Liquify)
            MutableEngine(twin).Transforms().TransformLayerDisplacement(id, C().Transform().LiquifyStamps(), "",
                                                                        std::nullopt);
        else
            MutableEngine(twin).Transforms().TransformLayerWarp(id, points(C().Transform().WarpRestPoints()),
                                                                points(C().Transform().WarpPoints()), "", std::nullopt);
        return StateOf(*twin);
    }
};

// Repeats the test of the free mode's handles for the other modes. Check runs between the drag and
// Enter, while the session's points can still be read, and compares them in document coordinates.
TEST_F(CanvasTransformModeTest, EachModeCommitsWhatItsDragPreviewedAsOneEntryNamedAfterIt) {
    struct Case {
        Mode Kind;
        const char* Description;
        QPoint From, To;
        std::function<void()> Check;
    };
    // A grid point's index is its row times the columns plus its column: 1 * 4 + 1 = 5 in the warp
    // grid, 1 * 3 + 1 = 4 in the cage and 1 * 7 + 1 = 8 in the mesh. Document points are the
    // control points less 100 on each axis.
    const std::vector<Case> cases = {
        {Mode::Perspective,
         "Transform Perspective",
         {100, 100},
         {120, 110},
         [&] {
             EXPECT_EQ(C().Transform().TransformCorners()[0], (PointD{20, 10}));
             EXPECT_EQ(C().Transform().TransformCorners()[2], (PointD{200, 100})) << "the other corners stay";
         }},
        // Row 1, column 1 of the 4 x 4 grid lies at (66.7, 33.3).
        {Mode::Warp,
         "Transform Warp",
         {167, 133},
         {187, 143},
         [&] {
             ASSERT_EQ(C().Transform().WarpPoints().size(), 16u);
             // The point goes to where the pointer is and not by the distance it travelled: the
             // release at (187, 143) gives (87, 43), while adding the 20 x 10 movement to (66.7,
             // 33.3) would give (86.7, 43.3).
             EXPECT_EQ(C().Transform().WarpPoints()[5], (PointD{87, 43}));
             EXPECT_EQ(C().Transform().WarpPoints()[0], C().Transform().WarpRestPoints()[0]);
         }},
        // The 3 x 3 grid's centre point.
        {Mode::Cage,
         "Transform Cage",
         {200, 150},
         {220, 160},
         [&] {
             ASSERT_EQ(C().Transform().WarpPoints().size(), 9u);
             EXPECT_EQ(C().Transform().WarpPoints()[4], (PointD{120, 60}));
         }},
        // Row 1, column 1 of the 7 x 7 grid lies at (33.3, 16.7).
        {Mode::Mesh,
         "Transform Mesh",
         {133, 117},
         {153, 127},
         [&] {
             ASSERT_EQ(C().Transform().WarpPoints().size(), 49u);
             EXPECT_EQ(C().Transform().WarpPoints()[8], (PointD{53, 27}));
         }},
        // Each stamp carries half the screen motion since the one before.
        {Mode::Liquify,
         "Transform Liquify",
         {200, 150},
         {240, 150},
         [&] {
             // One stamp for each of the two moves that Drag sends, and none for the press or the
             // release.
             ASSERT_EQ(C().Transform().LiquifyStamps().size(), 2u);
             // The first move goes from x 200 to 220 and half of those 20 pixels is 10. The stamp
             // sits where the move ended, control (220, 150) or document (120, 50). The second
             // ends at 240 and so at document x 140.
             EXPECT_EQ(C().Transform().LiquifyStamps()[0], (LiquifyStamp{120, 50, 10, 0, 48, 1}));
             EXPECT_EQ(C().Transform().LiquifyStamps()[1], (LiquifyStamp{140, 50, 10, 0, 48, 1}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Description);
        const LayerState before = StateOf(*service);
        const int history = service->HistoryLen();
        C().SetTool(ToolKind::Transform);
        C().Transform().SwitchTransformMode(c.Kind);
        ASSERT_EQ(C().Transform().CurrentTransformMode(), c.Kind);
        // Choosing a mode is not yet a change, so applying right after it would record nothing.
        EXPECT_FALSE(C().Transform().HasPendingTransformChange());
        Drag(c.From, c.To);
        c.Check();
        EXPECT_TRUE(C().Transform().HasPendingTransformChange());
        EXPECT_EQ(service->HistoryLen(), history) << "a drag records nothing";
        const LayerState preview = StateOf(*service);
        ASSERT_NE(preview.Pixels, before.Pixels) << "previewed live";
        // Built before Enter, since it needs the session's points, and compared after it.
        const LayerState expected = ExpectedFor(c.Kind);

        QTest::keyClick(view.get(), Qt::Key_Return);
        EXPECT_FALSE(C().Transform().IsTransformActive());
        ASSERT_EQ(service->HistoryLen(), history + 1);
        EXPECT_EQ(service->HistoryDescription(history), c.Description);
        // The document is new in each pass, so an empty value here means that this mode did not
        // store one.
        EXPECT_FALSE(service->LastFreeTransform) << "only the free mode is remembered";
        ExpectWithinOneLevel(StateOf(*service), preview);
        ExpectWithinOneLevel(StateOf(*service), expected);

        service->Undo();
        const LayerState undone = StateOf(*service);
        EXPECT_EQ(undone.Pixels, before.Pixels);
        EXPECT_EQ(undone.Width, before.Width);
        EXPECT_EQ(undone.OffsetX, before.OffsetX);
        Fresh();
    }
}

// Crosses the five modes with the cancelling actions. The press and the moves are sent one by one,
// because the cancel has to fall between the last move and the release.
TEST_F(CanvasTransformModeTest, EveryWayOutOfAModeDragPutsTheExactPixelsBack) {
    auto other = ServiceWith(ui, Pattern());
    const std::vector<std::tuple<Mode, QPoint, QPoint>> drags = {
        {Mode::Perspective, {300, 200}, {330, 220}}, {Mode::Warp, {167, 133}, {187, 143}},
        {Mode::Cage, {200, 150}, {220, 160}},        {Mode::Mesh, {133, 117}, {153, 127}},
        {Mode::Liquify, {200, 150}, {240, 150}},
    };
    for (const auto& [mode, from, to] : drags) {
        for (const auto& [name, cancel] : GestureCancels(*view, *other)) {
            // A failure names the mode by its number and the action by its name, as the two loops
            // would otherwise be hard to tell apart.
            SCOPED_TRACE(testing::Message() << int(mode) << " " << name);
            view->SetEngine(service.get());
            C().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
            C().SetTool(ToolKind::Transform);
            C().Transform().SwitchTransformMode(mode);
            const LayerState before = StateOf(*service);
            const int history = service->HistoryLen();
            const bool modified = service->Engine().GetDocument().Modified;
            Press(from);
            Move((from + to) / 2);
            Move(to);
            // Proves that there was a preview to take back before the cancel is tried.
            ASSERT_NE(StateOf(*service).Pixels, before.Pixels);
            cancel();
            Release(to);
            EXPECT_EQ(StateOf(*service).Pixels, before.Pixels);
            EXPECT_EQ(StateOf(*service).OffsetX, before.OffsetX);
            EXPECT_EQ(service->HistoryLen(), history);
            EXPECT_EQ(service->Engine().GetDocument().Modified, modified);
            EXPECT_FALSE(MutableEngine(service).Transforms().TransformPreviewActive());
            QTest::keyClick(view.get(), Qt::Key_Return);
            EXPECT_EQ(StateOf(*service).Pixels, before.Pixels) << "nothing left to commit";
            EXPECT_EQ(service->HistoryLen(), history);
            C().SetTool(ToolKind::Brush);
        }
    }
    // The other document ends with this test, so the view is returned to the service that the
    // fixture owns.
    view->SetEngine(service.get());
}

// Goes from perspective to warp and then to the free mode by way of a mirror. Each change of mode
// has to discard what the mode before had previewed, while mirrors and turns inside the free mode
// add up to one transform.
TEST_F(CanvasTransformModeTest, ASwitchDropsTheOldModesWorkAndTheMenuTurnsComposeInTheFreeMode) {
    const LayerState before = StateOf(*service);
    const int history = service->HistoryLen();
    C().SetTool(ToolKind::Transform);
    C().Transform().SwitchTransformMode(Mode::Perspective);
    Drag({100, 100}, {130, 120});
    ASSERT_NE(StateOf(*service).Pixels, before.Pixels);
    C().Transform().SwitchTransformMode(Mode::Warp);
    EXPECT_EQ(StateOf(*service).Pixels, before.Pixels) << "the perspective preview is dropped";
    EXPECT_FALSE(C().Transform().HasPendingTransformChange());
    EXPECT_EQ(C().Transform().TransformCorners()[0], (PointD{0, 0}));
    // Index 15 is the last of the 16 points, the bottom-right corner, which lies at the layer's
    // full size while nothing is dragged.
    EXPECT_EQ(C().Transform().WarpRestPoints()[15], (PointD{200, 100})) << "the rest grid spans the frame";

    // Mirroring twice restores the sign; four quarter turns come back round.
    C().Transform().MirrorTransform(true);
    EXPECT_EQ(C().Transform().CurrentTransformMode(), Mode::Free);
    EXPECT_EQ(C().Transform().CurrentFreeTransform().ScaleX, -1);
    C().Transform().MirrorTransform(true);
    EXPECT_EQ(C().Transform().CurrentFreeTransform().ScaleX, 1);
    // Four quarter turns make 2 Pi or 0, depending on how the angle is kept. The remainder accepts
    // both.
    for (int i = 0; i < 4; ++i) C().Transform().RotateTransformQuarter(true);
    EXPECT_NEAR(std::remainder(C().Transform().CurrentFreeTransform().AngleRad, 2 * Pi), 0, 1e-5);
    C().Transform().RotateTransformQuarter(false);
    // Copied before Enter; the twin is then given the same turn of minus a quarter to compare with
    // the commit.
    const FreeTransformParams turned = C().Transform().CurrentFreeTransform();
    EXPECT_NEAR(std::remainder(turned.AngleRad + Pi / 2, 2 * Pi), 0, 1e-5);
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_EQ(service->HistoryLen(), history + 1);
    EXPECT_EQ(service->HistoryDescription(history), "Transform Free");
    ExpectWithinOneLevel(StateOf(*service), Expected(turned));
}

// A mirror or turn from the menu leaves another mode's drag behind with its
// preview; taken back again, it leaves nothing to apply.
TEST_F(CanvasTransformModeTest, AMenuTurnTakenBackAfterAnotherModesDragLeavesNothingToApply) {
    // Taken once for all passes: as no pass may record or change anything, the same values hold to
    // the end.
    const LayerState before = StateOf(*service);
    const int history = service->HistoryLen();
    // Pairs of steps that cancel out. They end with an unchanged free transform, but pass through
    // states that had something to show.
    const std::pair<const char*, std::function<void()>> undoneTurns[] = {
        {"mirrored twice",
         [this] {
             C().Transform().MirrorTransform(true);
             C().Transform().MirrorTransform(true);
         }},
        {"turned and turned back",
         [this] {
             C().Transform().RotateTransformQuarter(true);
             C().Transform().RotateTransformQuarter(false);
         }},
    };
    for (const Mode mode : {Mode::Perspective, Mode::Warp, Mode::Mesh})
        for (const auto& [name, turn] : undoneTurns) {
            SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + " " + name);
            C().SetTool(ToolKind::Transform);
            C().Transform().SwitchTransformMode(mode);
            // The top-left corner of the frame, which is a corner of the perspective quad and also
            // the first point of both grids, so one drag serves the three modes.
            Drag({100, 100}, {130, 120});
            ASSERT_TRUE(C().Transform().HasPendingTransformChange());
            turn();
            EXPECT_EQ(C().Transform().CurrentTransformMode(), Mode::Free);
            // The earlier drag was dropped with its mode and the turns cancel out, so no change
            // may be reported. The exact pixels checked below show that the old mode's preview is
            // gone too.
            EXPECT_FALSE(C().Transform().HasPendingTransformChange());
            QTest::keyClick(view.get(), Qt::Key_Return);
            EXPECT_EQ(service->HistoryLen(), history) << "no step that changes nothing";
            EXPECT_EQ(StateOf(*service).Pixels, before.Pixels);
        }
}

TEST_F(CanvasTransformModeTest, TheSelectionsOutlineRefusesTheOtherModes) {
    SelectionModeWorkspace workspace;
    C().SetWorkspace(&workspace);
    MutableEngine(service).Selection().CreateSelectionRect(100, 30, 160, 70, SelectionMode::Replace);
    // Picked while no session is open, so the controller has a grid mode set when the outline
    // session starts. The outline can be moved, scaled and turned only, so that session must begin
    // in the free mode regardless.
    C().Transform().SwitchTransformMode(Mode::Warp);
    workspace.mode = true;
    C().SetTool(ToolKind::Transform);
    EXPECT_EQ(C().Transform().CurrentTransformMode(), Mode::Free) << "the outline starts free";
    Drag({230, 150}, {200, 130});
    const SelectionMask preview = *MutableEngine(service).Selection().GetSelectionMask();
    // A refused switch must differ from an accepted one: it reports its reason, keeps the free
    // mode and does not drop the dragged outline.
    C().Transform().SwitchTransformMode(Mode::Perspective);
    EXPECT_EQ(workspace.status, "Code.Status.SelectionTransformSupportsMoveScaleAndRotateOnly");
    EXPECT_EQ(C().Transform().CurrentTransformMode(), Mode::Free);
    EXPECT_EQ(*MutableEngine(service).Selection().GetSelectionMask(), preview) << "the preview stays";
    QTest::keyClick(view.get(), Qt::Key_Escape);
    // Ends the controller's use of the workspace before this local object is destroyed.
    C().SetWorkspace(nullptr);
}

// The overlay shows what the hit test grabs: the perspective quad with its
// thirds, every grid point (corners filled) with its rows and columns, the
// liquify frame with a ring per stamp.
TEST_F(CanvasTransformModeTest, TheOverlayDrawsEachModesFrameGridAndHandles) {
    C().SetTool(ToolKind::Transform);
    EXPECT_FALSE(C().Transform().TransformModeOverlayGeometry()) << "the free mode draws its own frame";
    // Lines counts segments, Handles the points that can be grabbed, and Corners those of them
    // marked as corners.
    struct Case {
        Mode Kind;
        size_t Lines, Handles, Corners;
    };
    // The perspective quad has 4 edges and 2 lines at the thirds each way, 8 in all. A grid of n x
    // n points has n * n handles and 2 * n * (n - 1) segments: 24 for 4, 12 for 3 and 84 for 7.
    // Liquify has the 4 edges of its frame and nothing to grab.
    for (const Case& c : {Case{Mode::Perspective, 8, 4, 0}, Case{Mode::Warp, 24, 16, 4}, Case{Mode::Cage, 12, 9, 4},
                          Case{Mode::Mesh, 84, 49, 4}, Case{Mode::Liquify, 4, 0, 0}}) {
        SCOPED_TRACE(int(c.Kind));
        C().Transform().SwitchTransformMode(c.Kind);
        const std::optional<TransformModeOverlay> o = C().Transform().TransformModeOverlayGeometry();
        ASSERT_TRUE(o);
        EXPECT_EQ(o->Lines.size(), c.Lines);
        EXPECT_EQ(o->Handles.size(), c.Handles);
        EXPECT_EQ(size_t(std::count_if(o->Handles.begin(), o->Handles.end(), [](auto& h) { return h.Corner; })),
                  c.Corners);
        EXPECT_TRUE(o->Rings.empty());
    }
    // The perspective thirds of a dragged quad run between its edges.
    C().Transform().SwitchTransformMode(Mode::Perspective);
    Drag({100, 100}, {130, 100});
    // The first four lines are the edges, so index 4 is the first third. The top edge now runs
    // from 130 to 300, which puts its third at 130 + 170 / 3 = 186.7. The bottom edge still runs
    // from 100 to 300, with its third at 166.7.
    const TransformModeOverlay quad = *C().Transform().TransformModeOverlayGeometry();
    EXPECT_NEAR(quad.Lines[4].From.X, 130 + 170.0 / 3, 1e-4);
    EXPECT_EQ(quad.Lines[4].From.Y, 100);
    EXPECT_NEAR(quad.Lines[4].To.X, 100 + 200.0 / 3, 1e-4);
    EXPECT_EQ(quad.Lines[4].To.Y, 200);
    EXPECT_EQ(quad.Handles[0].At, (PointD{130, 100}));

    C().Transform().SwitchTransformMode(Mode::Liquify);
    Drag({200, 150}, {240, 150});
    const TransformModeOverlay rings = *C().Transform().TransformModeOverlayGeometry();
    ASSERT_EQ(rings.Rings.size(), 2u);
    // Overlay points are control points, so the first stamp at document (120, 50) appears as a
    // ring around (220, 150).
    EXPECT_EQ(rings.Rings[0].Centre, (PointD{220, 150}));
    EXPECT_EQ(rings.Rings[0].Radius, 48);

    // On screen a grid corner's handle is filled with the accent.
    C().Transform().SwitchTransformMode(Mode::Cage);
    const QImage shown = view->grab().toImage();
    // The samples are taken 3 pixels right of and below the handles at (100, 100) and (200, 150).
    // That is still inside the handle's square but off the grid lines that cross at its middle.
    // The corner shows the accent, the inner point a white filling.
    const QColor corner = shown.pixelColor(103, 103), inner = shown.pixelColor(203, 153);
    EXPECT_EQ(std::tuple(corner.red(), corner.green(), corner.blue()), std::tuple(0x38, 0xA4, 0xF8));
    EXPECT_EQ(std::tuple(inner.red(), inner.green(), inner.blue()), std::tuple(255, 255, 255));
}

}  // namespace
}  // namespace zamo
