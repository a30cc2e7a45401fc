/*
 * Runs the clipboard host against the application's real clipboard, first with its own copy and
 * then with pictures laid there as another program would. Pixels are RGBA, four bytes each. The
 * clipboard is shared by the whole process, so each check first replaces its contents, and a new
 * host sees whatever was put there last.
 */
#include "app/documents/QtClipboardHost.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QtEndian>

#include "app/QtTestApplication.h"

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
    EXPECT_EQ(image->Pixels, pixels);

    // A picture another program put there: read, without our token.
    QImage foreign(3, 2, QImage::Format_RGBA8888);
    foreign.fill(QColor(0, 0, 255, 255));
    // Replaces everything on the clipboard, so the token published above goes with the old copy.
    QGuiApplication::clipboard()->setImage(foreign);
    EXPECT_FALSE(host.Token());
    const auto read = host.Image();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Width, 3u);
    // Byte 2 is the blue of the first pixel.
    EXPECT_EQ(read->Pixels[2], 255);
}

// Encoded picture bytes of another program, offered as PNG only.
void OfferPng(const QByteArray& png) {
    // The clipboard takes ownership of the data, so nothing here deletes it.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);
}

TEST(QtClipboardHostTest, AnOutsidePictureIsSizeCheckedBeforeItIsDecoded) {
    QtTestApplication::Ensure();
    QImage picture(3, 2, QImage::Format_RGBA8888);
    picture.fill(QColor(10, 20, 30, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    OfferPng(png);
    // The argument is the most pixels accepted: 3 x 2 = 6 just fits a limit of 6 and exceeds 5.
    EXPECT_EQ(QtClipboardHost(6).Image()->Width, 3u);
    EXPECT_FALSE(QtClipboardHost(5).Image());

    // A header that declares 100000 x 100000 pixels is refused, not decoded.
    QByteArray forged = png;
    const uint32_t side = qToBigEndian<uint32_t>(100000);
    // The 8-byte signature, 4-byte length and 4-byte chunk type put the width at 16 and the height
    // at 20, both big-endian.
    forged.replace(16, 4, reinterpret_cast<const char*>(&side), 4);
    forged.replace(20, 4, reinterpret_cast<const char*>(&side), 4);
    uint32_t crc = 0xFFFFFFFFu;  // over the chunk type and data, as PNG has it
    // Bytes 12 to 28 are the 4-byte type and 13 data bytes; the checksum follows at 29. It must
    // match, or the header could be refused as damaged rather than for its size.
    for (int i = 12; i < 29; ++i) {
        crc ^= static_cast<uint8_t>(forged[i]);
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only then.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    const uint32_t stored = qToBigEndian<uint32_t>(~crc);
    forged.replace(29, 4, reinterpret_cast<const char*>(&stored), 4);
    QBuffer check(&forged);
    check.open(QIODevice::ReadOnly);
    EXPECT_EQ(QImageReader(&check).size(), QSize(100000, 100000));  // a header Qt reads
    OfferPng(forged);
    EXPECT_FALSE(QtClipboardHost().Image());

    // Damaged PNG bytes beside a sound BMP: the BMP is what arrives.
    const std::vector<uint8_t> pixels = {0, 128, 255, 255, 9, 8, 7, 255};
    const std::vector<uint8_t> bmp = ClipboardPixels::EncodeBmp(pixels, 2, 1);
    auto* both = new QMimeData;
    both->setData(QStringLiteral("image/png"), png.left(png.size() / 2));
    both->setData(QStringLiteral("image/bmp"),
                  QByteArray(reinterpret_cast<const char*>(bmp.data()), qsizetype(bmp.size())));
    QGuiApplication::clipboard()->setMimeData(both);
    QtClipboardHost host;
    EXPECT_FALSE(host.Token());
    const auto fallback = host.Image();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->Width, 2u);
    EXPECT_EQ(fallback->Pixels, pixels);
}

}  // namespace
}  // namespace zamo
