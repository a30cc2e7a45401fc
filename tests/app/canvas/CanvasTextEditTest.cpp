// Text editing on the real canvas: a click of the text tool, typing, the
// caret keys, clicks inside the frame and drags of its handles, checked in
// the engine's document (the text layer's data, the pixels and the history).
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <unordered_set>

#include "app/CanvasTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/canvas/CanvasView.h"
#include "app/text/TextEditOverlay.h"
#include "engine/Engine.h"
#include "shell/canvas/TextEditController.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

// Supplies fixed text options, counts the requests for the text box's focus and passes changes of
// the edit session on to the box.
class TextWorkspace final : public StubWorkspace {
public:
    CanvasToolOptions ToolOptions() const override {
        CanvasToolOptions options;
        // The scaling tests reckon from this size: twice it is 40.
        options.TextSize = 20;
        options.TextFont = "Inter";
        return options;
    }
    void RequestTextEditorFocus() override { ++focusRequests; }
    void ActiveTextEditChanged() override {
        // The box is created after the view, which already has this workspace, so until then there
        // is nothing to update.
        if (box) box->FollowSession();
    }
    int focusRequests = 0;
    TextEditorOverlay* box = nullptr;
};

// Document (x, y) is control (x + 100, y + 100).
class CanvasTextEditTest : public ::testing::Test {
protected:
    // The view has to exist before the box, which is built on the text controller of the view's
    // canvas and calls back into it to commit or cancel.
    CanvasTextEditTest() {
        QtTestApplication::Ensure();
        service = ServiceWith(ui, WhiteImage());
        other = ServiceWith(ui, WhiteImage());
        view = ShowAtZoomOne(ui, clock, workspace, *service);
        // Black on the white image gives the contrast by which the preview test finds the ink.
        view->Controller().Context().StrokeColor = {0, 0, 0, 255};
        view->Controller().SetTool(ToolKind::Text);
        // The keys the canvas gets during an edit type through this box.
        workspace.box = new TextEditorOverlay(
            Canvas().Text(),
            {[this] { Canvas().Text().CommitTextEdit(); }, [this] { Canvas().Text().CancelTextEdit(); }, nullptr},
            view.get());
        view->SetTextInput(workspace.box);
    }
    ~CanvasTextEditTest() override {
        // The engine and the workspace are detached while the members they refer to are still
        // alive.
        view->SetEngine(nullptr);
        view->Controller().SetWorkspace(nullptr);
    }

    CanvasController& Canvas() { return view->Controller(); }
    // Takes document coordinates and rounds before adding the margin: At(20, 30) is control (120,
    // 130). It holds only at zoom one with the view in its starting place.
    static QPoint At(double x, double y) { return QPoint(int(std::lround(x)) + 100, int(std::lround(y)) + 100); }
    // Takes points that are already in control coordinates, such as the frame's corners, so no
    // margin is added. Passing one of these to At would shift it by 100.
    static QPoint Q(PointD p) { return QPoint(int(std::lround(p.X)), int(std::lround(p.Y))); }
    CanvasPointer Pointer() { return {view.get(), ui}; }
    // Sends no move between press and release; the edge test depends on that difference between a
    // click and a drag.
    void Click(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
        Pointer().Press(p, m);
        Pointer().Release(p, m);
    }
    // The keys go to the view, as a user's would with the canvas focused, and the view hands them
    // to the box during an edit.
    void Type(const char* text) { QTest::keyClicks(view.get(), text); }
    void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(view.get(), key, m); }
    size_t LayerCount() { return service->Engine().GetDocument().Layers.size(); }
    // Reads the layer of the running edit from the engine, so it shows uncommitted typing. It is
    // empty without an edit, so a test dereferences it only while one is open.
    std::optional<TextData> Data() {
        const TextEditSession* edit = Canvas().Text().ActiveTextEdit();
        return edit ? MutableEngine(service).Text().GetTextLayerData(edit->LayerId()) : std::nullopt;
    }
    // Reads the last layer in the list, the topmost, and works without an open edit. std::get
    // throws if that layer is not a text.
    const TextData& TopText() { return std::get<TextData>(service->Engine().GetDocument().Layers.back()->Data); }
    // The document as shown, display-scale text included.
    Bytes Composite() { return *service->DocumentCompositeBytes(); }
    // A committed text layer "Hello" at document (20, 30).
    void MakeText() {
        // Ctrl+Return commits, while a plain Return would start a new line. The layer stays on top
        // of the list, where TopText finds it.
        Click(At(20, 30));
        Type("Hello");
        Key(Qt::Key_Return, Qt::ControlModifier);
        ASSERT_FALSE(Canvas().Text().ActiveTextEdit());
        ASSERT_EQ(TopText().Text, "Hello");
    }
    // Returns the frame as it is now, in control coordinates; it does not follow later changes.
    // The corners run from top left (0) over top right (1) and bottom right (2) to bottom left
    // (3). Without a frame the test fails but goes on with an empty one.
    TextFrameGeometry Frame() {
        std::optional<TextFrameGeometry> frame = Canvas().Text().TryGetTextFrame();
        EXPECT_TRUE(frame);
        return frame.value_or(TextFrameGeometry{});
    }

    TextWorkspace workspace;
    ManualUiDispatcher ui;
    FrozenClock clock;
    std::unique_ptr<EngineService> service, other;
    std::unique_ptr<CanvasView> view;
};

TEST_F(CanvasTextEditTest, TypingAndTheCaretKeysEditANewTextCommittedAsOneUndoableEntry) {
    const size_t layers = LayerCount();
    const int history = service->HistoryLen();
    const Bytes before = Composite();
    Click(At(20, 30));
    ASSERT_TRUE(Canvas().Text().ActiveTextEdit());
    EXPECT_EQ(LayerCount(), layers) << "the layer comes with the first character";

    // The steps give "Helo", then "Hello" with the l put in before the o. Shift+Left selects the
    // o, which "!" replaces to give "Hell!", Backspace leaves "Hell", and "o w" completes "Hello
    // w".
    Type("Helo");
    Key(Qt::Key_Left);
    Type("l");
    Key(Qt::Key_End);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Type("!");
    Key(Qt::Key_Backspace);
    Type("o w");
    ASSERT_TRUE(Data());
    EXPECT_EQ(Data()->Text, "Hello w");
    EXPECT_EQ(Data()->Size, 20);
    EXPECT_EQ(LayerCount(), layers + 1);
    EXPECT_EQ(service->HistoryLen(), history) << "nothing is recorded while typing";
    EXPECT_NE(Composite(), before) << "the text shows as it is typed";

    // Tool letters type while editing instead of switching tools.
    EXPECT_EQ(Canvas().Tool(), ToolKind::Text);
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(Canvas().Text().ActiveTextEdit());
    EXPECT_EQ(service->HistoryLen(), history + 1);
    EXPECT_EQ(TopText().Text, "Hello w");

    service->Undo();
    // The composite is brought up to date with the undone document before its pixels are compared.
    // A single undo takes away the layer together with its text.
    service->RefreshComposite();
    EXPECT_EQ(LayerCount(), layers);
    EXPECT_EQ(Composite(), before);
}

TEST_F(CanvasTextEditTest, ClickingAnExistingTextEditsItAndTheCommitRecordsOneEntry) {
    MakeText();
    // Taken after MakeText, so the entry of the first commit is not counted.
    const int history = service->HistoryLen();
    // One pixel inside the text's origin at (20, 30), so the click meets the existing text instead
    // of starting a new one.
    Click(At(21, 31));
    ASSERT_TRUE(Canvas().Text().ActiveTextEdit());
    EXPECT_EQ(Canvas().Text().ActiveTextEdit()->Text(), "Hello");
    // The click put the caret near the start, and the "!" belongs at the end.
    Key(Qt::Key_End);
    Type("!");
    EXPECT_EQ(Data()->Text, "Hello!");
    // A click of the text tool beside the text commits it.
    Click(At(180, 90));
    EXPECT_EQ(service->HistoryLen(), history + 1);
    // Layer 0 is the white image and layer 1 the text. The click beside it also opened a new edit,
    // which the Escape below ends.
    EXPECT_EQ(std::get<TextData>(service->Engine().GetDocument().Layers[1]->Data).Text, "Hello!");
    Key(Qt::Key_Escape);
    EXPECT_EQ(service->HistoryLen(), history + 1) << "an empty new text leaves nothing";
}

TEST_F(CanvasTextEditTest, EscapeAndADocumentSwitchPutTheTextBackAsItWas) {
    MakeText();
    struct Case {
        const char* name;
        bool escape;
    };
    // Both cases run on the same document, so the second also shows that the first left the text
    // fit to be edited again.
    for (const Case& c : {Case{"escape", true}, Case{"document switch", false}}) {
        SCOPED_TRACE(c.name);
        const int history = service->HistoryLen();
        const Bytes before = Composite();
        const size_t layers = LayerCount();
        Click(At(21, 31));
        ASSERT_TRUE(Canvas().Text().ActiveTextEdit());
        // Where the caret stands does not matter here; the edit only has to change the pixels,
        // which is checked before it is dropped.
        Key(Qt::Key_Backspace);
        Type("XYZ");
        EXPECT_NE(Composite(), before);
        if (c.escape) {
            Key(Qt::Key_Escape);
        } else {
            // Leaving the document has to end the edit; coming back only makes the result visible
            // to the checks.
            view->SetEngine(other.get());
            view->SetEngine(service.get());
            // The switch may leave another camera, and At is right only at zoom one, so the view
            // is put back for the clicks that follow.
            view->Controller().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
        }
        EXPECT_FALSE(Canvas().Text().ActiveTextEdit());
        EXPECT_EQ(TopText().Text, "Hello");
        EXPECT_EQ(Composite(), before);
        EXPECT_EQ(LayerCount(), layers);
        EXPECT_EQ(service->HistoryLen(), history);
    }
    // A new text cancelled leaves no layer.
    const size_t layers = LayerCount();
    Click(At(120, 60));
    Type("new");
    EXPECT_EQ(LayerCount(), layers + 1);
    Key(Qt::Key_Escape);
    EXPECT_EQ(LayerCount(), layers);
}

TEST_F(CanvasTextEditTest, CornerDragsScaleTheFontAndShiftRotationSnapsTo15Degrees) {
    MakeText();
    Click(At(21, 31));
    TextFrameGeometry frame = Frame();
    // Kept from before the drag, because the frame grows with the text while the targets are
    // reckoned from its first corners.
    const PointD br = frame.Corners[2], tl = frame.Corners[0];
    const int history = service->HistoryLen();

    // Out to twice the diagonal from the opposite corner: twice the size.
    Pointer().Press(Q(br));
    EXPECT_TRUE(Canvas().Text().IsTextTransformDragging());
    Pointer().Move(Q({tl.X + 2 * (br.X - tl.X), tl.Y + 2 * (br.Y - tl.Y)}));
    // The tolerance covers the rounding of the pointer to whole pixels.
    EXPECT_NEAR(Data()->Size, 40, 0.5);
    EXPECT_NEAR(Data()->X, 20, 1e-4) << "the text grows from its own origin";
    // Onto and past the opposite corner: the factor stops at 0.02, the size at 1.
    Pointer().Move(Q({tl.X - 10, tl.Y - 10}));
    // 20 x 0.02 would be 0.4, which is below the smallest size, so the result is exactly 1.
    EXPECT_EQ(Data()->Size, 1);
    Pointer().Release(Q({tl.X - 10, tl.Y - 10}));
    EXPECT_EQ(service->HistoryLen(), history) << "handles record nothing before the commit";
    // Escape drops the scaling, so every turn below starts from size 20 and the same angle.
    Key(Qt::Key_Escape);
    EXPECT_EQ(TopText().Size, 20);

    struct Turn {
        double degrees;
        float expected;
    };
    // The nearest multiple of 15 wins, with the border at 7.5: 8 goes up to 15 and 7 down to 0,
    // while -40 is nearer to -45 than to -30.
    for (const Turn& t : {Turn{22, 15}, Turn{8, 15}, Turn{7, 0}, Turn{-40, -45}}) {
        SCOPED_TRACE(t.degrees);
        // Each round ends with Escape, so the edit is opened again and the frame read anew.
        Click(At(21, 31));
        frame = Frame();
        const PointD h = frame.RotateHandle, c = frame.Center;
        // Control y grows downwards, so a positive angle turns clockwise on the screen.
        const double a = std::atan2(h.Y - c.Y, h.X - c.X) + t.degrees * std::numbers::pi / 180;
        // At three times the handle's distance, rounding the target to whole pixels changes the
        // angle less, which keeps 7 and 8 on their own sides of the border.
        const double r = std::hypot(h.X - c.X, h.Y - c.Y) * 3;
        Pointer().Press(Q(h));
        ASSERT_TRUE(Canvas().Text().IsTextTransformDragging());
        const QPoint to = Q({c.X + r * std::cos(a), c.Y + r * std::sin(a)});
        Pointer().Move(to, Qt::ShiftModifier);
        Pointer().Release(to, Qt::ShiftModifier);
        EXPECT_EQ(Data()->Angle, t.expected);
        Key(Qt::Key_Escape);
    }
}

TEST_F(CanvasTextEditTest, AFrameDragCancelledMidwayLeavesTheDocumentAsBefore) {
    MakeText();
    for (auto& [name, cancel] : GestureCancels(*view, *other)) {
        SCOPED_TRACE(name);
        // The cancels are given the view and the other document, so an earlier round may have left
        // a different document or camera; each round starts from the same state.
        view->SetEngine(service.get());
        view->Controller().Camera().SetPhysicalZoomAt({200, 150}, 1, CanvasCameraMode::Manual);
        const int history = service->HistoryLen();
        const Bytes before = Composite();
        Click(At(21, 31));
        const TextFrameGeometry frame = Frame();
        // The middle of the top edge is away from the corner handles, so the drag moves the text
        // instead of scaling it.
        const PointD topMiddle{(frame.Corners[0].X + frame.Corners[1].X) / 2, frame.Corners[0].Y};
        Pointer().Press(Q(topMiddle));
        ASSERT_TRUE(Canvas().Text().IsTextTransformDragging());
        Pointer().Move(Q({topMiddle.X + 30, topMiddle.Y + 20}));
        // At zoom one a control unit is a document pixel: 20 + 30 = 50.
        EXPECT_NEAR(Data()->X, 50, 1e-3);
        // Called with the button still down and no release sent, so the drag has to end through
        // the cancel itself.
        cancel();
        EXPECT_FALSE(Canvas().Text().IsTextTransformDragging());
        Key(Qt::Key_Escape);
        EXPECT_EQ(TopText().X, 20);
        EXPECT_EQ(Composite(), before);
        EXPECT_EQ(service->HistoryLen(), history);
    }
}

TEST_F(CanvasTextEditTest, ClicksInsideTheFramePlaceTheCaretAndSelectWordsAndLines) {
    Click(At(20, 30));
    Type("ab cd");
    Key(Qt::Key_Return);
    Type("ef");
    // A reference into the running edit, usable only as long as none of the clicks below commits
    // or cancels it.
    TextEditSession& edit = *Canvas().Text().ActiveTextEdit();
    const TextFrameGeometry frame = Frame();
    // A point on the first line, inside the frame, in its right half.
    const PointD first{frame.Corners[0].X + (frame.Corners[1].X - frame.Corners[0].X) * 0.75,
                       frame.Corners[0].Y + (frame.Corners[3].Y - frame.Corners[0].Y) * 0.25};
    Click(Q(first));
    EXPECT_FALSE(Canvas().Text().IsTextTransformDragging()) << "the inside of the frame is no Move area";
    EXPECT_FALSE(edit.HasSelection());
    const int32_t caret = edit.CaretIndex;
    // In "ab cd" the c begins at index 3 and the line ends at 5. The exact place depends on the
    // font's widths, hence a range.
    EXPECT_GE(caret, 3);
    EXPECT_LE(caret, 5);
    // Counted from the start of the test: the click that opened the edit and the one that placed
    // the caret make one request between them.
    EXPECT_EQ(workspace.focusRequests, 1);

    // Shift-click near the start (past the edge's 6 units) extends from the anchor.
    const PointD start{frame.Corners[0].X + 7, first.Y};
    Click(Q(start), Qt::ShiftModifier);
    EXPECT_EQ(edit.SelectionAnchor, caret);
    EXPECT_LE(edit.CaretIndex, 1);

    QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, Q(first));
    // The word under the point is "cd", which begins at index 3 and has 2 characters.
    EXPECT_EQ(edit.SelectionStart(), 3);
    EXPECT_EQ(edit.SelectionLength(), 2);
    // A further press at the same spot right after the double click counts as the third click.
    Pointer().Press(Q(first));
    Pointer().Release(Q(first));
    EXPECT_EQ(edit.SelectionStart(), 0) << "the third click selects the visual line";
    // The line "ab cd" has 5 characters, or 6 with its line break; both are accepted.
    EXPECT_GE(edit.SelectionLength(), 5);
    EXPECT_LE(edit.SelectionLength(), 6);
    EXPECT_FALSE(Canvas().Text().TextSelectionOverlay().empty());
}

TEST_F(CanvasTextEditTest, AnEdgeClickRequestsTheTextBoxUnlessThePointerMoved) {
    MakeText();
    Click(At(21, 31));
    const int focus = workspace.focusRequests;
    const TextFrameGeometry frame = Frame();
    const QPoint edge = Q({(frame.Corners[0].X + frame.Corners[1].X) / 2, frame.Corners[0].Y});
    Click(edge);
    EXPECT_EQ(workspace.focusRequests, focus + 1);
    Pointer().Press(edge);
    // Four pixels are enough to make this a drag, so the release asks for no focus and the count
    // stays where the click left it.
    Pointer().Move(edge + QPoint(0, 4));
    Pointer().Release(edge + QPoint(0, 4));
    EXPECT_EQ(workspace.focusRequests, focus + 1);
}

TEST_F(CanvasTextEditTest, InARotatedAndFlippedViewTheHandlesAreWhereTheyAreDrawn) {
    MakeText();
    Click(At(21, 31));
    CanvasCamera& camera = Canvas().Camera();
    camera.SetViewRotationDeg(90);
    camera.SetViewFlipHorizontal(true);
    // Paints the view with the turned camera before the frame is read.
    view->grab();
    const TextFrameGeometry frame = Frame();
    // The painter turns the overlay's frame about the view's centre.
    auto onScreen = [&](PointD p) {
        return Q(CanvasViewMath::RotateAbout(p.X, p.Y, view->width() / 2.0, view->height() / 2.0, 90));
    };
    // These points are not yet turned. onScreen adds only the rotation, so the flip is already in
    // them, and corner 2 is still opposite corner 0.
    const PointD tl = frame.Corners[0], br = frame.Corners[2];
    Pointer().Press(onScreen(br));
    ASSERT_TRUE(Canvas().Text().IsTextTransformDragging());
    Pointer().Move(onScreen({tl.X + 2 * (br.X - tl.X), tl.Y + 2 * (br.Y - tl.Y)}));
    EXPECT_NEAR(Data()->Size, 40, 1);
    Pointer().Release(onScreen({tl.X + 2 * (br.X - tl.X), tl.Y + 2 * (br.Y - tl.Y)}));
    // The rotation handle sits outside the text, not inside it.
    const TextFrameGeometry scaled = Frame();
    std::array<PointD, 4> corners = scaled.Corners;
    EXPECT_FALSE(TextOverlayGeometry::IsPointInsideConvexQuad(scaled.RotateHandle, corners));
}

TEST_F(CanvasTextEditTest, TheFrameHandlesAndSelectionAreDrawnOnlyWhileEditing) {
    MakeText();
    // Taken before the edit, as the picture that has to come back after Escape.
    const QImage plain = view->grab().toImage();
    Click(At(21, 31));
    const TextFrameGeometry frame = Frame();
    const QImage editing = view->grab().toImage();
    // A corner handle is a DeepSkyBlue square with a white edge; the rotation handle a DeepSkyBlue disc.
    for (const PointD& p : {frame.Corners[2], frame.RotateHandle}) {
        const QColor c = editing.pixelColor(Q(p) + QPoint(1, 1));
        // DeepSkyBlue is red 0, green 191 (0xBF) and blue 255; each channel may be off by 40,
        // which gives these three limits.
        EXPECT_LE(c.red(), 40);
        EXPECT_NEAR(c.green(), 0xBF, 40);
        EXPECT_GE(c.blue(), 215);
    }
    // Selecting everything lays the blue quads over the text.
    Key(Qt::Key_Home);
    Key(Qt::Key_End, Qt::ShiftModifier);
    ASSERT_FALSE(Canvas().Text().TextSelectionOverlay().empty());
    const QImage selected = view->grab().toImage();
    const QPoint middle =
        Q({(frame.Corners[0].X + frame.Corners[2].X) / 2, (frame.Corners[0].Y + frame.Corners[2].Y) / 2});
    // White paper and black ink both have equal red and blue, so the surplus of blue shows the
    // selection whichever of them lies at this point.
    EXPECT_GT(selected.pixelColor(middle + QPoint(0, 1)).blue() - selected.pixelColor(middle + QPoint(0, 1)).red(), 20);
    Key(Qt::Key_Escape);
    const QImage after = view->grab().toImage();
    for (const PointD& p : {frame.Corners[2], frame.RotateHandle})
        EXPECT_EQ(after.pixelColor(Q(p) + QPoint(1, 1)), plain.pixelColor(Q(p) + QPoint(1, 1)));
}

// The text on top is drawn from its display-scale preview, after the
// document's bitmap; the selection must still lie over its ink.
TEST_F(CanvasTextEditTest, TheSelectionIsDrawnOverTheDisplayPreviewOfItsText) {
    MakeText();
    // Makes sure that the text really is drawn from the preview; otherwise the checks below would
    // pass on another drawing path.
    ASSERT_EQ(*service->PublishedPresentation()->DisplayTextLayerIds,
              (std::unordered_set<uint64_t>{service->Engine().GetDocument().Layers.back()->Id}));
    Click(At(21, 31));
    ASSERT_TRUE(Canvas().Text().ActiveTextEdit());
    const TextFrameGeometry frame = Frame();
    const QImage unselected = view->grab().toImage();
    // The darkest pixel of the frame is ink of the text.
    QPoint ink;
    // One pixel's channels add up to 765 at most, so starting at 768 lets even a white pixel set
    // the point.
    int darkest = 256 * 3;
    // The margin of 2 pixels keeps the frame's own lines out of the search.
    for (int y = Q(frame.Corners[0]).y() + 2; y < Q(frame.Corners[2]).y() - 2; ++y)
        for (int x = Q(frame.Corners[0]).x() + 2; x < Q(frame.Corners[2]).x() - 2; ++x) {
            const QColor c = unselected.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < darkest) {
                darkest = c.red() + c.green() + c.blue();
                ink = {x, y};
            }
        }
    ASSERT_LT(darkest, 60) << "the text shows inside its frame";

    Key(Qt::Key_Home);
    Key(Qt::Key_End, Qt::ShiftModifier);
    ASSERT_FALSE(Canvas().Text().TextSelectionOverlay().empty());
    const QColor selected = view->grab().toImage().pixelColor(ink);
    // Were the selection drawn beneath the text, this pixel would still be black ink, with hardly
    // any difference between blue and red.
    EXPECT_GT(selected.blue() - selected.red(), 40)
        << "the selection's blue over the ink at " << ink.x() << "," << ink.y();
}

}  // namespace
}  // namespace zamo
