#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "shell/theme/ThemePalettes.h"

namespace zamo {
namespace {

// Runs the real executable in the layout-shot mode, with its own settings
// folder, until it quits; the shot goes to shots as main-window.png.
void RunLayoutShot(QProcess& zamo, const QString& shots, const QStringList& arguments) {
    QtTestApplication::Ensure();
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", config.path());
    environment.insert("ZAMO_LAYOUT_SHOT", "1");
    environment.insert("ZAMO_LAYOUT_SHOT_DIR", shots);
    zamo.setProcessEnvironment(environment);
    zamo.start(QStringLiteral(ZAMO_EXECUTABLE), arguments);
    ASSERT_TRUE(zamo.waitForFinished(30000)) << zamo.readAllStandardError().toStdString();
}

// The real executable in the layout-shot mode: it opens its main window,
// paints it once, writes it as a PNG and quits on its own.
TEST(ExecutableTest, PaintsTheMainWindowAndQuitsInLayoutShotMode) {
    QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    QProcess zamo;
    ASSERT_NO_FATAL_FAILURE(RunLayoutShot(zamo, shots.path(), {}));
    EXPECT_EQ(zamo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zamo.exitCode(), 0);

    QImage shot(shots.filePath("main-window.png"));
    ASSERT_FALSE(shot.isNull());
    // The offscreen screen is 800 × 800: the window keeps a 12-pixel margin.
    EXPECT_EQ(shot.size(), QSize(776, 776));
    // The title bar lies inside the 6-pixel frame at the top, the status bar
    // at the bottom, both in the bars' colour (the panel colour of the
    // default theme, Studio Dark); the workspace between them.
    const QRgb bar = ThemePalettes::Find("studio_dark")->BgPanel.ToArgb();
    EXPECT_EQ(shot.pixel(9, 10), bar);
    EXPECT_EQ(shot.pixel(9, shot.height() - 10), bar);
    EXPECT_NE(shot.pixel(shot.width() / 3, shot.height() / 2), bar);
}

// A picture named on the command line opens while the window is already up:
// the layout shot waits for it, so the canvas in the shot shows its pixels.
TEST(ExecutableTest, TheLayoutShotShowsTheDocumentNamedOnTheCommandLine) {
    QTemporaryDir shots;
    QTemporaryDir pictures;
    ASSERT_TRUE(shots.isValid() && pictures.isValid());
    // Noise in red and blue, which deflate cannot shrink, so its decode
    // outlasts the window's first turns; green is 200 throughout, which any
    // scaling of the view keeps.
    QImage noise(4000, 3000, QImage::Format_RGB32);
    uint32_t state = 2463534242u;
    for (int y = 0; y < noise.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            row[x] = qRgb(static_cast<int>(state & 0xFF), 200, static_cast<int>((state >> 8) & 0xFF));
        }
    }
    const QString picture = pictures.filePath("noise.png");
    QImageWriter writer(picture);
    writer.setQuality(90);  // little compression: quick to write
    ASSERT_TRUE(writer.write(noise)) << writer.errorString().toStdString();
    QProcess zamo;
    ASSERT_NO_FATAL_FAILURE(RunLayoutShot(zamo, shots.path(), {picture}));
    EXPECT_EQ(zamo.exitCode(), 0);

    const QImage shot(shots.filePath("main-window.png"));
    ASSERT_FALSE(shot.isNull());
    // The middle of the workspace is the fitted picture, not the empty
    // workspace the window shows while the picture is decoded.
    EXPECT_EQ(qGreen(shot.pixel(shot.width() / 3, shot.height() / 2)), 200);
}

}  // namespace
}  // namespace zamo
