/*
 * Runs SvgIcon against two in-memory resources, so that loading, tinting and failure handling can
 * be checked without real assets. The fixture installs a resource reader and a trace sink that
 * record what they receive, and the tests compare those records with the widget's parse count,
 * pixels and size hint. Both hooks are set through static calls and outlast a test, so they have
 * to be taken out again after it.
 */
#include "app/widgets/SvgIcon.h"

#include <QLinearGradient>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "shell/platform/Trace.h"

namespace zamo {
namespace {

class SvgIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        SvgIcon::setResourceReader([this](const QString& path) -> std::optional<QByteArray> {
            reads << path;
            if (path == ":/Assets/Icons/box.svg")
                return QByteArray(
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\" width=\"16\" height=\"16\">"
                    "<rect width=\"16\" height=\"16\" fill=\"currentColor\"/></svg>");
            if (path == ":/Assets/Icons/broken.svg") return QByteArray("<svg");
            return std::nullopt;
        });
        previousSink = Trace::SetSink([this](std::string_view line) { traces.emplace_back(line); });
    }
    // Both callbacks capture this fixture; one left installed would write into a destroyed object
    // when a later test loads an icon or traces a line.
    void TearDown() override {
        SvgIcon::setResourceReader({});
        Trace::SetSink(previousSink);
    }

    QStringList reads;
    std::vector<std::string> traces;
    Trace::Sink previousSink;
};

TEST_F(SvgIconTest, EachTintParsesOnceAndPaintsInThatColour) {
    SvgIcon icon;
    icon.setSource(QStringLiteral("/Assets/Icons/box.svg"));
    icon.resize(16, 16);
    icon.setForeground(QBrush(Qt::red));
    const QImage red = icon.grab().toImage();
    EXPECT_EQ(QColor(red.pixel(8, 8)), QColor(Qt::red));
    icon.grab();
    EXPECT_EQ(icon.pictureGeneration(), 1);  // a second paint reuses the picture

    icon.setForeground(QBrush(QColor(0, 0, 255)));
    const QImage blue = icon.grab().toImage();
    EXPECT_EQ(icon.pictureGeneration(), 2);
    // The tint travels as a color attribute in the SVG text, which the rect's currentColor fill
    // picks up, so a new colour needs a new parse.
    EXPECT_TRUE(icon.loadedSvgText().contains("color=\"#0000FF\""));
    EXPECT_FALSE(icon.loadedSvgText().contains("<?xml"));
    EXPECT_EQ(QColor(blue.pixel(8, 8)), QColor(0, 0, 255));
    EXPECT_EQ(icon.bitmap().size(), QSize(16, 16));

    // A gradient has no single colour to take, so the tint falls back to black.
    icon.setForeground(QBrush(QLinearGradient(0, 0, 1, 1)));
    EXPECT_EQ(icon.tintColor(), QColor(Qt::black));
}

TEST_F(SvgIconTest, MissingOrForeignSourcesStayEmptyWithATraceLine) {
    SvgIcon missing;
    missing.setSource(QStringLiteral("/Assets/Icons/none.svg"));
    EXPECT_EQ(missing.sizeHint(), QSize(16, 16));
    SvgIcon broken;
    broken.setSource(QStringLiteral("/Assets/Icons/broken.svg"));
    EXPECT_EQ(broken.sizeHint(), QSize(16, 16));
    SvgIcon foreign;
    foreign.setSource(QStringLiteral("/home/user/secret.svg"));
    EXPECT_EQ(foreign.sizeHint(), QSize(16, 16));
    // The foreign path is refused before the reader is asked, hence three traces but two reads.
    EXPECT_EQ(reads, (QStringList{":/Assets/Icons/none.svg", ":/Assets/Icons/broken.svg"}));
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[1], "[SvgIcon] SVG parse failed for '/Assets/Icons/broken.svg': parser returned no picture.");
    EXPECT_EQ(traces[2], "[SvgIcon] SVG parse failed for '/home/user/secret.svg': not an application resource.");
}

}  // namespace
}  // namespace zamo
