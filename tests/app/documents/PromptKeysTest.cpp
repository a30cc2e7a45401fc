// The prompts of the real window answered from the keyboard: the focus rests
// on the answer that loses nothing, and Enter gives that answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "app/AppTestEnvironment.h"
#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/startup/ApplicationRuntime.h"
#include "engine/Engine.h"
#include "shell/documents/DocumentRecoveryService.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/RecoveryDrafts.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {
namespace {

// The shown top-level window of that name, once it has opened.
QWidget* ShownWindow(const char* name) {
    QWidget* shown = nullptr;
    // The caller checks what was found.
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QLatin1String(name) && widget->isVisible()) shown = widget;
            return shown != nullptr;
        },
        5000);
    return shown;
}

// The widget with the focus once the window has taken it.
std::string FocusedName(QWidget* window) {
    (void)QTest::qWaitFor([&] { return window->isAncestorOf(QApplication::focusWidget()); }, 2000);
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName().toStdString() : "(nothing)";
}

TEST(PromptKeysTest, TheRecoveryPromptFocusesRecoverAndEnterRecovers) {
    if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
    QtTestApplication::Ensure();
    SettingsStoreHost::SetCurrent(SettingsStoreHost::FileStore());
    {
        // An unsaved 40 x 30 document leaves its draft.
        ManualUiDispatcher ui;
        EngineManager engines(ui);
        auto service = engines.OpenEmpty(40, 30);
        MutableEngine(service).MutableDocument().Name = "Keys";
        MutableEngine(service).MutableDocument().Modified = true;
        DocumentRecoveryService drafts;
        ASSERT_TRUE(drafts.SaveRecoverySnapshot(std::make_shared<DocumentViewModel>(service, std::nullopt)));
    }

    ApplicationRuntime runtime([](int) {});
    runtime.Start({});
    QWidget* prompt = ShownWindow("RecoveryPromptView");
    ASSERT_NE(prompt, nullptr);
    ASSERT_EQ(FocusedName(prompt), "RecoverDocumentButton");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    MainViewModel& vm = runtime.ViewModel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.StatusMessage() == "Recovered Keys"; }, 5000)) << vm.StatusMessage();
    vm.Features().FilesFeature().Recovery().DiscardRecoveryDraft();
}

// Closing an edited document asks first; Enter saves (an untitled document
// asks where) and the document stays open.
TEST(PromptKeysTest, TheUnsavedChangesPromptFocusesSaveAndEnterSaves) {
    if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
    auto runtime = test::StartShownRuntime();
    auto tab = test::OpenEmptyTab(*runtime, 40, 30);
    MutableEngine(tab->Engine()).MutableDocument().Modified = true;
    ASSERT_TRUE(tab->IsDirty());
    MainViewModel& vm = runtime->ViewModel();
    vm.FindCommand("CloseDocumentCommand")->Execute({});
    QWidget* prompt = ShownWindow("ConfirmSaveView");
    ASSERT_NE(prompt, nullptr);
    ASSERT_EQ(FocusedName(prompt), "SaveButton");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QWidget* picker = ShownWindow("SaveFileDialog");
    ASSERT_NE(picker, nullptr) << vm.StatusMessage();
    picker->close();
    QCoreApplication::processEvents();
    EXPECT_NE(vm.Tabs().FindDocumentForEngine(tab->Engine().get()), nullptr) << "the edited document is still open";
}

}  // namespace
}  // namespace zamo
