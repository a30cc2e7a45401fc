// The clone stamp, the paint bucket and the retouch tools in the running
// window: the stamp paints where the pointer is on a layer moved off the
// origin, and while a layer's mask is the one edited the bucket fills the
// mask while the tools that change pixels only leave both alone and say why.
#include <QMouseEvent>
#include <QTest>

#include <functional>

#include "app/RuntimeCanvasTestSupport.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/main/EditorFeatures.h"
#include "shell/tools/CloneSettingsViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

constexpr Rgba Red{255, 0, 0, 255}, Blue{0, 0, 255, 255};

class CanvasRetouchFillTest : public test::KeyedRuntimeCanvasTest {
protected:
    Layer& Active() { return *EngineTestAccess::Doc(MutableEngine(engine())).ActiveLayerRef(); }
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    void Use(ToolKind tool) {
        vm().Features().ToolsFeature().SetCurrentTool(tool);
        Settle();
    }
    // The active layer red on its left half and blue on its right, placed
    // at (x, y).
    void PaintActive(float x, float y) {
        Layer& layer = Active();
        for (uint32_t row = 0; row < layer.Height; ++row)
            for (uint32_t column = 0; column < layer.Width; ++column)
                layer.SetPixel(static_cast<int32_t>(column), static_cast<int32_t>(row), column < 60 ? Red : Blue);
        layer.OffsetX = x;
        layer.OffsetY = y;
        layer.MarkContentChanged();
        EngineTestAccess::Doc(MutableEngine(engine())).MarkStructuralChange();
        engine().RefreshComposite();
    }
    void Click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mousePress(canvas, Qt::LeftButton, modifiers, at);
        QTest::mouseRelease(canvas, Qt::LeftButton, modifiers, at);
        Settle();
    }
    // A drag in steps, each move carrying the held button.
    void Stroke(QPoint from, QPoint to) {
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 4; ++i) {
            const QPoint p = from + (to - from) * i / 4;
            QMouseEvent move(QEvent::MouseMove, QPointF(p), canvas->mapToGlobal(QPointF(p)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(canvas, &move);
            Settle();
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
        Settle();
    }
    static Rgba PixelOf(const Layer& layer, int64_t x, int64_t y) {
        const size_t i = (static_cast<size_t>(y) * layer.Width + static_cast<size_t>(x)) * 4;
        return {layer.Pixels[i], layer.Pixels[i + 1], layer.Pixels[i + 2], layer.Pixels[i + 3]};
    }
};

TEST_F(CanvasRetouchFillTest, TheCloneStampPaintsWhereThePointerIsOnAMovedLayer) {
    const struct { float X, Y; } places[] = {{0, 0}, {20, 0}, {-15, 10}};
    Use(ToolKind::CloneStamp);
    // Small enough that the layer pixel at the canvas point's numbers lies
    // beside the stroke for every place.
    vm().Features().ToolsFeature().SetCloneSize(8);
    for (const auto& place : places) {
        SCOPED_TRACE(std::to_string(place.X) + ", " + std::to_string(place.Y));
        PaintActive(place.X, place.Y);
        const std::vector<uint8_t> before = Active().Pixels;
        // The source lies on the blue half of the image as shown, the stroke
        // on its red half.
        Click(OnScreen(100, 40), Qt::AltModifier);
        Stroke(OnScreen(30, 40), OnScreen(34, 40));
        const Layer& layer = Active();
        const auto ox = static_cast<int64_t>(place.X), oy = static_cast<int64_t>(place.Y);
        EXPECT_EQ(PixelOf(layer, 32 - ox, 40 - oy), Blue) << "the layer pixel under the pointer";
        if (ox != 0 || oy != 0) {
            EXPECT_EQ(PixelOf(layer, 32, 40), Red) << "the layer pixel at the canvas point's numbers";
        }
        engine().Undo();
        Settle();
        EXPECT_EQ(Active().Pixels, before) << "one step undoes the stroke";
    }
}

TEST_F(CanvasRetouchFillTest, WhileTheMaskIsEditedTheBucketFillsItAndPixelOnlyToolsRefuse) {
    PaintActive(0, 0);
    const uint64_t id = Active().Id;
    engine().AddLayerMask(id);
    engine().SetEditingMask(id);
    vm().Features().ColorsFeature().SetBrushColor(0xFF000000u);
    Settle();
    const std::vector<uint8_t> pixels = Active().Pixels;
    const std::vector<uint8_t> mask = *Active().Mask;
    ASSERT_EQ(mask.size(), size_t{120} * 80);
    ASSERT_EQ(mask[40 * 120 + 30], 255);

    Use(ToolKind::FloodFill);
    const int history = engine().HistoryLen();
    Click(OnScreen(30, 40));
    EXPECT_EQ(Active().Pixels, pixels) << "the bucket leaves the pixels";
    ASSERT_TRUE(Active().Mask);
    EXPECT_EQ((*Active().Mask)[40 * 120 + 30], 0) << "and fills the mask with the colour's grey";
    EXPECT_EQ((*Active().Mask)[79 * 120 + 119], 0) << "as far as the connected greys reach";
    EXPECT_EQ(engine().HistoryLen(), history + 1);
    engine().Undo();
    Settle();
    EXPECT_EQ(*Active().Mask, mask);

    const struct {
        ToolKind Tool;
        const char* Status;
    } refusing[] = {
        {ToolKind::CloneStamp, "Clone Stamp does not support editing layer masks"},
        {ToolKind::RedEyeRemoval,
         "This tool changes pixels only: choose the layer's pixels instead of its mask to use it"},
        {ToolKind::Recolor, "This tool changes pixels only: choose the layer's pixels instead of its mask to use it"},
        {ToolKind::SpotRemoval,
         "This tool changes pixels only: choose the layer's pixels instead of its mask to use it"},
    };
    for (const auto& c : refusing) {
        SCOPED_TRACE(static_cast<int>(c.Tool));
        Use(c.Tool);
        if (c.Tool == ToolKind::CloneStamp) Click(OnScreen(100, 40), Qt::AltModifier);
        const int steps = engine().HistoryLen();
        Stroke(OnScreen(30, 40), OnScreen(50, 42));
        EXPECT_EQ(Active().Pixels, pixels);
        EXPECT_EQ(*Active().Mask, mask);
        EXPECT_EQ(engine().HistoryLen(), steps);
        EXPECT_EQ(vm().StatusMessage(), c.Status);
    }
}

// A source picked beside the image, by Alt-click or after the panel's pick
// button, is refused with the reason, and the source chosen before stays.
TEST_F(CanvasRetouchFillTest, ACloneSourcePickedBesideTheImageIsRefusedWithTheReason) {
    PaintActive(0, 0);
    Use(ToolKind::CloneStamp);
    Click(OnScreen(100, 40), Qt::AltModifier);
    const std::optional<CloneSourceInfo> chosen = engine().GetCloneSourceInfo();
    ASSERT_TRUE(chosen);
    CloneSettingsViewModel& clone = vm().Features().ToolSettingsFeature().Clone();
    const std::vector<std::function<void()>> picks = {
        [&] { Click(OnScreen(-6, 40), Qt::AltModifier); },
        [&] {
            clone.CloneArmSourceSelectionCommand().Execute({});
            Click(OnScreen(60, 86));
        },
    };
    for (size_t i = 0; i < picks.size(); ++i) {
        SCOPED_TRACE(i);
        vm().SetStatusMessage("");
        picks[i]();
        EXPECT_EQ(vm().StatusMessage(), "Source point is outside the canvas");
        EXPECT_FALSE(clone.CloneSourceArmed());
        ASSERT_TRUE(engine().GetCloneSourceInfo());
        EXPECT_EQ(engine().GetCloneSourceInfo()->X, chosen->X);
        EXPECT_EQ(engine().GetCloneSourceInfo()->Y, chosen->Y);
    }
}

}  // namespace
}  // namespace zamo
