// The text edit a document's real canvas starts is the main view model's
// ActiveTextEdit: one session that other views can follow and end.
#include <cmath>
#include <string>
#include <vector>

#include "RuntimeCanvasTestSupport.h"
#include "shell/canvas/MainViewModelCanvasWorkspace.h"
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

}  // namespace
}  // namespace zamo
