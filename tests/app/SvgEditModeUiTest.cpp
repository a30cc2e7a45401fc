// SVG edit mode in the running window: an SVG file of the public suite is
// opened, the mode entered from the menu, an object picked on the canvas and
// a vector shape's style pasted onto it; accepting makes one undoable step.
#include <QAction>
#include <QLabel>

#include <cmath>

#include "RuntimeCanvasTestSupport.h"
#include "app/MenuBuilder.h"
#include "shell/documents/ClipboardViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "svg/SvgFixtureDir.h"
#include "svg/SvgScene.h"
#include "svg/SvgSceneSupport.h"

namespace zamo {
namespace {

QAction* MenuEntry(QWidget& window, const char* key) {
    for (QAction* action : window.findChildren<QAction*>())
        if (action->property(MenuBuilder::KeyProperty).toString() == QLatin1String(key)) return action;
    return nullptr;
}

// The paint of the element with that id in a shape's stored scene.
svg::SvgSceneStyle StoredStyle(const SvgShape& shape, const char* svgId) {
    std::optional<std::string_view> identity;
    if (shape.SceneIdentity) identity = *shape.SceneIdentity;
    const svg::SvgSceneParseResult parsed = svg::SvgSceneSupport::ParseShapeScene(shape.Scene.value_or(""), identity);
    svg::SvgSceneStyle style;
    parsed.Scene->Visit([&](const svg::SvgSceneNode& node) {
        if (node.SvgId == svgId) style = node.Style;
    });
    return style;
}

TEST(SvgEditModeUiTest, AnObjectClickedOnTheCanvasTakesAPastedStyleAndAcceptIsOneUndoableStep) {
    if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
    const auto fixtures = test::SvgFixtureDir();
    if (!fixtures) GTEST_SKIP() << "the SVG suite is not beside the checkout";
    auto runtime = test::StartShownRuntime();
    MainViewModel& vm = runtime->ViewModel();
    ClipboardViewModel::Clipboard().Clear();
    // A green square inside nested groups, and a frame, on 200 x 200.
    Task<bool> open =
        vm.FilesFeature().OpenDocumentAsync((*fixtures / "structure" / "g" / "deeply-nested-groups.svg").string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return open.IsCompleted(); }, 20000));
    ASSERT_TRUE(open.Result()) << vm.StatusMessage();
    const auto tab = vm.FindDocumentForEngine(vm.ActiveEngine().get());
    ASSERT_TRUE(tab);
    EngineService& engine = *tab->Engine();
    const uint64_t svgLayer = engine.Engine().GetDocument().Layers.at(0)->Id;
    const std::vector<uint8_t> opened = engine.Engine().GetDocument().Layers[0]->Pixels;
    DocumentCanvas* canvas = test::CanvasOf(*runtime, *tab);
    ASSERT_NE(canvas, nullptr);
    QWidget& window = *runtime->Window();

    // The menu's SVG editor entry opens the mode; the status bar shows it.
    QAction* enter = MenuEntry(window, "Ui.SVGEditor");
    ASSERT_NE(enter, nullptr);
    enter->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(vm.SvgEditFeature().IsSvgEditMode()) << vm.StatusMessage();
    const auto session = vm.SvgEditFeature().ActiveSvgSession();
    ASSERT_TRUE(session && session->Scene());
    auto* modeGroup = window.findChild<QWidget*>("SvgEditGroup");
    ASSERT_NE(modeGroup, nullptr);
    EXPECT_TRUE(modeGroup->isVisible());

    // A click in the middle of the square picks it, below five groups.
    const std::optional<PointD> middle = canvas->Controller().Camera().ToScreen(100, 100);
    ASSERT_TRUE(middle);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier,
                      QPoint(static_cast<int>(std::lround(middle->X)), static_cast<int>(std::lround(middle->Y))));
    QCoreApplication::processEvents();
    ASSERT_EQ(session->SelectedObjects().size(), 1u);
    EXPECT_EQ(session->Scene()->FindNode(session->SelectedObjects()[0])->SvgId, "rect1");

    // A red rectangle with a blue outline on another layer, copied.
    engine.AddVectorLayer("Source");
    RectShape source;
    source.X1 = 10, source.Y1 = 10, source.X2 = 40, source.Y2 = 30;
    source.Fill = true;
    source.FillColor = {220, 0, 0, 255};
    source.Stroke = 4;
    source.Color = {0, 0, 200, 255};
    engine.AddVectorShape(source);
    vm.ShapeInspectorFeature().VectorShapeSelectionChanged(0);
    vm.ClipboardFeature().CopyCommand().Execute({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.StatusMessage().rfind("Copied vector shape", 0) == 0; }, 5000))
        << vm.StatusMessage();

    QAction* pasteStyle = window.findChild<QAction*>("EditPasteStyle");
    ASSERT_NE(pasteStyle, nullptr);
    pasteStyle->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(vm.StatusMessage(), "Pasted style onto 1 object(s)");
    const auto& shapes = std::get<VectorData>(engine.Engine().GetDocument().GetLayerById(svgLayer)->Data).Shapes;
    // The document's shape already draws the new paint, before any history.
    const svg::SvgSceneStyle previewed = StoredStyle(std::get<SvgShape>(shapes.at(0)), "rect1");
    EXPECT_TRUE(previewed.Fill.PaintsLike(svg::SvgPaint::Solid(Rgba{220, 0, 0, 255})));
    EXPECT_TRUE(previewed.Stroke.PaintsLike(svg::SvgPaint::Solid(Rgba{0, 0, 200, 255})));
    EXPECT_EQ(previewed.StrokeWidth, 4.0f);
    EXPECT_NE(engine.Engine().GetDocument().GetLayerById(svgLayer)->Pixels, opened);

    const int steps = engine.HistoryLen();
    vm.FindCommand("AcceptSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    EXPECT_EQ(vm.StatusMessage(), "SVG path committed");
    EXPECT_FALSE(vm.SvgEditFeature().IsSvgEditMode());
    EXPECT_FALSE(modeGroup->isVisible());
    EXPECT_EQ(engine.HistoryLen(), steps + 1);
    EXPECT_TRUE(StoredStyle(std::get<SvgShape>(shapes.at(0)), "rect1").Fill.PaintsLike(previewed.Fill));

    // Undo from the Edit menu takes the whole session back.
    QAction* undo = MenuEntry(window, "Ui.Undo");
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->isEnabled()) << "the commit is a step the Edit menu can undo";
    undo->trigger();
    QCoreApplication::processEvents();
    const auto& restored = std::get<VectorData>(engine.Engine().GetDocument().GetLayerById(svgLayer)->Data).Shapes;
    EXPECT_TRUE(StoredStyle(std::get<SvgShape>(restored.at(0)), "rect1")
                    .Fill.PaintsLike(svg::SvgPaint::Solid(Rgba{0, 128, 0, 255})));
    EXPECT_EQ(engine.Engine().GetDocument().GetLayerById(svgLayer)->Pixels, opened);
    ClipboardViewModel::Clipboard().Clear();
}

}  // namespace
}  // namespace zamo
