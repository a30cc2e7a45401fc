/*
 * Publishes a small RGBA picture with an identifying token to the clipboard and reads both back,
 * then replaces it with a plain Qt image. The token tells the two cases apart: it is present after
 * the host's own copy and absent once other content has taken its place, while the picture is
 * readable in both.
 */
#include "app/QtClipboardHost.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "QtTestApplication.h"

namespace zamo {
namespace {

TEST(QtClipboardHostTest, ACopyComesBackWithItsTokenAndAForeignPictureIsRead) {
    QtTestApplication::Ensure();
    QtClipboardHost host;
    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 0, 0, 0};  // red, then invisible
    const Guid token = Guid::NewGuid();
    ASSERT_TRUE(host.Publish(pixels, 2, 1, ClipboardPixels::EncodeBmp(pixels, 2, 1), token));
    const auto held = host.Token();
    ASSERT_TRUE(held);
    EXPECT_EQ(*held, std::vector<uint8_t>(token.Bytes.begin(), token.Bytes.end()));
    const auto image = host.Image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width, 2u);
    // Compares all eight bytes, so the second pixel's zero alpha must survive the round trip too.
    EXPECT_EQ(image->Pixels, pixels);

    // A picture another program put there: read, without our token.
    QImage foreign(3, 2, QImage::Format_RGBA8888);
    foreign.fill(QColor(0, 0, 255, 255));
    QGuiApplication::clipboard()->setImage(foreign);
    EXPECT_FALSE(host.Token());
    const auto read = host.Image();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Width, 3u);
    // Pixels are four bytes each in RGBA order, so index 2 is the blue of the first pixel.
    EXPECT_EQ(read->Pixels[2], 255);
}

}  // namespace
}  // namespace zamo
