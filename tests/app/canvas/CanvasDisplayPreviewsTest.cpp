// Text and vector layers at the top of the stack drawn by the real canvas at
// the display's resolution (zoom 400 %), over a composite that leaves them
// out: sharp, exactly once, and following the layer's changes.
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/CanvasTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/canvas/CanvasView.h"
#include "engine/Engine.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "text/TextTestFonts.h"

namespace zamo {
namespace {

class CanvasDisplayPreviewsTest : public ::testing::Test {
protected:
    CanvasDisplayPreviewsTest() {
        QtTestApplication::Ensure();
        service = ServiceWith(ui, WhiteImage(80, 50));
        MutableEngine(service).Text().SetTextRenderer(
            std::make_shared<const text::TextRenderer>(test::BlocksRenderer()));
        view = ShowAtZoomOne(ui, clock, workspace, *service);
        view->Controller().Camera().SetPhysicalZoomAt({200, 150}, 4, CanvasCameraMode::Manual);
    }
    ~CanvasDisplayPreviewsTest() override {
        view->SetEngine(nullptr);
        view->Controller().SetWorkspace(nullptr);
    }

    // A black "A" at half opacity with its raster's corner at (x, y).
    uint64_t AddText(float x, float y) {
        TextData data = test::BlocksText("A");
        data.ParagraphRuns.emplace_back();
        data.X = x;
        data.Y = y;
        data.Color = {0, 0, 0, 255};
        const uint64_t id = MutableEngine(service).Text().CreateTextPreview(data);
        service->SetLayerOpacity(id, 0.5f);
        return id;
    }
    // A blue square from (x, y) to (x + 20, y + 20) on a new vector layer at
    // half opacity.
    uint64_t AddSquare(float x, float y) {
        const uint64_t id = service->AddVectorLayer("Shapes");
        SvgShape shape;
        shape.Name = "Square";
        shape.Svg = "<svg viewBox=\"0 0 10 10\"><path d=\"M0 0 L10 0 L10 10 L0 10 Z\"/></svg>";
        shape.X1 = x, shape.Y1 = y, shape.X2 = x + 20, shape.Y2 = y + 20;
        shape.FillColor = {0, 0, 255, 255};
        service->AddVectorShape(shape);
        service->SetLayerOpacity(id, 0.5f);
        return id;
    }

    QColor Shown(float docX, float docY) {
        const std::optional<PointD> p = view->Controller().Camera().ToScreen(docX, docY);
        const QImage image = view->grab().toImage();
        return image.pixelColor(static_cast<int>(std::floor(p->X)), static_cast<int>(std::floor(p->Y)));
    }
    // The document's own composite at a pixel, the display layers included.
    QColor Composite(uint32_t x, uint32_t y) {
        const auto bytes = service->DocumentCompositeBytes();
        const size_t i = (static_cast<size_t>(y) * service->CanvasWidth() + x) * 4;
        return QColor((*bytes)[i], (*bytes)[i + 1], (*bytes)[i + 2], (*bytes)[i + 3]);
    }
    static void ExpectNear(const QColor& a, const QColor& b, const char* where) {
        EXPECT_LE(std::abs(a.red() - b.red()), 2) << where;
        EXPECT_LE(std::abs(a.green() - b.green()), 2) << where;
        EXPECT_LE(std::abs(a.blue() - b.blue()), 2) << where;
    }

    ManualUiDispatcher ui;
    FrozenClock clock;
    StubWorkspace workspace;
    std::unique_ptr<EngineService> service;
    std::unique_ptr<CanvasView> view;
};

TEST_F(CanvasDisplayPreviewsTest, AVectorLayerIsDrawnSharpAndOnceFromItsPreview) {
    // The square's left edge lies half-way across document column 10.
    const uint64_t square = AddSquare(10.5f, 10);
    const auto state = service->PublishedPresentation();
    ASSERT_EQ(*state->DisplayVectorLayerIds, (std::unordered_set<uint64_t>{square}));
    const QColor inside = Shown(20, 20);
    EXPECT_EQ(view->DisplayPreviews().VectorBitmapCount(), 1u);
    // Once: the colour a single half-opaque blue gives over white, which is
    // also what the document's own composite holds there.
    ExpectNear(inside, QColor(127, 127, 255), "inside");
    ExpectNear(inside, Composite(20, 20), "against the composite");
    // Sharp: column 10 is white left of the edge and blue right of it; a
    // document-resolution raster would show one half-covered block.
    ExpectNear(Shown(10.25f, 20), QColor(255, 255, 255), "left of the edge");
    ExpectNear(Shown(10.75f, 20), inside, "right of the edge");

    // Locked, the layer is composited at document resolution instead, with
    // the same colour inside and no bitmap of its own.
    service->SetLayerLocked(square, true);
    ExpectNear(Shown(20, 20), inside, "locked");
    EXPECT_EQ(view->DisplayPreviews().VectorBitmapCount(), 0u);
    service->SetLayerLocked(square, false);

    // Edited, the new shape shows at once.
    service->SetActiveLayer(square);
    SvgShape more;
    more.Svg = "<svg viewBox=\"0 0 10 10\"><path d=\"M0 0 L10 0 L10 10 L0 10 Z\"/></svg>";
    more.X1 = 40, more.Y1 = 30, more.X2 = 50, more.Y2 = 40;
    more.FillColor = {0, 0, 255, 255};
    ExpectNear(Shown(45, 35), QColor(255, 255, 255), "before the edit");
    service->AddVectorShape(more);
    ASSERT_EQ(service->Engine().GetDocument().Layers.size(), 2u);
    ExpectNear(Shown(45, 35), inside, "the added shape");
    ExpectNear(Shown(45, 35), Composite(45, 35), "the added shape, against the composite");

    // Hidden, it is gone; moved, it is drawn at its new place.
    service->SetLayerVisible(square, false);
    ExpectNear(Shown(20, 20), QColor(255, 255, 255), "hidden");
    service->SetLayerVisible(square, true);
    service->TranslateActiveLayer(30, 0);
    ExpectNear(Shown(20, 20), QColor(255, 255, 255), "moved away");
    ExpectNear(Shown(50, 20), inside, "moved to");
    ExpectNear(Shown(50, 20), Composite(50, 20), "moved, against the composite");
}

TEST_F(CanvasDisplayPreviewsTest, ATextLayerIsDrawnOnceFromItsPreviewAndFollowsEdits) {
    const uint64_t text = AddText(10, 10);
    const std::optional<RectF> ink = MutableEngine(service).Text().GetTextLayerPixelBounds(text);
    ASSERT_TRUE(ink);
    const float cx = ink->X + ink->Width / 2, cy = ink->Y + ink->Height / 2;
    ASSERT_EQ(*service->PublishedPresentation()->DisplayTextLayerIds, (std::unordered_set<uint64_t>{text}));
    const QColor inside = Shown(cx, cy);
    EXPECT_EQ(view->DisplayPreviews().TextBitmapCount(), 1u);
    ExpectNear(inside, QColor(127, 127, 127), "inside");
    ExpectNear(inside, Composite(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy)), "against the composite");
    // The ink's edge is drawn where the layer's is, a quarter pixel either
    // side of it.
    ExpectNear(Shown(ink->X - 0.25f, cy), QColor(255, 255, 255), "left of the ink");
    ExpectNear(Shown(ink->X + 0.25f, cy), inside, "right of the ink");

    // An edit shows at once: a second letter to the right.
    TextData two = *MutableEngine(service).Text().GetTextLayerData(text);
    two.Text = "AA";
    ASSERT_TRUE(MutableEngine(service).Text().UpdateTextLayerData(text, two, false));
    service->RefreshComposite();
    ExpectNear(Shown(cx + 10, cy), inside, "the new letter");

    // Hidden, it is gone, and its bitmap with it.
    service->SetLayerVisible(text, false);
    ExpectNear(Shown(cx, cy), QColor(255, 255, 255), "hidden");
    EXPECT_EQ(view->DisplayPreviews().TextBitmapCount(), 0u);
    service->SetLayerVisible(text, true);

    // Moved, it is drawn at its new place.
    service->SetActiveLayer(text);
    service->TranslateActiveLayer(0, 20);
    ExpectNear(Shown(cx, cy), QColor(255, 255, 255), "moved away");
    ExpectNear(Shown(cx, cy + 20), inside, "moved to");
}

TEST_F(CanvasDisplayPreviewsTest, TextAndVectorLayersTogetherAreEachDrawnOnce) {
    // The square on top, the text below it: the vector run is the square,
    // the text run ends at once, so the text is composited and the square
    // drawn over it.
    const uint64_t text = AddText(14, 10);
    const uint64_t square = AddSquare(5, 5);
    const auto state = service->PublishedPresentation();
    EXPECT_TRUE(state->DisplayTextLayerIds->empty());
    EXPECT_EQ(*state->DisplayVectorLayerIds, (std::unordered_set<uint64_t>{square}));
    const std::optional<RectF> ink = MutableEngine(service).Text().GetTextLayerPixelBounds(text);
    ASSERT_TRUE(ink);
    const float x = ink->X + 2, y = ink->Y + 4;
    ASSERT_LT(x, 25);
    ExpectNear(Shown(x, y), Composite(static_cast<uint32_t>(x), static_cast<uint32_t>(y)), "text under the square");
    ExpectNear(Shown(10, 10), Composite(10, 10), "the square alone");
    // In a view flipped left to right the preview is mirrored with the
    // document: each document point still shows its own colour.
    view->Controller().Camera().SetViewFlipHorizontal(true);
    ExpectNear(Shown(10, 10), Composite(10, 10), "flipped");
    ExpectNear(Shown(24.5f, 10), Composite(10, 10), "flipped, inside the right edge");
    ExpectNear(Shown(26.5f, 6), QColor(255, 255, 255), "flipped, beyond the square");
}

// A layer's preview is drawn on the canvas only, as the composite it stands
// in for is: a text or a shape reaching past the edge showed its ink over the
// workspace around the canvas (a title left outside after a crop or a trim).
TEST_F(CanvasDisplayPreviewsTest, APreviewPastTheCanvasEdgeIsDrawnOnTheCanvasOnly) {
    const QColor right = Shown(84, 18), below = Shown(75, 53);
    const uint64_t text = AddText(72, 10);
    const std::optional<RectF> ink = MutableEngine(service).Text().GetTextLayerPixelBounds(text);
    ASSERT_TRUE(ink);
    ASSERT_LT(ink->X, 79);
    ASSERT_GT(ink->X + ink->Width, 85);
    const float cy = ink->Y + ink->Height / 2;
    ASSERT_EQ(*service->PublishedPresentation()->DisplayTextLayerIds, (std::unordered_set<uint64_t>{text}));
    ExpectNear(Shown(ink->X + 1, cy), QColor(127, 127, 127), "the text on the canvas");
    EXPECT_EQ(Shown(84, cy), right) << "the text past the right edge";

    service->SetLayerVisible(text, false);
    AddSquare(65, 40);
    ExpectNear(Shown(75, 45), QColor(127, 127, 255), "the square on the canvas");
    EXPECT_EQ(Shown(75, 53), below) << "the square past the bottom edge";
    EXPECT_EQ(Shown(84, 45), right) << "the square past the right edge";
}

}  // namespace
}  // namespace zamo
