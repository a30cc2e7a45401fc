// SVG edit mode's canvas gestures in the running window, driven by mouse
// and key events on the real canvas: the pen draws a path with a curve that
// rsvg-convert renders as the layer shows it once saved; the node keys and
// the overlay; and in a structured scene a click, a marquee and a handle drag
// select, move and resize objects, which the layer's SVG keeps after accept.
#include <QImage>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/AppTestEnvironment.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "engine/Engine.h"
#include "engine/SvgEditSession.h"
#include "engine/SvgExchange.h"
#include "shell/canvas/VectorController.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/main/EditorLanguage.h"
#include "shell/svg/SvgEditController.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/tools/ToolsViewModel.h"
#include "svg/SvgFixtureDir.h"
#include "svg/SvgScene.h"
#include "svg/SvgSceneGeometry.h"
#include "svg/SvgSceneOps.h"
#include "svg/SvgSceneSupport.h"
#include "svg/SvgSceneTransformOps.h"

namespace zamo {
namespace {

class SvgEditCanvasUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
        // The start-up splash holds back every key while it shows.
        noSplash_.emplace();
        runtime_ = test::StartShownRuntime();
    }
    void TearDown() override {
        runtime_.reset();
        noSplash_.reset();
    }
    MainViewModel& vm() { return runtime_->ViewModel(); }
    SvgEditController& Controller() { return *canvas_->Controller().Vector().Svg(); }
    void UseCanvasOf(const DocumentViewModel& tab) {
        canvas_ = test::CanvasOf(*runtime_, tab);
        ASSERT_NE(canvas_, nullptr);
        canvas_->setFocus();
        QCoreApplication::processEvents();
    }
    // The widget point of a user-space point of the edited shape.
    QPoint At(float ux, float uy) {
        Controller().RefreshMappingIfNeeded();
        const auto [x, y] = Controller().Context().Mapping()->ToCanvas(ux, uy);
        const std::optional<PointD> p = canvas_->Controller().Camera().ToScreen(x, y);
        return p ? QPoint(static_cast<int>(std::lround(p->X)), static_cast<int>(std::lround(p->Y))) : QPoint();
    }
    void Click(float ux, float uy, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::mouseClick(canvas_, Qt::LeftButton, m, At(ux, uy));
        QCoreApplication::processEvents();
    }
    void Drag(float fx, float fy, float tx, float ty, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::mousePress(canvas_, Qt::LeftButton, m, At(fx, fy));
        // Two steps, so the move is not taken for the press's own position.
        QTest::mouseMove(canvas_, (At(fx, fy) + At(tx, ty)) / 2);
        QTest::mouseMove(canvas_, At(tx, ty));
        QTest::mouseRelease(canvas_, Qt::LeftButton, m, At(tx, ty));
        QCoreApplication::processEvents();
    }
    // The markup written to a file of its own, opened in a tab, and that
    // tab's SVG edit session; none (a failure added) when any step fails.
    std::shared_ptr<SvgEditSession> OpenInSvgEdit(const char* folder, const std::string& markup) {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / folder;
        std::filesystem::create_directories(dir);
        const std::filesystem::path file = dir / "document.svg";
        std::ofstream(file) << markup;
        Task<bool> open = vm().Features().FilesFeature().OpenDocumentAsync(file.string());
        if (!QTest::qWaitFor([&] { return open.IsCompleted(); }, 20000) || !open.Result()) {
            ADD_FAILURE() << "not opened: " << vm().StatusMessage();
            return nullptr;
        }
        UseCanvasOf(*vm().Tabs().FindDocumentForEngine(vm().ActiveEngine().get()));
        if (!vm().Features().SvgEditFeature().EnterSvgEditMode(-1)) {
            ADD_FAILURE() << "no SVG edit: " << vm().StatusMessage();
            return nullptr;
        }
        return vm().Features().SvgEditFeature().ActiveSvgSession();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(canvas_, key, m);
        QCoreApplication::processEvents();
    }

    std::optional<test::NoSplash> noSplash_;
    std::unique_ptr<ApplicationRuntime> runtime_;
    DocumentCanvas* canvas_ = nullptr;
};

TEST_F(SvgEditCanvasUiTest, APenPathWithACurveIsSavedAndRsvgRendersItAsTheLayerShowsIt) {
    const auto tab = test::OpenEmptyTab(*runtime_, 200, 200);
    UseCanvasOf(*tab);
    ASSERT_TRUE(vm().Features().SvgEditFeature().EnterSvgEditMode(-1)) << vm().StatusMessage();
    const auto session = vm().Features().SvgEditFeature().ActiveSvgSession();
    ASSERT_TRUE(session && !session->Scene());
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Pen);
    Controller().RefreshMappingIfNeeded();
    ASSERT_TRUE(Controller().Context().Mapping());
    const float extent = Controller().Context().Mapping()->ViewBoxWidth;
    const auto u = [&](float fraction) { return fraction * extent; };

    // Three anchors, the second pulled into a curve, then the first clicked.
    Click(u(0.2f), u(0.2f));
    Drag(u(0.8f), u(0.2f), u(0.9f), u(0.45f));
    Click(u(0.5f), u(0.85f));
    Click(u(0.2f), u(0.2f));
    ASSERT_EQ(session->Document()->SubPaths->size(), 1u);
    const svg::SvgSubPath& path = (*session->Document()->SubPaths)[0];
    EXPECT_TRUE(path.Closed);
    ASSERT_EQ(path.NodeCount(), 3u);
    EXPECT_EQ((*path.Nodes)[1].SegmentKind, svg::SvgSegmentKind::Cubic);
    ASSERT_TRUE((*path.Nodes)[1].OutControl);
    EXPECT_NEAR((*path.Nodes)[1].OutControl->X, u(0.9f), extent * 0.02f);
    EXPECT_EQ(session->HistoryLabel(), "Close pen subpath");

    // The node keys: Tab picks the first node, Right nudges it by a pixel.
    const svg::SvgPoint first = (*path.Nodes)[0].Point;
    Key(Qt::Key_Tab);
    EXPECT_EQ(Controller().Nodes().SelectedNode(), 0);
    Key(Qt::Key_Right);
    EXPECT_GT((*(*session->Document()->SubPaths)[0].Nodes)[0].Point.X, first.X);
    EXPECT_TRUE(vm().Features().SvgEditFeature().IsSvgEditMode()) << "the arrow stayed on the canvas";

    // The overlay: accent contours and white node squares on the canvas
    // (the grab is kept for review).
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zamo-svg-pen";
    std::filesystem::create_directories(dir);
    const QImage shot = canvas_->grab().toImage();
    shot.save(QString::fromStdString((dir / "overlay.png").string()));
    const QPoint corner = At(u(0.5f), u(0.85f));
    int accent = 0;
    for (int x = -12; x <= 12; ++x) {
        const QColor c = shot.pixelColor(At(u(0.35f), u(0.525f)) + QPoint(x, x));
        if (c.blue() > 150 && c.red() < 80) ++accent;
    }
    EXPECT_GT(accent, 0) << "no contour pixels near the segment";
    EXPECT_EQ(shot.pixelColor(corner), QColor(Qt::white));

    vm().FindCommand("AcceptSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    ASSERT_FALSE(vm().Features().SvgEditFeature().IsSvgEditMode()) << vm().StatusMessage();

    const std::filesystem::path file = dir / "pen.svg", png = dir / "pen.png";
    SvgExchange::Install();
    MutableEngine(*tab->Engine()).Svg().ExportSvg(file, SvgExportProfile::Editable);
    if (QProcess::execute("rsvg-convert", {"-w", "200", "-h", "200", "-o", QString::fromStdString(png.string()),
                                           QString::fromStdString(file.string())}) != 0)
        GTEST_SKIP() << "rsvg-convert is not installed";
    const QImage rendered = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(rendered.size(), QSize(200, 200));
    const std::vector<uint8_t> ours = MutableEngine(*tab->Engine()).Rendering().GetCompositePixels();
    ASSERT_EQ(ours.size(), 200u * 200u * 4u);
    QImage(ours.data(), 200, 200, QImage::Format_RGBA8888).save(QString::fromStdString((dir / "layer.png").string()));
    // The outline is two pixels wide: where one renderer covers a pixel the
    // other covers it or a neighbour, in the same colour.
    const auto alphaOurs = [&](int x, int y) {
        return ours[(static_cast<size_t>(y) * 200 + static_cast<size_t>(x)) * 4 + 3];
    };
    const auto alphaRsvg = [&](int x, int y) { return rendered.constScanLine(y)[x * 4 + 3]; };
    const auto nearCovered = [](const auto& alpha, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = std::clamp(x + dx, 0, 199), ny = std::clamp(y + dy, 0, 199);
                if (alpha(nx, ny) > 64) return true;
            }
        return false;
    };
    int covered = 0, missing = 0, extra = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            if (alphaOurs(x, y) > 160) {
                ++covered;
                if (!nearCovered(alphaRsvg, x, y)) ++missing;
                const uchar* r = rendered.constScanLine(y) + x * 4;
                if (alphaRsvg(x, y) > 160 && std::max({r[0], r[1], r[2]}) > 96) ++missing;
            }
            if (alphaRsvg(x, y) > 160 && !nearCovered(alphaOurs, x, y)) ++extra;
        }
    EXPECT_GT(covered, 300) << "the path draws its outline";
    EXPECT_LE(missing + extra, covered / 50) << missing << " missing, " << extra << " extra of " << covered;
}

// The suite's nested groups: a green 160 x 160 square at (20, 20) below five
// groups, and a frame, on 200 x 200.
TEST_F(SvgEditCanvasUiTest, AClickAMarqueeAndHandleDragsSelectMoveAndResizeSceneObjects) {
    const auto fixtures = test::SvgFixtureDir();
    if (!fixtures) GTEST_SKIP() << "the SVG suite is not beside the checkout";
    Task<bool> open = vm().Features().FilesFeature().OpenDocumentAsync(
        (*fixtures / "structure" / "g" / "deeply-nested-groups.svg").string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return open.IsCompleted(); }, 20000));
    ASSERT_TRUE(open.Result()) << vm().StatusMessage();
    const auto tab = vm().Tabs().FindDocumentForEngine(vm().ActiveEngine().get());
    UseCanvasOf(*tab);
    ASSERT_TRUE(vm().Features().SvgEditFeature().EnterSvgEditMode(-1));
    const auto session = vm().Features().SvgEditFeature().ActiveSvgSession();
    ASSERT_TRUE(session && session->Scene());
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::VectorSelect);
    const auto boxOf = [&](const svg::SvgScenePtr& scene, const Guid& id) {
        return svg::SvgSceneGeometry::GetBounds(*scene->FindNode(id),
                                                svg::SvgSceneTransformOps::AccumulatedAncestorTransform(scene, id));
    };

    // A click picks the square; dragging it moves it by the pointer's way.
    Click(100, 100);
    ASSERT_EQ(session->SelectedObjects().size(), 1u);
    const Guid square = session->SelectedObjects()[0];
    EXPECT_EQ(session->Scene()->FindNode(square)->SvgId, "rect1");
    const svg::SvgBounds before = boxOf(session->Scene(), square);
    Drag(100, 100, 110, 95);
    svg::SvgBounds moved = boxOf(session->Scene(), square);
    EXPECT_NEAR(moved.MinX - before.MinX, 10, 1.5);
    EXPECT_NEAR(moved.MinY - before.MinY, -5, 1.5);
    EXPECT_EQ(session->HistoryLabel(), "Move object");
    // The bottom-right handle pulled outward grows it from the top-left.
    Drag(moved.MaxX, moved.MaxY, moved.MaxX + 10, moved.MaxY + 10);
    const svg::SvgBounds resized = boxOf(session->Scene(), square);
    EXPECT_NEAR(resized.MinX, moved.MinX, 1e-2);
    EXPECT_NEAR(resized.MaxX - resized.MinX, moved.MaxX - moved.MinX + 10, 1.5);
    EXPECT_EQ(session->HistoryLabel(), "Resize object");
    // A click beside everything clears the selection; a marquee over the
    // canvas takes the top-level objects.
    Click(250, 250);
    EXPECT_TRUE(session->SelectedObjects().empty());
    Drag(-5, -5, 205, 205);
    EXPECT_GE(session->SelectedObjects().size(), 2u);

    vm().FindCommand("AcceptSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    const auto& shapes = std::get<VectorData>(tab->Engine()->Engine().GetDocument().Layers.at(0)->Data).Shapes;
    const SvgShape& stored = std::get<SvgShape>(shapes.at(0));
    std::optional<std::string_view> identity;
    if (stored.SceneIdentity) identity = *stored.SceneIdentity;
    const svg::SvgScenePtr written = svg::SvgSceneSupport::ParseShapeScene(stored.Scene.value_or(""), identity).Scene;
    Guid found;
    written->Visit([&](const svg::SvgSceneNode& node) {
        if (node.SvgId == "rect1") found = node.NodeId;
    });
    ASSERT_FALSE(found.IsEmpty());
    const svg::SvgBounds kept = boxOf(written, found);
    // The markup keeps the transform to a few decimals.
    EXPECT_NEAR(kept.MinX, resized.MinX, 0.1);
    EXPECT_NEAR(kept.MaxY, resized.MaxY, 0.1);
}

// The eyedropper over an object painted with a gradient copies the gradient
// reference, the outline and its width onto every selected object at once;
// each keeps its own opacity and dashes.
TEST_F(SvgEditCanvasUiTest, TheEyedropperCopiesAGradientPaintOntoTheSelection) {
    const auto session = OpenInSvgEdit(
        "zamo-svg-eyedropper",
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">)svg"
        R"svg(<defs><linearGradient id="sky"><stop offset="0" stop-color="#ff0000"/>)svg"
        R"svg(<stop offset="1" stop-color="#0000ff"/></linearGradient></defs>)svg"
        R"svg(<rect id="source" x="10" y="10" width="80" height="80" fill="url(#sky)" stroke="#00ff00")svg"
        R"svg( stroke-width="4"/>)svg"
        R"svg(<rect id="a" x="110" y="10" width="80" height="80" fill="#888888" fill-opacity="0.5"/>)svg"
        R"svg(<circle id="b" cx="150" cy="150" r="30" fill="#444444" stroke-dasharray="3 2"/></svg>)svg");
    ASSERT_TRUE(session && session->Scene());
    const auto node = [&](const char* svgId) {
        svg::SvgNodePtr found;
        session->Scene()->Visit([&](const svg::SvgSceneNode& n) {
            if (n.SvgId == svgId) found = session->Scene()->FindNode(n.NodeId);
        });
        return found;
    };

    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::VectorSelect);
    Drag(105, 5, 195, 195);
    ASSERT_EQ(session->SelectedObjects().size(), 2u);
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Eyedropper);
    Click(50, 50);
    EXPECT_EQ(vm().StatusMessage(), "Sampled paint applied to the selection");
    EXPECT_EQ(session->HistoryLabel(), "Sample object paint");
    for (const char* id : {"a", "b"}) {
        SCOPED_TRACE(id);
        const svg::SvgNodePtr target = node(id);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->Style.Fill.Kind, svg::SvgPaintKind::LinearGradient);
        EXPECT_EQ(target->Style.Fill.ResourceId, "sky");
        EXPECT_EQ(target->Style.Stroke.Kind, svg::SvgPaintKind::Solid);
        ASSERT_TRUE(target->Style.Stroke.Color);
        EXPECT_EQ(*target->Style.Stroke.Color, (Rgba{0, 255, 0, 255}));
        EXPECT_FLOAT_EQ(target->Style.StrokeWidth, 4);
    }
    EXPECT_FLOAT_EQ(node("a")->Style.FillOpacity, 0.5f) << "the target's own opacity stays";
    EXPECT_EQ(node("b")->Style.DashArray->size(), 2u) << "and so do its dashes";
    EXPECT_EQ(node("source")->Style.Fill.ResourceId, "sky");

    // Sampling again changes nothing and says so.
    Click(50, 50);
    EXPECT_EQ(vm().StatusMessage(), "The selection already paints exactly like the sampled object.");

    // A gradient the document does not define is not copied.
    const svg::SvgNodePtr source = node("source");
    std::shared_ptr<svg::SvgSceneNode> dangling = source->Clone();
    dangling->Style.Fill = svg::SvgPaint::Resource(svg::SvgPaintKind::RadialGradient, std::string("gone"));
    ASSERT_TRUE(session->ReplaceScene(svg::SvgSceneOps::ReplaceNode(session->Scene(), source->NodeId, dangling)));
    Click(50, 50);
    EXPECT_EQ(vm().StatusMessage(), "The sampled paint references \"gone\", which this document does not define.");
    EXPECT_EQ(node("a")->Style.Fill.ResourceId, "sky");
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

// What the shape tools of SVG edit mode say reads in the interface's
// language: a shape added to a scene, a drag too small to draw one, and a
// press on a flat path, which takes no scene shapes.
TEST_F(SvgEditCanvasUiTest, TheSceneShapeToolsSpeakTheInterfacesLanguage) {
    const auto session =
        OpenInSvgEdit("zamo-svg-shape-texts",
                      R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">)svg"
                      R"svg(<rect id="a" x="10" y="10" width="40" height="40" fill="#888888"/>)svg"
                      R"svg(<circle id="b" cx="150" cy="150" r="30" fill="#444444"/></svg>)svg");
    ASSERT_TRUE(session && session->Scene());
    vm().Features().Language().SetCurrentLanguage("de");

    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Rectangle);
    Drag(60, 60, 120, 100);
    EXPECT_EQ(vm().StatusMessage(), "Rechteck hinzugefügt");
    EXPECT_EQ(session->HistoryLabel(), "Draw rectangle");
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Ellipse);
    Click(130, 30);
    EXPECT_EQ(vm().StatusMessage(), "Ziehen Sie, um eine Ellipse zu zeichnen");
    EXPECT_EQ(session->HistoryLabel(), "Draw rectangle") << "nothing was drawn";

    // A new SVG path is flat: its shapes are anchors, not scene objects.
    vm().FindCommand("AcceptSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    const auto tab = test::OpenEmptyTab(*runtime_, 200, 200);
    UseCanvasOf(*tab);
    ASSERT_TRUE(vm().Features().SvgEditFeature().EnterSvgEditMode(-1)) << vm().StatusMessage();
    ASSERT_FALSE(vm().Features().SvgEditFeature().ActiveSvgSession()->Scene());
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Star);
    Click(50, 50);
    EXPECT_EQ(vm().StatusMessage(),
              "Szenenformen werden auf einem Szenenobjekt gezeichnet; diese Form wird als flacher Pfad bearbeitet.");
    vm().Features().Language().SetCurrentLanguage("en");
}

}  // namespace
}  // namespace zamo
