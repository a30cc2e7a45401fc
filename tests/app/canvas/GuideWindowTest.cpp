// Guides in the running window: drawn out of its rulers, removed with its
// keys, checked in the document.
#include <QAbstractButton>

#include "app/MenuDialogTestSupport.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/canvas/GuideInteractionController.h"
#include "app/canvas/RulerControl.h"
#include "engine/Engine.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/documents/DocumentViewModel.h"

namespace zamo {
namespace {

constexpr DocumentGuide H(double p) { return {p, GuideDirection::Horizontal}; }

class GuideWindowTest : public test::KeyedRuntimeCanvasTest {
protected:
    void SetUp() override {
        test::KeyedRuntimeCanvasTest::SetUp();
        if (IsSkipped()) return;
        QAction* rulers = test::FindMenuAction(runtime->Window(), "Ui.Rulers");
        ASSERT_NE(rulers, nullptr);
        if (!vm().Features().ViewFeature().Aids().RulersEnabled()) rulers->trigger();
        Settle();
        for (auto* ruler : runtime->Window()->findChildren<RulerControl*>())
            if (ruler->canvas() == canvas && ruler->orientation() == Qt::Horizontal) top = ruler;
        ASSERT_NE(top, nullptr);
        ASSERT_TRUE(top->isVisible());
        // Something on the layer that Delete without a guide would clear.
        Layer& layer = *MutableEngine(tab->Engine()).MutableDocument().ActiveLayerRef();
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x) layer.SetPixel(x, y, Rgba{200, 30, 40, 255});
        layer.MarkContentChanged();
        engine().RefreshComposite();
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    std::vector<DocumentGuide> Guides() {
        const auto& g = engine().Engine().GetDocument().Guides;
        return g ? g->Guides : std::vector<DocumentGuide>{};
    }
    Rgba Pixel(int x, int y) { return engine().Engine().GetDocument().ActiveLayerRef()->GetPixel(x, y); }
    std::string TopHistory() { return engine().HistoryDescription(engine().HistoryCurrent()); }
    // A guide drawn out of the top ruler and released over the canvas at
    // document row y.
    void DrawGuideOut(float y) {
        const QPoint press(top->width() / 2, top->height() / 2);
        const QPoint release = top->mapFromGlobal(canvas->mapToGlobal(OnScreen(60, y)));
        QTest::mousePress(top, Qt::LeftButton, {}, press);
        QTest::mouseMove(top, release);
        QTest::mouseRelease(top, Qt::LeftButton, {}, release);
        Settle();
    }

    RulerControl* top = nullptr;
};

// Delete removes the selected guide wherever the keyboard focus is; with the
// focus on a panel it cleared the active layer instead and left the guide.
TEST_F(GuideWindowTest, DeleteRemovesTheSelectedGuideWhereverTheFocusIs) {
    const int32_t steps = engine().HistoryLen();
    DrawGuideOut(30);
    const std::vector<DocumentGuide> drawn = Guides();
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].Direction, GuideDirection::Horizontal);
    ASSERT_EQ(TopHistory(), "Add guide");

    QAbstractButton* button = runtime->Window()->findChild<QAbstractButton*>(QStringLiteral("MoveLayerUpButton"));
    ASSERT_NE(button, nullptr);
    button->setFocus(Qt::TabFocusReason);
    QTest::mouseMove(button, button->rect().center());
    Settle();
    QTest::keyClick(button, Qt::Key_Delete);
    Settle();

    EXPECT_TRUE(Guides().empty());
    EXPECT_EQ(TopHistory(), "Remove guide");
    EXPECT_EQ(engine().HistoryLen(), steps + 2);
    EXPECT_EQ(vm().StatusMessage(), "Guide removed.");
    EXPECT_EQ(Pixel(60, 40), (Rgba{200, 30, 40, 255})) << "the layer is kept";

    // With no guide selected, Delete clears the layer as before.
    QTest::keyClick(button, Qt::Key_Delete);
    Settle();
    EXPECT_EQ(Pixel(60, 40)[3], 0);
    EXPECT_TRUE(Guides().empty());
}

// View > Guides hides the guides on the canvas and shows them again; they
// stayed drawn, and only stopped answering the pointer.
TEST_F(GuideWindowTest, ViewGuidesHidesAndShowsTheGuidesOnTheCanvas) {
    DrawGuideOut(30);
    ASSERT_EQ(Guides().size(), 1u);
    const QPoint on = OnScreen(60, static_cast<float>(Guides()[0].Position));
    const auto cyanOnRow = [&] {
        const QImage shot = canvas->grab().toImage();
        for (int dy = -1; dy <= 1; ++dy)
            if (shot.pixelColor(on.x(), on.y() + dy) == QColor(0, 229, 255)) return true;
        return false;
    };
    EXPECT_TRUE(cyanOnRow());
    QAction* guides = test::FindMenuAction(runtime->Window(), "Ui.Guides");
    ASSERT_NE(guides, nullptr);
    guides->trigger();
    Settle();
    ASSERT_FALSE(vm().Features().ViewFeature().Aids().GuidesEnabled());
    EXPECT_FALSE(cyanOnRow()) << "hidden guides are not drawn";
    EXPECT_EQ(Guides().size(), 1u) << "hiding keeps them in the document";
    // Nor deleted: the hidden selected guide stays, Delete clears the layer.
    FocusCanvas();
    QTest::keyClick(canvas, Qt::Key_Delete);
    Settle();
    EXPECT_EQ(Guides().size(), 1u);
    EXPECT_EQ(Pixel(60, 40)[3], 0);
    guides->trigger();
    Settle();
    EXPECT_TRUE(cyanOnRow());
}

// An edit that takes the selected guide away (a turn of the image, an undo)
// ends the selection and its status, but not the status the edit itself
// gave: the next repaint blanked "Rotated 90° CW".
TEST_F(GuideWindowTest, TheReportOfAnEditThatMovesTheSelectedGuideStays) {
    DrawGuideOut(30);
    const std::vector<DocumentGuide> drawn = Guides();
    ASSERT_TRUE(vm().StatusMessage().starts_with("Guide at "));
    TriggerCommand(runtime->Window(), "RotateClockwiseCommand");
    canvas->grab();
    Settle();
    ASSERT_EQ(Guides().size(), 1u);
    EXPECT_EQ(Guides()[0].Direction, GuideDirection::Vertical) << "the guide turned with the image";
    EXPECT_EQ(vm().StatusMessage(), "Rotated 90° CW");

    // Picked again where it lies now, then undone away.
    const double at = Guides()[0].Position;
    test::ClickWidget(canvas, OnScreen(static_cast<float>(at), 60));
    Settle();
    ASSERT_TRUE(vm().StatusMessage().starts_with("Guide at ")) << vm().StatusMessage();
    // Undo turns it back: its own status goes with the selection.
    TriggerCommand(runtime->Window(), "UndoCommand");
    canvas->grab();
    Settle();
    ASSERT_EQ(Guides(), drawn);
    EXPECT_EQ(vm().StatusMessage(), "");
    // Delete no longer claims the guide that went.
    EXPECT_FALSE(GuideInteractionController::Of(canvas)->TryDeleteSelected());
}

}  // namespace
}  // namespace zamo
