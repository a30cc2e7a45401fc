// Ctrl+Shift+D in the running window with two documents open: each
// document gives back the selection its own Deselect kept, and one that
// kept none says so instead of reporting a reselection.
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "app/RuntimeCanvasTestSupport.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

class ReselectAcrossDocumentsUiTest : public test::KeyedRuntimeCanvasTest {
protected:
    // Runs the event queue five times because one handled event can post another; after a single
    // pass the test could read a status or mask that is not up to date yet.
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        FocusCanvas();
        QTest::keyClick(canvas, key, modifiers);
        Settle();
    }
    // Points canvas at the shown document's widget, which Key then types into; without that the
    // keys would still go to the document shown before. A failed ASSERT in here ends Show, not the
    // test that called it.
    void Show(const std::shared_ptr<DocumentViewModel>& document) {
        runtime->ViewModel().Tabs().ActivateEngineFromDock(document->Engine());
        Settle();
        canvas = test::CanvasOf(*runtime, *document);
        ASSERT_NE(canvas, nullptr);
        ASSERT_EQ(vm().Context().ActiveDocument(), document->Engine());
    }
};

TEST_F(ReselectAcrossDocumentsUiTest, EachDocumentReselectsWhatItsDeselectKept) {
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Select);
    Drag(OnScreen(10, 10), OnScreen(40, 30));
    Settle();
    ASSERT_NE(engine().GetSelectionMask(), nullptr);
    // A copy by value, since Deselect runs between this line and the comparison at the end.
    const std::vector<uint8_t> drawn = *engine().GetSelectionMask();
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(vm().StatusMessage(), "Deselected");

    // Opened after the Deselect, so a kept selection shared between documents would come back here
    // as a mask and fail the checks below.
    const std::shared_ptr<DocumentViewModel> other = test::OpenEmptyTab(*runtime, 60, 40);
    Show(other);
    Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(other->Engine()->GetSelectionMask(), nullptr);
    EXPECT_EQ(vm().StatusMessage(), "Nothing to reselect: no selection was kept at Deselect");

    Show(tab);
    Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(engine().GetSelectionMask(), nullptr);
    EXPECT_EQ(*engine().GetSelectionMask(), drawn);
    EXPECT_EQ(vm().StatusMessage(), "Reselected");
}

}  // namespace
}  // namespace zamo
