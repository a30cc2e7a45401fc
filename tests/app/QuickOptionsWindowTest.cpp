#include <QTest>

#include <gtest/gtest.h>

#include "RuntimeCanvasTestSupport.h"
#include "app/QtKeyChord.h"
#include "app/QuickOptionsToolbar.h"
#include "app/WorkspaceChrome.h"
#include "shell/main/MainViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// The quick options of the real window over a 120 x 80 document, without
// the start-up splash, which holds back every key while it shows.
class QuickOptionsWindowTest : public test::RuntimeCanvasTest {
protected:
    void SetUp() override {
        hadNoSplash_ = qEnvironmentVariableIsSet("ZAMO_NO_SPLASH");
        qputenv("ZAMO_NO_SPLASH", "1");
        test::RuntimeCanvasTest::SetUp();
    }
    void TearDown() override {
        test::RuntimeCanvasTest::TearDown();
        if (!hadNoSplash_) qunsetenv("ZAMO_NO_SPLASH");
    }
    template <class T>
    T* Control(const char* name) {
        return runtime->Window()->Chrome()->Toolbar()->findChild<T*>(QString::fromLatin1(name));
    }
    void SelectTool(ToolKind tool) {
        vm().ToolsFeature().SetCurrentTool(tool);
        QCoreApplication::processEvents();
    }
    bool hadNoSplash_ = false;
};

// `]` and `[` go through the window's key dispatch to the brush size, in
// the dispatch's steps, and the Size slider shows and sets it.
TEST_F(QuickOptionsWindowTest, TheBracketKeysAndTheSizeSliderSetTheBrushSize) {
    SelectTool(ToolKind::Brush);
    auto* size = Control<QuickSlider>("OptionsBarToolSize");
    ASSERT_NE(size, nullptr);
    EXPECT_TRUE(size->isVisible()) << "the brush has a size";
    vm().SetStrokeSize(30);
    // Keys typed into a text box stay there: the canvas has the focus.
    runtime->Window()->activateWindow();
    canvas->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_FALSE(QtKeyChord::IsTextInput(QApplication::focusWidget()));
    QTest::keyClick(canvas, Qt::Key_BracketRight);
    EXPECT_EQ(vm().StrokeSize(), 35.0f);
    EXPECT_EQ(size->value(), 35);
    QTest::keyClick(canvas, Qt::Key_BracketLeft);
    QTest::keyClick(canvas, Qt::Key_BracketLeft);
    EXPECT_EQ(vm().StrokeSize(), 25.0f);
    // A press at the left end of the track is the slider's minimum.
    QTest::mousePress(size, Qt::LeftButton, {}, QPoint(0, size->height() / 2));
    QTest::mouseRelease(size, Qt::LeftButton, {}, QPoint(0, size->height() / 2));
    EXPECT_EQ(vm().StrokeSize(), 1.0f);

    SelectTool(ToolKind::Move);
    EXPECT_FALSE(size->isVisible()) << "the move tool has no size";
    QTest::keyClick(canvas, Qt::Key_BracketRight);
    EXPECT_EQ(vm().StrokeSize(), 1.0f);
}

}  // namespace
}  // namespace zamo
