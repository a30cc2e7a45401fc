// The text edit a document's real canvas starts is the main view model's
// ActiveTextEdit: one session that other views can follow and end.
#include <cmath>
#include <string>
#include <vector>

#include <QToolButton>

#include "RuntimeCanvasTestSupport.h"
#include "app/panels/LayersPanel.h"
#include "shell/canvas/MainViewModelCanvasWorkspace.h"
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
};

TEST_F(DocumentCanvasTextEditTest, TheCanvasSessionIsTheViewModelsActiveTextEdit) {
    std::vector<std::string> changes;
    ScopedSubscription follow(vm().PropertyChanged, [&](std::string_view name) {
        if (name == "ActiveTextEdit") changes.emplace_back(name);
    });
    vm().ToolsFeature().SetCurrentTool(ToolKind::Text);
    QCoreApplication::processEvents();
    ASSERT_EQ(canvas->Controller().Tool(), ToolKind::Text);
    Click(OnScreen(20, 20));
    const std::shared_ptr<TextEditSession> session = vm().ActiveTextEdit();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(canvas->Controller().ActiveTextEdit(), session.get());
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
    EXPECT_EQ(canvas->Controller().ActiveTextEdit(), nullptr);
    EXPECT_EQ(std::get<TextData>(engine().Engine().GetDocument().GetLayerById(layer)->Data).Text, "Hi");
}

TEST_F(DocumentCanvasTextEditTest, CommittingEndsTheViewModelsSession) {
    vm().ToolsFeature().SetCurrentTool(ToolKind::Text);
    QCoreApplication::processEvents();
    Click(OnScreen(20, 20));
    ASSERT_NE(vm().ActiveTextEdit(), nullptr);
    FocusCanvas();
    QTest::keyClicks(canvas, "A");
    const int history = engine().HistoryLen();
    QTest::keyClick(canvas, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().ActiveTextEdit(), nullptr);
    EXPECT_EQ(canvas->Controller().ActiveTextEdit(), nullptr);
    EXPECT_EQ(engine().HistoryLen(), history + 1);
}

// The eye, the lock and Delete Layer of the layers panel commit a text edit
// open on their layer before they change it, so the typed text is kept (and
// undoable) rather than edited on under a hidden, locked or deleted layer.
TEST_F(DocumentCanvasTextEditTest, TheLayersPanelCommitsTheTextEditBeforeHidingLockingOrDeleting) {
    auto* panel = runtime->Window()->findChild<LayersPanel*>();
    ASSERT_NE(panel, nullptr);
    vm().ToolsFeature().SetCurrentTool(ToolKind::Text);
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
        EXPECT_EQ(canvas->Controller().ActiveTextEdit(), nullptr);
        // The text's own step, then the change.
        EXPECT_EQ(engine().HistoryLen(), history + 2);
        const Layer* edited = engine().Engine().GetDocument().GetLayerById(layer);
        if (part == &LayerRowWidget::eye) {
            ASSERT_NE(edited, nullptr);
            EXPECT_FALSE(edited->Visible);
            EXPECT_EQ(std::get<TextData>(edited->Data).Text, "Kept");
        } else if (part) {
            ASSERT_NE(edited, nullptr);
            EXPECT_TRUE(engine().Engine().IsLayerLocked(layer));
        } else {
            EXPECT_EQ(edited, nullptr);
            EXPECT_EQ(engine().Layers().size(), layers - 1);
            vm().HistoryFeature().Undo();
            edited = engine().Engine().GetDocument().GetLayerById(layer);
            ASSERT_NE(edited, nullptr);
            EXPECT_EQ(std::get<TextData>(edited->Data).Text, "Kept");
        }
    }
}

}  // namespace
}  // namespace zamo
