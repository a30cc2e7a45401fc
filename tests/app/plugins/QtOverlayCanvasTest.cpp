/*
 * Checks the canvas that overlay plugins draw on: how it maps document coordinates to the screen,
 * turns colour bytes into Qt colours, and clips to the document. Most drawing tests paint into a
 * white image and then look at single pixels, so anything that is not white counts as ink. The
 * last test goes one level up and lets a failing overlay run inside a real document canvas, which
 * must drop it, report it and go on painting.
 */
#include "app/plugins/QtOverlayCanvas.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/canvas/DocumentCanvas.h"
#include "app/main/WorkspaceHost.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {
namespace {

const uint8_t Red[] = {255, 0, 0};

// Draws onto a 200 x 200 white image; the document is 100 x 100 at (20, 20).
template <typename F>
QImage Painted(double fitScale, double zoom, F draw) {
    // The size is passed in document units, so it is divided by the scale to keep 100 pixels on
    // screen. At zoom 4 the document is 25 x 25 units, and 25 * 4 is 100 again.
    QtTestApplication::Ensure();
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QtOverlayCanvas canvas(p, fitScale, zoom, 20, 20, 100 / (fitScale * zoom), 100 / (fitScale * zoom));
    draw(canvas);
    // Ending the painter releases the image before it is returned and read.
    p.end();
    return image;
}

// Counts the rows of one pixel column that hold ink, which gives the height of a horizontal line
// there.
int InkRows(const QImage& image, int x) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) rows += image.pixelColor(x, y) != Qt::white;
    return rows;
}

TEST(QtOverlayCanvasTest, MapsDocumentCoordinatesAndConvertsColours) {
    QtTestApplication::Ensure();
    QImage image(1, 1, QImage::Format_ARGB32);
    QPainter p(&image);
    // The scale is 0.5 * 2 = 1 and the origin is (10, 20), so x 100 lands on 10 + 100 = 110 and a
    // length of 30 stays 30.
    QtOverlayCanvas canvas(p, 0.5, 2, 10, 20, 100, 100);
    EXPECT_EQ(canvas.ToScreenX(100), 110);
    EXPECT_EQ(canvas.ToScreenY(0), 20);
    EXPECT_EQ(canvas.ToScreenLength(30), 30);
    EXPECT_EQ(QtOverlayCanvas::ColorFromRgba(Red).alpha(), 255);
    const uint8_t five[] = {1, 2, 3, 4, 5};
    // The fourth byte is the alpha and bytes after it are ignored; with three bytes, as above, the
    // colour is opaque.
    EXPECT_EQ(QtOverlayCanvas::ColorFromRgba(five), QColor(1, 2, 3, 4));
    EXPECT_EQ(QtOverlayCanvas::PenFromRgba(Red, 0.1).widthF(), 1.0);
    const uint8_t two[] = {1, 2};
    // Two bytes do not make a colour, and drawing with them throws instead of guessing the rest.
    EXPECT_THROW(canvas.FillRectangle(0, 0, 1, 1, two), OverlayDrawError);
}

TEST(QtOverlayCanvasTest, DrawsThinLinesInscribedEllipsesAndFixedSizeTextInsideTheDocument) {
    // Thickness 0.1 at scale 1 still draws one unit.
    const QImage line = Painted(1, 1, [](QtOverlayCanvas& c) { c.DrawLine(10, 50.5, 90, 50.5, Red, 0.1); });
    // The line lies at 50.5 + 20 = 70.5 on screen, between pixel centres or edges depending on
    // rounding, so one or two rows are accepted.
    EXPECT_GE(InkRows(line, 60), 1);
    EXPECT_LE(InkRows(line, 60), 2);
    // An ellipse, not its box: the box's corner stays clear, its centre is filled.
    const QImage ellipse = Painted(1, 1, [](QtOverlayCanvas& c) { c.DrawEllipse(50, 50, 30, 30, Red, 1, true); });
    EXPECT_EQ(ellipse.pixelColor(70, 70), QColor(255, 0, 0));
    // The ellipse is centred at (70, 70) on screen with radii of 30, so its box starts at 40. The
    // point (42, 42) is inside the box but about 39.6 from the centre, and so outside the ellipse.
    EXPECT_EQ(ellipse.pixelColor(42, 42), Qt::white);
    // Drawing beyond the document is clipped to it.
    const QImage spill = Painted(1, 1, [](QtOverlayCanvas& c) { c.FillRectangle(-50, -50, 500, 500, Red); });
    // The rectangle reaches far past the document, which covers 20 to 120 on screen. Hence 10 and
    // 130 stay white and 30 is red.
    EXPECT_EQ(spill.pixelColor(10, 10), Qt::white);
    EXPECT_EQ(spill.pixelColor(30, 30), QColor(255, 0, 0));
    EXPECT_EQ(spill.pixelColor(130, 130), Qt::white);
    // Text keeps its size at zoom 4.
    auto textHeight = [](const QImage& image) {
        // These start values make a blank image give a negative height, which the check for more
        // than 3 rows catches; two blank images would otherwise compare as equal.
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != Qt::white) top = std::min(top, y), bottom = std::max(bottom, y);
        return bottom - top;
    };
    const QImage one = Painted(1, 1, [](QtOverlayCanvas& c) { c.DrawText(10, 10, "Hg", Red); });
    // At zoom 4 the point (2.5, 2.5) falls on the same screen position as (10, 10) at zoom 1, so
    // only the text size could differ.
    const QImage four = Painted(1, 4, [](QtOverlayCanvas& c) { c.DrawText(2.5, 2.5, "Hg", Red); });
    EXPECT_GT(textHeight(one), 3);
    EXPECT_EQ(textHeight(one), textHeight(four));
}

// An overlay whose drawing throws, because its colour has too few bytes.
class Broken final : public IOverlayPlugin {
public:
    std::string Id() const override { return "broken"; }
    void Draw(OverlayContext& context) override {
        const uint8_t two[] = {1, 2};
        context.Canvas.FillRectangle(0, 0, 10, 10, two);
    }
};

TEST(QtOverlayCanvasTest, AFailingOverlayIsDisabledAndReportedWhileTheCanvasKeepsDrawing) {
    QtTestApplication::Ensure();
    // Settings and language are set up before the view model is made; the message expected below
    // is the English one.
    SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
    I18nService::Instance().Initialize("en");
    MainViewModel viewModel;
    ManualUiDispatcher ui;
    auto engine = std::make_shared<EngineService>(ui, 64, 64);
    PluginOverlayHost::Clear();
    PluginOverlayHost::Register(std::make_shared<Broken>());
    std::unique_ptr<DocumentCanvas> canvas(CreateDocumentCanvas(viewModel, engine, ui));
    canvas->resize(200, 200);
    // Grabbing paints the canvas without showing it. Painting repeatedly shows that the canvas
    // survives the failure and that later paints do not bring the overlay back.
    for (int i = 0; i < 3; ++i) canvas->grab();
    EXPECT_TRUE(PluginOverlayHost::Overlays().empty());
    EXPECT_EQ(viewModel.StatusMessage(),
              "Overlay plugin broken was disabled: An overlay colour needs at least three bytes.");
    EXPECT_FALSE(canvas->grab().isNull());
    // The overlay list is static, so it is emptied for whatever test comes next.
    PluginOverlayHost::Clear();
}

}  // namespace
}  // namespace zamo
