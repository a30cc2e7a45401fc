/*
 * Starts a real runtime window and checks that stored preferences and custom key bindings govern
 * what the canvas does. One fixture saves a preferences record before the runtime starts and
 * writes the former record back afterwards; the other changes bindings while the window runs and
 * resets them at the end. Both send Qt key and mouse events to the canvas, let the event queue
 * run, and then read pixels, the layer count or the current tool.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "app/RuntimeCanvasTestSupport.h"
#include "engine/Engine.h"
#include "shell/canvas/HoldKeyTools.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/main/KeyboardShortcuts.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/tools/TextEditSession.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// What the preferences file holds when the editor starts is what the
// running window does: the hold-key tools the dialog chose last time.
class PreferencesAtStartTest : public test::KeyedRuntimeCanvasTest {
protected:
    void SetUp() override {
        if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
        // Kept so that TearDown can write back the record the test home had before.
        before_ = AppPreferencesStorage::Load();
        AppPreferencesData stored = before_;
        // The eyedropper moved from Alt to Shift, as the Shortcuts page stores it.
        stored.TemporaryTools.emplace();
        stored.TemporaryTools->push_back(TemporaryToolPreference{"Move", "Ctrl/Cmd"});
        stored.TemporaryTools->push_back(TemporaryToolPreference{"Eyedropper", "Shift"});
        // The save has to come before the base SetUp, because the test is about what a starting
        // editor finds in the file.
        ASSERT_TRUE(AppPreferencesStorage::Save(stored));
        test::KeyedRuntimeCanvasTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before vm() is used.
        if (IsSkipped() || HasFatalFailure()) return;
        test::UseHardBrush(vm(), 10);
        Settle();
    }
    void TearDown() override {
        test::KeyedRuntimeCanvasTest::TearDown();
        AppPreferencesStorage::Save(before_);
        // The bindings are reset through a static call, not through the runtime, so tests that
        // follow do not inherit Shift for the eyedropper.
        HoldKeyTools::ResetToDefaultBindings();
    }
    void Settle() {
        // Handling one event can post another, hence several passes.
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
    // The stroke runs from x 20 to 50 at y 40, so (35, 40) lies in its middle. Without opaque
    // paint there the pick below would prove nothing.
    ASSERT_EQ(Pixel(layer, 35, 40)[3], 255);
    // Black differs from the stroke's colour, so only a real pick can bring 0xFF2050A0 back.
    colours.SetBrushColor(0xFF000000u);

    Click(35, 40, Qt::ShiftModifier);
    EXPECT_EQ(colours.BrushColor(), 0xFF2050A0u) << "Shift picks the colour";
    Click(90, 60, Qt::ShiftModifier);
    EXPECT_EQ(Pixel(layer, 90, 60)[3], 0) << "and paints nothing";
    // The expected pixel is the colour picked from the stroke, so the Shift click on the unpainted
    // spot must have left the brush colour alone.
    Click(90, 20, Qt::AltModifier);
    EXPECT_EQ(Pixel(layer, 90, 20), (Rgba{0x20, 0x50, 0xA0, 255})) << "Alt no longer picks: the brush paints";
}

// The keys the canvas answers itself follow the shortcut editor's bindings:
// a command bound to one runs, and a tool moved to another key no longer
// answers to its letter; a text typed on the canvas still takes every letter.
class CanvasShortcutsTest : public test::KeyedRuntimeCanvasTest {
protected:
    void TearDown() override {
        // The runtime is null when SetUp was skipped, and it is gone after the base TearDown, so
        // the reset comes first.
        if (runtime) vm().Shortcuts().ResetAllCustomShortcuts();
        test::KeyedRuntimeCanvasTest::TearDown();
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        FocusCanvas();
        QTest::keyClick(canvas, key, modifiers);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    size_t Layers() { return tab->Engine()->Engine().GetDocument().Layers.size(); }
    ToolKind Tool() { return vm().Features().ToolsFeature().CurrentTool(); }
};

TEST_F(CanvasShortcutsTest, TheCanvasKeysFollowTheUsersBindings) {
    // A command's key is its name, a NUL and then its parameter, as "SelectToolCommand", NUL,
    // "Brush" below. The NUL is appended as a string of length one because a plain literal would
    // end at it.
    const std::string newLayer = "NewLayerCommand" + std::string(1, '\0');
    // Select is neither tool's own key here, so a key that still picked its tool would show as a
    // change.
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Select);
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Gesture;
    } bound[] = {{Qt::Key_B, {}, "B"}, {Qt::Key_T, Qt::ControlModifier, "Ctrl+T"}};
    for (const auto& c : bound) {
        ASSERT_TRUE(vm().Shortcuts().SetCustomShortcut(newLayer, c.Gesture).Stored);
        const size_t layers = Layers();
        Press(c.Key, c.Modifiers);
        EXPECT_EQ(Layers(), layers + 1) << c.Gesture << " runs the command bound to it";
        EXPECT_EQ(Tool(), ToolKind::Select) << c.Gesture << " no longer picks its own tool";
    }

    vm().Shortcuts().ResetAllCustomShortcuts();
    const std::string brush = "SelectToolCommand" + std::string(1, '\0') + "Brush";
    ASSERT_TRUE(vm().Shortcuts().SetCustomShortcut(brush, "Shift+B").Stored);
    Press(Qt::Key_B);
    EXPECT_EQ(Tool(), ToolKind::Select) << "the brush moved to Shift+B";
    Press(Qt::Key_B, Qt::ShiftModifier);
    EXPECT_EQ(Tool(), ToolKind::Brush);
    vm().Shortcuts().ResetAllCustomShortcuts();
    // Back to Select first, or the brush left from the last step would pass the check without the
    // key doing anything.
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Select);
    Press(Qt::Key_B);
    EXPECT_EQ(Tool(), ToolKind::Brush) << "reset, B picks the brush again";

    // A text typed on the canvas takes every letter, the bound ones too.
    ASSERT_TRUE(vm().Shortcuts().SetCustomShortcut(newLayer, "B").Stored);
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Text);
    FocusCanvas();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, OnScreen(10, 30));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const std::shared_ptr<TextEditSession> session = vm().ActiveTextEdit();
    ASSERT_NE(session, nullptr);
    // The first letter makes the text's layer.
    QTest::keyClicks(canvas, "a");
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    // Counted only after the first letter, whose new layer would otherwise look like the command's
    // work. Each b typed next would add one more if it reached the binding.
    const size_t layers = Layers();
    QTest::keyClicks(canvas, "bba");
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(session->Text(), "abba");
    EXPECT_EQ(Layers(), layers) << "no letter ran the command";
}

}  // namespace
}  // namespace zamo
