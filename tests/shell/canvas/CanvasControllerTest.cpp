#include "shell/canvas/CanvasController.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "CanvasControllerFixture.h"
#include "document/Adjustment.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/engine/PaintedLayerTestSupport.h"

namespace zamo {
namespace {

using namespace std::chrono_literals;

// The canvas's routing: the held tool keys, the cursor, the status
// coordinates, the engine swap, a worker's change and the frame timer.
class CanvasControllerTest : public CanvasControllerFixture {};

TEST_F(CanvasControllerTest, HeldLetterKeysSwitchToolsUntilReleasedIgnoringRepeats) {
    canvas.SetWorkspace(&workspace);
    workspace.SetCurrentTool(ToolKind::Eraser);
    canvas.SetTool(ToolKind::Eraser);
    EXPECT_TRUE(canvas.OnKeyDown({CanvasKey::B}));
    EXPECT_EQ(canvas.Tool(), ToolKind::Brush);
    for (int i = 0; i < 3; ++i) {
        canvas.OnKeyUp({CanvasKey::B, KeyModifiers::None, true});
        canvas.OnKeyDown({CanvasKey::B, KeyModifiers::None, true});
    }
    EXPECT_EQ(canvas.Tool(), ToolKind::Brush);
    clock.Advance(HoldKeyTools::ToolKeyTapLimit);
    EXPECT_TRUE(canvas.OnKeyUp({CanvasKey::B}));
    EXPECT_EQ(canvas.Tool(), ToolKind::Eraser);
    EXPECT_FALSE(canvas.OnKeyDown({CanvasKey::D0, KeyModifiers::Control}));
}

// A quick tap keeps the tool as the menus' letter promises; a hold, a stroke
// made while the key was down, or another letter's release springs back.
TEST_F(CanvasControllerTest, ATappedLetterKeepsItsToolAndAHeldOneSpringsBack) {
    struct Case {
        const char* name;
        std::chrono::milliseconds held;
        bool stroke;
        CanvasKey released;
        ToolKind expected;
    };
    const Case cases[] = {
        {"tap", 120ms, false, CanvasKey::B, ToolKind::Brush},
        {"just under the limit", HoldKeyTools::ToolKeyTapLimit - 1ms, false, CanvasKey::B, ToolKind::Brush},
        {"at the limit", HoldKeyTools::ToolKeyTapLimit, false, CanvasKey::B, ToolKind::Eraser},
        {"long hold", 900ms, false, CanvasKey::B, ToolKind::Eraser},
        {"quick stroke", 120ms, true, CanvasKey::B, ToolKind::Eraser},
        {"another letter released", 120ms, false, CanvasKey::L, ToolKind::Eraser},
    };
    canvas.SetWorkspace(&workspace);
    for (const Case& k : cases) {
        workspace.SetCurrentTool(ToolKind::Eraser);
        canvas.SetTool(ToolKind::Eraser);
        canvas.OnKeyDown({CanvasKey::B});
        if (k.stroke) {
            canvas.OnPointerPressed(Left(20, 20));
            canvas.OnPointerMoved(Left(40, 20));
            canvas.OnPointerReleased(Left(40, 20, false));
        }
        clock.Advance(k.held);
        canvas.OnKeyUp({k.released});
        EXPECT_EQ(canvas.Tool(), k.expected) << k.name;
        EXPECT_EQ(workspace.CurrentTool(), k.expected) << k.name;
        EXPECT_FALSE(workspace.IsSpringLoadedToolActive()) << k.name;
    }
    // After a tap the next hold springs back to the tapped tool.
    canvas.OnKeyDown({CanvasKey::B});
    clock.Advance(100ms);
    canvas.OnKeyUp({CanvasKey::B});
    canvas.OnKeyDown({CanvasKey::M});
    clock.Advance(600ms);
    canvas.OnKeyUp({CanvasKey::M});
    EXPECT_EQ(canvas.Tool(), ToolKind::Brush);
}

// The X server repeats a held letter after its delay as release and press
// pairs of one timestamp, which the toolkit marks as repeats when it sees
// both at once and leaves unmarked when it does not; with detectable repeat
// only the presses come. However they come, a letter held through a stroke
// springs back on its last release without cutting the stroke, and a tap
// with timestamps still keeps its tool.
TEST_F(CanvasControllerTest, AHeldLetterSpringsBackWhateverRepeatTheXServerSends) {
    enum class Repeat { None, Marked, SameTimestamp, PressesOnly };
    struct Case {
        const char* name;
        Repeat repeat;
        bool stroke;
        ToolKind expected;
    };
    const Case cases[] = {
        {"repeats marked", Repeat::Marked, true, ToolKind::Move},
        {"pairs unmarked", Repeat::SameTimestamp, true, ToolKind::Move},
        {"presses alone", Repeat::PressesOnly, true, ToolKind::Move},
        {"held without a stroke", Repeat::SameTimestamp, false, ToolKind::Move},
        {"tap", Repeat::None, false, ToolKind::Brush},
    };
    canvas.SetWorkspace(&workspace);
    uint64_t t = 5000;
    const auto key = [&](bool repeat) { return KeyInput{CanvasKey::B, KeyModifiers::None, repeat, "b", t}; };
    const auto wait = [&](std::chrono::milliseconds by) {
        t += static_cast<uint64_t>(by.count());
        clock.Advance(by);
        ui.AdvanceBy(by);
    };
    // The brush's red at the far end of the drag, over the untouched pixel.
    const size_t farEnd = (50 * 200 + 118) * 4;
    const std::vector<uint8_t> before = Pixels();
    const std::vector<uint8_t> untouched(before.begin() + farEnd, before.begin() + farEnd + 4);
    const std::vector<uint8_t> red{255, 0, 0, 255};
    ASSERT_NE(untouched, red);
    for (const Case& k : cases) {
        workspace.SetCurrentTool(ToolKind::Move);
        canvas.SetTool(ToolKind::Move);
        canvas.OnKeyDown(key(false));
        wait(k.repeat == Repeat::None ? 100ms : 660ms);
        for (int i = 0; k.repeat != Repeat::None && i < 6; ++i) {
            if (k.repeat != Repeat::PressesOnly) canvas.OnKeyUp(key(k.repeat == Repeat::Marked));
            canvas.OnKeyDown(key(k.repeat == Repeat::Marked));
            if (k.stroke && i == 1) canvas.OnPointerPressed(Left(20, 50));
            if (k.stroke && i == 3) canvas.OnPointerMoved(Left(120, 50));
            if (k.stroke && i == 5) canvas.OnPointerReleased(Left(120, 50, false));
            EXPECT_EQ(canvas.Tool(), ToolKind::Brush) << k.name << " " << i;
            wait(40ms);
        }
        canvas.OnKeyUp(key(false));
        wait(HoldKeyTools::ToolKeyRepeatWait);
        EXPECT_EQ(canvas.Tool(), k.expected) << k.name;
        EXPECT_EQ(workspace.CurrentTool(), k.expected) << k.name;
        EXPECT_FALSE(workspace.IsSpringLoadedToolActive()) << k.name;
        const std::vector<uint8_t> pixels = Pixels();
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + farEnd, pixels.begin() + farEnd + 4),
                  k.stroke ? red : untouched)
            << k.name;
        if (k.stroke) service.Undo();
    }
}

TEST_F(CanvasControllerTest, TheCursorTellsWhetherTheToolFitsTheLayer) {
    struct Case {
        ToolKind tool;
        KeyModifiers mods;
        bool textLayer, locked;
        CanvasCursor expected;
    };
    const Case cases[] = {
        {ToolKind::Brush, KeyModifiers::None, false, false, CanvasCursor::Cross},
        {ToolKind::Brush, KeyModifiers::None, true, false, CanvasCursor::Forbidden},
        {ToolKind::Text, KeyModifiers::None, true, false, CanvasCursor::IBeam},
        {ToolKind::Brush, KeyModifiers::Alt, true, false, CanvasCursor::Eyedropper},
        {ToolKind::Lasso, KeyModifiers::Control, false, false, CanvasCursor::Move},
        {ToolKind::Lasso, KeyModifiers::Alt, false, false, CanvasCursor::Cross},
        {ToolKind::Crop, KeyModifiers::None, false, true, CanvasCursor::Forbidden},
        {ToolKind::Move, KeyModifiers::None, false, true, CanvasCursor::Move},
        {ToolKind::FloodFill, KeyModifiers::None, false, false, CanvasCursor::Bucket},
        {ToolKind::VectorSelect, KeyModifiers::None, false, false, CanvasCursor::Arrow},
    };
    uint64_t raster = service.ActiveLayerId();
    uint64_t text = service.AddTextLayer("Text");
    for (const Case& k : cases) {
        service.SetActiveLayer(k.textLayer ? text : raster);
        service.SetLayerLocked(service.ActiveLayerId(), k.locked);
        canvas.SetTool(k.tool);
        canvas.OnPointerEntered(Left(10, 10, false, k.mods));
        EXPECT_EQ(canvas.Cursor(), k.expected) << static_cast<int>(k.tool) << " " << static_cast<int>(k.mods);
        service.SetLayerLocked(service.ActiveLayerId(), false);
    }
}

// A paint tool pressed where it may not paint says why in the status line
// and leaves the document as it was; a lock of the transparency alone takes
// the paint, not the eraser, whose stroke it would undo pixel by pixel. An
// adjustment layer's pixels are not shown, so it takes none.
TEST_F(CanvasControllerTest, APaintToolRefusedByTheLayerSaysWhy) {
    // A hidden layer would show nothing of what is painted on it.
    constexpr const char* Refused = "Code.EditStatus.PaintRefused";
    constexpr const char* Hidden = "Code.EditStatus.PaintOnHiddenLayer";
    // An adjustment layer takes the brush on its mask, which it lacks here.
    constexpr const char* Unmasked = "Code.EditStatus.PaintAnAdjustmentLayersMask";
    // The eraser takes coverage away, which a transparency lock keeps.
    constexpr const char* ErasesNothing = "Code.EditStatus.EraseOnLockedTransparency";
    enum Kind { Painted, Text, Adjusting };
    struct Case {
        ToolKind tool;
        Kind layer;
        LayerLockFlags lock;
        bool hidden;
        const char* refusal;    // none: it paints or does what it does
        bool mirrored = false;  // a shape then is painted, with its copies
    };
    const Case cases[] = {
        {ToolKind::Brush, Painted, LayerLockFlags::Paint, false, Refused},
        {ToolKind::Eraser, Painted, LayerLockFlags::All, false, Refused},
        {ToolKind::FloodFill, Painted, LayerLockFlags::Paint, false, Refused},
        {ToolKind::Gradient, Text, LayerLockFlags::None, false, Refused},
        {ToolKind::Brush, Text, LayerLockFlags::None, false, Refused},
        {ToolKind::Brush, Adjusting, LayerLockFlags::None, false, Unmasked},
        {ToolKind::Eraser, Adjusting, LayerLockFlags::None, false, Unmasked},
        {ToolKind::FloodFill, Adjusting, LayerLockFlags::None, false, Refused},
        {ToolKind::Gradient, Adjusting, LayerLockFlags::None, false, Refused},
        {ToolKind::Brush, Painted, LayerLockFlags::Transparency, false, nullptr},
        {ToolKind::Eraser, Painted, LayerLockFlags::Transparency, false, ErasesNothing},
        {ToolKind::Crop, Painted, LayerLockFlags::All, false, nullptr},
        {ToolKind::Brush, Painted, LayerLockFlags::None, true, Hidden},
        {ToolKind::FloodFill, Painted, LayerLockFlags::None, true, Hidden},
        {ToolKind::Gradient, Painted, LayerLockFlags::None, true, Hidden},
        {ToolKind::Rectangle, Painted, LayerLockFlags::Paint, false, Refused, true},
        {ToolKind::Ellipse, Painted, LayerLockFlags::Transparency, false, nullptr, true},
    };
    canvas.SetWorkspace(&workspace);
    const uint64_t raster = service.ActiveLayerId();
    const uint64_t text = service.AddTextLayer("Text");
    const uint64_t adjusting = service.AddLayer("Curves");
    MutableEngine(service).MutableDocument().GetLayerByIdMut(adjusting)->Adjustment = Adjustment{};
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.tool));
        service.SetActiveLayer(k.layer == Text ? text : k.layer == Adjusting ? adjusting : raster);
        service.SetLayerLockFlags(service.ActiveLayerId(), k.lock);
        service.SetLayerVisible(service.ActiveLayerId(), !k.hidden);
        service.SetMirrorEnabled(k.mirrored);
        workspace.SetCurrentTool(k.tool);
        canvas.SetTool(k.tool);
        workspace.statusKeys.clear();
        const std::vector<uint8_t> before = Pixels();
        const std::vector<uint8_t> layerBefore = service.Document().GetLayerById(service.ActiveLayerId())->Pixels;
        const int entries = service.HistoryLen();
        canvas.OnPointerPressed(Left(20, 50));
        canvas.OnPointerMoved(Left(60, 50));
        ui.AdvanceBy(16ms);
        canvas.OnPointerReleased(Left(60, 50, false));
        canvas.OnKeyDown({CanvasKey::Escape});
        EXPECT_EQ(workspace.statusKeys, k.refusal ? std::vector<std::string>{k.refusal} : std::vector<std::string>{});
        if (k.refusal) {
            EXPECT_EQ(Pixels(), before);
            // A hidden layer's paint would not show in the composite.
            EXPECT_EQ(service.Document().GetLayerById(service.ActiveLayerId())->Pixels, layerBefore);
            EXPECT_EQ(service.HistoryLen(), entries);
        }
        service.SetLayerLockFlags(service.ActiveLayerId(), LayerLockFlags::None);
        service.SetLayerVisible(service.ActiveLayerId(), true);
    }
}

// The fill runs over the active layer's own pixels: a click on the canvas
// beside a smaller layer fills nothing, and says so; the fill stayed silent.
TEST_F(CanvasControllerTest, AFillBesideASmallerLayerSaysWhyNothingIsFilled) {
    canvas.SetWorkspace(&workspace);
    test::MakePatchyLayer(service);
    workspace.SetCurrentTool(ToolKind::FloodFill);
    canvas.SetTool(ToolKind::FloodFill);
    const std::vector<uint8_t> before = service.Document().GetLayerById(service.ActiveLayerId())->Pixels;
    const auto click = [&](double x, double y) {
        workspace.statusKeys.clear();
        canvas.OnPointerPressed(Left(x, y));
        canvas.OnPointerReleased(Left(x, y, false));
    };
    click(150, 80);
    EXPECT_EQ(workspace.statusKeys, std::vector<std::string>{"Code.EditStatus.FillOutsideLayer"});
    EXPECT_EQ(service.Document().GetLayerById(service.ActiveLayerId())->Pixels, before);
    click(25, 21);
    EXPECT_TRUE(workspace.statusKeys.empty());
    EXPECT_NE(service.Document().GetLayerById(service.ActiveLayerId())->Pixels, before) << "a clear square filled";
}

TEST_F(CanvasControllerTest, LeavingTheCanvasClearsTheStatusCoordinates) {
    canvas.SetWorkspace(&workspace);
    canvas.OnPointerMoved(Left(12.7, 30.2, false));
    EXPECT_EQ(workspace.cursorText, "12, 30");
    canvas.OnPointerExited();
    EXPECT_EQ(workspace.cursorText, "- , -");
    EXPECT_FALSE(canvas.CurrentPointerPosition());
}

TEST_F(CanvasControllerTest, TheEngineSwapFitsTheNewDocumentAndDropsGestures) {
    canvas.OnPointerPressed(Left(20, 50));
    canvas.Camera().SetPhysicalZoomAt({10, 10}, 8, CanvasCameraMode::Manual);
    EngineService other(ui, 50, 50);
    canvas.SetEngine(&other);
    EXPECT_FALSE(canvas.IsDrawing());
    EXPECT_EQ(canvas.Camera().ZoomMode(), CanvasCameraMode::Fit);
    EXPECT_TRUE(canvas.Camera().AutoFit());
    EXPECT_EQ(canvas.Camera().PanX(), 0);
    EXPECT_EQ(canvas.Camera().PanY(), 0);
    EXPECT_FALSE(canvas.IsStrokeTimerActive());
    canvas.SetEngine(nullptr);
}

TEST_F(CanvasControllerTest, AChangeFromAWorkerIsRepaintedOnTheUserInterfaceThread) {
    std::thread::id uiThread = std::this_thread::get_id();
    std::vector<std::thread::id> repaintThreads;
    canvas.RequestRedraw = [&] { repaintThreads.push_back(std::this_thread::get_id()); };
    std::thread([&] { service.NotifyDocumentChanged(); }).join();
    EXPECT_TRUE(repaintThreads.empty());
    ui.RunPending();
    ASSERT_EQ(repaintThreads.size(), 1u);
    EXPECT_EQ(repaintThreads[0], uiThread);
}

TEST_F(CanvasControllerTest, HidingStopsTheFrameTimerAndShowingRestartsIt) {
    EXPECT_TRUE(canvas.IsStrokeTimerActive() || !canvas.IsDrawing());
    canvas.SetViewVisible(false);
    EXPECT_FALSE(canvas.IsStrokeTimerActive());
    canvas.SetViewVisible(true);
    EXPECT_TRUE(canvas.IsStrokeTimerActive());
}

}  // namespace
}  // namespace zamo
