/*
 * Attaches an engine to a small CanvasView, captures its presentation and checks the files,
 * permissions and status text that come out. Capture returns the new folder on success and an
 * empty path on refusal, with the outcome put in the view model's status message, so the tests
 * read both. The last test also takes the named files straight from BuildCapture, in memory.
 * Whatever reaches the disk lies under one temporary root that goes away with the fixture.
 */
#include "app/canvas/PresentationDiagnostics.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include <unistd.h>

#include "app/CanvasTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/canvas/CanvasView.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {
namespace {

class PresentationDiagnosticsTest : public ::testing::Test {
protected:
    // The language is fixed to English because the tests compare whole status texts. The process
    // id in the root's name keeps test processes running side by side out of each other's folders.
    // The root is only named here, not created, and the test for missing pieces relies on that.
    PresentationDiagnosticsTest() {
        QtTestApplication::Ensure();
        SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
        I18nService::Instance().Initialize("en");
        viewModel = std::make_unique<MainViewModel>();
        root = std::filesystem::temp_directory_path() / ("zamo-diag-test-" + std::to_string(::getpid()));
    }
    // remove_all accepts a root that was never created, and it removes a symbolic link itself
    // rather than what the link points to.
    ~PresentationDiagnosticsTest() override { std::filesystem::remove_all(root); }

    // Indexes the captured files by name. Look a name up with contains first: operator[] on the
    // map would add an empty entry for a missing file.
    std::map<std::string, QByteArray> Files(CanvasView& canvas, EngineService& engine) {
        std::map<std::string, QByteArray> files;
        for (auto& [name, bytes] : PresentationDiagnostics::BuildCapture(canvas, engine)) files[name] = bytes;
        return files;
    }

    ManualUiDispatcher ui;
    std::unique_ptr<MainViewModel> viewModel;
    std::filesystem::path root;
};

TEST_F(PresentationDiagnosticsTest, AnOpaqueDocumentIsWrittenToAPrivateFolderWithItsReport) {
    QImage opaque(8, 6, QImage::Format_RGBA8888);
    opaque.fill(QColor(10, 200, 30));
    auto engine = ServiceWith(ui, opaque);
    // Declared after the engine so that it is destroyed first; the canvas is given a bare pointer
    // and must not outlive the service.
    CanvasView canvas(ui);
    canvas.resize(120, 90);
    canvas.SetEngine(engine.get());
    canvas.grab();
    const std::filesystem::path folder = PresentationDiagnostics::Capture(canvas, viewModel->Context(), root);
    ASSERT_FALSE(folder.empty()) << viewModel->StatusMessage();
    EXPECT_EQ(viewModel->StatusMessage(), "Presentation capture written to " + folder.string());
    // The mask drops the set-id and sticky bits, leaving the nine access bits to compare: 0700
    // here.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    for (const char* name : {"report.txt", "composite.png", "bitmap.png", "screen.png"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    QFile reportFile(QString::fromStdString((folder / "report.txt").string()));
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(reportFile.readAll());
    EXPECT_TRUE(report.startsWith("ZAMO presentation capture "));
    // The line breaks on both sides pin the whole line, so a count such as 10 or 05 cannot pass
    // for 0.
    EXPECT_TRUE(report.contains("\ncomposite translucent pixels=0\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("translucent pixels=0 alpha mismatches vs composite=0\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("\nscreen capture=120x90 ")) << report.toStdString();
    EXPECT_TRUE(report.contains("backend=Cpu zoom=")) << report.toStdString();
    const QImage composite(QString::fromStdString((folder / "composite.png").string()));
    // The composite has the document's 8 x 6 pixels, while the screen picture has the widget's 120
    // x 90.
    EXPECT_EQ(composite.size(), QSize(8, 6));
    EXPECT_EQ(composite.pixelColor(3, 3), QColor(10, 200, 30));

    for (const char* name : {"report.txt", "composite.png"})
        EXPECT_EQ(std::filesystem::status(folder / name).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << name;

    // Captures within one second each get a folder of their own; none is overwritten.
    const auto before = std::filesystem::last_write_time(folder / "report.txt");
    // Starting with the first folder makes insert report false if a later capture returns that
    // path again, or one from an earlier round.
    std::set<std::filesystem::path> folders{folder};
    for (int i = 0; i < 3; ++i) {
        const std::filesystem::path again = PresentationDiagnostics::Capture(canvas, viewModel->Context(), root);
        ASSERT_FALSE(again.empty()) << viewModel->StatusMessage();
        EXPECT_TRUE(folders.insert(again).second) << again;
        EXPECT_TRUE(std::filesystem::exists(again / "screen.png"));
    }
    EXPECT_EQ(std::filesystem::last_write_time(folder / "report.txt"), before);
}

TEST_F(PresentationDiagnosticsTest, ACaptureFolderThatIsALinkOrSharedIsRefusedAndNothingIsWrittenThroughIt) {
    QImage opaque(4, 4, QImage::Format_RGBA8888);
    opaque.fill(QColor(1, 2, 3));
    auto engine = ServiceWith(ui, opaque);
    CanvasView canvas(ui);
    canvas.resize(40, 30);
    canvas.SetEngine(engine.get());

    // Another folder planted where the captures go, through a link.
    const std::filesystem::path elsewhere = root / "elsewhere";
    // Creates the root on the way, which the link below needs as its parent.
    std::filesystem::create_directories(elsewhere);
    const std::filesystem::path link = root / "captures";
    std::filesystem::create_directory_symlink(elsewhere, link);
    EXPECT_TRUE(PresentationDiagnostics::Capture(canvas, viewModel->Context(), link).empty());
    EXPECT_TRUE(viewModel->StatusMessage().starts_with("Presentation capture failed: ")) << viewModel->StatusMessage();
    // Looks at the link's real target, where a write through the link would show up.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));

    // A folder others may write into is made private before anything goes in.
    const std::filesystem::path shared = root / "shared";
    std::filesystem::create_directories(shared);
    // Set explicitly because the process umask may have narrowed the mode at creation; the test
    // needs a folder that starts at 0777.
    std::filesystem::permissions(shared, std::filesystem::perms::all);
    const std::filesystem::path folder = PresentationDiagnostics::Capture(canvas, viewModel->Context(), shared);
    ASSERT_FALSE(folder.empty()) << viewModel->StatusMessage();
    // This is the folder passed in, not the capture folder made inside it: Capture narrows it from
    // 0777 to 0700.
    EXPECT_EQ(std::filesystem::status(shared).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST_F(PresentationDiagnosticsTest, WithoutAFolderTheCaptureGoesToTheUsersStateFolder) {
    const std::filesystem::path state = root / "state";
    std::filesystem::create_directories(state);
    const char* previous = std::getenv("XDG_STATE_HOME");
    // Copied into a string because setenv may invalidate the pointer from getenv. An empty
    // optional means the variable was not set, which differs from being set to an empty text.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    QImage opaque(4, 4, QImage::Format_RGBA8888);
    opaque.fill(QColor(1, 2, 3));
    auto engine = ServiceWith(ui, opaque);
    CanvasView canvas(ui);
    canvas.resize(40, 30);
    canvas.SetEngine(engine.get());
    const std::filesystem::path folder = PresentationDiagnostics::Capture(canvas, viewModel->Context());
    // The variable is put back before the first assertion, since a failing ASSERT returns from the
    // test at once and would leave later tests with the temporary state folder.
    if (saved) {
        ::setenv("XDG_STATE_HOME", saved->c_str(), 1);
    } else {
        ::unsetenv("XDG_STATE_HOME");
    }
    ASSERT_FALSE(folder.empty()) << viewModel->StatusMessage();
    // Only the state folder existed beforehand, so Capture has to create both levels below it.
    EXPECT_EQ(folder.parent_path(), state / "Zamo" / "presentation-captures");
    EXPECT_TRUE(std::filesystem::exists(folder / "report.txt"));
}

TEST_F(PresentationDiagnosticsTest, MissingPiecesAreReportedInsteadOfCaptured) {
    CanvasView bare(ui);
    EXPECT_TRUE(PresentationDiagnostics::Capture(bare, viewModel->Context(), root).empty());
    EXPECT_EQ(viewModel->StatusMessage(), "Presentation capture: the canvas has no engine attached.");
    // The refusal comes before any folder is made; nothing else in this test has created the root.
    EXPECT_FALSE(std::filesystem::exists(root));

    // A canvas of no size still yields a 1 x 1 screen picture.
    EngineService engine(ui, 16, 16);
    CanvasView empty(ui);
    empty.resize(0, 0);
    empty.SetEngine(&engine);
    // Goes through BuildCapture, so the picture is decoded from memory and no folder is involved.
    auto files = Files(empty, engine);
    ASSERT_TRUE(files.contains("screen.png"));
    EXPECT_EQ(QImage::fromData(files["screen.png"]).size(), QSize(1, 1));
    const std::string report = files["report.txt"].toStdString();
    EXPECT_NE(report.find("screen capture=1x1 "), std::string::npos);
}

}  // namespace
}  // namespace zamo
