// SVG edit mode in the running window: an SVG file of the public suite is
// opened, the mode entered from the menu, an object picked on the canvas and
// a vector shape's style pasted onto it; accepting makes one undoable step.
// The window's keys, the SVG Editor button and the SVG Objects panel start
// and end the mode; Copy as SVG puts the document's markup on the clipboard.
#include <optional>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <cmath>

#include "app/AppTestEnvironment.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/menus/MenuBuilder.h"
#include "engine/Engine.h"
#include "engine/SvgExchange.h"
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
    Task<bool> open = vm.Features().FilesFeature().OpenDocumentAsync(
        (*fixtures / "structure" / "g" / "deeply-nested-groups.svg").string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return open.IsCompleted(); }, 20000));
    ASSERT_TRUE(open.Result()) << vm.StatusMessage();
    const auto tab = vm.Tabs().FindDocumentForEngine(vm.ActiveEngine().get());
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
    ASSERT_TRUE(vm.Features().SvgEditFeature().IsSvgEditMode()) << vm.StatusMessage();
    const auto session = vm.Features().SvgEditFeature().ActiveSvgSession();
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
    vm.Features().ShapeInspectorFeature().VectorShapeSelectionChanged(0);
    vm.Features().ClipboardFeature().CopyCommand().Execute({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.StatusMessage().rfind("Copied vector shape", 0) == 0; }, 5000))
        << vm.StatusMessage();

    QAction* pasteStyle = window.findChild<QAction*>("EditPasteStyle");
    ASSERT_NE(pasteStyle, nullptr);
    pasteStyle->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(vm.StatusMessage(), "Pasted style onto 1 object");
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
    EXPECT_FALSE(vm.Features().SvgEditFeature().IsSvgEditMode());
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

// The window without the start-up splash, which holds back every key while
// it shows, with the suite's nested groups file open.
class SvgEditModeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
        fixtures_ = test::SvgFixtureDir();
        if (!fixtures_) GTEST_SKIP() << "the SVG suite is not beside the checkout";
        noSplash_.emplace();
        runtime_ = test::StartShownRuntime();
        Task<bool> open = vm().Features().FilesFeature().OpenDocumentAsync(
            (*fixtures_ / "structure" / "g" / "deeply-nested-groups.svg").string());
        ASSERT_TRUE(QTest::qWaitFor([&] { return open.IsCompleted(); }, 20000));
        ASSERT_TRUE(open.Result()) << vm().StatusMessage();
        tab_ = vm().Tabs().FindDocumentForEngine(vm().ActiveEngine().get());
        ASSERT_TRUE(tab_);
        canvas_ = test::CanvasOf(*runtime_, *tab_);
        ASSERT_NE(canvas_, nullptr);
        canvas_->setFocus();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        runtime_.reset();
        noSplash_.reset();
    }
    MainViewModel& vm() { return runtime_->ViewModel(); }
    EngineService& engine() { return *tab_->Engine(); }
    bool InMode() { return vm().Features().SvgEditFeature().IsSvgEditMode(); }
    std::vector<uint8_t> Pixels() { return engine().Engine().GetDocument().Layers.at(0)->Pixels; }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(canvas_, key, modifiers);
        QCoreApplication::processEvents();
    }
    void Click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // A click on the green square, which selects it.
    void PickSquare() {
        const std::optional<PointD> p = canvas_->Controller().Camera().ToScreen(100, 100);
        ASSERT_TRUE(p);
        QTest::mouseClick(canvas_, Qt::LeftButton, Qt::NoModifier,
                          QPoint(static_cast<int>(std::lround(p->X)), static_cast<int>(std::lround(p->Y))));
        QCoreApplication::processEvents();
        ASSERT_EQ(vm().Features().SvgEditFeature().ActiveSvgSession()->SelectedObjects().size(), 1u);
    }

    std::optional<std::filesystem::path> fixtures_;
    std::optional<test::NoSplash> noSplash_;
    std::unique_ptr<ApplicationRuntime> runtime_;
    std::shared_ptr<DocumentViewModel> tab_;
    DocumentCanvas* canvas_ = nullptr;
};

TEST_F(SvgEditModeWindowTest, TheKeysTheEditorButtonAndThePanelsButtonsStartAndEndTheMode) {
    QWidget& window = *runtime_->Window();
    const std::vector<uint8_t> opened = Pixels();
    const int steps = engine().HistoryLen();

    // Ctrl+Shift+E starts the mode and brings the panel with Accept and
    // Discard forward; pressed again it keeps the open edit.
    Key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(InMode()) << vm().StatusMessage();
    auto* accept = window.findChild<QPushButton*>("SvgAcceptSvgEditAccept");
    auto* discard = window.findChild<QPushButton*>("SvgCancelSvgEditDiscard");
    ASSERT_TRUE(accept && discard);
    EXPECT_TRUE(accept->isVisible());
    EXPECT_TRUE(discard->isVisible());
    const auto session = vm().Features().SvgEditFeature().ActiveSvgSession();
    Key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(vm().Features().SvgEditFeature().ActiveSvgSession(), session);

    // Shift+Right moves the picked square; Ctrl+Z waits for the edit.
    PickSquare();
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NE(Pixels(), opened);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(vm().StatusMessage(), "Commit or discard the SVG edit before you undo");
    EXPECT_EQ(engine().HistoryLen(), steps);
    EXPECT_TRUE(InMode());

    // Escape lets go of the square first, then of the whole edit.
    Key(Qt::Key_Escape);
    EXPECT_EQ(vm().StatusMessage(), "Selection cleared");
    EXPECT_TRUE(InMode());
    // The moved square is an unsaved edit: the second Escape asks first.
    Key(Qt::Key_Escape);
    QWidget* question = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->findChild<QPushButton*>("YesButton")) question = top;
            return question != nullptr;
        },
        20000));
    EXPECT_TRUE(InMode());
    question->findChild<QPushButton*>("YesButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !InMode(); }, 20000));
    EXPECT_EQ(vm().StatusMessage(), "SVG edit cancelled");
    EXPECT_EQ(Pixels(), opened);

    // The SVG Editor button starts it; Discard ends it untouched.
    auto* editor = window.findChild<QAbstractButton*>("SvgEditorEntryButton");
    ASSERT_NE(editor, nullptr);
    Click(editor);
    ASSERT_TRUE(InMode());
    Click(discard);
    EXPECT_EQ(vm().StatusMessage(), "SVG edit cancelled");
    EXPECT_FALSE(InMode());

    // An edit accepted from the panel is one step.
    Click(editor);
    ASSERT_TRUE(InMode());
    PickSquare();
    Key(Qt::Key_Left, Qt::ShiftModifier);
    QApplication::setActiveWindow(&window);
    canvas_->setFocus();
    Click(accept);
    EXPECT_EQ(vm().StatusMessage(), "SVG path committed");
    EXPECT_FALSE(InMode());
    EXPECT_EQ(engine().HistoryLen(), steps + 1);
    EXPECT_NE(Pixels(), opened);
    // The button went with its panel, and the keys with it came home to the
    // canvas, not to the next box in the panels: Ctrl+Z undoes the edit.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), canvas_);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(Pixels(), opened) << "undone";

    // Enter on the canvas ends an edit too.
    Click(editor);
    ASSERT_TRUE(InMode());
    canvas_->setFocus();
    Key(Qt::Key_Return);
    EXPECT_EQ(vm().StatusMessage(), "SVG edit closed with no changes");
    EXPECT_FALSE(InMode());
}

// The open edit holds its layer's shapes and the image's geometry: Layer >
// Rasterize, Edit > Cut and Paste into its layer, and Image > Rotate, Flip,
// Crop, Trim and Reveal All wait for it, so the edit is neither lost nor left behind a history step
// that no longer matches; accepting then makes one step that undoes to the
// file as opened.
TEST_F(SvgEditModeWindowTest, LayerAndImageChangesWaitForTheOpenEdit) {
    QWidget& window = *runtime_->Window();
    const std::vector<uint8_t> opened = Pixels();
    const int steps = engine().HistoryLen();
    Key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(InMode()) << vm().StatusMessage();
    PickSquare();
    Key(Qt::Key_Right, Qt::ShiftModifier);
    const std::vector<uint8_t> moved = Pixels();
    ASSERT_NE(moved, opened);
    const uint64_t layer = engine().Engine().GetDocument().Layers.at(0)->Id;
    // The edited shape on the clipboard, and a part of the canvas selected.
    test::FindMenuAction(&window, "Ui.Copy")->trigger();
    engine().SelectRectangle(20, 20, 120, 120, SelectionMode::Replace);
    QCoreApplication::processEvents();
    const struct {
        const char* Entry;
        const char* Refusal;
    } cases[] = {
        {"Ui.RasterizeLayer", "Commit or discard the SVG edit before you rasterize a layer"},
        {"Ui.Cut", "Commit or discard the SVG edit before you cut a shape"},
        {"Ui.Paste", "Commit or discard the SVG edit before you paste into the edited layer"},
        {"Ui.FlipHorizontal", "Commit or discard the SVG edit before you rotate or flip the image"},
        {"Ui.Rotate90CW", "Commit or discard the SVG edit before you rotate or flip the image"},
        {"Ui.CropToSelection", "Commit or discard the SVG edit before you crop the image"},
        {"Ui.Trim", "Commit or discard the SVG edit before you crop the image"},
        {"Ui.RevealAll", "Commit or discard the SVG edit before you change the canvas size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Entry);
        QAction* entry = test::FindMenuAction(&window, c.Entry);
        ASSERT_NE(entry, nullptr);
        vm().SetStatusMessage("");
        entry->trigger();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(vm().StatusMessage(), c.Refusal);
        EXPECT_TRUE(InMode());
        EXPECT_EQ(engine().HistoryLen(), steps);
        const Layer* kept = engine().Engine().GetDocument().GetLayerById(layer);
        ASSERT_NE(kept, nullptr);
        const auto* data = std::get_if<VectorData>(&kept->Data);
        ASSERT_NE(data, nullptr) << "still a vector layer";
        EXPECT_EQ(data->Shapes.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<SvgShape>(data->Shapes.at(0)));
        EXPECT_EQ(Pixels(), moved);
    }
    vm().FindCommand("AcceptSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().StatusMessage(), "SVG path committed");
    EXPECT_EQ(engine().HistoryLen(), steps + 1);
    EXPECT_EQ(Pixels(), moved);
    test::FindMenuAction(&window, "Ui.Undo")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Pixels(), opened);
}

TEST_F(SvgEditModeWindowTest, CopyAsSvgPutsTheDocumentsMarkupOnTheClipboard) {
    // As the program's entry does.
    SvgExchange::Install();
    QAction* copy = test::FindMenuAction(runtime_->Window(), "Ui.CopyAsSVG");
    ASSERT_NE(copy, nullptr);
    QGuiApplication::clipboard()->clear();
    copy->trigger();
    QCoreApplication::processEvents();
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    ASSERT_NE(text.find("<svg"), std::string::npos) << vm().StatusMessage();
    EXPECT_NE(text.find("</svg>"), std::string::npos);
    const size_t elements = ClipboardViewModel::CountSvgElements(text);
    EXPECT_GT(elements, 0u);
    EXPECT_EQ(vm().StatusMessage().rfind("Copied SVG to clipboard (" + std::to_string(elements) + " elements", 0), 0u)
        << vm().StatusMessage();
}

}  // namespace
}  // namespace zamo
