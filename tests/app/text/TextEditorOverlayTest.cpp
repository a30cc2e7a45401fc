// Typing on the real window's canvas goes through the invisible text box the
// text tool's click puts at the caret: keys, an input method's pre-edit and
// commit, surrogate pairs and right-to-left text reach the session and the
// layer; the box's keys accept and cancel; the window's shortcuts never see
// what is typed there.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include <algorithm>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/RuntimeCanvasTestSupport.h"
#include "app/brush/BrushSettingsSection.h"
#include "app/panels/LayersPanel.h"
#include "app/panels/PropertiesPanel.h"
#include "app/text/TextEditOverlay.h"
#include "app/tools/ToolSettingsPanel.h"
#include "engine/Engine.h"
#include "shell/layerstyle/LayerStyleViewModel.h"
#include "shell/main/MainViewModel.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/tools/TextEditSession.h"
#include "shell/tools/ToolsViewModel.h"
#include "text/TextRenderer.h"

namespace zamo {
namespace {

class TextEditorOverlayTest : public test::KeyedRuntimeCanvasTest {
protected:
    void SetUp() override {
        test::KeyedRuntimeCanvasTest::SetUp();
        if (IsSkipped()) return;
        vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Text);
        QCoreApplication::processEvents();
        box = canvas->findChild<TextEditorOverlay*>(QStringLiteral("EditorTextBox"));
        ASSERT_NE(box, nullptr);
    }
    // A click of the text tool, then the focus the canvas hands over.
    void BeginAt(float x, float y) {
        FocusCanvas();
        const QPoint p = OnScreen(x, y);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, p);
        Settle();
    }
    static void Settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    void Send(QEvent& e) {
        QApplication::sendEvent(box, &e);
        Settle();
    }
    // What a keyboard layout gives for a key that types these characters.
    void TypeText(const QString& text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text),
            release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
        Send(press);
        Send(release);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(box, key, m);
        Settle();
    }
    std::shared_ptr<TextEditSession> Session() { return vm().ActiveTextEdit(); }
    const Layer* LayerOf(uint64_t id) { return engine().Engine().GetDocument().GetLayerById(id); }

    TextEditorOverlay* box = nullptr;
};

TEST_F(TextEditorOverlayTest, TypedTextStyledAndAcceptedShowsTheRenderersPixelsAsOneUndoableEntry) {
    const int history = engine().HistoryLen();
    const size_t layers = engine().Layers().size();
    BeginAt(10, 30);
    ASSERT_NE(Session(), nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->hasFocus()) << "the box takes the keyboard";

    // Plain keys, tool letters among them ("b" is the brush's): they type.
    QTest::keyClicks(box, "Cab");
    Settle();
    EXPECT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Text);
    // A dead accent: the input method shows it as pre-edit, then commits the
    // composed letter, which arrives once.
    QInputMethodEvent preedit(QStringLiteral("\u00B4"), {});
    Send(preedit);
    EXPECT_EQ(Session()->Text(), "Cab");
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00E9"));
    Send(commit);
    // An emoji is one surrogate pair, one step of the caret.
    TypeText(QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(Session()->Text(), "Cab\u00E9\xF0\x9F\x98\x80");
    EXPECT_EQ(Session()->CaretIndex, 6);
    Key(Qt::Key_Left);
    EXPECT_EQ(Session()->CaretIndex, 4) << "never inside the pair";
    Key(Qt::Key_End);

    const uint64_t id = Session()->LayerId();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(std::get<TextData>(LayerOf(id)->Data).Text, Session()->Text()) << "the layer follows as it is typed";
    EXPECT_EQ(engine().HistoryLen(), history);

    // The first three letters red through the style command; the rest keeps
    // the base colour set back afterwards.
    Key(Qt::Key_Home);
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Session()->SelectionStart(), 0);
    EXPECT_EQ(Session()->SelectionLength(), 3);
    Session()->SetColor({200, 0, 0, 255});
    vm().FindCommand("ApplyTextStyleToSelectionCommand")->Execute({});
    Session()->SetColor({0, 0, 0, 255});
    Settle();
    const TextData styled = std::get<TextData>(LayerOf(id)->Data);
    ASSERT_EQ(styled.StyleRuns.size(), 1u);
    EXPECT_EQ(styled.StyleRuns[0].Start, 0);
    EXPECT_EQ(styled.StyleRuns[0].Length, 3);
    EXPECT_EQ(styled.StyleRuns[0].Color, (Rgba{200, 0, 0, 255}));
    EXPECT_EQ(styled.Color, (Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(box->hasFocus());

    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Session(), nullptr);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(vm().StatusMessage(), "Text accepted");
    EXPECT_EQ(engine().HistoryLen(), history + 1);
    ASSERT_EQ(engine().Layers().size(), layers + 1);

    const Layer* layer = LayerOf(id);
    ASSERT_NE(layer, nullptr);
    const TextData& data = std::get<TextData>(layer->Data);
    EXPECT_EQ(data.Text, "Cab\u00E9\xF0\x9F\x98\x80");
    const std::shared_ptr<Layer> fresh = text::TextRenderer().CreateTextLayer(data);
    ASSERT_EQ(layer->Width, fresh->Width);
    ASSERT_EQ(layer->Height, fresh->Height);
    const std::span<const uint8_t> shown = layer->Pixels, rendered = fresh->Pixels;
    EXPECT_TRUE(std::ranges::equal(shown, rendered)) << "the layer holds what the renderer draws for its data";

    vm().Features().HistoryFeature().Undo();
    EXPECT_EQ(engine().Layers().size(), layers);
}

// A key typed into a text changes one layer's pixels and size. The layers
// panel catches up once, in place; the history, which records the text when
// it is accepted, has nothing to show until then; and the entries of the Edit
// menu, which stay as they were, announce nothing.
TEST_F(TextEditorOverlayTest, AKeyTypedRefreshesTheLayersOnceAndTheHistoryWhenAccepted) {
    LayersViewModel& layers = vm().Features().LayersFeature();
    HistoryViewModel& history = vm().Features().HistoryFeature();
    auto* panel = runtime->Window()->findChild<LayersPanel*>();
    ASSERT_NE(panel, nullptr);
    BeginAt(10, 30);
    QTest::keyClicks(box, "ab");
    Settle();
    const uint64_t id = Session()->LayerId();
    ASSERT_NE(id, 0u);
    const int entries = engine().HistoryLen();

    int historyRefreshes = 0;
    ScopedSubscription historyRows(history.HistoryRowsChanged, [&] { ++historyRefreshes; });
    std::map<std::string, int, std::less<>> notices;
    ScopedSubscription names(vm().PropertyChanged, [&](std::string_view name) { ++notices[std::string(name)]; });
    const int64_t refreshes = layers.LayerRefreshCount;
    const int64_t rebuilds = layers.LayerRowRebuildCount();
    const int panelRebuilds = panel->rowRebuildCount();
    const uint32_t width = LayerOf(id)->Width;

    Key(Qt::Key_C);
    ASSERT_EQ(std::get<TextData>(LayerOf(id)->Data).Text, "abc");
    ASSERT_GT(LayerOf(id)->Width, width) << "the layer grew with the key";
    EXPECT_EQ(layers.LayerRefreshCount, refreshes + 1);
    EXPECT_EQ(layers.LayerRowRebuildCount(), rebuilds);
    EXPECT_EQ(panel->rowRebuildCount(), panelRebuilds);
    EXPECT_EQ(layers.Properties().SelectedLayerSize(),
              std::to_string(LayerOf(id)->Width) + "\u00D7" + std::to_string(LayerOf(id)->Height));
    EXPECT_EQ(notices["SelectedLayerSize"], 1);
    EXPECT_EQ(historyRefreshes, 0);
    for (const char* name :
         {"CanEditActiveRasterForEdit", "CanFillActiveLayerOrSelection", "CanStrokeActiveSelection",
          "CanClearActiveLayer", "CanTransformSelection", "CanTransformAgain", "CanFade", "FadeMenuHeader",
          "SelectedLayerName", "SelectedLayerVisible", "SelectedLayerLocked", "HistoryBranchText"})
        EXPECT_EQ(notices[name], 0) << name;

    Key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(Session(), nullptr);
    EXPECT_EQ(engine().HistoryLen(), entries + 1);
    EXPECT_EQ(historyRefreshes, 1);
    ASSERT_EQ(static_cast<int>(history.HistorySteps().size()), entries + 1);
    EXPECT_EQ(history.SelectedHistoryIndex(), engine().HistoryCurrent());
    EXPECT_TRUE(history.CanUndo());

    historyRefreshes = 0;
    history.Undo();
    Settle();
    EXPECT_EQ(LayerOf(id), nullptr) << "the undo takes the new text layer away";
    EXPECT_EQ(historyRefreshes, 1);
    EXPECT_EQ(history.SelectedHistoryIndex(), engine().HistoryCurrent());
    EXPECT_EQ(layers.Layers().size(), engine().Layers().size());
}

// The properties, tool settings and brush panels re-read all their controls
// on a notice. A key typed into a text is one edit that raises a run of
// notices: each panel catches up once for it, the size readout follows the
// text and the controls that show nothing of it keep their values. A switch
// of layer or tool, an undo and a redo still show at once.
TEST_F(TextEditorOverlayTest, AKeyTypedBringsEachSettingsPanelUpToDateOnce) {
    QWidget* window = runtime->Window();
    auto* properties = window->findChild<PropertiesPanel*>();
    ASSERT_NE(properties, nullptr);
    // The first layout docks no tool settings panel: one bound as the dock binds it.
    std::unique_ptr<QWidget> made;
    auto* settings = window->findChild<ToolSettingsPanel*>();
    if (!settings) {
        made.reset(CreateToolSettingsPanel(vm(), vm().Features().ToolsFeature(), vm().Features().ToolSettingsFeature(),
                                           vm().Features().BrushFeature(), vm().Features().CustomShapesFeature(),
                                           vm().Features().AiSettings(), nullptr));
        settings = static_cast<ToolSettingsPanel*>(made.get());
    }
    QList<BrushSettingsSection*> brushes = window->findChildren<BrushSettingsSection*>();
    if (made) brushes += settings->findChildren<BrushSettingsSection*>();
    ASSERT_GE(brushes.size(), 3) << "the brushes panel's section and the tool settings' two";
    const auto passes = [&] {
        std::vector<int64_t> counts{properties->refreshPasses(), settings->refreshPasses()};
        for (const BrushSettingsSection* section : brushes) counts.push_back(section->refreshPasses());
        return counts;
    };

    BeginAt(10, 30);
    QTest::keyClicks(box, "ab");
    Settle();
    const uint64_t id = Session()->LayerId();
    ASSERT_NE(id, 0u);
    const QStringList sections = settings->visibleSections();
    QSignalSpy visible(properties->visibleBox(), &QCheckBox::toggled);
    QSignalSpy layerMode(properties->blendModeBox(), &QComboBox::currentIndexChanged);
    QSignalSpy brushMode(brushes.front()->blendModeBox(), &QComboBox::currentIndexChanged);
    QSignalSpy mirrorAxis(brushes.back()->mirrorAxisBox(), &QComboBox::currentIndexChanged);
    const std::vector<int64_t> before = passes();

    Key(Qt::Key_C);
    ASSERT_EQ(std::get<TextData>(LayerOf(id)->Data).Text, "abc");
    const std::vector<int64_t> after = passes();
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i] + 1) << "panel " << i;
    EXPECT_EQ(properties->layerSize()->text(),
              QString::number(LayerOf(id)->Width) + QChar(0x00D7) + QString::number(LayerOf(id)->Height));
    EXPECT_EQ(settings->visibleSections(), sections);
    for (const QSignalSpy* spy : {&visible, &layerMode, &brushMode, &mirrorAxis}) EXPECT_EQ(spy->count(), 0);

    Key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(Session(), nullptr);
    LayersViewModel& layers = vm().Features().LayersFeature();
    const auto rowNamed = [&](std::string_view name) {
        for (size_t i = 0; i < layers.Layers().size(); ++i) {
            if (layers.Layers()[i]->Name() == name) return static_cast<int32_t>(i);
        }
        return -1;
    };
    const std::string textName = layers.Properties().SelectedLayerName();
    const int32_t other = rowNamed(textName) == 0 ? 1 : 0;
    ASSERT_LT(other, static_cast<int32_t>(layers.Layers().size()));
    const std::string otherName = layers.Layers()[static_cast<size_t>(other)]->Name();
    layers.SetSelectedLayerIndex(other);
    EXPECT_EQ(properties->layerName()->text().toStdString(), otherName);

    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    EXPECT_TRUE(settings->visibleSections().contains(QStringLiteral("BrushOptionsSection")));
    EXPECT_NE(settings->visibleSections(), sections);

    HistoryViewModel& history = vm().Features().HistoryFeature();
    layers.SetSelectedLayerIndex(rowNamed(textName));
    ASSERT_EQ(properties->layerName()->text().toStdString(), textName);
    history.Undo();
    Settle();
    ASSERT_EQ(LayerOf(id), nullptr);
    EXPECT_EQ(properties->layerName()->text().toStdString(), layers.Properties().SelectedLayerName());
    EXPECT_NE(properties->layerName()->text().toStdString(), textName);
    history.Redo();
    Settle();
    ASSERT_NE(LayerOf(id), nullptr);
    EXPECT_EQ(properties->layerName()->text().toStdString(), layers.Properties().SelectedLayerName());
    EXPECT_EQ(properties->layerSize()->text().toStdString(), layers.Properties().SelectedLayerSize());
}

TEST_F(TextEditorOverlayTest, KeysPressedWithTheCanvasFocusedTypeOnceThroughTheBox) {
    BeginAt(10, 30);
    QTest::keyClicks(box, "ab");
    Settle();
    // A click elsewhere left the focus on the canvas: its keys, a tool
    // letter and an edit key among them, still type once, in the box.
    struct Case {
        Qt::Key key;
        const char* text;
        const char* expected;
    };
    for (const Case& c :
         {Case{Qt::Key_B, "b", "abb"}, Case{Qt::Key_Backspace, "", "ab"}, Case{Qt::Key_Space, " ", "ab "}}) {
        SCOPED_TRACE(c.expected);
        FocusCanvas();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromUtf8(c.text)),
            release(QEvent::KeyRelease, c.key, Qt::NoModifier, QString::fromUtf8(c.text));
        QApplication::sendEvent(canvas, &press);
        QApplication::sendEvent(canvas, &release);
        Settle();
        EXPECT_EQ(Session()->Text(), c.expected);
        EXPECT_EQ(box->toPlainText().toStdString(), c.expected);
        EXPECT_TRUE(box->hasFocus()) << "the box takes the keyboard back";
    }
    EXPECT_EQ(vm().Features().ToolsFeature().CurrentTool(), ToolKind::Text);
    // Escape at the canvas ends the edit as the box's Escape does.
    FocusCanvas();
    QTest::keyClick(canvas, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(Session(), nullptr);
    EXPECT_EQ(vm().StatusMessage(), "Text edit cancelled");
}

TEST_F(TextEditorOverlayTest, EscapeCancelsLeavingDocumentAndHistoryAsBefore) {
    const int history = engine().HistoryLen();
    const size_t layers = engine().Layers().size();
    const bool modified = engine().Engine().GetDocument().Modified;
    BeginAt(10, 30);
    QTest::keyClicks(box, "gone");
    Settle();
    ASSERT_EQ(engine().Layers().size(), layers + 1);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Session(), nullptr);
    EXPECT_EQ(vm().StatusMessage(), "Text edit cancelled");
    EXPECT_EQ(engine().Layers().size(), layers);
    EXPECT_EQ(engine().HistoryLen(), history);
    EXPECT_EQ(engine().Engine().GetDocument().Modified, modified);
    EXPECT_FALSE(box->isVisible());
}

TEST_F(TextEditorOverlayTest, LineBreaksRightToLeftTextAndCanvasClicksStayInStepWithTheBox) {
    BeginAt(10, 20);
    // Plain Enter breaks the line; a pasted CR LF becomes one line feed.
    QTest::keyClicks(box, "ab");
    Key(Qt::Key_Return);
    QGuiApplication::clipboard()->setText(QStringLiteral("c\r\nd"));
    box->paste();
    Settle();
    EXPECT_EQ(Session()->Text(), "ab\nc\nd");
    EXPECT_EQ(box->toPlainText(), QStringLiteral("ab\nc\nd"));
    EXPECT_EQ(Session()->CaretIndex, 6);
    // Up keeps to the laid-out lines: from the end of the last line to the
    // one above it.
    Key(Qt::Key_Up);
    EXPECT_EQ(Session()->CaretIndex, 4);
    Key(Qt::Key_End);
    // Hebrew typed at the caret, in logical order.
    TypeText(QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"));
    EXPECT_EQ(Session()->Text(), "ab\nc\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\nd");
    EXPECT_EQ(box->toPlainText().toStdString(), Session()->Text());

    // A selection made in the session (a double click on the canvas) shows
    // in the box without writing back.
    Session()->SelectWord(0);
    Settle();
    EXPECT_EQ(box->textCursor().anchor(), 0);
    EXPECT_EQ(box->textCursor().position(), 2);
    EXPECT_EQ(Session()->SelectionLength(), 2);

    // Meta+Enter accepts as Ctrl+Enter does.
    const int history = engine().HistoryLen();
    Key(Qt::Key_Return, Qt::MetaModifier);
    EXPECT_EQ(Session(), nullptr);
    EXPECT_EQ(engine().HistoryLen(), history + 1);
}

TEST_F(TextEditorOverlayTest, RestylingAnExistingTextIsOneEditAndAnUnchangedOneRecordsNothing) {
    BeginAt(10, 30);
    QTest::keyClicks(box, "Hello");
    Key(Qt::Key_Return, Qt::ControlModifier);
    const int history = engine().HistoryLen();

    // Clicked again, the text opens for editing; all of it gets a colour.
    BeginAt(12, 32);
    ASSERT_NE(Session(), nullptr);
    EXPECT_EQ(Session()->Text(), "Hello");
    const uint64_t id = Session()->LayerId();
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Session()->SelectionLength(), 5);
    Session()->SetColor({0, 0, 200, 255});
    vm().FindCommand("ApplyTextStyleToSelectionCommand")->Execute({});
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(engine().HistoryLen(), history + 1);
    EXPECT_EQ(std::get<TextData>(LayerOf(id)->Data).StyleRuns.size(), 1u);

    BeginAt(12, 32);
    ASSERT_NE(Session(), nullptr);
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(engine().HistoryLen(), history + 1);
}

// A layer style applied while the text is being edited is a step of its
// own, which ends the edit first: Escape afterwards has no edit to cancel,
// so it no longer puts the layer back as the edit began, without the style
// the history lists, and each step undoes what it did.
TEST_F(TextEditorOverlayTest, AStyleAppliedDuringAnEditEndsItAndStaysAfterEscape) {
    BeginAt(10, 30);
    QTest::keyClicks(box, "Hello");
    Key(Qt::Key_Return, Qt::ControlModifier);
    BeginAt(12, 32);
    ASSERT_NE(Session(), nullptr);
    const uint64_t id = Session()->LayerId();
    Key(Qt::Key_End);
    QTest::keyClicks(box, " there");
    Settle();
    const int history = engine().HistoryLen();

    LayerStyleViewModel& style = vm().Features().LayerStyleFeature();
    style.LoadLayerStyleDraft();
    style.ApplyLayerStylePreset("neon");
    style.ApplyLayerStyleEdit();
    EXPECT_EQ(Session(), nullptr);
    ASSERT_EQ(engine().HistoryLen(), history + 2);
    const auto styled = engine().Engine().Effects().GetLayerEffects(id);
    ASSERT_FALSE(styled.empty());

    FocusCanvas();
    QTest::keyClick(canvas, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(std::get<TextData>(LayerOf(id)->Data).Text, "Hello there");
    EXPECT_EQ(engine().Engine().Effects().GetLayerEffects(id).size(), styled.size());
    engine().Undo();
    EXPECT_TRUE(engine().Engine().Effects().GetLayerEffects(id).empty());
    EXPECT_EQ(std::get<TextData>(LayerOf(id)->Data).Text, "Hello there");
    engine().Undo();
    EXPECT_EQ(std::get<TextData>(LayerOf(id)->Data).Text, "Hello");
}

}  // namespace
}  // namespace zamo
