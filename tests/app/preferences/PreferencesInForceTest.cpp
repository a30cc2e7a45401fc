#include <gtest/gtest.h>

#include <QTest>

#include "app/RuntimeCanvasTestSupport.h"
#include "engine/Engine.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/canvas/HoldKeyTools.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// What the preferences file holds when the editor starts is what the
// running window does: the hold-key tools the dialog chose last time.
class PreferencesAtStartTest : public test::KeyedRuntimeCanvasTest {
protected:
    void SetUp() override {
        if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
        before_ = AppPreferencesStorage::Load();
        AppPreferencesData stored = before_;
        // The eyedropper moved from Alt to Shift, as the Shortcuts page stores it.
        stored.TemporaryTools.emplace();
        stored.TemporaryTools->push_back(TemporaryToolPreference{"Move", "Ctrl/Cmd"});
        stored.TemporaryTools->push_back(TemporaryToolPreference{"Eyedropper", "Shift"});
        ASSERT_TRUE(AppPreferencesStorage::Save(stored));
        test::KeyedRuntimeCanvasTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
        BrushViewModel& brush = vm().Features().BrushFeature();
        brush.SetBrushHardness(100);
        brush.SetStrokeSize(10);
        brush.SetBrushOpacity(100);
        Settle();
    }
    void TearDown() override {
        test::KeyedRuntimeCanvasTest::TearDown();
        AppPreferencesStorage::Save(before_);
        HoldKeyTools::ResetToDefaultBindings();
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    Rgba Pixel(uint64_t layer, int32_t x, int32_t y) {
        return tab->Engine()->Engine().GetDocument().GetLayerById(layer)->GetPixel(x, y);
    }
    void Click(float x, float y, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(canvas, Qt::LeftButton, modifiers, OnScreen(x, y));
        Settle();
    }

    AppPreferencesData before_;
};

TEST_F(PreferencesAtStartTest, TheHoldKeyToolsChosenLastTimeAreInForce) {
    ColorsViewModel& colours = vm().Features().ColorsFeature();
    vm().Features().LayersFeature().AddLayer();
    Settle();
    const uint64_t layer = tab->Engine()->ActiveLayerId();
    FocusCanvas();
    colours.SetBrushColor(0xFF2050A0u);
    Drag(OnScreen(20, 40), OnScreen(50, 40));
    Settle();
    ASSERT_EQ(Pixel(layer, 35, 40)[3], 255);
    colours.SetBrushColor(0xFF000000u);

    Click(35, 40, Qt::ShiftModifier);
    EXPECT_EQ(colours.BrushColor(), 0xFF2050A0u) << "Shift picks the colour";
    Click(90, 60, Qt::ShiftModifier);
    EXPECT_EQ(Pixel(layer, 90, 60)[3], 0) << "and paints nothing";
    Click(90, 20, Qt::AltModifier);
    EXPECT_EQ(Pixel(layer, 90, 20), (Rgba{0x20, 0x50, 0xA0, 255})) << "Alt no longer picks: the brush paints";
}

}  // namespace
}  // namespace zamo
