#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>

#include "app/AppTestEnvironment.h"
#include "app/QtTestApplication.h"
#include "app/startup/ApplicationRuntime.h"
#include "engine/Engine.h"
#include "io/native/ZamoNativeCodec.h"
#include "shell/documents/DocumentRecoveryService.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/RecoveryDrafts.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {
namespace {

const bool homeIsSet = !test::AppTestHome().empty();

// How many rows the probe had painted in a document: its edit count.
int PaintedRows(const std::vector<uint8_t>& pixels, uint32_t width) {
    int rows = 0;
    while (static_cast<size_t>(rows + 1) * width * 4 <= pixels.size() &&
           pixels[static_cast<size_t>(rows) * width * 4] == 255)
        ++rows;
    return rows;
}

// Unsaved work survives SIGKILL: a process with an edited, never saved
// document is killed; the real zamo then offers the draft (and survives
// being killed with the offer open, the draft untouched); the next start's
// Recover opens the edited document.
TEST(RecoveryCrashTest, AKilledProcessLeavesADraftThatTheNextStartsOfferAndRecover) {
    QtTestApplication::Ensure();
    // The draft passes between processes through the configuration folder:
    // the file store, whatever store an earlier test in this process chose.
    SettingsStoreHost::SetCurrent(SettingsStoreHost::FileStore());
    DocumentRecoveryService drafts;
    drafts.ClearRecovery();

    QProcess probe;
    probe.start(QStringLiteral(ZAMO_RECOVERY_PROBE), {});
    ASSERT_TRUE(probe.waitForStarted());
    QByteArray output;
    ASSERT_TRUE(SpinUntil(
        [&] {
            output += probe.readAllStandardOutput();
            return output.contains("drafted 3\n");
        },
        20000))
        << output.toStdString() << probe.readAllStandardError().toStdString();
    probe.kill();  // SIGKILL: no handler, no clean-up
    ASSERT_TRUE(probe.waitForFinished(10000));
    EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit);

    std::optional<RecoveryDraftMetadata> metadata;
    ASSERT_TRUE(drafts.HasPendingRecovery(metadata));
    EXPECT_EQ(metadata->DocumentName, "Probe");
    EXPECT_EQ(metadata->Format, ".zamo");
    const auto payload = drafts.LoadRecoveryPayload();
    ASSERT_TRUE(payload);
    const NativeDocumentResult drafted = ZamoNativeCodec::LoadNativeDocument(*payload);
    ASSERT_FALSE(drafted.Layers.empty());
    const int edits = PaintedRows(drafted.Layers.back()->Pixels, 64);
    EXPECT_GE(edits, 3);

    // The real executable finds it and offers it.
    QProcess zamo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    zamo.setProcessEnvironment(environment);
    zamo.start(QStringLiteral(ZAMO_EXECUTABLE), {});
    ASSERT_TRUE(zamo.waitForStarted());
    QByteArray log;
    ASSERT_TRUE(SpinUntil(
        [&] {
            log += zamo.readAllStandardError() + zamo.readAllStandardOutput();
            return log.contains("Recovery draft offered: Probe");
        },
        20000))
        << log.toStdString();
    zamo.kill();
    ASSERT_TRUE(zamo.waitForFinished(10000));
    ASSERT_TRUE(drafts.HasPendingRecovery(metadata));

    // The next start: Recover opens the edited document as unsaved work.
    ApplicationRuntime runtime([](int) {});
    runtime.Start({});
    QWidget* offer = nullptr;
    ASSERT_TRUE(SpinUntil(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == "RecoveryPromptView" && widget->isVisible()) offer = widget;
            return offer != nullptr;
        },
        5000));
    offer->findChild<QPushButton*>("RecoverDocumentButton")->click();
    MainViewModel& vm = runtime.ViewModel();
    ASSERT_TRUE(SpinUntil([&] { return vm.StatusMessage() == "Recovered Probe"; }, 5000)) << vm.StatusMessage();
    const auto tab = vm.Tabs().FindDocumentForEngine(vm.ActiveEngine().get());
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->IsDirty());
    EXPECT_EQ(tab->Engine()->CanvasWidth(), 64u);
    EXPECT_EQ(PaintedRows(tab->Engine()->Engine().GetDocument().Layers.back()->Pixels, 64), edits);
    vm.Features().FilesFeature().Recovery().DiscardRecoveryDraft();
}

}  // namespace
}  // namespace zamo
