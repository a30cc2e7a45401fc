/*
 * Captures what a canvas presents, as pictures and a text report, and checks the result on disk
 * and in memory. One test runs the whole capture into a folder under a temporary root and reads
 * the files back; the other covers a canvas without an engine and one of zero size. Outcomes are
 * read from two places: the returned folder path, which is empty on failure, and the view model's
 * status message.
 */
#include "app/PresentationDiagnostics.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <unistd.h>

#include "CanvasTestSupport.h"
#include "QtTestApplication.h"
#include "app/CanvasView.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {
namespace {

class PresentationDiagnosticsTest : public ::testing::Test {
protected:
    PresentationDiagnosticsTest() {
        QtTestApplication::Ensure();
        SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
        I18nService::Instance().Initialize("en");
        viewModel = std::make_unique<MainViewModel>();
        // The process id keeps test processes running side by side out of each other's folders.
        // The path is only composed here, not created, and the missing-engine test relies on that
        // when it checks that root does not exist.
        root = std::filesystem::temp_directory_path() / ("zamo-diag-test-" + std::to_string(::getpid()));
    }
    // remove_all simply removes nothing when the path does not exist, so tests that never wrote a
    // capture need no special case.
    ~PresentationDiagnosticsTest() override { std::filesystem::remove_all(root); }

    std::map<std::string, QByteArray> Files(CanvasView& canvas, EngineService& engine) {
        std::map<std::string, QByteArray> files;
        for (auto& [name, bytes] : PresentationDiagnostics::BuildCapture(canvas, engine)) files[name] = bytes;
        return files;
    }

    // Declared first and so destroyed last among the members; the canvases and engines that take
    // it are locals of the test bodies and are gone before it.
    ManualUiDispatcher ui;
    std::unique_ptr<MainViewModel> viewModel;
    std::filesystem::path root;
};

TEST_F(PresentationDiagnosticsTest, AnOpaqueDocumentIsWrittenToAPrivateFolderWithItsReport) {
    QImage opaque(8, 6, QImage::Format_RGBA8888);
    opaque.fill(QColor(10, 200, 30));
    auto engine = ServiceWith(ui, opaque);
    CanvasView canvas(ui);
    canvas.resize(120, 90);
    canvas.SetEngine(engine.get());
    // Renders the widget once off screen, so the canvas has painted with its engine before the
    // capture although it is never shown.
    canvas.grab();
    const std::filesystem::path folder = PresentationDiagnostics::Capture(canvas, *viewModel, root);
    ASSERT_FALSE(folder.empty()) << viewModel->StatusMessage();
    EXPECT_EQ(viewModel->StatusMessage(), "Presentation capture written to " + folder.string());
    // The mask drops bits such as setgid that a parent folder may pass on; what remains must be
    // exactly owner read, write and execute, with nothing for group or others.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    for (const char* name : {"report.txt", "composite.png", "bitmap.png", "screen.png"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    QFile reportFile(QString::fromStdString((folder / "report.txt").string()));
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(reportFile.readAll());
    EXPECT_TRUE(report.startsWith("ZAMO presentation capture "));
    // The fill colour has alpha 255 in all 48 pixels, so the report must count no translucent
    // ones.
    EXPECT_TRUE(report.contains("\ncomposite translucent pixels=0\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("translucent pixels=0 alpha mismatches vs composite=0\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("\nscreen capture=120x90 ")) << report.toStdString();
    EXPECT_TRUE(report.contains("backend=Cpu zoom=")) << report.toStdString();
    const QImage composite(QString::fromStdString((folder / "composite.png").string()));
    // The composite has the document's 8 x 6 size, whereas the screen capture reported above
    // follows the canvas's 120 x 90.
    EXPECT_EQ(composite.size(), QSize(8, 6));
    EXPECT_EQ(composite.pixelColor(3, 3), QColor(10, 200, 30));

    // Two captures in one second share the folder and overwrite its files.
    const std::filesystem::path again = PresentationDiagnostics::Capture(canvas, *viewModel, root);
    // The clock may pass into the next second between the two captures, which gives a different
    // folder, so the check applies only when both share one.
    if (again == folder) {
        EXPECT_TRUE(std::filesystem::exists(again / "report.txt"));
    }
}

TEST_F(PresentationDiagnosticsTest, MissingPiecesAreReportedInsteadOfCaptured) {
    CanvasView bare(ui);
    // An empty path signals the failure, and the check on root below makes sure that no folder is
    // left behind by it.
    EXPECT_TRUE(PresentationDiagnostics::Capture(bare, *viewModel, root).empty());
    EXPECT_EQ(viewModel->StatusMessage(), "Presentation capture: the canvas has no engine attached.");
    EXPECT_FALSE(std::filesystem::exists(root));

    // A canvas of no size still yields a 1 x 1 screen picture.
    EngineService engine(ui, 16, 16);
    CanvasView empty(ui);
    empty.resize(0, 0);
    empty.SetEngine(&engine);
    auto files = Files(empty, engine);
    ASSERT_TRUE(files.contains("screen.png"));
    EXPECT_EQ(QImage::fromData(files["screen.png"]).size(), QSize(1, 1));
    const std::string report = files["report.txt"].toStdString();
    EXPECT_NE(report.find("screen capture=1x1 "), std::string::npos);
}

}  // namespace
}  // namespace zamo
