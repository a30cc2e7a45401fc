#include <QComboBox>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/RuntimeCanvasTestSupport.h"
#include "app/main/WorkspaceChrome.h"
#include "app/tools/QuickOptionsToolbar.h"
#include "engine/Engine.h"
#include "shell/canvas/CropController.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/main/MainViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

using Frame = std::array<float, 4>;

float Ratio(const Frame& f) { return (f[2] - f[0]) / (f[3] - f[1]); }

// The crop tool's options on the real window over its 120 x 80 document,
// shown at twice its size with its corner on a whole control point, so that
// whole document points are pressed exactly.
class CropOptionsTest : public test::KeyedRuntimeCanvasTest {
protected:
    void SetUp() override {
        test::KeyedRuntimeCanvasTest::SetUp();
        if (IsSkipped()) return;
        ResetRatio();
        vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Crop);
        canvas->grab();
        CanvasCamera& camera = canvas->Controller().Camera();
        camera.SetPhysicalZoomAt({canvas->width() / 2.0, canvas->height() / 2.0}, 2, CanvasCameraMode::Manual);
        const PointD corner = *camera.ToScreen(0, 0);
        camera.PanBy(std::round(corner.X) - corner.X, std::round(corner.Y) - corner.Y);
        QCoreApplication::processEvents();
        const PointD placed = *camera.ToScreen(0, 0);
        ASSERT_EQ(placed.X, std::round(placed.X));
        ASSERT_EQ(placed.Y, std::round(placed.Y));
        ASSERT_EQ(camera.LogicalScale(), 2.0);
    }
    // The ratio is kept with the preferences, which the whole test process
    // shares: each test starts, and leaves the next, from the defaults.
    void TearDown() override {
        if (runtime) ResetRatio();
        test::KeyedRuntimeCanvasTest::TearDown();
    }
    void ResetRatio() {
        CropSettingsViewModel& crop = vm().Features().ToolSettingsFeature().Crop();
        crop.SetCropRatio("Free");
        crop.SetCropRatioWidth(7);
        crop.SetCropRatioHeight(5);
        crop.SetCropRatioSwapped(false);
    }
    template <class T>
    T* Control(const char* name) {
        T* control = runtime->Window()->Chrome()->Toolbar()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // The ratio chosen in the options' box, as a user picks an item.
    void ChooseRatio(const char* value) {
        auto* box = Control<QComboBox>("OptionsBarCropRatio");
        const int index = box->findData(QString::fromLatin1(value));
        ASSERT_GE(index, 0) << value;
        box->setCurrentIndex(index);
    }
    void SetSwapped(bool swapped) {
        auto* swap = Control<QToolButton>("OptionsBarCropSwapRatio");
        if (swap->isChecked() != swapped) QTest::mouseClick(swap, Qt::LeftButton);
        ASSERT_EQ(vm().Features().ToolSettingsFeature().Crop().CropRatioSwapped(), swapped);
    }
    // A left-button drag between document points, through two moves.
    void DragDoc(float x0, float y0, float x1, float y1, Qt::KeyboardModifiers m = Qt::NoModifier) {
        const QPoint from = OnScreen(x0, y0), to = OnScreen(x1, y1);
        QTest::mousePress(canvas, Qt::LeftButton, m, from);
        for (const QPoint at : {(from + to) / 2, to}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(at), canvas->mapToGlobal(QPointF(at)), Qt::NoButton,
                             Qt::LeftButton, m);
            QApplication::sendEvent(canvas, &move);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, m, to);
    }
    Frame Rect() { return canvas->Controller().Crop().CropRectangle(); }
    bool Pending() { return canvas->Controller().Crop().IsCropPending(); }
    void Escape() {
        FocusCanvas();
        QTest::keyClick(canvas, Qt::Key_Escape);
        ASSERT_FALSE(Pending());
    }
    void Enter() {
        FocusCanvas();
        QTest::keyClick(canvas, Qt::Key_Return);
    }
    std::pair<int32_t, int32_t> CanvasSize() { return engine().Engine().GetCanvasSize(); }
    const Layer& Background() { return *engine().Engine().GetDocument().Layers[0]; }
    // Every pixel of the document from colour(x, y).
    template <class Colour>
    void Paint(Colour colour) {
        EditDocument(engine(), [&](Engine& e) {
            Layer& layer = *e.MutableDocument().Layers[0];
            for (int32_t y = 0; y < int32_t(layer.Height); ++y)
                for (int32_t x = 0; x < int32_t(layer.Width); ++x) layer.SetPixel(x, y, colour(x, y));
        });
    }
};

// Each ratio keeps its shape on a new rectangle and on every handle: a
// corner scales from the opposite corner, an edge grows the other side
// about the centre line. Choosing a ratio reshapes a pending rectangle.
TEST_F(CropOptionsTest, EveryRatioKeepsItsShapeOnNewAndResizedRectangles) {
    auto* width = Control<QSpinBox>("OptionsBarCropRatioWidth");
    auto* height = Control<QSpinBox>("OptionsBarCropRatioHeight");
    EXPECT_FALSE(width->isVisible()) << "the custom pair shows only for Custom";

    DragDoc(30, 20, 90, 35);
    ASSERT_TRUE(Pending());
    ChooseRatio("1:1");
    const Frame refit = Rect();
    EXPECT_NEAR(Ratio(refit), 1.0f, 1e-3f) << "the pending rectangle takes the ratio chosen";
    EXPECT_NEAR((refit[0] + refit[2]) / 2, 60, 0.01f) << "about its centre";
    EXPECT_NEAR((refit[2] - refit[0]) * (refit[3] - refit[1]), 60 * 15, 0.5f) << "with its area";
    Escape();

    const struct {
        const char* Choice;
        bool Swapped;
        float Expected;
    } ratios[] = {
        {"1:1", false, 1.0f},
        {"4:3", false, 4 / 3.0f},
        {"3:2", true, 2 / 3.0f},
        {"16:9", false, 16 / 9.0f},
        {"5:4", true, 4 / 5.0f},
        {"Original", false, 1.5f},
        {"Original", true, 80 / 120.0f},
        {"Custom", false, 3 / 4.0f},
    };
    enum class Fixed { OppositeCorner, CentreLine };
    const struct {
        CropHandle Handle;
        float X, Y;  // where the handle lies across the rectangle
        float Dx, Dy;
        Fixed Keeps;
    } handles[] = {
        {CropHandle::BottomRight, 1, 1, -6, -3, Fixed::OppositeCorner},
        {CropHandle::TopLeft, 0, 0, 5, 2, Fixed::OppositeCorner},
        {CropHandle::TopRight, 1, 0, -5, 4, Fixed::OppositeCorner},
        {CropHandle::BottomLeft, 0, 1, 4, -2, Fixed::OppositeCorner},
        {CropHandle::Right, 1, 0.5f, -6, 0, Fixed::CentreLine},
        {CropHandle::Left, 0, 0.5f, 5, 0, Fixed::CentreLine},
        {CropHandle::Top, 0.5f, 0, 0, 4, Fixed::CentreLine},
        {CropHandle::Bottom, 0.5f, 1, 0, -4, Fixed::CentreLine},
    };
    for (const auto& r : ratios) {
        SCOPED_TRACE(std::string(r.Choice) + (r.Swapped ? " swapped" : ""));
        ChooseRatio(r.Choice);
        SetSwapped(r.Swapped);
        if (std::string(r.Choice) == "Custom") {
            EXPECT_TRUE(width->isVisible() && height->isVisible());
            width->setValue(3);
            height->setValue(4);
        }
        for (const auto& h : handles) {
            SCOPED_TRACE(int(h.Handle));
            DragDoc(40, 20, 70, 30);
            const Frame made = Rect();
            EXPECT_NEAR(Ratio(made), r.Expected, 1e-3f) << "a new rectangle";
            EXPECT_EQ((std::pair{made[0], made[1]}), (std::pair{40.0f, 20.0f})) << "from where the drag began";
            const float hx = made[0] + (made[2] - made[0]) * h.X, hy = made[1] + (made[3] - made[1]) * h.Y;
            DragDoc(hx, hy, hx + h.Dx, hy + h.Dy);
            const Frame resized = Rect();
            EXPECT_NEAR(Ratio(resized), r.Expected, 1e-3f);
            EXPECT_NE(resized, made) << "the handle resized it";
            if (h.Keeps == Fixed::OppositeCorner) {
                EXPECT_EQ(resized[h.X ? 0 : 2], made[h.X ? 0 : 2]);
                EXPECT_EQ(resized[h.Y ? 1 : 3], made[h.Y ? 1 : 3]);
            } else if (h.X == 0.5f) {
                EXPECT_NEAR(resized[0] + resized[2], made[0] + made[2], 1e-3f) << "centred on the upright line";
                EXPECT_EQ(resized[h.Y ? 1 : 3], made[h.Y ? 1 : 3]) << "the opposite edge stays";
            } else {
                EXPECT_NEAR(resized[1] + resized[3], made[1] + made[3], 1e-3f) << "centred on the level line";
                EXPECT_EQ(resized[h.X ? 0 : 2], made[h.X ? 0 : 2]) << "the opposite edge stays";
            }
            Escape();
        }
    }
}

// With a ratio the rectangle, however far it is dragged, resized or moved,
// stays on the canvas at its shape; the crop takes exactly its pixels.
TEST_F(CropOptionsTest, ARatioRectangleStaysOnTheCanvasAndCropsItsPixels) {
    Paint([](int32_t x, int32_t y) { return Rgba{uint8_t(x * 2), uint8_t(y * 3), 7, 255}; });
    ChooseRatio("1:1");
    // Dragged past the bottom right corner from 20 pixels inside the right
    // edge: the square the canvas holds there.
    DragDoc(100, 20, 200, 150);
    EXPECT_EQ(Rect(), (Frame{100, 20, 120, 40}));
    // A corner dragged far out is held by the nearer edge.
    Escape();
    DragDoc(20, 20, 60, 60);
    ASSERT_EQ(Rect(), (Frame{20, 20, 60, 60}));
    DragDoc(60, 60, 300, 300);
    EXPECT_EQ(Rect(), (Frame{20, 20, 80, 80}));
    // An edge grows the sides alike about its centre line, which the top and
    // bottom edges then hold.
    Escape();
    DragDoc(10, 20, 50, 60);
    ASSERT_EQ(Rect(), (Frame{10, 20, 50, 60}));
    DragDoc(50, 40, 200, 40);
    EXPECT_EQ(Rect(), (Frame{10, 0, 90, 80}));
    // Moved from inside beyond the right edge: it stops there.
    DragDoc(40, 40, 200, 60);
    EXPECT_EQ(Rect(), (Frame{40, 0, 120, 80}));

    const int history = engine().HistoryLen();
    QTest::mouseClick(Control<QToolButton>("ConfirmCropCommand"), Qt::LeftButton);
    EXPECT_EQ(CanvasSize(), (std::pair<int32_t, int32_t>{80, 80}));
    EXPECT_EQ(engine().HistoryLen(), history + 1);
    EXPECT_EQ(Background().GetPixel(0, 0), (Rgba{80, 0, 7, 255}));
    EXPECT_EQ(Background().GetPixel(79, 79), (Rgba{238, 237, 7, 255}));
}

// In Free, Shift makes a new rectangle square and keeps a resized one's
// shape; without it the handles change the shape as before.
TEST_F(CropOptionsTest, ShiftInFreeKeepsTheRectanglesShape) {
    ASSERT_EQ(vm().Features().ToolSettingsFeature().Crop().CropRatio(), "Free");
    DragDoc(10, 10, 50, 30, Qt::ShiftModifier);
    EXPECT_EQ(Rect(), (Frame{10, 10, 50, 50}));
    Escape();
    DragDoc(10, 10, 50, 30);
    ASSERT_EQ(Rect(), (Frame{10, 10, 50, 30}));
    DragDoc(50, 20, 70, 20, Qt::ShiftModifier);
    EXPECT_NEAR(Ratio(Rect()), 2.0f, 1e-4f);
    EXPECT_EQ(Rect()[2], 70.0f);
    DragDoc(70, 20, 90, 20);
    EXPECT_EQ(Rect()[2], 90.0f);
    EXPECT_EQ(Rect()[3] - Rect()[1], 30.0f) << "free again: only the width changed";
}

// Choosing the crop tool over a selection with a ratio chosen starts from
// the largest rectangle of that ratio centred in the selection's bounds,
// and Enter crops exactly that; free keeps the bounds as they are.
TEST_F(CropOptionsTest, ACropFromASelectionTakesTheChosenRatio) {
    const struct {
        const char* Choice;
        bool Swapped;
        int32_t X0, Y0, X1, Y1;  // the selection, last pixels included
        Frame Expected;
    } cases[] = {
        {"1:1", false, 10, 20, 69, 49, {25, 20, 55, 50}},   {"16:9", false, 0, 0, 31, 79, {0, 31, 32, 49}},
        {"3:2", true, 100, 0, 119, 79, {100, 25, 120, 55}}, {"Original", false, 60, 40, 119, 79, {60, 40, 120, 80}},
        {"Free", false, 10, 20, 69, 49, {10, 20, 70, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Choice) + (c.Swapped ? " swapped" : ""));
        ChooseRatio(c.Choice);
        SetSwapped(c.Swapped);
        MutableEngine(engine()).Selection().CreateSelectionRect(c.X0, c.Y0, c.X1, c.Y1, SelectionMode::Replace);
        vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
        vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Crop);
        ASSERT_TRUE(Pending());
        const Frame rect = Rect();
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(rect[i], c.Expected[i], 1e-3f) << i;

        Enter();
        EXPECT_EQ(CanvasSize(),
                  (std::pair{int32_t(c.Expected[2] - c.Expected[0]), int32_t(c.Expected[3] - c.Expected[1])}));
        engine().Undo();
        ASSERT_EQ(CanvasSize(), (std::pair<int32_t, int32_t>{120, 80}));
    }
}

// A horizon drawn in straighten mode turns the photograph level (a steep
// line, upright) as one entry; the crop left pending is the largest
// rectangle of the ratio (free: the photograph's) that the turned image
// fills, so the cropped result has no empty corner.
TEST_F(CropOptionsTest, AStraightenedHorizonComesOutLevelWithNoEmptyCorners) {
    const struct {
        const char* Choice;
        float Expected;
        bool Upright;
        // A dark band three pixels wide from (x0, y0) to (x1, y1) on white.
        float X0, Y0, X1, Y1;
    } cases[] = {
        {"Free", 1.5f, false, 10, 30, 110, 50},
        {"1:1", 1.0f, false, 10, 30, 110, 50},
        {"Free", 1.5f, true, 60, 5, 67, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Choice) + (c.Upright ? " upright" : " level"));
        ChooseRatio(c.Choice);
        Paint([&](int32_t x, int32_t y) {
            const float off = c.Upright ? x - (c.X0 + (y - c.Y0) * (c.X1 - c.X0) / (c.Y1 - c.Y0))
                                        : y - (c.Y0 + (x - c.X0) * (c.Y1 - c.Y0) / (c.X1 - c.X0));
            return std::fabs(off) <= 1.5f ? Rgba{20, 20, 20, 255} : Rgba{255, 255, 255, 255};
        });
        const int32_t at = engine().HistoryCurrent();
        auto* straighten = Control<QToolButton>("OptionsBarCropStraighten");
        QTest::mouseClick(straighten, Qt::LeftButton);
        ASSERT_TRUE(vm().Features().ToolSettingsFeature().Crop().CropStraighten());
        DragDoc(c.X0, c.Y0, c.X1, c.Y1);
        EXPECT_EQ(engine().HistoryCurrent(), at + 1) << "the straighten is one entry";
        EXPECT_EQ(engine().HistoryDescription(at + 1), "Straighten");
        EXPECT_FALSE(straighten->isChecked()) << "the mode ends with the straighten";
        const double turn = c.Upright ? std::atan2(c.X1 - c.X0, c.Y1 - c.Y0) : std::atan2(c.Y1 - c.Y0, c.X1 - c.X0);
        EXPECT_EQ(CanvasSize(),
                  (std::pair<int32_t, int32_t>{int32_t(std::ceil(120 * std::cos(turn) + 80 * std::sin(turn))),
                                               int32_t(std::ceil(120 * std::sin(turn) + 80 * std::cos(turn)))}));
        ASSERT_TRUE(Pending());
        EXPECT_NEAR(Ratio(Rect()), c.Expected, 0.05f);

        Enter();
        EXPECT_FALSE(Pending());
        EXPECT_EQ(engine().HistoryCurrent(), at + 2) << "and the crop another";
        EXPECT_EQ(engine().HistoryDescription(at + 2), "Crop");
        const auto [w, h] = CanvasSize();
        EXPECT_EQ(w, int32_t(Rect()[2] - Rect()[0]));
        const Layer& layer = Background();
        int32_t transparent = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) transparent += layer.GetPixel(x, y)[3] != 255;
        EXPECT_EQ(transparent, 0);
        // Across the band, its darkest pixel lies at the same place all along.
        const int32_t along = c.Upright ? h : w, across = c.Upright ? w : h;
        const auto red = [&](int32_t a, int32_t b) {
            return c.Upright ? layer.GetPixel(b, a)[0] : layer.GetPixel(a, b)[0];
        };
        std::vector<int32_t> places;
        for (int32_t a = 0; a < along; ++a) {
            int32_t darkest = 0;
            for (int32_t b = 1; b < across; ++b)
                if (red(a, b) < red(a, darkest)) darkest = b;
            if (red(a, darkest) < 100) places.push_back(darkest);
        }
        ASSERT_GT(places.size(), size_t(along) * 3 / 4) << "the band crosses the crop";
        const auto [low, high] = std::ranges::minmax(places);
        EXPECT_LE(high - low, 1) << (c.Upright ? "upright" : "level");

        engine().Undo();
        engine().Undo();
        EXPECT_EQ(CanvasSize(), (std::pair<int32_t, int32_t>{120, 80}));
    }
}

// A straighten turns a text with the photograph and keeps it text: its angle
// turns with its pixels, and laid out again from its data (as any edit of it
// does) it lies on them. It was kept as its pixels, so it could no longer be
// edited, though its data can say the turn.
TEST_F(CropOptionsTest, AStraightenKeepsATextEditableAndTurnsItWithThePhotograph) {
    Paint([](int32_t, int32_t) { return Rgba{255, 255, 255, 255}; });
    Engine& e = MutableEngine(tab->Engine());
    const uint64_t id = e.LayerList().AddTextLayer("Title");
    TextData data = *e.Text().GetTextLayerData(id);
    data.Text = "Hi";
    data.Size = 20;
    data.Color = {0, 0, 0, 255};
    data.X = 40;
    data.Y = 30;
    ASSERT_TRUE(e.Text().UpdateTextLayerData(id, data, false));
    engine().RefreshComposite();
    const int32_t at = engine().HistoryCurrent();
    vm().Features().ToolSettingsFeature().Crop().SetCropStraighten(true);
    DragDoc(10, 30, 110, 50);
    ASSERT_EQ(engine().HistoryCurrent(), at + 1);
    const Layer& text = *engine().Engine().GetDocument().GetLayerById(id);
    ASSERT_EQ(text.Type, LayerType::Text);
    const TextData& turned = std::get<TextData>(text.Data);
    EXPECT_TRUE(turned.IsEditable);
    EXPECT_NEAR(turned.Angle, -std::atan2(20.0, 100.0) * 180 / std::numbers::pi, 1e-3);
    const auto [w, h] = CanvasSize();
    const std::array<int, 4> shown = test::InkBox(text, w, h);
    ASSERT_LT(shown[0], shown[2]) << "the text shows on the canvas";
    ASSERT_TRUE(e.Text().UpdateTextLayerData(id, turned, false));
    const std::array<int, 4> laidOut = test::InkBox(*engine().Engine().GetDocument().GetLayerById(id), w, h);
    for (int edge = 0; edge < 4; ++edge) EXPECT_NEAR(laidOut[edge], shown[edge], 1) << "edge " << edge;
    Escape();
    engine().Undo();
    EXPECT_FLOAT_EQ(std::get<TextData>(engine().Engine().GetDocument().GetLayerById(id)->Data).Angle, 0);
}

// The canvas a straighten grows is shown whole afterwards, whether the view
// was zoomed by hand or already fitted to the smaller canvas.
TEST_F(CropOptionsTest, TheViewRefitsTheCanvasAStraightenGrew) {
    ViewViewModel& view = vm().Features().ViewFeature();
    const CanvasCamera& camera = canvas->Controller().Camera();
    const auto fitted = [&] {
        canvas->grab();
        const auto [w, h] = CanvasSize();
        const double shown = camera.Zoom() * camera.FitScale();
        return std::abs(std::max(w * shown / canvas->width(), h * shown / canvas->height()) - 1) < 1e-6;
    };
    for (const bool fitFirst : {false, true}) {
        SCOPED_TRACE(fitFirst ? "fitted first" : "zoomed by hand");
        if (fitFirst) {
            view.ZoomFitCommand().Execute(CommandParameter{});
            ASSERT_TRUE(fitted());
        } else {
            ASSERT_EQ(camera.ZoomMode(), CanvasCameraMode::Manual);
        }
        vm().Features().ToolSettingsFeature().Crop().SetCropStraighten(true);
        DragDoc(10, 30, 110, 50);
        ASSERT_GT(CanvasSize().second, 80) << "the turn grew the canvas";
        EXPECT_EQ(view.CanvasZoomMode(), CanvasCameraMode::Fit);
        EXPECT_EQ(camera.ZoomMode(), CanvasCameraMode::Fit);
        EXPECT_TRUE(fitted()) << "at zoom " << camera.Zoom();
        Escape();
        engine().Undo();
        ASSERT_EQ(CanvasSize(), (std::pair<int32_t, int32_t>{120, 80}));
    }
}

// A short stroke is no horizon and a lost grab drops the line: nothing
// turns.
TEST_F(CropOptionsTest, NoHorizonNoTurn) {
    const int history = engine().HistoryLen();
    vm().Features().ToolSettingsFeature().Crop().SetCropStraighten(true);
    DragDoc(10, 10, 12, 11);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, OnScreen(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(OnScreen(80, 30)), canvas->mapToGlobal(QPointF(OnScreen(80, 30))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    ASSERT_TRUE(canvas->Controller().Crop().StraightenLine());
    QEvent ungrab(QEvent::UngrabMouse);
    QApplication::sendEvent(canvas, &ungrab);
    EXPECT_FALSE(canvas->Controller().Crop().StraightenLine());
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, OnScreen(80, 30));
    EXPECT_EQ(engine().HistoryLen(), history);
    EXPECT_EQ(CanvasSize(), (std::pair<int32_t, int32_t>{120, 80}));
    EXPECT_FALSE(Pending());
}

}  // namespace
}  // namespace zamo
