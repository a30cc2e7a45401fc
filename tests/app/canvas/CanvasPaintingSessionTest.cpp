// An artist's painting session in the running window: strokes with the
// stylus's tip and its eraser end, the Alt-click pick, the brush's size and
// opacity carried from tool to tool, and the names the layers added get in
// the interface's language.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabletEvent>
#include <QToolButton>

#include <functional>
#include <optional>
#include <string>

#include "ai/AiAction.h"
#include "app/FileDialogTestSupport.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/brush/BrushesPanel.h"
#include "app/panels/LayersPanel.h"
#include "app/scripting/ScriptView.h"
#include "brush/BrushTipParameters.h"
#include "engine/Engine.h"
#include "shell/brush/BrushCatalog.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/i18n/I18nService.h"
#include "shell/panels/HistoryRows.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/scripting/ScriptPanelViewModel.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/TextEditSession.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

class CanvasPaintingSessionTest : public test::KeyedRuntimeCanvasTest {
protected:
    void SetUp() override {
        test::KeyedRuntimeCanvasTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::UseHardBrush(vm(), 10);
        vm().Features().ColorsFeature().SetBrushColor(0xFF000000u);
        Settle();
    }

    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    Engine& Doc() { return MutableEngine(tab->Engine()); }
    // A new transparent layer on top, active, as the layers panel adds it.
    uint64_t AddLayer() {
        vm().Features().LayersFeature().AddLayer();
        Settle();
        return engine().ActiveLayerId();
    }
    Rgba Pixel(uint64_t layer, int32_t x, int32_t y) { return Doc().GetDocument().GetLayerById(layer)->GetPixel(x, y); }
    // One stroke of the stylus along the row, its tip or its eraser end down.
    void StylusStroke(QPointingDevice::PointerType end, float fromX, float toX, float y) {
        const QPointingDevice* device = test::TestStylus(end);
        const auto send = [&](QEvent::Type type, float x, qreal pressure, Qt::MouseButtons buttons) {
            const QPointF at(OnScreen(x, y));
            QTabletEvent event(type, device, at, canvas->mapToGlobal(at), pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
                               Qt::LeftButton, buttons);
            QApplication::sendEvent(canvas, &event);
        };
        send(QEvent::TabletPress, fromX, 1.0, Qt::LeftButton);
        for (int i = 1; i <= 8; ++i) {
            send(QEvent::TabletMove, fromX + (toX - fromX) * static_cast<float>(i) / 8, 1.0, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        send(QEvent::TabletRelease, toX, 0, Qt::NoButton);
        Settle();
    }
    void MouseStroke(float fromX, float toX, float y) {
        Drag(OnScreen(fromX, y), OnScreen(toX, y));
        Settle();
    }
    // The pieces of a held drag, in document points.
    void Press(float x, float y) {
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, OnScreen(x, y));
        Settle();
    }
    void MoveHeld(float x, float y) {
        const QPointF at(OnScreen(x, y));
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        Settle();
    }
    void Release(float x, float y) {
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, OnScreen(x, y));
        Settle();
    }
    void Chord(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(canvas, key, modifiers);
        Settle();
    }
    const auto& Steps() { return Doc().GetDocument().History; }
    void Run(const char* command) {
        vm().FindCommand(command)->Execute({});
        Settle();
    }
    // The history panel's rows, oldest first.
    std::vector<std::string> HistoryRows() {
        std::vector<std::string> labels;
        for (const auto& row : vm().Features().HistoryFeature().HistorySteps()) labels.push_back(row->Label());
        return labels;
    }
    LayersPanel& Layers() { return *runtime->Window()->findChild<LayersPanel*>(); }
    QToolButton* LayersButton(const char* name) { return Layers().findChild<QToolButton*>(QLatin1String(name)); }
    LayerRowWidget* Row(uint64_t id) {
        for (const auto& row : Layers().rowWidgets())
            if (row && row->row()->Id() == id) return row;
        ADD_FAILURE() << "no row for layer " << id;
        return nullptr;
    }
    static void ClickWidget(QWidget* widget, QPoint at) { test::ClickWidget(widget, at); }
    void PickTab(const DocumentViewModel& document) {
        test::PickTab(*runtime, document);
        Settle();
    }
    // The rows a stroke covered on the layer, at column x.
    int InkedRows(uint64_t layer, int32_t x) {
        int rows = 0;
        for (int32_t y = 0; y < 80; ++y)
            if (Pixel(layer, x, y)[3] > 0) ++rows;
        return rows;
    }
    bool PaintedNowhere(const Engine& document, int32_t x, int32_t y) {
        for (const auto& layer : document.GetDocument().Layers)
            if (layer->GetPixel(x, y)[3] != 0) return false;
        return true;
    }
};

// The stylus turned over erases what the brush painted, for that stroke only:
// the tool stays the brush and the next stroke with the tip paints again.
TEST_F(CanvasPaintingSessionTest, TheStylusEraserEndErasesAndItsTipPaintsAgain) {
    const uint64_t layer = AddLayer();
    FocusCanvas();
    StylusStroke(QPointingDevice::PointerType::Pen, 20, 100, 40);
    ASSERT_EQ(Pixel(layer, 60, 40)[3], 255) << "the tip paints";

    StylusStroke(QPointingDevice::PointerType::Eraser, 45, 75, 40);
    EXPECT_EQ(Pixel(layer, 60, 40)[3], 0) << "the eraser end erases";
    EXPECT_EQ(Pixel(layer, 25, 40)[3], 255) << "only under its stroke";
    EXPECT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Brush);

    StylusStroke(QPointingDevice::PointerType::Pen, 20, 100, 60);
    EXPECT_EQ(Pixel(layer, 60, 60), (Rgba{0, 0, 0, 255})) << "the tip paints again";
    EXPECT_EQ(Pixel(layer, 60, 40)[3], 0);

    // The erase is one step of its own in the history.
    vm().FindCommand("UndoCommand")->Execute({});
    vm().FindCommand("UndoCommand")->Execute({});
    Settle();
    EXPECT_EQ(Pixel(layer, 60, 40)[3], 255) << "undo gives the erased paint back";
    EXPECT_EQ(Pixel(layer, 60, 60)[3], 0);
}

// Alt-click takes the colour under the pointer as the brush's; a click on
// an empty (transparent) area takes nothing, says so, and leaves a brush
// that still paints.
TEST_F(CanvasPaintingSessionTest, AnAltClickPicksTheColourAndAnEmptyAreaLeavesABrushThatPaints) {
    ColorsViewModel& colours = vm().Features().ColorsFeature();
    colours.SetBrushColor(0xFF2050A0u);
    // Over the document's transparent background.
    const uint64_t layer = AddLayer();
    FocusCanvas();
    MouseStroke(20, 50, 40);
    colours.SetBrushColor(0xFF000000u);

    const auto altClick = [&](float x, float y) {
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::AltModifier, OnScreen(x, y));
        Settle();
    };
    altClick(35, 40);
    EXPECT_EQ(colours.BrushColor(), 0xFF2050A0u) << "the painted colour";
    EXPECT_EQ(Pixel(layer, 90, 40)[3], 0) << "the pick paints nothing";

    altClick(90, 70);
    EXPECT_EQ(colours.BrushColor(), 0xFF2050A0u) << "an empty area holds no colour to take";
    EXPECT_EQ(vm().StatusMessage(), I18nService::Instance().GetString("Code.EditStatus.NothingToPickHere"));
    MouseStroke(60, 100, 20);
    EXPECT_EQ(Pixel(layer, 80, 20)[3], 255) << "the brush still paints after a pick in an empty area";
}

// The layers the user adds are named in the interface's language and
// numbered by the layers' count; the text tool's new layer too.
TEST_F(CanvasPaintingSessionTest, LayersAddedAreNamedInTheInterfacesLanguage) {
    const auto activeName = [&] { return Doc().GetDocument().GetLayerById(engine().ActiveLayerId())->Name; };
    {
        const test::ScopedLanguage german("de");
        vm().Features().LayersFeature().AddLayer();
        EXPECT_EQ(activeName(), "Ebene 2");

        vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Text);
        Settle();
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, OnScreen(20, 30));
        Settle();
        ASSERT_NE(vm().ActiveTextEdit(), nullptr);
        FocusCanvas();
        QTest::keyClicks(canvas, "Hallo");
        QTest::keyClick(canvas, Qt::Key_Return, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(activeName(), "Textebene");

        vm().FindCommand("NewGroupCommand")->Execute({});
        EXPECT_EQ(activeName(), "Gruppe 1");
        vm().AddVectorLayer();
        EXPECT_EQ(activeName(), "Vektorebene 5");
        vm().AddTextLayer();
        EXPECT_EQ(activeName(), "Textebene 6");
        vm().FindCommand("NewGroupCommand")->Execute({});
        EXPECT_EQ(activeName(), "Gruppe 2");
    }
    vm().Features().LayersFeature().AddLayer();
    EXPECT_EQ(activeName(), "Layer 8") << "English as before";
}

// Ctrl+Z with the button still down takes the stroke as painted so far,
// every sample included, as one step; the rest of the drag paints nothing,
// and a redo gives the stroke back without losing a step.
TEST_F(CanvasPaintingSessionTest, AnUndoMidStrokeTakesTheWholeStrokeAndRedoGivesItBack) {
    const uint64_t layer = AddLayer();
    FocusCanvas();
    MouseStroke(20, 100, 20);
    const int32_t steps = Steps().EntryCount();

    Press(20, 40);
    MoveHeld(50, 40);
    Chord(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Pixel(layer, 40, 40)[3], 0) << "the stroke under way is undone";
    EXPECT_EQ(Pixel(layer, 60, 20)[3], 255) << "not the one before it";
    MoveHeld(100, 40);
    Release(100, 40);
    EXPECT_EQ(Pixel(layer, 80, 40)[3], 0) << "the rest of the drag paints nothing";
    ASSERT_EQ(Steps().EntryCount(), steps + 1);
    EXPECT_EQ(Steps().Current(), steps - 1);

    Chord(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Pixel(layer, 40, 40)[3], 255) << "redo gives back all that was painted";
    EXPECT_EQ(Pixel(layer, 80, 40)[3], 0);
    EXPECT_EQ(Steps().Current(), steps);
    Chord(Qt::Key_Z, Qt::ControlModifier);
    Chord(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Pixel(layer, 40, 40)[3], 0);
    EXPECT_EQ(Pixel(layer, 60, 20)[3], 0) << "each stroke one step";
}

// A layer hidden under a stroke ends the stroke there, kept as its own step
// before the hiding; the rest of the drag paints nothing unseen.
TEST_F(CanvasPaintingSessionTest, HidingTheLayerUnderAStrokeEndsTheStroke) {
    const uint64_t layer = AddLayer();
    FocusCanvas();
    const int32_t steps = Steps().EntryCount();
    Press(20, 60);
    MoveHeld(40, 60);
    vm().Features().LayersFeature().ToggleSelectedLayerVisible();
    Settle();
    MoveHeld(100, 60);
    Release(100, 60);
    EXPECT_EQ(Pixel(layer, 30, 60)[3], 255) << "what was painted while shown stays";
    EXPECT_EQ(Pixel(layer, 80, 60)[3], 0) << "nothing is painted on the hidden layer";
    ASSERT_EQ(Steps().EntryCount(), steps + 2);
    EXPECT_EQ(Steps().EntryDescription(steps).value_or(""), "Brush Stroke (Default)");

    vm().FindCommand("UndoCommand")->Execute({});
    Settle();
    EXPECT_TRUE(Doc().GetDocument().GetLayerById(layer)->Visible);
    EXPECT_EQ(Pixel(layer, 30, 60)[3], 255) << "the first undo shows the layer again, stroke and all";
    vm().FindCommand("UndoCommand")->Execute({});
    Settle();
    EXPECT_EQ(Pixel(layer, 30, 60)[3], 0);
}

// The stylus's eraser end on a layer whose transparency is locked would
// take nothing away: nothing is recorded, and the status line says why.
TEST_F(CanvasPaintingSessionTest, TheEraserOnALockedTransparencySaysWhyNothingIsErased) {
    const uint64_t layer = AddLayer();
    FocusCanvas();
    MouseStroke(20, 100, 40);
    vm().FindCommand("ToggleSelectedLayerLockTransparencyCommand")->Execute({});
    Settle();
    ASSERT_TRUE(engine().IsLayerTransparencyLocked(layer));
    const int32_t steps = Steps().EntryCount();
    StylusStroke(QPointingDevice::PointerType::Eraser, 40, 80, 40);
    EXPECT_EQ(Pixel(layer, 60, 40)[3], 255);
    EXPECT_EQ(Steps().EntryCount(), steps);
    EXPECT_EQ(vm().StatusMessage(), I18nService::Instance().GetString("Code.EditStatus.EraseOnLockedTransparency"));
    vm().Features().ColorsFeature().SetBrushColor(0xFFFF0000u);
    StylusStroke(QPointingDevice::PointerType::Pen, 20, 100, 40);
    EXPECT_EQ(Pixel(layer, 60, 40), (Rgba{255, 0, 0, 255})) << "the tip still paints there";
}

// A change to the layers made while the button is still down ends the stroke
// before the change: what the stroke painted is one step of its own and the
// change the next, undo and redo take them back and give them again in that
// order, and the rest of the drag paints on no layer.
TEST_F(CanvasPaintingSessionTest, AChangeToTheLayersUnderAStrokeFollowsTheStrokesOwnStep) {
    struct Case {
        const char* what;
        std::function<void(uint64_t painted, uint64_t other)> change;
        // The history row the change adds after the stroke's, none for a
        // change the history does not record.
        const char* step;
        // Whether the change holds.
        std::function<bool(uint64_t painted, uint64_t other)> holds;
        // What the painted layer has before the stroke, when the change needs it.
        std::function<void(uint64_t painted)> prepare = nullptr;
    };
    const auto position = [this](uint64_t id) { return Doc().GetDocument().LayerIndexById(id); };
    const Case cases[] = {
        {"deleted", [this](uint64_t, uint64_t) { LayersButton("DeleteLayerButton")->click(); }, "Delete Layer: ",
         [this](uint64_t painted, uint64_t) { return Doc().GetDocument().GetLayerById(painted) == nullptr; }},
        {"another row chosen",
         [this](uint64_t, uint64_t other) {
             LayerRowWidget* row = Row(other);
             ClickWidget(row, QPoint(row->width() - 6, 8));
         },
         nullptr, [this](uint64_t, uint64_t other) { return engine().ActiveLayerId() == other; }},
        {"a new layer by its key",
         [this](uint64_t, uint64_t) { Chord(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier); }, "Add Layer: ",
         [this](uint64_t painted, uint64_t other) {
             return engine().ActiveLayerId() != painted && engine().ActiveLayerId() != other;
         }},
        {"locked",
         [this](uint64_t painted, uint64_t) { Row(painted)->findChild<QToolButton*>("LayerLockToggle")->click(); },
         "Lock Layer", [this](uint64_t painted, uint64_t) { return engine().IsLayerLocked(painted); }},
        {"merged down", [this](uint64_t, uint64_t) { LayersButton("MergeDownButton")->click(); }, "Merge Down",
         [this](uint64_t painted, uint64_t) { return Doc().GetDocument().GetLayerById(painted) == nullptr; }},
        {"duplicated", [this](uint64_t, uint64_t) { LayersButton("DuplicateLayerButton")->click(); },
         "Duplicate Layer: ",
         [this](uint64_t painted, uint64_t other) {
             return engine().ActiveLayerId() != painted && engine().ActiveLayerId() != other;
         }},
        {"moved down", [this](uint64_t, uint64_t) { LayersButton("MoveLayerDownButton")->click(); },
         "Move Layer: ", [position](uint64_t painted, uint64_t other) { return position(painted) < position(other); }},
        {"its mask picked for the brush",
         [this](uint64_t painted, uint64_t) {
             QWidget* mask = Row(painted)->findChild<QWidget*>("LayerMaskThumbnail");
             ASSERT_NE(mask, nullptr);
             ClickWidget(mask, mask->rect().center());
         },
         nullptr, [this](uint64_t painted, uint64_t) { return engine().EditingMask() == painted; },
         [this](uint64_t painted) { engine().AddLayerMask(painted); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t other = AddLayer();
        const uint64_t painted = AddLayer();
        if (c.prepare) c.prepare(painted);
        Settle();
        ASSERT_FALSE(c.holds(painted, other));
        FocusCanvas();
        const int32_t steps = Steps().EntryCount();
        Press(20, 60);
        MoveHeld(40, 60);
        c.change(painted, other);
        Settle();
        MoveHeld(100, 60);
        Release(100, 60);
        ASSERT_TRUE(c.holds(painted, other));
        EXPECT_TRUE(PaintedNowhere(Doc(), 80, 60)) << "the rest of the drag paints on no layer";
        ASSERT_EQ(Steps().EntryCount(), steps + (c.step ? 2 : 1));
        EXPECT_EQ(Steps().EntryDescription(steps).value_or(""), "Brush Stroke (Default)");
        if (c.step) {
            const std::string change = Steps().EntryDescription(steps + 1).value_or("");
            EXPECT_TRUE(change.starts_with(c.step)) << change;
        }
        const std::vector<std::string> rows = HistoryRows();
        ASSERT_EQ(rows.size(), static_cast<size_t>(Steps().EntryCount()));
        EXPECT_TRUE(rows[static_cast<size_t>(steps)].ends_with("Brush Stroke (Default)"))
            << rows[static_cast<size_t>(steps)];

        if (c.step) {
            Run("UndoCommand");
            EXPECT_FALSE(c.holds(painted, other)) << "the first undo takes back the change";
            EXPECT_EQ(Pixel(painted, 30, 60)[3], 255) << "and leaves the stroke";
        }
        Run("UndoCommand");
        EXPECT_EQ(Pixel(painted, 30, 60)[3], 0) << "the next undo takes back the stroke";
        Run("RedoCommand");
        EXPECT_EQ(Pixel(painted, 30, 60)[3], 255) << "redo gives the stroke back";
        EXPECT_EQ(Pixel(painted, 80, 60)[3], 0);
        if (c.step) {
            Run("RedoCommand");
            EXPECT_TRUE(c.holds(painted, other)) << "and then the change";
        }
    }
}

// A stroke held while its document gives way ends there, one step of that
// document with all it painted: the close asks about it and, cancelled,
// keeps it undoable; another tab picked gets nothing of the rest of the drag.
TEST_F(CanvasPaintingSessionTest, AStrokeHeldWhileItsDocumentGivesWayIsKeptAsAStep) {
    const std::shared_ptr<DocumentViewModel> first = tab;
    const std::shared_ptr<DocumentViewModel> second = test::OpenEmptyTab(*runtime, 120, 80);
    // Only the stroke leaves anything to ask about.
    ASSERT_FALSE(first->IsDirty());
    struct Case {
        const char* what;
        std::function<void()> giveWay;
        // The row the stroke runs along.
        int32_t y;
    };
    const Case cases[] = {
        {"closed, and the close cancelled",
         [&] {
             Chord(Qt::Key_W, Qt::ControlModifier);
             QWidget* prompt = test::WaitForWindow("ConfirmSaveView");
             ASSERT_NE(prompt, nullptr) << "the close asks about the stroke";
             prompt->findChild<QPushButton*>("CancelButton")->click();
             Settle();
         },
         25},
        {"another tab picked",
         [&] {
             PickTab(*second);
             ASSERT_EQ(runtime->Engines().Active().get(), second->Engine().get());
         },
         55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickTab(*first);
        ASSERT_EQ(runtime->Engines().Active().get(), first->Engine().get());
        FocusCanvas();
        const int32_t steps = Steps().EntryCount();
        Press(20, c.y);
        MoveHeld(40, c.y);
        ASSERT_NO_FATAL_FAILURE(c.giveWay());
        ASSERT_EQ(Steps().EntryCount(), steps + 1) << "the stroke is a step as its document gives way";
        EXPECT_EQ(Steps().EntryDescription(steps).value_or(""), "Brush Stroke (Default)");
        MoveHeld(100, c.y);
        Release(100, c.y);
        ASSERT_NE(vm().Tabs().FindDocumentForEngine(first->Engine().get()), nullptr);
        EXPECT_EQ(Steps().EntryCount(), steps + 1);
        EXPECT_FALSE(PaintedNowhere(Doc(), 30, c.y));
        EXPECT_TRUE(PaintedNowhere(Doc(), 80, c.y)) << "the rest of the drag paints nothing";
        EXPECT_TRUE(PaintedNowhere(MutableEngine(second->Engine()), 30, c.y));
        EXPECT_TRUE(PaintedNowhere(MutableEngine(second->Engine()), 80, c.y));

        PickTab(*first);
        Run("UndoCommand");
        EXPECT_TRUE(PaintedNowhere(Doc(), 30, c.y)) << "the stroke is undone whole";
        Run("RedoCommand");
    }
}

// An edit of the painted pixels or of the whole canvas, reached by its key
// or through a menu as its keyboard accelerator reaches it while the button
// is still down, ends the stroke first: the stroke is one step with all it
// painted, the edit the next, undo and redo take them back and give them
// again in that order, and the rest of the drag paints nothing.
TEST_F(CanvasPaintingSessionTest, AnEditOfThePixelsOrTheCanvasUnderAStrokeFollowsTheStrokesOwnStep) {
    struct Case {
        const char* what;
        std::function<void()> edit;
        // The start of the history row the edit adds after the stroke's.
        const char* step;
        // Whether the edit holds, read on the painted layer, which has a
        // grey row along y = 20 before the stroke.
        std::function<bool(uint64_t painted)> holds;
    };
    const auto menu = [this](const char* key) {
        return [this, key] {
            QAction* action = test::FindMenuAction(runtime->Window(), key);
            ASSERT_NE(action, nullptr) << key;
            action->trigger();
        };
    };
    // Inverted, the grey turns light; toned, it turns warm.
    const auto inverted = [this](uint64_t painted) { return Pixel(painted, 60, 20) == (Rgba{191, 191, 191, 255}); };
    const auto toned = [this](uint64_t painted) {
        const Rgba pixel = Pixel(painted, 60, 20);
        return pixel[0] > pixel[2] + 10;
    };
    const Case cases[] = {
        {"cleared by its key", [this] { Chord(Qt::Key_Delete, Qt::NoModifier); }, "Clear",
         [this](uint64_t painted) { return Pixel(painted, 60, 20)[3] == 0; }},
        {"filled by its key", [this] { Chord(Qt::Key_F5, Qt::ShiftModifier); }, "Fill",
         [this](uint64_t painted) { return Pixel(painted, 10, 45)[3] == 255; }},
        {"an adjustment from the Image menu", menu("Ui.Invert"), "Filter: ", inverted},
        {"a filter from the Filter menu", menu("Ui.Sepia"), "Filter: ", toned},
        {"the last filter again by its key", [this] { Chord(Qt::Key_F, Qt::ControlModifier); }, "Filter: ", toned},
        {"a mask added from the Layer menu", menu("Ui.AddLayerMask"), "Add Layer Mask",
         [this](uint64_t painted) { return Doc().GetDocument().GetLayerById(painted)->Mask.has_value(); }},
        {"the canvas turned from the Image menu", menu("Ui.Rotate180"), "Transform: Rotate",
         [this](uint64_t painted) { return Pixel(painted, 119 - 60, 79 - 20)[3] == 255; }},
    };
    vm().Features().ColorsFeature().SetBrushColor(0xFF404040u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t painted = AddLayer();
        FocusCanvas();
        MouseStroke(20, 100, 20);
        ASSERT_FALSE(c.holds(painted));
        const int32_t steps = Steps().EntryCount();
        Press(20, 60);
        MoveHeld(40, 60);
        ASSERT_NO_FATAL_FAILURE(c.edit());
        // A filter runs off the interface's thread.
        ASSERT_TRUE(SpinUntil([&] {
            QCoreApplication::processEvents();
            return c.holds(painted);
        }));
        MoveHeld(100, 60);
        Release(100, 60);
        ASSERT_EQ(Steps().EntryCount(), steps + 2);
        EXPECT_EQ(Steps().EntryDescription(steps).value_or(""), "Brush Stroke (Default)");
        const std::string edit = Steps().EntryDescription(steps + 1).value_or("");
        EXPECT_TRUE(edit.starts_with(c.step)) << edit;
        EXPECT_EQ(HistoryRows().size(), static_cast<size_t>(Steps().EntryCount()));

        Run("UndoCommand");
        EXPECT_FALSE(c.holds(painted)) << "the first undo takes back the edit";
        EXPECT_EQ(Pixel(painted, 30, 60)[3], 255) << "and leaves the stroke";
        EXPECT_EQ(Pixel(painted, 80, 60)[3], 0) << "the rest of the drag painted nothing";
        Run("UndoCommand");
        EXPECT_EQ(Pixel(painted, 30, 60)[3], 0) << "the next undo takes back the stroke";
        EXPECT_EQ(Pixel(painted, 60, 20)[3], 255) << "and nothing before it";
        Run("RedoCommand");
        EXPECT_EQ(Pixel(painted, 30, 60)[3], 255) << "redo gives the stroke back";
        Run("RedoCommand");
        EXPECT_TRUE(c.holds(painted)) << "and then the edit";
    }
}

// A script run or an assistant's action while a stroke is held, one that
// deletes or leaves the painted layer, ends the stroke before it
// changes anything: the stroke is its own step before theirs, the rest of
// the drag paints nothing, and undo takes the stroke back whole.
TEST_F(CanvasPaintingSessionTest, AScriptOrAnAssistantUnderAStrokeFollowsTheStrokesOwnStep) {
    vm().FindCommand("OpenScriptPanelCommand")->Execute({});
    Settle();
    ScriptView* script = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* view = top->findChild<ScriptView*>(); view && top->isVisible()) script = view;
    ASSERT_NE(script, nullptr);
    const auto run = [this, script](const char* text) {
        return [this, script, text] {
            script->findChild<QPlainTextEdit*>("ScriptEditor")->setPlainText(QString::fromUtf8(text));
            ClickWidget(script->findChild<QPushButton*>("RunScriptButton"), QPoint(4, 4));
            ASSERT_TRUE(SpinUntil([&] {
                QCoreApplication::processEvents();
                return !script->ViewModel().IsBusy();
            }));
            EXPECT_EQ(script->ViewModel().LastError(), "");
        };
    };
    // As the assistant's panel applies a tool call.
    const auto assist = [this](AiActionRecord action) {
        return [this, action] {
            engine().ApplyAssistantAction(action);
            Settle();
        };
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        // Whether the change holds for the painted layer.
        std::function<bool(uint64_t painted)> holds;
    };
    const auto left = [this](uint64_t painted) { return engine().ActiveLayerId() != painted; };
    const Case cases[] = {
        {"a script makes another layer active", run("select_layer Below"), left},
        {"a script adds a layer and paints it", run("layer Added\ncolor #ff0000\nrect 0,0 10,10"), left},
        {"the assistant deletes the layer", assist(AiAction::DeleteLayer{"Painted"}),
         [this](uint64_t painted) { return Doc().GetDocument().GetLayerById(painted) == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine().RenameLayer(AddLayer(), "Below");
        const uint64_t painted = AddLayer();
        engine().RenameLayer(painted, "Painted");
        FocusCanvas();
        const int32_t steps = Steps().EntryCount();
        Press(20, 60);
        MoveHeld(40, 60);
        ASSERT_NO_FATAL_FAILURE(c.change());
        ASSERT_TRUE(c.holds(painted));
        MoveHeld(100, 60);
        Release(100, 60);
        EXPECT_TRUE(PaintedNowhere(Doc(), 80, 60)) << "the rest of the drag paints on no layer";
        ASSERT_GT(Steps().EntryCount(), steps);
        EXPECT_EQ(Steps().EntryDescription(steps).value_or(""), "Brush Stroke (Default)");
        EXPECT_EQ(HistoryRows().size(), static_cast<size_t>(Steps().EntryCount()));
        for (int32_t i = steps + 1; i < Steps().EntryCount(); ++i) Run("UndoCommand");
        EXPECT_EQ(Pixel(painted, 30, 60)[3], 255) << "undoing the change leaves the stroke";
        Run("UndoCommand");
        EXPECT_EQ(Pixel(painted, 30, 60)[3], 0) << "the stroke's own step takes it back whole";
        Run("RedoCommand");
        EXPECT_EQ(Pixel(painted, 30, 60)[3], 255);
        // The next case paints on a layer of its own.
        engine().RenameLayer(painted, "Painted before");
    }
}

// A tool that shows its own size and opacity in the brush's (the recolor,
// red-eye and spot removal tools, the shapes) gives the brush its own back
// when the brush, or the eraser that shares them, is picked again: the next
// stroke is as wide and as opaque as before the detour.
TEST_F(CanvasPaintingSessionTest, ABrushPickedAgainAfterAToolWithItsOwnSizePaintsWithItsOwnSizeAndOpacity) {
    struct Case {
        ToolKind detour;
        ToolKind back;
        // A tool picked on the way back, which leaves the shown size alone.
        std::optional<ToolKind> via = std::nullopt;
    };
    const Case cases[] = {
        {ToolKind::Recolor, ToolKind::Brush},
        {ToolKind::RedEyeRemoval, ToolKind::Brush},
        {ToolKind::SpotRemoval, ToolKind::Eraser},
        {ToolKind::Rectangle, ToolKind::Brush},
        {ToolKind::RedEyeRemoval, ToolKind::Spray},
        {ToolKind::Recolor, ToolKind::Brush, ToolKind::CloneStamp},
        {ToolKind::Ellipse, ToolKind::Brush, ToolKind::Move},
    };
    FocusCanvas();
    vm().Features().BrushFeature().SetBrushOpacity(50);
    Settle();
    const uint64_t reference = AddLayer();
    MouseStroke(20, 100, 40);
    const int rows = InkedRows(reference, 60);
    ASSERT_GE(rows, 8);
    ASSERT_EQ(Pixel(reference, 60, 40)[3], 128);

    for (const Case& c : cases) {
        SCOPED_TRACE(ToolKinds::Label(c.detour));
        vm().Features().ToolsFeature().SelectTool(ToolKinds::MemberName(c.detour));
        Settle();
        EXPECT_NE(vm().Features().BrushFeature().StrokeSize(), 10.0f) << "the tool shows a size of its own";
        if (c.via) {
            vm().Features().ToolsFeature().SelectTool(ToolKinds::MemberName(*c.via));
            Settle();
        }
        vm().Features().ToolsFeature().SelectTool(ToolKinds::MemberName(c.back));
        Settle();
        EXPECT_EQ(vm().Features().BrushFeature().StrokeSize(), 10.0f);
        EXPECT_EQ(vm().Features().BrushFeature().BrushOpacity(), 50.0f);
        EXPECT_EQ(Doc().Painting().GetBrushTip().Size, 10.0f) << "the engine's brush too";
        EXPECT_EQ(Doc().Painting().GetBrushTip().Opacity, 0.5f);
        vm().Features().ToolsFeature().SelectTool("Brush");
        Settle();
    }
    const uint64_t after = AddLayer();
    MouseStroke(20, 100, 40);
    EXPECT_EQ(InkedRows(after, 60), rows) << "as wide as the stroke before";
    EXPECT_EQ(Pixel(after, 60, 40)[3], 128) << "as opaque";
    EXPECT_EQ(vm().Features().ToolsFeature().RecolorSize(), 40.0f) << "the recolor tool keeps its own size";
}

// A brush card picked in the brushes panel while such a tool is current
// paints at the card's size, and the tool keeps its own.
TEST_F(CanvasPaintingSessionTest, ACardPickedUnderAToolWithItsOwnSizePaintsAtTheCardsSize) {
    vm().Features().ToolsFeature().SelectTool("Recolor");
    vm().Features().ToolsFeature().SetRecolorSize(33);
    Settle();
    BrushesPanel panel(vm(), vm().Features().BrushFeature(), vm().Features().ToolSettingsFeature());
    panel.resize(260, 600);
    panel.show();
    const std::shared_ptr<BrushCardItem>& card = BrushCatalog::All()[0];
    QToolButton* button = panel.findChild<QToolButton*>(QString::fromStdString(card->DisplayName()));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    Settle();
    const float cardSize = BrushTipParameters::Size.AtLeastMinimum(card->Parameters()->Size);
    ASSERT_NE(cardSize, 33.0f);
    EXPECT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Brush);
    EXPECT_EQ(vm().Features().BrushFeature().StrokeSize(), cardSize);
    EXPECT_EQ(Doc().Painting().GetBrushTip().Size, cardSize);
    EXPECT_EQ(vm().Features().ToolsFeature().RecolorSize(), 33.0f);
    vm().Features().ToolsFeature().SelectTool("Recolor");
    EXPECT_EQ(vm().Features().BrushFeature().StrokeSize(), 33.0f);
}

// Symmetry turned on with Shift+M mirrors about the middle of the canvas in
// front of the user: a centre set on a larger document, beyond this canvas,
// gives way to this canvas's own middle, and the mirrored stroke undoes with
// its original as one step.
TEST_F(CanvasPaintingSessionTest, SymmetryMirrorsOnASmallerDocumentAfterALargerOne) {
    const auto large = test::OpenEmptyTab(*runtime, 1000, 600);
    PickTab(*large);
    vm().FindCommand("ResetMirrorCenterCommand")->Execute({});
    Settle();
    ASSERT_EQ(large->Engine()->GetMirrorConfig().CenterX, 500.0f);

    PickTab(*tab);
    const uint64_t layer = AddLayer();
    FocusCanvas();
    Chord(Qt::Key_M, Qt::ShiftModifier);
    ASSERT_TRUE(engine().GetMirrorConfig().Enabled);
    const int32_t steps = Steps().EntryCount();
    MouseStroke(10, 40, 20);
    EXPECT_EQ(Pixel(layer, 20, 20)[3], 255);
    EXPECT_EQ(Pixel(layer, 99, 20)[3], 255) << "mirrored about the middle of this canvas";
    EXPECT_EQ(Steps().EntryCount(), steps + 1);
    Chord(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Pixel(layer, 20, 20)[3], 0);
    EXPECT_EQ(Pixel(layer, 99, 20)[3], 0);

    // A centre that lies on the next canvas is kept, as the user placed it.
    vm().Features().ToolSettingsFeature().ApplySymmetryAt(30, 40);
    PickTab(*large);
    EXPECT_EQ(large->Engine()->GetMirrorConfig().CenterX, 30.0f);
}

}  // namespace
}  // namespace zamo
