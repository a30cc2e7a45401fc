#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/QtTestApplication.h"
#include "app/canvas/CanvasView.h"
#include "app/canvas/GuideInteractionController.h"
#include "app/canvas/RulerControl.h"
#include "app/main/WorkspaceHost.h"
#include "engine/Engine.h"
#include "shell/canvas/GuideEditing.h"
#include "shell/canvas/RulerGeometry.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {
namespace {

constexpr DocumentGuide H(double p) { return {p, GuideDirection::Horizontal}; }
constexpr DocumentGuide V(double p) { return {p, GuideDirection::Vertical}; }

bool IsInk(QColor c) { return c.red() < 0x80 && c.green() < 0x80 && c.blue() < 0x80; }
bool IsBackground(QColor c) { return c == QColor(0xE5, 0xE5, 0xE5); }

// A 1000 x 500 document in a document view with both rulers and the guide
// controller, as a document tab builds it.
class RulerGuideTest : public ::testing::Test {
protected:
    RulerGuideTest() {
        QtTestApplication::Ensure();
        SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
        I18nService::Instance().Initialize("en");
        viewModel = std::make_unique<MainViewModel>();
        viewModel->Features().ViewFeature().Aids().SetRulersEnabled(true);
        viewModel->Features().ViewFeature().Aids().SetGuidesEnabled(true);
        viewModel->Features().ViewFeature().Aids().SetSnapEnabled(true);
        service = std::make_unique<EngineService>(ui, 1000, 500);
        view = std::make_unique<DocumentView>(*viewModel);
        canvas = new CanvasView(ui);
        canvas->SetEngine(service.get());
        view->SetCanvas(canvas);
        horizontal = new RulerControl(Qt::Horizontal);
        vertical = new RulerControl(Qt::Vertical);
        view->SetRulers(horizontal, vertical);
        horizontal->setCanvas(canvas);
        vertical->setCanvas(canvas);
        guides = new GuideInteractionController(viewModel->Features().ViewFeature(), canvas, horizontal, vertical,
                                                view.get());
        view->resize(622, 422);
        view->show();
        QCoreApplication::processEvents();
        canvas->grab();  // the first frame fits
    }

    // Document zoom `zoom`, panned towards the document's top-left corner
    // (as far as the camera lets it go).
    void ShowAt(double zoom) {
        CanvasCamera& camera = canvas->Controller().Camera();
        camera.SetPhysicalZoomAt({0, 0}, zoom, CanvasCameraMode::Manual);
        canvas->grab();
        camera.PanBy(40 - camera.PanX(), 30 - camera.PanY());
        canvas->grab();
    }
    double PanX() const { return canvas->Controller().Camera().PanX(); }
    double PanY() const { return canvas->Controller().Camera().PanY(); }
    double Scale() const { return canvas->Controller().Camera().Zoom() * canvas->Controller().Camera().FitScale(); }
    // Canvas point of a document point.
    QPoint OnCanvas(double x, double y) const {
        const CanvasCamera& c = canvas->Controller().Camera();
        return QPoint(qRound(x * Scale() + c.PanX()), qRound(y * Scale() + c.PanY()));
    }
    QPoint From(QWidget* target, QPoint canvasPoint) const {
        return target->mapFromGlobal(canvas->mapToGlobal(canvasPoint));
    }
    std::vector<DocumentGuide> Guides() const {
        const auto& g = service->Engine().GetDocument().Guides;
        return g ? g->Guides : std::vector<DocumentGuide>{};
    }
    std::string TopHistory() const { return service->HistoryDescription(service->HistoryCurrent()); }

    // Presses on `pressOn` at its point, moves through canvas points (sent to
    // `pressOn`, which holds the implicit grab) and releases at the last one.
    void Drag(QWidget* pressOn, QPoint press, std::vector<QPoint> canvasPoints, QWidget* releaseOver = nullptr,
              QPoint releaseAt = {}) {
        QTest::mousePress(pressOn, Qt::LeftButton, {}, press);
        for (QPoint p : canvasPoints) QTest::mouseMove(pressOn, From(pressOn, p));
        const QPoint release = releaseOver ? pressOn->mapFromGlobal(releaseOver->mapToGlobal(releaseAt))
                                           : (canvasPoints.empty() ? press : From(pressOn, canvasPoints.back()));
        if (releaseOver) QTest::mouseMove(pressOn, release);
        QTest::mouseRelease(pressOn, Qt::LeftButton, {}, release);
    }

    ManualUiDispatcher ui;
    std::unique_ptr<MainViewModel> viewModel;
    std::unique_ptr<EngineService> service;
    std::unique_ptr<DocumentView> view;
    CanvasView* canvas = nullptr;
    RulerControl* horizontal = nullptr;
    RulerControl* vertical = nullptr;
    GuideInteractionController* guides = nullptr;
};

TEST_F(RulerGuideTest, RulersDrawTicksAndLabelsWhereTheCanvasShowsTheDocument) {
    for (double zoom : {0.25, 1.0, 8.0}) {
        ShowAt(zoom);
        ASSERT_NEAR(horizontal->ViewportScale(), zoom, 1e-9) << zoom;
        EXPECT_EQ(horizontal->ViewportPanX(), PanX());
        EXPECT_EQ(vertical->ViewportPanY(), PanY());
        const int px = static_cast<int>(RulerGeometry::PixelCentre(PanX()));
        const int py = static_cast<int>(RulerGeometry::PixelCentre(PanY()));
        const QImage top = horizontal->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage left = vertical->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto ticks = RulerGeometry::BuildTicks(zoom, PanX(), top.width(), 1000);
        const double major = RulerGeometry::SelectMajorStep(zoom, 1000);
        EXPECT_EQ(major, zoom == 0.25 ? 500 : zoom == 1 ? 100 : 10);
        ASSERT_FALSE(ticks.empty());
        int majors = 0;
        for (const RulerTick& t : ticks) {
            const int x = static_cast<int>(RulerGeometry::PixelCentre(t.PositionDip));
            if (x >= top.width()) continue;
            // Every tick hangs from the canvas side; only the origin crosses the ruler.
            EXPECT_TRUE(IsInk(top.pixelColor(x, 19))) << zoom << " tick " << t.DocumentValue;
            if (t.DocumentValue == 0) {
                EXPECT_TRUE(IsInk(top.pixelColor(x, 2))) << zoom;
            }
            if (t.IsMajor) ++majors;
        }
        EXPECT_GE(majors, 2) << zoom;
        // The origin tick sits at the pan; left of it lies no tick at all.
        EXPECT_TRUE(IsInk(top.pixelColor(px, 19))) << zoom;
        for (int x = 0; x < px - 1; ++x) EXPECT_TRUE(IsBackground(top.pixelColor(x, 19))) << zoom << " x " << x;
        EXPECT_TRUE(IsInk(left.pixelColor(19, py))) << zoom;
        EXPECT_TRUE(IsInk(left.pixelColor(2, py))) << zoom;
        // The first labelled tick after the origin has ink just right of it in the label band.
        const double firstLabel = major * zoom + PanX();
        bool labelInk = false;
        for (int x = static_cast<int>(firstLabel) + 2; x < static_cast<int>(firstLabel) + 14; ++x)
            for (int y = 1; y < 12; ++y) labelInk = labelInk || IsInk(top.pixelColor(x, y));
        EXPECT_TRUE(labelInk) << zoom;
        // The border on the canvas side.
        EXPECT_EQ(top.pixelColor(5, 21), QColor(0xA0, 0xA0, 0xA0));
        EXPECT_EQ(left.pixelColor(21, 5), QColor(0xA0, 0xA0, 0xA0));
    }
    // At zoom 1 minors every 20 px lie between the majors; midway between two minors is blank.
    ShowAt(1);
    const QImage top = horizontal->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int px = static_cast<int>(RulerGeometry::PixelCentre(PanX()));
    EXPECT_TRUE(IsInk(top.pixelColor(px + 20, 19)));
    EXPECT_FALSE(IsInk(top.pixelColor(px + 20, 15)));  // a minor is 4 long, a major 7
    EXPECT_TRUE(IsInk(top.pixelColor(px + 100, 15)));
    EXPECT_TRUE(IsBackground(top.pixelColor(px + 10, 19)));
    // The origin tick carries no label.
    for (int x = px + 2; x < px + 16; ++x)
        for (int y = 1; y < 12; ++y) EXPECT_TRUE(IsBackground(top.pixelColor(x, y))) << x << "," << y;
}

TEST_F(RulerGuideTest, ThePointerMarkerFollowsThePointerOverTheCanvas) {
    ShowAt(1);
    QTest::mouseMove(canvas, QPoint(333, 100));
    ASSERT_TRUE(horizontal->pointerInCanvas());
    const QImage top = horizontal->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(top.pixelColor(333, 3), QColor(0x3B, 0x6C, 0xD9));
    const QImage left = vertical->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(left.pixelColor(3, 100), QColor(0x3B, 0x6C, 0xD9));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas, &leave);
    EXPECT_FALSE(horizontal->pointerInCanvas());
    // The pointer goes back to the screen's corner, where the next test's
    // window does not take it for a hover.
    QCursor::setPos(0, 0);
}

TEST_F(RulerGuideTest, GuidesDrawnOutMovedAndDroppedBackAreOneHistoryStepEach) {
    ShowAt(1);
    const int32_t base = service->HistoryLen();
    // Out of the top ruler and back onto it: nothing is left, no step.
    Drag(horizontal, QPoint(200, 10), {OnCanvas(100, 120)}, horizontal, QPoint(200, 10));
    EXPECT_TRUE(Guides().empty());
    EXPECT_EQ(service->HistoryLen(), base);

    // Out of the top ruler onto the canvas: a horizontal guide, "Add guide".
    Drag(horizontal, QPoint(200, 10), {OnCanvas(100, 60), OnCanvas(100, 120)});
    EXPECT_EQ(Guides(), (std::vector<DocumentGuide>{H(120)}));
    EXPECT_EQ(service->HistoryLen(), base + 1);
    EXPECT_EQ(TopHistory(), "Add guide");

    // A click on it selects it without a step; the press never reaches the brush.
    Drag(canvas, OnCanvas(300, 124), {});
    EXPECT_EQ(service->HistoryLen(), base + 1);
    EXPECT_EQ(guides->selected(), H(120));
    EXPECT_EQ(viewModel->StatusMessage(), "Guide at 120 px selected — Delete removes it.");
    // Away from the guide the same click paints a dot and drops the selection.
    Drag(canvas, OnCanvas(300, 300), {});
    EXPECT_EQ(service->HistoryLen(), base + 2);
    EXPECT_EQ(guides->selected(), std::nullopt);
    service->Undo();
    Drag(canvas, OnCanvas(300, 124), {});

    // Moving it, snapped to the centre line (250) from 246.
    Drag(canvas, OnCanvas(300, 120), {OnCanvas(300, 200), OnCanvas(300, 246)});
    EXPECT_EQ(Guides(), (std::vector<DocumentGuide>{H(250)}));
    EXPECT_EQ(TopHistory(), "Move guide");
    EXPECT_EQ(service->HistoryLen(), base + 2);

    // A vertical guide from the left ruler, then Delete removes the selected one.
    Drag(vertical, QPoint(10, 200), {OnCanvas(509, 100)});
    EXPECT_EQ(Guides(), (std::vector<DocumentGuide>{H(250), V(509)}));
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_EQ(Guides(), (std::vector<DocumentGuide>{H(250)}));
    EXPECT_EQ(TopHistory(), "Remove guide");
    EXPECT_EQ(viewModel->StatusMessage(), "Guide removed.");

    // Dropped on a ruler: "Remove guide".
    Drag(canvas, OnCanvas(300, 250), {OnCanvas(300, 100)}, horizontal, QPoint(300, 10));
    EXPECT_TRUE(Guides().empty());
    EXPECT_EQ(TopHistory(), "Remove guide");
    const int32_t afterRemove = service->HistoryLen();

    service->Undo();
    EXPECT_EQ(Guides(), (std::vector<DocumentGuide>{H(250)}));
    service->Redo();
    EXPECT_TRUE(Guides().empty());
    EXPECT_EQ(service->HistoryLen(), afterRemove);
}

// Undo that takes the selected guide away takes the selection and its status
// with it, so Delete no longer claims a guide; redo that brings a guide back
// elsewhere leaves nothing selected either.
TEST_F(RulerGuideTest, ASelectionEndsWithItsGuideOnUndoAndRedo) {
    ShowAt(1.0);
    Drag(horizontal, QPoint(200, 10), {OnCanvas(100, 60), OnCanvas(100, 120)});
    ASSERT_EQ(guides->selected(), H(120));
    ASSERT_EQ(viewModel->StatusMessage(), "Guide at 120 px selected — Delete removes it.");

    service->Undo();
    canvas->grab();
    EXPECT_TRUE(Guides().empty());
    EXPECT_EQ(guides->selected(), std::nullopt);
    EXPECT_EQ(viewModel->StatusMessage(), "");
    EXPECT_FALSE(guides->TryDeleteSelected());

    // Moved by redo of a move: the selection of the old place goes too.
    service->Redo();
    Drag(canvas, OnCanvas(300, 120), {OnCanvas(300, 200)});
    ASSERT_EQ(guides->selected(), H(200));
    service->Undo();
    EXPECT_EQ(Guides(), (std::vector<DocumentGuide>{H(120)}));
    // Delete straight after the undo, before any repaint, removes nothing.
    const int32_t steps = service->HistoryLen();
    EXPECT_FALSE(guides->TryDeleteSelected());
    EXPECT_EQ(Guides(), (std::vector<DocumentGuide>{H(120)}));
    EXPECT_EQ(service->HistoryLen(), steps);
    EXPECT_EQ(viewModel->StatusMessage(), "");
}

TEST_F(RulerGuideTest, GuidesArePickedWhereTheyAreShownInARotatedAndFlippedView) {
    ShowAt(0.5);
    GuideEditing::TryAddGuide(service.get(), V(300), false);
    CanvasCamera& camera = canvas->Controller().Camera();
    camera.SetViewFlipHorizontal(true);
    camera.SetViewRotationDeg(90);
    canvas->grab();
    // Where document point (300, 100) is drawn now.
    const PointD shown = CanvasViewMath::DocumentToViewport(
        camera.FlipDocumentX(300), camera.FlipDocumentY(100), camera.PanX(), camera.PanY(), Scale(),
        camera.ViewRotationDeg(), camera.ViewportWidth(), camera.ViewportHeight());
    const QPoint press(qRound(shown.X), qRound(shown.Y));
    ASSERT_NE(press, OnCanvas(300, 100));
    Drag(canvas, press, {});
    EXPECT_EQ(guides->selected(), V(300));
}

TEST_F(RulerGuideTest, GuidesSurviveANativeSaveAndLoadAndAreIgnoredWhenDisabled) {
    ShowAt(2);
    Drag(vertical, QPoint(10, 200), {OnCanvas(300, 100)});
    Drag(horizontal, QPoint(200, 10), {OnCanvas(100, 40)});
    ASSERT_EQ(Guides(), (std::vector<DocumentGuide>{V(300), H(40)}));
    EXPECT_TRUE(service->Engine().GetDocument().Modified);

    const std::filesystem::path path = std::filesystem::temp_directory_path() / "zamo-guides-roundtrip.zamo";
    MutableEngine(service).Files().SaveNative(path);
    EngineService reloaded(ui, 10, 10);
    MutableEngine(reloaded).Files().LoadNative(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(reloaded.Engine().GetDocument().Guides);
    EXPECT_EQ(reloaded.Engine().GetDocument().Guides->Guides, (std::vector<DocumentGuide>{V(300), H(40)}));

    // With guides off a press on a ruler makes none.
    viewModel->Features().ViewFeature().Aids().SetGuidesEnabled(false);
    Drag(horizontal, QPoint(200, 10), {OnCanvas(100, 80)});
    EXPECT_EQ(Guides().size(), 2u);
}

}  // namespace
}  // namespace zamo
