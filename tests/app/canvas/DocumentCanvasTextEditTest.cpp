// The text edit a document's real canvas starts is the main view model's
// ActiveTextEdit: one session that other views can follow and end.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

#include "app/FileDialogTestSupport.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/panels/HistoryPanel.h"
#include "app/panels/LayersPanel.h"
#include "engine/Engine.h"
#include "io/native/ZamoNativeCodec.h"
#include "shell/canvas/TextEditController.h"
#include "shell/canvas/TransformController.h"
#include "shell/dock/DockViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/main/MainViewModelCanvasWorkspace.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/tools/TextEditSession.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

class DocumentCanvasTextEditTest : public test::KeyedRuntimeCanvasTest {
protected:
    void Click(QPoint p) {
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, p);
        QCoreApplication::processEvents();
    }
    // A text layer typed with the text tool at the document point, accepted.
    uint64_t MakeText(float x, float y, const char* text) {
        vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Text);
        QCoreApplication::processEvents();
        Click(OnScreen(x, y));
        EXPECT_NE(vm().ActiveTextEdit(), nullptr);
        if (!vm().ActiveTextEdit()) return 0;
        FocusCanvas();
        QTest::keyClicks(canvas, text);
        const uint64_t id = vm().ActiveTextEdit()->LayerId();
        QTest::keyClick(canvas, Qt::Key_Return, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
        return id;
    }
    // A press on the layer's row in the layers panel.
    void ChooseRow(uint64_t id) {
        auto* panel = runtime->Window()->findChild<LayersPanel*>();
        ASSERT_NE(panel, nullptr);
        for (const auto& widget : panel->rowWidgets())
            if (widget && widget->row()->Id() == id) {
                QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(widget->width() / 2, 4));
                QCoreApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no row for layer " << id;
    }
    // Starts a new text at the document point and types into it, leaving
    // the edit open; its layer.
    uint64_t TypeOpenText(float x, float y, const char* text) {
        vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Text);
        QCoreApplication::processEvents();
        Click(OnScreen(x, y));
        EXPECT_NE(vm().ActiveTextEdit(), nullptr);
        if (!vm().ActiveTextEdit()) return 0;
        FocusCanvas();
        QTest::keyClicks(canvas, text);
        QCoreApplication::processEvents();
        return vm().ActiveTextEdit()->LayerId();
    }
    // A click on the step's row in the history panel.
    static void ChooseHistoryRow(HistoryPanel& history, int row) {
        QListWidgetItem* item = history.steps()->item(row);
        ASSERT_NE(item, nullptr) << row;
        QTest::mouseClick(history.steps()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          history.steps()->visualItemRect(item).center());
        // The panel hands the choice on after the click.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    bool HasLayer(uint64_t id) { return engine().Engine().GetDocument().GetLayerById(id) != nullptr; }
    Layer& LayerOf(uint64_t id) { return *LayerOps::FindLayerIn(MutableEngine(engine()).MutableDocument().Layers, id); }
    const TextData& TextOf(uint64_t id) { return std::get<TextData>(LayerOf(id).Data); }
};

TEST_F(DocumentCanvasTextEditTest, TheCanvasSessionIsTheViewModelsActiveTextEdit) {
    std::vector<std::string> changes;
    ScopedSubscription follow(vm().PropertyChanged, [&](std::string_view name) {
        if (name == "ActiveTextEdit") changes.emplace_back(name);
    });
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Text);
    QCoreApplication::processEvents();
    ASSERT_EQ(canvas->Controller().Tool(), ToolKind::Text);
    Click(OnScreen(20, 20));
    const std::shared_ptr<TextEditSession> session = vm().ActiveTextEdit();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(canvas->Controller().Text().ActiveTextEdit(), session.get());
    EXPECT_EQ(changes.size(), 1u);

    FocusCanvas();
    QTest::keyClicks(canvas, "Hi");
    QCoreApplication::processEvents();
    EXPECT_EQ(session->Text(), "Hi");
    const uint64_t layer = session->LayerId();
    ASSERT_NE(layer, 0u);
    ASSERT_EQ(std::get<TextData>(engine().Engine().GetDocument().GetLayerById(layer)->Data).Text, "Hi");

    // The handles' placement goes through the view model, for this layer only.
    EXPECT_FALSE(vm().UpdateActiveTextTransform(layer + 1, 40, 30, 24, 15));
    EXPECT_TRUE(vm().UpdateActiveTextTransform(layer, 40, 30, 24, 15));
    EXPECT_EQ(session->X(), 40);
    EXPECT_EQ(session->Size(), 24);
    EXPECT_EQ(session->Angle(), 15);

    // Another tab's canvas neither sees nor ends this session.
    MainViewModelCanvasWorkspace otherTab(vm(), nullptr);
    EXPECT_EQ(otherTab.ActiveTextEdit(), nullptr);
    EXPECT_FALSE(otherTab.UpdateActiveTextTransform(layer, 0, 0, 10, 0));
    otherTab.SetActiveTextEdit(nullptr);
    EXPECT_EQ(vm().ActiveTextEdit(), session);
    EXPECT_EQ(session->X(), 40);

    // Ended by another view, the canvas has no session either, and the
    // typed text stays on its layer.
    vm().SetActiveTextEdit(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas->Controller().Text().ActiveTextEdit(), nullptr);
    EXPECT_EQ(std::get<TextData>(engine().Engine().GetDocument().GetLayerById(layer)->Data).Text, "Hi");
}

TEST_F(DocumentCanvasTextEditTest, CommittingEndsTheViewModelsSession) {
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Text);
    QCoreApplication::processEvents();
    Click(OnScreen(20, 20));
    ASSERT_NE(vm().ActiveTextEdit(), nullptr);
    FocusCanvas();
    QTest::keyClicks(canvas, "A");
    const int history = engine().HistoryLen();
    QTest::keyClick(canvas, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(canvas->Controller().Text().ActiveTextEdit(), nullptr);
    EXPECT_EQ(engine().HistoryLen(), history + 1);
}

// Ctrl+T while typing keeps the text as its step and opens the free
// transform framing the text where it shows; Escape then leaves the text as
// typed. An emptied new text is discarded and nothing opens.
TEST_F(DocumentCanvasTextEditTest, CtrlTKeepsTheTypedTextAndOpensItsFreeTransform) {
    const uint64_t id = TypeOpenText(20, 20, "Hi");
    ASSERT_NE(id, 0u);
    const int history = engine().HistoryLen();
    QTest::keyClick(canvas, Qt::Key_T, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(engine().HistoryLen(), history + 1);
    EXPECT_EQ(TextOf(id).Text, "Hi");
    EXPECT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Transform);
    const TransformController& transform = canvas->Controller().Transform();
    ASSERT_TRUE(transform.IsTransformActive());
    EXPECT_EQ(engine().ActiveLayerId(), id);
    const Layer& layer = LayerOf(id);
    EXPECT_EQ(transform.TransformBounds()[0], layer.OffsetX + float(Layer::WholePixels(TextOf(id).OffsetX)));
    EXPECT_EQ(transform.TransformBounds()[3] - transform.TransformBounds()[1], float(layer.Height));

    QTest::keyClick(canvas, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(transform.IsTransformActive());
    EXPECT_EQ(engine().HistoryLen(), history + 1);
    EXPECT_EQ(TextOf(id).Text, "Hi");
    EXPECT_TRUE(TextOf(id).IsEditable);

    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Text);
    QCoreApplication::processEvents();
    const size_t layers = engine().Layers().size();
    Click(OnScreen(80, 60));
    ASSERT_NE(vm().ActiveTextEdit(), nullptr);
    FocusCanvas();
    QTest::keyClick(canvas, Qt::Key_T, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(engine().Layers().size(), layers);
    EXPECT_FALSE(transform.IsTransformActive());
    EXPECT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Text);
}

// The eye, the lock and Delete Layer of the layers panel commit a text edit
// open on their layer before they change it, so the typed text is kept (and
// undoable) rather than edited on under a hidden, locked or deleted layer.
TEST_F(DocumentCanvasTextEditTest, TheLayersPanelCommitsTheTextEditBeforeHidingLockingOrDeleting) {
    auto* panel = runtime->Window()->findChild<LayersPanel*>();
    ASSERT_NE(panel, nullptr);
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Text);
    // Small enough that a press beside a locked text does not land on it.
    vm().Features().ToolsFeature().SetTextToolSize(12);
    QCoreApplication::processEvents();
    using RowPart = QToolButton* (LayerRowWidget::*)() const;
    struct Case {
        RowPart Part;  // none: the panel's Delete Layer button
        float Y;       // each new text on its own line, clear of the others
    };
    for (const Case& c : {Case{&LayerRowWidget::eye, 4}, Case{&LayerRowWidget::lock, 30}, Case{RowPart{}, 56}}) {
        const RowPart part = c.Part;
        SCOPED_TRACE(part == &LayerRowWidget::eye ? "eye" : part ? "lock" : "delete");
        Click(OnScreen(4, c.Y));
        ASSERT_NE(vm().ActiveTextEdit(), nullptr);
        FocusCanvas();
        QTest::keyClicks(canvas, "Kept");
        QCoreApplication::processEvents();
        const uint64_t layer = vm().ActiveTextEdit()->LayerId();
        ASSERT_NE(layer, 0u);
        const int history = engine().HistoryLen();
        const size_t layers = engine().Layers().size();
        LayerRowWidget* row = nullptr;
        for (const auto& widget : panel->rowWidgets())
            if (widget && widget->row()->Id() == layer) row = widget;
        ASSERT_NE(row, nullptr);
        if (part) {
            (row->*part)()->click();
        } else {
            panel->findChild<QToolButton*>(QStringLiteral("DeleteLayerButton"))->click();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
        EXPECT_EQ(canvas->Controller().Text().ActiveTextEdit(), nullptr);
        // The text's own step, then the change.
        EXPECT_EQ(engine().HistoryLen(), history + 2);
        const Layer* edited = engine().Engine().GetDocument().GetLayerById(layer);
        if (part == &LayerRowWidget::eye) {
            ASSERT_NE(edited, nullptr);
            EXPECT_FALSE(edited->Visible);
            EXPECT_EQ(std::get<TextData>(edited->Data).Text, "Kept");
        } else if (part) {
            ASSERT_NE(edited, nullptr);
            EXPECT_TRUE(engine().Engine().Masks().IsLayerLocked(layer));
        } else {
            EXPECT_EQ(edited, nullptr);
            EXPECT_EQ(engine().Layers().size(), layers - 1);
            vm().Features().HistoryFeature().Undo();
            edited = engine().Engine().GetDocument().GetLayerById(layer);
            ASSERT_NE(edited, nullptr);
            EXPECT_EQ(std::get<TextData>(edited->Data).Text, "Kept");
        }
    }
}

// With the text tool, choosing a text layer's row or switching to the tool
// while one is chosen opens it; a layer that cannot be edited says why.
TEST_F(DocumentCanvasTextEditTest, ATextLayerRowOrTheTextToolOpensTheLayerAndRefusalsSayWhy) {
    const uint64_t text = MakeText(10, 20, "Hello");
    ASSERT_NE(text, 0u);
    EXPECT_EQ(TextOf(text).Font, "Inter") << "the first installed of the preferred families";
    const uint64_t background = engine().Layers().front().Id;
    ASSERT_NE(background, text);
    ChooseRow(background);
    EXPECT_EQ(vm().ActiveTextEdit(), nullptr) << "no text layer, no edit";
    const int history = engine().HistoryLen();

    ChooseRow(text);
    ASSERT_NE(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(vm().ActiveTextEdit()->LayerId(), text);
    EXPECT_EQ(vm().StatusMessage(), "Editing text: type to replace or press Ctrl+A");
    QTest::keyClick(canvas, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(engine().HistoryLen(), history) << "an unchanged text records nothing";

    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Text);
    QCoreApplication::processEvents();
    ASSERT_NE(vm().ActiveTextEdit(), nullptr) << "the tool switch opens the chosen text layer";
    EXPECT_EQ(vm().ActiveTextEdit()->LayerId(), text);
    vm().FindCommand("CancelTextEditCommand")->Execute({});

    struct Case {
        const char* name;
        bool locked, visible;
        float opacity;
    };
    for (const Case& c :
         {Case{"locked", true, true, 1}, Case{"hidden", false, false, 1}, Case{"transparent", false, true, 0}}) {
        SCOPED_TRACE(c.name);
        MutableEngine(engine()).Masks().LockLayer(text, c.locked);
        LayerOf(text).Visible = c.visible;
        LayerOf(text).Opacity = c.opacity;
        ChooseRow(background);
        ChooseRow(text);
        EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
        EXPECT_EQ(vm().StatusMessage(), "Text layer is locked, hidden, transparent, or not editable");
        MutableEngine(engine()).Masks().LockLayer(text, false);
        LayerOf(text).Visible = true;
        LayerOf(text).Opacity = 1;
    }
    // A click on a locked text starts no new text over it.
    MutableEngine(engine()).Masks().LockLayer(text, true);
    const size_t layers = engine().Layers().size();
    Click(OnScreen(12, 22));
    EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(vm().StatusMessage(), "Text layer is locked, hidden, empty, or not editable");
    EXPECT_EQ(engine().Layers().size(), layers);
}

// Accepting ends empty texts (a new one leaves nothing, an emptied one is an
// undoable deletion), and undo or a tool switch accept the open edit first.
TEST_F(DocumentCanvasTextEditTest, AcceptEndsEmptyTextsAndUndoOrAToolSwitchAcceptsFirst) {
    const uint64_t text = MakeText(10, 20, "Hi");
    ASSERT_NE(text, 0u);
    const size_t layers = engine().Layers().size();
    const int history = engine().HistoryLen();

    Click(OnScreen(80, 60));
    ASSERT_NE(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(vm().StatusMessage(), "Type text, then Accept");
    vm().FindCommand("AcceptTextEditCommand")->Execute({});
    EXPECT_EQ(vm().StatusMessage(), "Empty text discarded");
    EXPECT_EQ(engine().Layers().size(), layers);
    EXPECT_EQ(engine().HistoryLen(), history);

    Click(OnScreen(12, 22));
    ASSERT_NE(vm().ActiveTextEdit(), nullptr);
    QTest::keyClick(canvas, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(canvas, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().ActiveTextEdit()->Text(), "");
    const std::string name = LayerOf(text).Name;
    vm().FindCommand("AcceptTextEditCommand")->Execute({});
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().StatusMessage(), "Empty text layer deleted");
    EXPECT_EQ(engine().Engine().GetDocument().GetLayerById(text), nullptr);
    EXPECT_EQ(engine().HistoryLen(), history + 1);
    EXPECT_EQ(engine().Engine().GetDocument().History.EntryDescription(history), "Delete Layer: " + name);
    vm().Features().HistoryFeature().Undo();
    ASSERT_NE(engine().Engine().GetDocument().GetLayerById(text), nullptr);
    EXPECT_EQ(TextOf(text).Text, "Hi") << "the text as it was before the edit";

    // Undo while typing: the text is kept as its own entry, which the undo
    // then takes back.
    const int32_t step = engine().HistoryCurrent();
    Click(OnScreen(80, 60));
    FocusCanvas();
    QTest::keyClicks(canvas, "new");
    QCoreApplication::processEvents();
    const uint64_t typed = vm().ActiveTextEdit()->LayerId();
    vm().FindCommand("UndoCommand")->Execute({});
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(engine().Engine().GetDocument().GetLayerById(typed), nullptr);
    vm().FindCommand("RedoCommand")->Execute({});
    ASSERT_NE(engine().Engine().GetDocument().GetLayerById(typed), nullptr);
    EXPECT_EQ(TextOf(typed).Text, "new");
    EXPECT_EQ(engine().HistoryCurrent(), step + 1);

    // Another tool keeps the text the same way.
    Click(OnScreen(60, 40));
    QTest::keyClicks(canvas, "more");
    QCoreApplication::processEvents();
    const uint64_t more = vm().ActiveTextEdit()->LayerId();
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(engine().HistoryCurrent(), step + 2);
    EXPECT_EQ(TextOf(more).Text, "more");
}

// A history row chosen while a text is typed: the text is kept as a step of
// its own first, then the history moves; a row that step has ended (a redo
// step) is not jumped to.
TEST_F(DocumentCanvasTextEditTest, ChoosingAHistoryRowWhileTypingKeepsTheTextFirst) {
    HistoryPanel history(vm().Features().HistoryFeature());
    history.show();
    vm().Features().ToolsFeature().SetTextToolSize(12);
    const uint64_t hi = MakeText(10, 20, "Hi");
    const uint64_t two = MakeText(10, 50, "Two");
    ASSERT_NE(two, 0u);
    const int rows = engine().HistoryLen();
    const int hiRow = rows - 2;

    const uint64_t typed = TypeOpenText(60, 40, "new");
    ASSERT_NE(typed, 0u);
    ChooseHistoryRow(history, hiRow);
    EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(canvas->Controller().Text().ActiveTextEdit(), nullptr);
    EXPECT_EQ(engine().HistoryLen(), rows + 1) << "the typed text is a step of its own";
    EXPECT_EQ(engine().HistoryCurrent(), hiRow);
    EXPECT_TRUE(HasLayer(hi));
    EXPECT_FALSE(HasLayer(two));
    EXPECT_FALSE(HasLayer(typed));
    vm().Features().HistoryFeature().Redo();
    vm().Features().HistoryFeature().Redo();
    ASSERT_TRUE(HasLayer(typed));
    EXPECT_EQ(TextOf(typed).Text, "new");
    history.steps()->setCurrentRow(hiRow);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(engine().HistoryCurrent(), hiRow);

    // The kept text ends the redo steps: the row chosen was one of them.
    const uint64_t last = TypeOpenText(60, 40, "last");
    ASSERT_NE(last, 0u);
    ChooseHistoryRow(history, rows);
    EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(engine().HistoryLen(), hiRow + 2);
    EXPECT_EQ(engine().HistoryCurrent(), hiRow + 1);
    ASSERT_TRUE(HasLayer(last));
    EXPECT_EQ(TextOf(last).Text, "last");
    EXPECT_EQ(history.steps()->count(), engine().HistoryLen());
}

// At the history's cap the kept text pushes the oldest step out and every
// row moves up: the step chosen is still the one reached.
TEST_F(DocumentCanvasTextEditTest, AtTheHistoryCapTheChosenStepIsStillTheOneReached) {
    HistoryPanel history(vm().Features().HistoryFeature());
    history.show();
    HistoryManager<LayerList> small(3, Document::HistoryByteBudget);
    MutableEngine(engine()).MutableDocument().History.Swap(small);
    vm().Features().ToolsFeature().SetTextToolSize(12);
    const uint64_t a = MakeText(10, 10, "A"), b = MakeText(10, 30, "B"), c = MakeText(10, 50, "C");
    ASSERT_NE(c, 0u);
    ASSERT_EQ(engine().HistoryLen(), 3);

    const uint64_t typed = TypeOpenText(60, 40, "D");
    ASSERT_NE(typed, 0u);
    ChooseHistoryRow(history, 1);  // the step that added B
    EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(engine().HistoryLen(), 3);
    EXPECT_EQ(engine().HistoryCurrent(), 0) << "B's step, now the first row";
    EXPECT_TRUE(HasLayer(a));
    EXPECT_TRUE(HasLayer(b));
    EXPECT_FALSE(HasLayer(c));
    EXPECT_FALSE(HasLayer(typed));
    EXPECT_EQ(history.steps()->count(), 3);
}

// Save and Save As with a text being typed write the text into the file.
TEST_F(DocumentCanvasTextEditTest, SaveAndSaveAsKeepTheTextBeingTypedInTheFile) {
    namespace fs = std::filesystem;
    const fs::path folder = test::AppTestHome() / "typed-text-saves";
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto textsIn = [](const fs::path& file) {
        std::vector<std::string> texts;
        for (const auto& layer : ZamoNativeCodec::LoadNativeDocument(file).Layers)
            if (const auto* text = std::get_if<TextData>(&layer->Data)) texts.push_back(text->Text);
        return texts;
    };
    vm().Features().ToolsFeature().SetTextToolSize(12);

    const fs::path saved = folder / "typed.zamo";
    tab->SetFilePath(saved.string());
    ASSERT_NE(TypeOpenText(10, 20, "Saved"), 0u);
    vm().Features().FilesFeature().SaveDocumentCommand().Execute({});
    ASSERT_TRUE(SpinUntil([&] { return fs::exists(saved) && !tab->IsDirty(); })) << vm().StatusMessage();
    EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(textsIn(saved), (std::vector<std::string>{"Saved"}));

    const fs::path savedAs = folder / "typed-as.zamo";
    ASSERT_NE(TypeOpenText(10, 50, "As"), 0u);
    vm().Features().FilesFeature().SaveAsExecuteCommand().Execute({});
    test::AnswerFileDialog("SaveFileDialog", savedAs.string());
    ASSERT_TRUE(SpinUntil([&] { return fs::exists(savedAs) && !tab->IsDirty(); })) << vm().StatusMessage();
    EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(tab->FilePath(), savedAs.string());
    EXPECT_EQ(textsIn(savedAs), (std::vector<std::string>{"Saved", "As"}));
    EXPECT_EQ(textsIn(saved), (std::vector<std::string>{"Saved"}));
}

// An edit of the document from the canvas's menu while a new text is typed
// keeps the text first, as a step of its own before the edit's: the flip,
// the copy and the rasterizing take the typed text, and undo takes them
// back in order.
TEST_F(DocumentCanvasTextEditTest, ACanvasMenuEditWhileTypingKeepsTheTextAsItsOwnStepFirst) {
    vm().Features().ToolsFeature().SetTextToolSize(12);
    struct Case {
        const char* entry;
        const char* step;
        size_t layersAdded;
        LayerType type;
    };
    for (const Case& c : {Case{"Flip Horizontal", "Transform: FlipHorizontal", 1, LayerType::Text},
                          Case{"Layer via Copy\tCtrl+J", "Duplicate Layer: Text Layer copy", 2, LayerType::Text},
                          Case{"Rasterize Layer", "Rasterize Layer", 1, LayerType::Raster}}) {
        SCOPED_TRACE(c.entry);
        const size_t layers = engine().Layers().size();
        const int history = engine().HistoryCurrent() + 1;  // the steps undone below are ended
        const uint64_t id = TypeOpenText(10, 20, "Hi");
        ASSERT_NE(id, 0u);
        for (QMenu* old : canvas->findChildren<QMenu*>()) delete old;
        const QPoint at = OnScreen(100, 70);
        QTest::mousePress(canvas, Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(canvas, Qt::RightButton, Qt::NoModifier, at);
        const QList<QMenu*> menus = canvas->findChildren<QMenu*>();
        ASSERT_FALSE(menus.isEmpty());
        QAction* entry = nullptr;
        for (QAction* action : menus.back()->actions())
            if (action->text() == QString::fromUtf8(c.entry)) entry = action;
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        menus.back()->close();
        QCoreApplication::processEvents();

        EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
        const HistoryManager<LayerList>& steps = engine().Engine().GetDocument().History;
        ASSERT_EQ(engine().HistoryLen(), history + 2);
        EXPECT_EQ(steps.EntryDescription(history), "Add Text");
        EXPECT_EQ(steps.EntryDescription(history + 1), c.step);
        EXPECT_EQ(engine().Layers().size(), layers + c.layersAdded);
        EXPECT_EQ(LayerOf(id).Type, c.type);

        vm().Features().HistoryFeature().Undo();
        EXPECT_EQ(engine().Layers().size(), layers + 1);
        EXPECT_EQ(TextOf(id).Text, "Hi");
        vm().Features().HistoryFeature().Undo();
        EXPECT_EQ(engine().Layers().size(), layers);
        EXPECT_FALSE(HasLayer(id));
        EXPECT_EQ(engine().HistoryCurrent(), history - 1);
    }
}

// A double-click on a row beside its name: a text layer opens for typing
// with the Text tool, any other layer opens its layer style; on the name it
// renames (LayersPanelTest).
TEST_F(DocumentCanvasTextEditTest, ADoubleClickBesideARowsNameTypesIntoATextOrStylesTheLayer) {
    auto* panel = runtime->Window()->findChild<LayersPanel*>();
    ASSERT_NE(panel, nullptr);
    auto doubleClickBesideName = [panel](uint64_t id) {
        for (const auto& widget : panel->rowWidgets())
            if (widget && widget->row()->Id() == id) {
                QLabel* thumbnail = widget->thumbnail();
                const QPoint at = thumbnail->mapTo(widget.data(), thumbnail->rect().center());
                ASSERT_FALSE(widget->nameLabel()->geometry().contains(at));
                QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no row for layer " << id;
    };
    vm().Features().ToolsFeature().SetTextToolSize(12);
    const uint64_t text = MakeText(10, 20, "Hi");
    ASSERT_NE(text, 0u);
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    QCoreApplication::processEvents();
    const int history = engine().HistoryLen();

    doubleClickBesideName(text);
    EXPECT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Text);
    ASSERT_NE(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(vm().ActiveTextEdit()->LayerId(), text);
    FocusCanvas();
    QTest::keyClick(canvas, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(canvas, "Yo");
    QTest::keyClick(canvas, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(TextOf(text).Text, "Yo");
    EXPECT_EQ(engine().HistoryLen(), history + 1);

    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    QCoreApplication::processEvents();
    const uint64_t background = engine().Layers().front().Id;
    doubleClickBesideName(background);
    EXPECT_EQ(engine().ActiveLayerId(), background);
    const auto styleWindow = vm().Features().DockFeature().Floating().GetFloatingWindow("LayerStyle");
    ASSERT_NE(styleWindow, nullptr);
    EXPECT_TRUE(styleWindow->IsVisible());
    EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(engine().HistoryLen(), history + 1) << "opening the style changes nothing yet";
    vm().Features().DockFeature().Floating().CloseLayerStyleFloatingWindow();
}

// Layer > Rasterize Layer on a locked text says why it leaves the text as
// it is; unlocked, the text turns into its pixels as one step that undo
// takes back to the editable text.
TEST_F(DocumentCanvasTextEditTest, RasterizeOfALockedTextSaysTheLayerIsLocked) {
    vm().Features().ToolsFeature().SetTextToolSize(12);
    const uint64_t id = MakeText(10, 20, "Hi");
    ASSERT_NE(id, 0u);
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    QCoreApplication::processEvents();
    QAction* rasterize = test::FindMenuAction(runtime->Window(), "Ui.RasterizeLayer");
    ASSERT_NE(rasterize, nullptr);
    // The steps it records; the status it leaves and the kind of layer it
    // leaves are checked.
    auto rasterizeSteps = [&](const char* status, LayerType type) {
        const int history = engine().HistoryLen();
        rasterize->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(vm().StatusMessage(), status);
        EXPECT_EQ(LayerOf(id).Type, type);
        return engine().HistoryLen() - history;
    };
    MutableEngine(engine()).Masks().LockLayer(id, true);
    EXPECT_EQ(rasterizeSteps("Cannot rasterize: the layer is locked.", LayerType::Text), 0);
    MutableEngine(engine()).Masks().LockLayer(id, false);
    EXPECT_EQ(rasterizeSteps("Layer rasterized", LayerType::Raster), 1);
    vm().Features().HistoryFeature().Undo();
    EXPECT_EQ(LayerOf(id).Type, LayerType::Text);
    EXPECT_EQ(TextOf(id).Text, "Hi");
}

}  // namespace
}  // namespace zamo
