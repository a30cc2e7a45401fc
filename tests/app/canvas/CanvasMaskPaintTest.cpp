// A layer's mask painted in the running window: a click on the mask's
// picture in the layers panel has the brush paint the mask (black hides, the
// eraser or the stylus turned over wipes it away), one step a stroke, and
// the gradient tool lay its greys over it; a click on the layer's own
// picture, or Edit Layer Mask again, has them paint the pixels. Alt and a click on the mask's picture
// show the mask alone on the canvas.
#include <functional>
#include <string>

#include <QLabel>
#include <QPointingDevice>
#include <QTabletEvent>

#include "app/RuntimeCanvasTestSupport.h"
#include "app/panels/LayersPanel.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/LayeredDocument.h"
#include "engine/SelectionOps.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

class CanvasMaskPaintTest : public test::KeyedRuntimeCanvasTest {
protected:
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    void Command(const char* name) {
        vm().FindCommand(name)->Execute({});
        Settle();
    }
    // A 120 x 80 document of layers whose painted one is chosen and given a
    // white mask.
    void OpenWithMask(std::shared_ptr<DocumentViewModel>& document, test::LayeredDocument& made) {
        document = test::OpenEmptyTab(*runtime, 120, 80);
        canvas = test::CanvasOf(*runtime, *document);
        ASSERT_NE(canvas, nullptr);
        Engine& e = MutableEngine(document->Engine());
        made = test::LayeredDocument::Make(e);
        e.LayerList().SetActiveLayer(made.Paint);
        document->Engine()->RefreshComposite();
        LayersViewModel& layers = vm().Features().LayersFeature();
        layers.RefreshLayers();
        layers.SelectLayerRow(layers.BuildRowIndexMap().at(made.Paint));
        Command("AddLayerMaskCommand");
    }
    // The same with the mask's picture clicked, so that the brush (hard, 16
    // across, black) paints the mask.
    void BrushOnTheMask(std::shared_ptr<DocumentViewModel>& document, test::LayeredDocument& made) {
        ASSERT_NO_FATAL_FAILURE(OpenWithMask(document, made));
        QTest::mouseClick(Row(made.Paint)->maskThumbnail(), Qt::LeftButton);
        Settle();
        ASSERT_EQ(MutableEngine(document->Engine()).Masks().EditingMask(), made.Paint);
        vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
        vm().Features().BrushFeature().SetBrushHardness(100);
        vm().Features().BrushFeature().SetStrokeSize(16);
        canvas->Controller().Context().StrokeColor = {0, 0, 0, 255};
        FocusCanvas();
    }
    // A drag of the gradient tool from one document point to another, from
    // the brush colour to the secondary colour.
    void DragGradient(int32_t kind, float x0, float y0, float x1, float y1, Rgba from = {0, 0, 0, 255},
                      Rgba to = {255, 255, 255, 255}) {
        vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Gradient);
        vm().Features().ToolSettingsFeature().SetGradientKind(kind);
        canvas->Controller().Context().StrokeColor = from;
        canvas->Controller().Context().SecondaryColor = to;
        FocusCanvas();
        Drag(OnScreen(x0, y0), OnScreen(x1, y1));
        Settle();
    }
    static int At(const std::vector<uint8_t>& mask, int x, int y) { return mask[static_cast<size_t>(y) * 120 + x]; }
    // A touch of the stylus at the document point, its tip or its eraser end.
    void Touch(QPointingDevice::PointerType end, float x, float y, qreal pressure) {
        const QPointingDevice* device = test::TestStylus(end);
        const QPointF at(OnScreen(x, y));
        for (const QEvent::Type type : {QEvent::TabletPress, QEvent::TabletRelease}) {
            const bool press = type == QEvent::TabletPress;
            QTabletEvent event(type, device, at, canvas->mapToGlobal(at), press ? pressure : 0, 0, 0, 0, 0, 0,
                               Qt::NoModifier, Qt::LeftButton, press ? Qt::LeftButton : Qt::NoButton);
            QApplication::sendEvent(canvas, &event);
        }
        Settle();
    }
    LayerRowWidget* Row(uint64_t id) {
        for (const auto& row : runtime->Window()->findChild<LayersPanel*>()->rowWidgets())
            if (row && row->row()->Id() == id) return row;
        ADD_FAILURE() << "no row for layer " << id;
        return nullptr;
    }
};

TEST_F(CanvasMaskPaintTest, TheMasksPictureSendsTheBrushToTheMask) {
    std::shared_ptr<DocumentViewModel> document;
    test::LayeredDocument made;
    ASSERT_NO_FATAL_FAILURE(OpenWithMask(document, made));
    Engine& e = MutableEngine(document->Engine());
    LayersViewModel& layers = vm().Features().LayersFeature();
    const Document& doc = e.GetDocument();
    ASSERT_TRUE(doc.GetLayerById(made.Paint)->Mask);
    const std::vector<uint8_t> pixels = doc.GetLayerById(made.Paint)->Pixels;
    const std::vector<uint8_t> white(120 * 80, 255);
    ASSERT_EQ(*doc.GetLayerById(made.Paint)->Mask, white);

    // The mask's picture: the brush paints the mask black, one step.
    QTest::mouseClick(Row(made.Paint)->maskThumbnail(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(e.Masks().EditingMask(), made.Paint);
    EXPECT_EQ(vm().StatusMessage(), "Editing the layer mask: paint black to hide, white to show");
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    FocusCanvas();
    const int32_t at = doc.History.Current();
    Drag(OnScreen(40, 36), OnScreen(56, 36));
    Settle();
    e.History().CommitPendingStrokeHistory();
    EXPECT_EQ(doc.History.Current(), at + 1);
    EXPECT_EQ(doc.History.EntryDescription(doc.History.Current()), "Paint Layer Mask");
    const std::vector<uint8_t> painted = *doc.GetLayerById(made.Paint)->Mask;
    // The brush is soft: the stroke's middle is dark, far from it nothing.
    EXPECT_LT(painted[36 * 120 + 48], 128);
    EXPECT_EQ(painted[70 * 120 + 48], 255);
    EXPECT_EQ(doc.GetLayerById(made.Paint)->Pixels, pixels) << "the pixels stay";
    Command("UndoCommand");
    EXPECT_EQ(*doc.GetLayerById(made.Paint)->Mask, white);
    Command("RedoCommand");
    EXPECT_EQ(*doc.GetLayerById(made.Paint)->Mask, painted);

    // A tool switched mid-stroke ends the stroke there, kept as one step,
    // and the rest of the drag paints nothing.
    {
        const int32_t before = doc.History.Current();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, OnScreen(20, 70));
        QMouseEvent move(QEvent::MouseMove, QPointF(OnScreen(30, 70)), canvas->mapToGlobal(QPointF(OnScreen(20, 70))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Gradient);
        Settle();
        QMouseEvent further(QEvent::MouseMove, QPointF(OnScreen(60, 70)),
                            canvas->mapToGlobal(QPointF(OnScreen(30, 70))), Qt::NoButton, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(canvas, &further);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, OnScreen(60, 70));
        Settle();
        EXPECT_EQ(doc.History.Current(), before + 1);
        EXPECT_EQ(doc.History.EntryDescription(doc.History.Current()), "Paint Layer Mask");
        EXPECT_LT((*doc.GetLayerById(made.Paint)->Mask)[70 * 120 + 25], 255);
        EXPECT_EQ((*doc.GetLayerById(made.Paint)->Mask)[70 * 120 + 60], 255);
        EXPECT_EQ(doc.GetLayerById(made.Paint)->Pixels, pixels) << "no gradient either";
        Command("UndoCommand");
        EXPECT_EQ(*doc.GetLayerById(made.Paint)->Mask, painted);
    }

    // The eraser wipes the mask back to white.
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Eraser);
    FocusCanvas();
    Drag(OnScreen(46, 36), OnScreen(50, 36));
    Settle();
    EXPECT_GT((*doc.GetLayerById(made.Paint)->Mask)[36 * 120 + 48], painted[36 * 120 + 48] + 64);
    EXPECT_LT(painted[36 * 120 + 68], 255);
    EXPECT_EQ((*doc.GetLayerById(made.Paint)->Mask)[36 * 120 + 68], painted[36 * 120 + 68]) << "beyond the eraser";

    // The layer's own picture: the brush paints the pixels again.
    QTest::mouseClick(Row(made.Paint)->thumbnail(), Qt::LeftButton);
    Settle();
    EXPECT_FALSE(e.Masks().EditingMask());
    EXPECT_EQ(vm().StatusMessage(), "Editing the layer pixels");
    const std::vector<uint8_t> mask = *doc.GetLayerById(made.Paint)->Mask;
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    FocusCanvas();
    Drag(OnScreen(40, 60), OnScreen(56, 60));
    Settle();
    e.History().CommitPendingStrokeHistory();
    EXPECT_EQ(*doc.GetLayerById(made.Paint)->Mask, mask);
    EXPECT_NE(doc.GetLayerById(made.Paint)->Pixels, pixels);

    // Edit Layer Mask switches it from the menu; a layer without a mask says so.
    Command("EditLayerMaskCommand");
    EXPECT_EQ(e.Masks().EditingMask(), made.Paint);
    Command("EditLayerMaskCommand");
    EXPECT_FALSE(e.Masks().EditingMask());
    layers.SelectLayerRow(layers.BuildRowIndexMap().at(made.Background));
    Command("EditLayerMaskCommand");
    EXPECT_FALSE(e.Masks().EditingMask());
    EXPECT_EQ(vm().StatusMessage(), "Layer has no mask");

    // The brush's opacity holds for the mask: black at half opacity paints
    // mid grey.
    layers.SelectLayerRow(layers.BuildRowIndexMap().at(made.Paint));
    Command("EditLayerMaskCommand");
    ASSERT_EQ(e.Masks().EditingMask(), made.Paint);
    vm().Features().BrushFeature().SetBrushHardness(100);
    vm().Features().BrushFeature().SetBrushOpacity(50);
    canvas->Controller().Context().StrokeColor = {0, 0, 0, 255};
    FocusCanvas();
    Drag(OnScreen(20, 10), OnScreen(100, 10));
    Settle();
    EXPECT_NEAR((*doc.GetLayerById(made.Paint)->Mask)[10 * 120 + 60], 128, 2);
}

// Choosing another layer in the panel ends the editing of a mask: the frame
// leaves the mask's picture, the status line says the pixels are painted,
// and the brush paints the chosen layer's pixels. Back on the masked layer
// the brush paints its pixels too, until its mask's picture is clicked again.
TEST_F(CanvasMaskPaintTest, AnotherLayerChosenEndsTheEditingOfTheMask) {
    std::shared_ptr<DocumentViewModel> document;
    test::LayeredDocument made;
    ASSERT_NO_FATAL_FAILURE(OpenWithMask(document, made));
    Engine& e = MutableEngine(document->Engine());
    const Document& doc = e.GetDocument();
    const auto chooseRow = [&](uint64_t id) {
        LayerRowWidget* row = Row(id);
        QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(row->width() - 6, 8));
        Settle();
        ASSERT_EQ(e.LayerList().ActiveLayerId(), id);
    };
    const auto brushStroke = [&](int y) {
        vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
        FocusCanvas();
        Drag(OnScreen(40, y), OnScreen(56, y));
        Settle();
        e.History().CommitPendingStrokeHistory();
    };
    QTest::mouseClick(Row(made.Paint)->maskThumbnail(), Qt::LeftButton);
    Settle();
    ASSERT_EQ(e.Masks().EditingMask(), made.Paint);
    ASSERT_TRUE(Row(made.Paint)->row()->Pictures().IsMaskEdited());
    const std::vector<uint8_t> mask = *doc.GetLayerById(made.Paint)->Mask;
    const std::vector<uint8_t> paint = doc.GetLayerById(made.Paint)->Pixels;
    const std::vector<uint8_t> background = doc.GetLayerById(made.Background)->Pixels;

    ASSERT_NO_FATAL_FAILURE(chooseRow(made.Background));
    EXPECT_FALSE(e.Masks().EditingMask());
    EXPECT_FALSE(Row(made.Paint)->row()->Pictures().IsMaskEdited()) << "the frame goes";
    EXPECT_EQ(vm().StatusMessage(), "Editing the layer pixels");
    brushStroke(60);
    EXPECT_NE(doc.GetLayerById(made.Background)->Pixels, background);
    EXPECT_EQ(*doc.GetLayerById(made.Paint)->Mask, mask);

    ASSERT_NO_FATAL_FAILURE(chooseRow(made.Paint));
    EXPECT_FALSE(e.Masks().EditingMask());
    EXPECT_FALSE(Row(made.Paint)->row()->Pictures().IsMaskEdited());
    brushStroke(36);
    EXPECT_EQ(*doc.GetLayerById(made.Paint)->Mask, mask) << "no paint lands on the mask";
    EXPECT_NE(doc.GetLayerById(made.Paint)->Pixels, paint);
}

// A pen's pressure reaches the mask as it reaches the pixels: a light touch
// lays a fainter, narrower dab than a firm one. The mask was painted at full
// pressure whatever the pen said.
TEST_F(CanvasMaskPaintTest, APensPressureReachesTheMask) {
    std::shared_ptr<DocumentViewModel> document;
    test::LayeredDocument made;
    ASSERT_NO_FATAL_FAILURE(BrushOnTheMask(document, made));
    Engine& e = MutableEngine(document->Engine());
    Touch(QPointingDevice::PointerType::Pen, 30, 40, 1.0);
    Touch(QPointingDevice::PointerType::Pen, 90, 40, 0.25);
    const std::vector<uint8_t>& mask = *e.GetDocument().GetLayerById(made.Paint)->Mask;
    const auto at = [&](int x, int y) { return static_cast<int>(mask[static_cast<size_t>(y) * 120 + x]); };
    EXPECT_LT(at(30, 40), 16) << "a firm touch hides";
    EXPECT_LT(at(30, 46), 16) << "across the brush";
    EXPECT_GT(at(90, 40), 160) << "a light one a little";
    EXPECT_LT(at(90, 40), 255);
    EXPECT_EQ(at(90, 46), 255) << "and narrower";
}

// The stylus turned over wipes the mask away with the brush, as the eraser
// does, for that touch only: the tip hides again after it.
TEST_F(CanvasMaskPaintTest, TheStylusEraserEndWipesTheMaskAwayWithTheBrush) {
    std::shared_ptr<DocumentViewModel> document;
    test::LayeredDocument made;
    ASSERT_NO_FATAL_FAILURE(BrushOnTheMask(document, made));
    Engine& e = MutableEngine(document->Engine());
    const auto at = [&](int x, int y) { return At(*e.GetDocument().GetLayerById(made.Paint)->Mask, x, y); };
    Touch(QPointingDevice::PointerType::Pen, 30, 40, 1.0);
    Touch(QPointingDevice::PointerType::Pen, 60, 40, 1.0);
    ASSERT_LT(at(30, 40), 16);
    Touch(QPointingDevice::PointerType::Eraser, 30, 40, 1.0);
    EXPECT_EQ(at(30, 40), 255) << "the eraser end shows again";
    EXPECT_LT(at(60, 40), 16) << "only where it touched";
    Touch(QPointingDevice::PointerType::Pen, 90, 40, 1.0);
    EXPECT_LT(at(90, 40), 16) << "the tip hides again";
}

// The canvas shows the mask alone in greys, in place of the image, after an
// Alt+click on its picture or Show Layer Mask Alone, until either again; a
// mask held over part of the canvas shows its default colour around it.
TEST_F(CanvasMaskPaintTest, AnAltClickOnTheMasksPictureShowsTheMaskAlone) {
    std::shared_ptr<DocumentViewModel> document;
    test::LayeredDocument made;
    ASSERT_NO_FATAL_FAILURE(OpenWithMask(document, made));
    Engine& e = MutableEngine(document->Engine());
    Layer& layer = *e.MutableDocument().GetLayerByIdMut(made.Paint);
    ASSERT_TRUE(layer.Mask);
    // Black over the left half: hidden there.
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 60; ++x) (*layer.Mask)[static_cast<size_t>(y) * 120 + x] = 0;
    layer.MarkContentChanged();
    document->Engine()->RefreshComposite();
    const auto shown = [&](float x, float y) {
        const QImage shot = canvas->grab().toImage();
        return shot.pixelColor(OnScreen(x, y) * shot.devicePixelRatio());
    };
    const QColor imageLeft = shown(20, 40), imageRight = shown(100, 40);
    ASSERT_NE(imageRight, QColor(Qt::white)) << "the image is no mask";

    QTest::mouseClick(Row(made.Paint)->maskThumbnail(), Qt::LeftButton, Qt::AltModifier);
    Settle();
    EXPECT_EQ(e.Masks().ShownMask(), made.Paint);
    EXPECT_FALSE(e.Masks().EditingMask()) << "showing the mask is not painting it";
    EXPECT_EQ(vm().StatusMessage(), "Showing the layer mask alone: white shows, black hides");
    EXPECT_EQ(shown(20, 40), QColor(Qt::black));
    EXPECT_EQ(shown(100, 40), QColor(Qt::white));

    QTest::mouseClick(Row(made.Paint)->maskThumbnail(), Qt::LeftButton, Qt::AltModifier);
    Settle();
    EXPECT_FALSE(e.Masks().ShownMask());
    EXPECT_EQ(vm().StatusMessage(), "Showing the image");
    EXPECT_EQ(shown(20, 40), imageLeft);
    EXPECT_EQ(shown(100, 40), imageRight);

    // Held over part of the canvas, its default colour around it.
    layer.Mask = std::vector<uint8_t>(20 * 10, 255);
    layer.MaskBounds = LayerMaskBounds{30, 90, 40, 110};
    layer.MaskDefaultColor = 0;
    layer.MarkContentChanged();
    Command("ShowLayerMaskAloneCommand");
    EXPECT_EQ(e.Masks().ShownMask(), made.Paint);
    EXPECT_EQ(shown(100, 35), QColor(Qt::white));
    EXPECT_EQ(shown(100, 60), QColor(Qt::black));
    // Once the mask is gone the image shows again.
    Command("DeleteLayerMaskCommand");
    EXPECT_FALSE(e.Masks().ShownMask());
    EXPECT_NE(shown(100, 60), QColor(Qt::black));
}

// An adjustment layer's pixels are never shown: the brush refuses them and
// says to add a mask, and once the layer has one it paints the mask, where
// the adjustment then no longer acts.
TEST_F(CanvasMaskPaintTest, AnAdjustmentLayerIsPaintedOnItsMask) {
    std::shared_ptr<DocumentViewModel> document = test::OpenEmptyTab(*runtime, 120, 80);
    canvas = test::CanvasOf(*runtime, *document);
    ASSERT_NE(canvas, nullptr);
    Engine& e = MutableEngine(document->Engine());
    const test::LayeredDocument made = test::LayeredDocument::Make(e);
    const std::vector<uint8_t> own = e.Rendering().GetCompositePixels();
    const uint64_t grey = e.LayerList().AddAdjustmentLayer(
        "Black & White 1", EngineLayerList::NeutralAdjustment(AdjustmentKind::BlackWhite));
    document->Engine()->RefreshComposite();
    LayersViewModel& layers = vm().Features().LayersFeature();
    layers.RefreshLayers();
    layers.SelectLayerRow(layers.BuildRowIndexMap().at(grey));
    const Document& doc = e.GetDocument();
    const std::vector<uint8_t> pixels = doc.GetLayerById(grey)->Pixels;
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    FocusCanvas();
    const int32_t before = doc.History.Current();
    Drag(OnScreen(40, 36), OnScreen(56, 36));
    Settle();
    e.History().CommitPendingStrokeHistory();
    EXPECT_EQ(doc.History.Current(), before);
    EXPECT_EQ(vm().StatusMessage(),
              "An adjustment layer is painted on its mask: add a layer mask to paint where it acts");

    Command("AddLayerMaskCommand");
    ASSERT_TRUE(doc.GetLayerById(grey)->Mask);
    FocusCanvas();
    Drag(OnScreen(40, 36), OnScreen(56, 36));
    Settle();
    e.History().CommitPendingStrokeHistory();
    EXPECT_EQ(e.Masks().EditingMask(), grey);
    EXPECT_EQ(doc.History.EntryDescription(doc.History.Current()), "Paint Layer Mask");
    const std::vector<uint8_t>& mask = *doc.GetLayerById(grey)->Mask;
    EXPECT_LT(mask[36 * 120 + 48], 128) << "black hides the adjustment";
    EXPECT_EQ(mask[70 * 120 + 48], 255);
    EXPECT_EQ(doc.GetLayerById(grey)->Pixels, pixels) << "the pixels stay";
    const std::vector<uint8_t> shown = e.Rendering().GetCompositePixels();
    const size_t inside = (36 * 120 + 48) * 4, outside = (70 * 120 + 48) * 4;
    EXPECT_FALSE(shown[inside] == shown[inside + 1] && shown[inside] == shown[inside + 2])
        << "colour where the mask hides the adjustment";
    EXPECT_NE(own[inside], own[inside + 1]) << "the picture's own colour there";
    EXPECT_EQ(shown[outside], shown[outside + 1]) << "grey where it acts";
    EXPECT_EQ(shown[outside], shown[outside + 2]);
    (void)made;
}

// While the mask is the one edited, the gradient tool lays the grey of the
// brush colour to that of the secondary colour over the mask, one step, and
// leaves the pixels as they are; it laid its colours over the pixels.
TEST_F(CanvasMaskPaintTest, TheEditedMaskTakesTheGradient) {
    std::shared_ptr<DocumentViewModel> document;
    test::LayeredDocument made;
    ASSERT_NO_FATAL_FAILURE(OpenWithMask(document, made));
    Engine& e = MutableEngine(document->Engine());
    Command("EditLayerMaskCommand");
    ASSERT_EQ(e.Masks().EditingMask(), made.Paint);
    const Document& doc = e.GetDocument();
    const std::vector<uint8_t> pixels = doc.GetLayerById(made.Paint)->Pixels;
    const std::vector<uint8_t> white(120 * 80, 255);
    const int32_t at = doc.History.Current();

    DragGradient(0, 20, 40, 100, 40);
    EXPECT_EQ(doc.History.Current(), at + 1);
    EXPECT_EQ(doc.History.EntryDescription(doc.History.Current()), "Paint Layer Mask");
    EXPECT_EQ(doc.GetLayerById(made.Paint)->Pixels, pixels) << "the pixels stay";
    const std::vector<uint8_t> laid = *doc.GetLayerById(made.Paint)->Mask;
    EXPECT_EQ(At(laid, 10, 40), 0) << "black hides before the start";
    EXPECT_EQ(At(laid, 10, 5), 0) << "across the whole height";
    EXPECT_NEAR(At(laid, 60, 40), 128, 2);
    EXPECT_EQ(At(laid, 110, 70), 255) << "white shows past the end";
    Command("UndoCommand");
    EXPECT_EQ(*doc.GetLayerById(made.Paint)->Mask, white);
    Command("RedoCommand");
    EXPECT_EQ(*doc.GetLayerById(made.Paint)->Mask, laid);

    // Colours lay their greys; the selection bounds the gradient.
    e.Selection().CreateSelectionRect(0, 0, 60, 80, SelectionMode::Replace);
    DragGradient(0, 2, 40, 118, 40, {255, 0, 0, 255}, {0, 0, 255, 255});
    const std::vector<uint8_t>& coloured = *doc.GetLayerById(made.Paint)->Mask;
    EXPECT_NEAR(At(coloured, 1, 40), 76, 1) << "the grey of red";
    EXPECT_EQ(At(coloured, 100, 40), At(laid, 100, 40)) << "outside the selection";
    EXPECT_EQ(doc.GetLayerById(made.Paint)->Pixels, pixels);

    // Editing the pixels again, the gradient paints them.
    Command("EditLayerMaskCommand");
    ASSERT_FALSE(e.Masks().EditingMask());
    const std::vector<uint8_t> mask = *doc.GetLayerById(made.Paint)->Mask;
    e.Selection().ClearSelection();
    DragGradient(0, 20, 40, 100, 40);
    EXPECT_EQ(*doc.GetLayerById(made.Paint)->Mask, mask);
    EXPECT_NE(doc.GetLayerById(made.Paint)->Pixels, pixels);
}

// With the mask's picture clicked, the Edit and Image menus, their keys and
// the Filter menu edit the mask and leave the pixels as they are, one named
// step each: Delete hides the selected part, Stroke Selection and Shift+F5
// lay the foreground's grey, Image > Adjustments > Invert inverts the mask,
// and a filter runs on it as on a grey picture. They all changed the layer's pixels, under a
// status that said the layer was cleared or filled. A border, drawn in
// colours, is refused; it drew on the pixels.
TEST_F(CanvasMaskPaintTest, EditsAndFiltersOfTheMenusChangeTheEditedMask) {
    std::shared_ptr<DocumentViewModel> document;
    test::LayeredDocument made;
    ASSERT_NO_FATAL_FAILURE(OpenWithMask(document, made));
    QTest::mouseClick(Row(made.Paint)->maskThumbnail(), Qt::LeftButton);
    Settle();
    Engine& e = MutableEngine(document->Engine());
    ASSERT_EQ(e.Masks().EditingMask(), made.Paint);
    const Document& doc = e.GetDocument();
    const std::vector<uint8_t> pixels = doc.GetLayerById(made.Paint)->Pixels;
    const auto mask = [&] { return *doc.GetLayerById(made.Paint)->Mask; };
    const auto menu = [this](const char* key) {
        QAction* action = test::FindMenuAction(runtime->Window(), key);
        ASSERT_NE(action, nullptr) << key;
        action->trigger();
        Settle();
    };
    const auto key = [this](Qt::Key pressed, Qt::KeyboardModifiers modifiers) {
        FocusCanvas();
        QTest::keyClick(canvas, pressed, modifiers);
        Settle();
    };
    vm().Features().ColorsFeature().SetBrushColor(0xFF808080u);
    e.Selection().CreateSelectionRect(0, 0, 60, 80, SelectionMode::Replace);
    struct Step {
        const char* what;
        std::function<void()> run;
        const char* name;
        const char* status;
        int left, right;  // the mask after it, either side of x = 60
    };
    const Step steps[] = {
        {"Delete", [&] { key(Qt::Key_Delete, Qt::NoModifier); }, "Clear Layer Mask",
         "Layer mask cleared: the cleared part is hidden", 0, 255},
        {"Stroke Selection", [&] { menu("Ui.StrokeSelection"); }, "Stroke Selection", "Stroked selection border", 0,
         255},
        {"Shift+F5", [&] { key(Qt::Key_F5, Qt::ShiftModifier); }, "Fill", "Layer mask filled", 128, 255},
        {"Invert", [&] { menu("Ui.Invert"); }, "Filter: invert", "Applied: invert", 127, 0},
    };
    std::vector<std::vector<uint8_t>> masks{mask()};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int32_t at = doc.History.Current();
        step.run();
        EXPECT_EQ(doc.History.Current(), at + 1);
        EXPECT_EQ(doc.History.EntryDescription(doc.History.Current()), step.name);
        EXPECT_EQ(vm().StatusMessage(), step.status);
        EXPECT_EQ(At(mask(), 30, 40), step.left);
        EXPECT_EQ(At(mask(), 90, 40), step.right);
        EXPECT_EQ(doc.GetLayerById(made.Paint)->Pixels, pixels) << "the pixels stay";
        EXPECT_NE(mask(), masks.back());
        masks.push_back(mask());
        if (std::string(step.what) == "Shift+F5") e.Selection().ClearSelection();
    }
    // A filter of the Filter menu, run off the engine's thread, lands there too.
    const int32_t at = doc.History.Current();
    menu("Ui.Sepia");
    ASSERT_TRUE(SpinUntil([&] { return doc.History.Current() == at + 1; }));
    EXPECT_EQ(doc.History.EntryDescription(doc.History.Current()), "Filter: sepia");
    EXPECT_NE(mask(), masks.back());
    EXPECT_EQ(doc.GetLayerById(made.Paint)->Pixels, pixels);
    // A border is drawn in colours on pixels: it is refused, no dialog up.
    menu("Ui.BorderOptions");
    EXPECT_EQ(vm().StatusMessage(), "A border cannot be drawn on a layer mask");
    EXPECT_EQ(doc.History.Current(), at + 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Each undo takes back one of them, the mask only.
    for (auto it = masks.rbegin(); it != masks.rend(); ++it) {
        Command("UndoCommand");
        EXPECT_EQ(mask(), *it);
        EXPECT_EQ(doc.GetLayerById(made.Paint)->Pixels, pixels);
    }
}

// The move tool takes a layer's mask along with its pixels, a drag and an
// arrow key alike, and undo puts both back: the mask stayed where it lay, so
// what it hid moved out from under it.
TEST_F(CanvasMaskPaintTest, TheMoveToolTakesTheMaskAlong) {
    std::shared_ptr<DocumentViewModel> document;
    test::LayeredDocument made;
    ASSERT_NO_FATAL_FAILURE(OpenWithMask(document, made));
    Engine& e = MutableEngine(document->Engine());
    const Document& doc = e.GetDocument();
    const auto layer = [&] { return doc.GetLayerById(made.Paint); };
    ASSERT_TRUE(layer()->Mask && layer()->MaskBounds);
    const LayerMaskBounds start = *layer()->MaskBounds;
    const std::vector<uint8_t> mask = *layer()->Mask;
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    FocusCanvas();
    const auto shifted = [&](int32_t dx, int32_t dy) {
        return LayerMaskBounds{start.Top + dy, start.Left + dx, start.Bottom + dy, start.Right + dx};
    };
    const int32_t entries = doc.History.EntryCount();
    Drag(OnScreen(40, 35), OnScreen(50, 41));
    Settle();
    ASSERT_EQ(doc.History.EntryCount(), entries + 1) << vm().StatusMessage();
    EXPECT_NEAR(layer()->OffsetX, 10, 0.5f);
    EXPECT_EQ(*layer()->MaskBounds,
              shifted(static_cast<int32_t>(layer()->OffsetX), static_cast<int32_t>(layer()->OffsetY)));
    EXPECT_EQ(*layer()->Mask, mask) << "the mask's own bytes stay";
    const LayerMaskBounds dragged = *layer()->MaskBounds;
    FocusCanvas();
    QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(layer()->MaskBounds->Left, dragged.Left + 10);
    Command("UndoCommand");
    EXPECT_EQ(*layer()->MaskBounds, dragged);
    Command("UndoCommand");
    EXPECT_EQ(layer()->OffsetX, 0);
    EXPECT_EQ(*layer()->MaskBounds, start);
    Command("RedoCommand");
    EXPECT_EQ(*layer()->MaskBounds, dragged);
}

// A graduated adjustment: a radial gradient on an adjustment layer's mask
// hides the adjustment at its centre and lets it act past its rim. The
// gradient tool refused an adjustment layer, mask or none.
TEST_F(CanvasMaskPaintTest, AnAdjustmentLayersMaskTakesTheGradient) {
    Engine& e = MutableEngine(tab->Engine());
    test::LayeredDocument::Make(e);
    const uint64_t grey = e.LayerList().AddAdjustmentLayer(
        "Black & White 1", EngineLayerList::NeutralAdjustment(AdjustmentKind::BlackWhite));
    tab->Engine()->RefreshComposite();
    LayersViewModel& layers = vm().Features().LayersFeature();
    layers.RefreshLayers();
    layers.SelectLayerRow(layers.BuildRowIndexMap().at(grey));
    const Document& doc = e.GetDocument();
    const int32_t before = doc.History.Current();
    DragGradient(1, 60, 40, 90, 40);
    EXPECT_EQ(doc.History.Current(), before) << "without a mask there is nowhere to lay it";

    Command("AddLayerMaskCommand");
    ASSERT_TRUE(doc.GetLayerById(grey)->Mask);
    const std::vector<uint8_t> pixels = doc.GetLayerById(grey)->Pixels;
    DragGradient(1, 60, 40, 90, 40);
    EXPECT_EQ(e.Masks().EditingMask(), grey);
    EXPECT_EQ(doc.History.EntryDescription(doc.History.Current()), "Paint Layer Mask");
    const std::vector<uint8_t>& mask = *doc.GetLayerById(grey)->Mask;
    EXPECT_LT(At(mask, 60, 40), 8) << "hidden at the centre";
    EXPECT_NEAR(At(mask, 75, 40), 128, 8) << "half way out";
    EXPECT_EQ(At(mask, 48, 70), 255) << "acting past the rim";
    EXPECT_EQ(doc.GetLayerById(grey)->Pixels, pixels);
    const std::vector<uint8_t> shown = e.Rendering().GetCompositePixels();
    const size_t rim = (70 * 120 + 48) * 4;
    EXPECT_EQ(shown[rim], shown[rim + 1]) << "grey where the adjustment acts";
    EXPECT_EQ(shown[rim], shown[rim + 2]);
}

}  // namespace
}  // namespace zamo
