// The recovery prompt of the real start-up, answered from the keyboard: the
// focus rests on the answer that loses nothing, and Enter recovers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "AppTestEnvironment.h"
#include "QtTestApplication.h"
#include "app/ApplicationRuntime.h"
#include "shell/documents/DocumentRecoveryService.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {
namespace {

TEST(RecoveryPromptKeysTest, TheFocusRestsOnRecoverAndEnterRecovers) {
    // Without a test home the test is skipped before it touches the file store or writes a draft.
    if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
    QtTestApplication::Ensure();
    SettingsStoreHost::SetCurrent(SettingsStoreHost::FileStore());
    {
        // An unsaved 40 x 30 document leaves its draft.
        ManualUiDispatcher ui;
        // The engines, the service and the draft service all end with this block, so the runtime
        // started afterwards can learn of the document only from the saved draft.
        EngineManager engines(ui);
        auto service = engines.OpenEmpty(40, 30);
        service->ApplySilently([](Engine& e) {
            // The name is what identifies the document at the end: the status message has to read
            // "Recovered Keys".
            e.MutableDocument().Name = "Keys";
            e.MutableDocument().Modified = true;
        });
        DocumentRecoveryService drafts;
        ASSERT_TRUE(drafts.SaveRecoverySnapshot(std::make_shared<DocumentViewModel>(service, std::nullopt)));
    }

    ApplicationRuntime runtime([](int) {});
    runtime.Start({});
    QWidget* prompt = nullptr;
    // The prompt is not expected to be up as soon as Start returns; qWaitFor keeps processing
    // events until a visible top-level widget of that name turns up, or gives up after 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == "RecoveryPromptView" && widget->isVisible()) prompt = widget;
            return prompt != nullptr;
        },
        5000));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName().toStdString(), "RecoverDocumentButton");
    // The key goes to whichever widget holds the focus, not to a button looked up by name, so this
    // follows what a user pressing Enter would reach.
    QTest::keyClick(focused, Qt::Key_Return);
    MainViewModel& vm = runtime.ViewModel();
    // Recovery is also awaited with events running, since its result is seen only through the
    // status message; on a timeout the last message is printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.StatusMessage() == "Recovered Keys"; }, 5000)) << vm.StatusMessage();
    // Discards the draft at the end, so that it does not linger and bring up the prompt in a later
    // start that uses the same home.
    vm.FilesFeature().DiscardRecoveryDraft();
}

}  // namespace
}  // namespace zamo
