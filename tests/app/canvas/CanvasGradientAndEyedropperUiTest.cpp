// The gradient tool and the eyedropper in the running window: a gradient
// dragged past the canvas's edge, or from beside it, is laid as its line
// showed, one step that undo takes back; a sampled colour beside the edge of
// a shape on a clear layer keeps the shape's colour and takes the clear
// pixels' transparency.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/RuntimeCanvasTestSupport.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

class CanvasGradientAndEyedropperUiTest : public test::KeyedRuntimeCanvasTest {
protected:
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    ColorsViewModel& Colours() { return vm().Features().ColorsFeature(); }
    void Use(ToolKind tool) {
        vm().Features().ToolsFeature().SetCurrentTool(tool);
        Settle();
    }
    // The only layer's pixels from a function of the canvas point, shown.
    template <typename Paint>
    void PaintLayer(Paint&& paint) {
        EditDocument(engine(), [&](Engine& e) {
            Document& doc = EngineTestAccess::Doc(e);
            Layer& layer = *doc.ActiveLayerRef();
            for (uint32_t y = 0; y < layer.Height; ++y)
                for (uint32_t x = 0; x < layer.Width; ++x)
                    layer.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), paint(x, y));
            layer.MarkContentChanged();
            doc.MarkLayerPixelsChanged(layer);
            doc.MarkStructuralChange();
        });
        Settle();
    }
    const Layer& Active() { return *engine().Document().ActiveLayerRef(); }
};

// Blue to green across the canvas, the drag's ends inside, past the right
// edge or beside the left one: the green at a pixel is 255 times how far
// along the drag its centre lies.
TEST_F(CanvasGradientAndEyedropperUiTest, AGradientDraggedPastOrFromBesideTheEdgeIsLaidAsDragged) {
    const struct {
        const char* Name;
        float FromX, ToX;
    } cases[] = {
        {"inside the canvas", 10, 110},
        {"let go past the right edge", 10, 170},
        {"started beside the left edge", -40, 110},
    };
    PaintLayer([](uint32_t, uint32_t) { return Rgba{0, 0, 0, 0}; });
    Colours().SetBrushColor(0xFF0000FFu);
    Colours().SetSecondaryColor(0xFF00FF00u);
    Use(ToolKind::Gradient);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<uint8_t> before = Active().Pixels.Bytes();
        const int32_t steps = engine().HistoryCurrent();
        Drag(OnScreen(c.FromX, 40), OnScreen(c.ToX, 40));
        Settle();
        ASSERT_EQ(engine().HistoryCurrent(), steps + 1);
        for (const int x : {0, 30, 60, 119}) {
            SCOPED_TRACE(x);
            const double t = std::clamp((x + 0.5 - c.FromX) / (c.ToX - c.FromX), 0.0, 1.0);
            const Rgba pixel = Active().GetPixel(x, 40);
            // The drag's ends land within a third of a pixel of the asked ones.
            EXPECT_LE(std::abs(pixel[1] - 255 * t), 4) << int(pixel[1]);
            EXPECT_EQ(pixel[1] + pixel[2], 255);
            EXPECT_EQ(pixel[3], 255);
        }
        engine().Undo();
        Settle();
        EXPECT_EQ(Active().Pixels.Bytes(), before);
    }
}

// A 1-pixel red line at x = 60 on a clear layer, and below row 60 opaque red
// left of it and opaque blue from it on; every pick is centred on x = 60.
TEST_F(CanvasGradientAndEyedropperUiTest, AnAveragedPickWeighsTheColoursByTheirAlpha) {
    PaintLayer([](uint32_t x, uint32_t y) {
        if (y >= 60) return x < 60 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
        return x == 60 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 0};
    });
    const struct {
        const char* Name;
        ToolKind Tool;
        Qt::KeyboardModifiers Keys;
        uint32_t Size;
        float Y;
        uint32_t Picked;
    } cases[] = {
        {"eyedropper, one pixel on the line", ToolKind::Eyedropper, Qt::NoModifier, 1, 20, 0xFFFF0000u},
        {"eyedropper, 3 x 3 over the line", ToolKind::Eyedropper, Qt::NoModifier, 3, 20, 0x55FF0000u},
        {"Alt with the brush, 3 x 3 over the line", ToolKind::Brush, Qt::AltModifier, 3, 20, 0x55FF0000u},
        {"eyedropper, 5 x 5 over the line", ToolKind::Eyedropper, Qt::NoModifier, 5, 20, 0x33FF0000u},
        // Opaque colours are averaged as they were: one red column, two blue.
        {"eyedropper, 3 x 3 over opaque colours", ToolKind::Eyedropper, Qt::NoModifier, 3, 70, 0xFF5500AAu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Colours().SetBrushColor(0xFF123456u);
        Use(c.Tool);
        vm().Features().ToolsFeature().Eyedropper().SetEyedropperSampleSize(c.Size);
        QTest::mouseClick(canvas, Qt::LeftButton, c.Keys, OnScreen(60.5f, c.Y + 0.5f));
        Settle();
        EXPECT_EQ(Colours().BrushColor(), c.Picked) << std::hex << Colours().BrushColor();
    }
}

}  // namespace
}  // namespace zamo
