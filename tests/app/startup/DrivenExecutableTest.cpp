// The real executable driven through its test driver (ZAMO_TEST_DRIVER=1):
// requests go to its standard input, one a line, and each answer comes back
// as a line on its standard output.
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/DrivenZamo.h"
#include "app/QtTestApplication.h"
#include "core/Files.h"
#include "document/Layer.h"
#include "io/native/ZamoNativeCodec.h"

namespace zamo {
namespace {

bool IsWhite(QRgb pixel) { return qRed(pixel) >= 250 && qGreen(pixel) >= 250 && qBlue(pixel) >= 250; }
// Well away from white, whatever the colour of the paint.
bool IsInk(QRgb pixel) { return std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 160; }

// The bounds of the white pixels: the document on the canvas.
QRect WhiteBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsWhite(image.pixel(x, y))) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The longest run of ink down one column: a horizontal stroke's width.
int InkRun(const QImage& image, int x, int top, int bottom) {
    int longest = 0, run = 0;
    for (int y = top; y < bottom; ++y) {
        run = IsInk(image.pixel(x, y)) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// A white 1200 x 800 document made in the New Image dialog, a stroke of the
// size set with the Size slider and the bracket keys, keys typed into the
// hex colour dialog and the layers panel's opacity field, then saved,
// reopened and compared, all in the real window.
TEST(DrivenExecutableTest, PaintsAWhiteDocumentSavesAndReopensIt) {
    QtTestApplication::Ensure();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    DrivenZamo zamo(home.path());
    ASSERT_TRUE(zamo.Ask("windows").split(' ').contains("MainWindow"));

    // Ctrl+N, the size typed into the fields, Enter creates.
    zamo.Ask("key MainWindow Ctrl+N");
    ASSERT_TRUE(zamo.Ask("windows").split(' ').contains("NewDocumentView"));
    EXPECT_NE(zamo.Describe("@focus").value(1), "CancelButton");
    for (const auto& [field, value] : {std::pair{"Width", "1200"}, std::pair{"Height", "800"}}) {
        zamo.Ask(QStringLiteral("click ") + field);
        zamo.Ask("key @focus Ctrl+A");
        zamo.Ask(QStringLiteral("type @focus ") + value);
    }
    // On the box, not beside its label.
    if (zamo.Describe("Transparent").contains("checked")) zamo.Ask("click Transparent 6 7");
    EXPECT_TRUE(zamo.Describe("Transparent").contains("unchecked"));
    zamo.Ask("key @focus Return");
    zamo.Ask("wait 300");
    ASSERT_FALSE(zamo.Ask("windows").split(' ').contains("NewDocumentView"));

    const QString shots = home.path() + "/";
    const QImage blank = zamo.Grab("Canvas", shots + "blank.png");
    const QRect page = WhiteBounds(blank);
    const double zoom = zamo.Number("CanvasZoom");
    ASSERT_GT(zoom, 0);
    // The whole document shows white from the first frame.
    EXPECT_NEAR(page.width(), 1200 * zoom, 2);
    EXPECT_NEAR(page.height(), 800 * zoom, 2);

    // The Size slider, dragged; then one step up and one down with the keys.
    const QStringList slider = zamo.Describe("OptionsBarToolSize");
    ASSERT_EQ(slider.value(2), "shown") << slider.join(' ').toStdString();
    zamo.Ask(
        QStringLiteral("drag OptionsBarToolSize 2 %1 %2 %1").arg(slider[7].toInt() / 2).arg(slider[6].toInt() / 2));
    const double dragged = zamo.Number("QuickToolSize");
    EXPECT_GT(dragged, 1);
    zamo.Ask("key @focus ]");
    const double up = zamo.Number("QuickToolSize");
    EXPECT_GT(up, dragged);
    zamo.Ask("key @focus [");
    const double size = zamo.Number("QuickToolSize");
    EXPECT_LT(size, up);
    // A hard brush, so that the stroke's width is its size.
    const QStringList hardness = zamo.Describe("OptionsBarBrushHardness");
    zamo.Ask(QStringLiteral("drag OptionsBarBrushHardness 2 %1 %2 %1")
                 .arg(hardness[7].toInt() / 2)
                 .arg(hardness[6].toInt() * 2));
    EXPECT_EQ(zamo.Number("BrushHardness"), 100);

    // A stroke across the middle of the page.
    const int row = page.center().y();
    zamo.Ask(QStringLiteral("drag Canvas %1 %2 %3 %2")
                 .arg(page.left() + page.width() / 5)
                 .arg(row)
                 .arg(page.right() - page.width() / 5));
    zamo.Ask("wait 300");
    const QImage painted = zamo.Grab("Canvas", shots + "painted.png");
    const int reach = static_cast<int>(size * zoom) + 4;
    EXPECT_NEAR(InkRun(painted, page.center().x(), page.top(), page.bottom()), size * zoom, 2);
    // Everything away from the stroke is white, the page's edges included.
    for (int y = page.top() + 2; y < page.bottom() - 1; y += 7)
        for (int x = page.left() + 2; x < page.right() - 1; x += 7)
            if (std::abs(y - row) > reach) {
                ASSERT_TRUE(IsWhite(painted.pixel(x, y))) << x << ", " << y << " is not white";
            }

    // Keys typed into the hex dialog and into the opacity field stay there.
    const auto selectionUnchanged = [&] {
        EXPECT_EQ(zamo.Ask("get CanStrokeActiveSelection"), "false");
        EXPECT_NE(zamo.Ask("get StatusMessage"), "Selected all");
    };
    zamo.Ask("click ColorPanelHexButton");
    ASSERT_TRUE(zamo.Ask("windows").split(' ').size() > 1) << "the hex dialog opened";
    zamo.Ask("type @focus aBc");
    zamo.Ask("key @focus Ctrl+A");
    selectionUnchanged();
    zamo.Ask("key @focus Escape");
    zamo.Ask("click LayerOpacitySlider");
    zamo.Ask("key @focus Ctrl+A");
    zamo.Ask("type @focus 100");
    zamo.Ask("key @focus Return");
    selectionUnchanged();

    // Showing the History tab leaves the keys with the canvas: Ctrl+Z
    // undoes the stroke, Ctrl+Shift+Z brings it back.
    zamo.Ask("tab History");
    EXPECT_NE(zamo.Describe("@focus").value(1), "SnapshotName");
    zamo.Ask("key @focus Ctrl+Z");
    EXPECT_EQ(zamo.Ask("get CanRedo"), "true");
    zamo.Ask("key @focus Ctrl+Shift+Z");
    EXPECT_EQ(zamo.Ask("get CanRedo"), "false");
    EXPECT_EQ(zamo.Ask("get CanUndo"), "true");

    // Saved through the file dialog, closed, opened again.
    const QString saved = home.path() + "/painted.zamo";
    zamo.Ask("key @focus Ctrl+S");
    ASSERT_TRUE(zamo.Ask("windows").split(' ').contains("SaveFileDialog"));
    zamo.Ask("key fileNameEdit Ctrl+A");
    zamo.Ask("type fileNameEdit " + saved);
    zamo.Ask("key fileNameEdit Return");
    zamo.Ask("wait 500");
    ASSERT_TRUE(QFile::exists(saved)) << zamo.Ask("get StatusMessage").toStdString();
    zamo.Ask("key @focus Ctrl+W");
    zamo.Ask("key @focus Ctrl+O");
    ASSERT_TRUE(zamo.Ask("windows").split(' ').contains("OpenFileDialog"));
    zamo.Ask("type fileNameEdit " + saved);
    zamo.Ask("key fileNameEdit Return");
    zamo.Ask("wait 500");
    const QImage reopened = zamo.Grab("Canvas", shots + "reopened.png");
    ASSERT_EQ(reopened.size(), painted.size());
    int differing = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            if (painted.pixel(x, y) != reopened.pixel(x, y)) ++differing;
    EXPECT_LT(differing, painted.width() * painted.height() / 200) << "the reopened canvas shows the painted one";
    // After the file dialog the canvas under the pointer has the keys,
    // unclicked: a tapped letter keeps its tool.
    zamo.Ask("hover Canvas");
    zamo.Ask("key @focus R");
    EXPECT_EQ(zamo.Ask("get IsRecolorTool"), "true");

    // The file holds the white page and the stroke at its size.
    const NativeDocumentResult file = ZamoNativeCodec::LoadNativeDocument(ReadFileBytes(saved.toStdString(), 1u << 30));
    EXPECT_EQ(file.CanvasWidth, 1200u);
    EXPECT_EQ(file.CanvasHeight, 800u);
    ASSERT_EQ(file.Layers.size(), 1u);
    const Layer& layer = *file.Layers[0];
    ASSERT_EQ(layer.Width, 1200u);
    ASSERT_EQ(layer.Height, 800u);
    const auto gray = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = layer.Pixels.data() + (static_cast<size_t>(y) * layer.Width + x) * 4;
        return (p[0] + p[1] + p[2]) / 3;
    };
    EXPECT_EQ(gray(3, 3), 255);
    EXPECT_EQ(gray(1196, 796), 255);
    int longest = 0, run = 0;
    for (uint32_t y = 0; y < layer.Height; ++y) {
        run = gray(600, y) < 200 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_NEAR(longest, size, 2);
}

}  // namespace
}  // namespace zamo
