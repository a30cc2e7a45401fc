/*
 * Moves pictures, text and a token between the program and the desktop clipboard. Publish offers
 * one picture under several formats in a single QMimeData, with the token beside them. Image goes
 * the other way: it takes our own picture directly, tries encoded formats after a size check, and
 * falls back to a bare toolkit image. Pictures it returns pass through ToRgba, which gives tightly
 * packed RGBA rows.
 */
#include "app/documents/QtClipboardHost.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

namespace zamo {

namespace {

// The clipboard needs a QGuiApplication. The cast gives null when there is no application object
// or only a core one, and callers then report failure or nothing.
QClipboard* SystemClipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

std::optional<ClipboardImage> ToRgba(const QImage& image) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    ClipboardImage out;
    out.Width = static_cast<uint32_t>(rgba.width());
    out.Height = static_cast<uint32_t>(rgba.height());
    // The size is computed in size_t: 40000 x 40000 x 4 is 6.4 billion bytes, more than 32 bits
    // can hold.
    out.Pixels.resize(size_t{out.Width} * out.Height * 4);
    // Rows are copied one at a time, so the output has no padding whatever the image's own line
    // length is. At width 100, row 2 starts at byte 800.
    for (uint32_t y = 0; y < out.Height; ++y)
        std::memcpy(out.Pixels.data() + size_t{y} * out.Width * 4, rgba.constScanLine(static_cast<int>(y)),
                    size_t{out.Width} * 4);
    out.Pixels = ClipboardPixels::Cleaned(out.Pixels);
    return out;
}

// Decodes encoded picture bytes only after their header's size passed the cap.
std::optional<ClipboardImage> DecodeChecked(const QByteArray& bytes, uint64_t maxPixels) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    // Reads the size from the header without decoding the pixels. A format that cannot tell its
    // size this way is refused, since the cap could not be applied.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    // The product is taken in 64 bits. With the default cap, 16384 x 8192 is exactly 2^27 and
    // passes, while 30000 x 30000 is refused.
    if (uint64_t(size.width()) * uint64_t(size.height()) > maxPixels) return std::nullopt;
    QImage image;
    if (!reader.read(&image)) return std::nullopt;
    return ToRgba(image);
}

}  // namespace

bool QtClipboardHost::PublishText(const std::string& text) {
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard) return false;
    clipboard->setText(QString::fromStdString(text));
    return true;
}

bool QtClipboardHost::Publish(std::span<const uint8_t> cleanedRgba, uint32_t width, uint32_t height,
                              std::span<const uint8_t> bmp, const Guid& token) {
    QClipboard* clipboard = SystemClipboard();
    // The QImage below reads straight from the span, so the byte count has to match the dimensions
    // exactly.
    if (!clipboard || cleanedRgba.size() != size_t{width} * height * 4) return false;
    const QImage image(cleanedRgba.data(), static_cast<int>(width), static_cast<int>(height),
                       static_cast<qsizetype>(width) * 4, QImage::Format_RGBA8888);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    if (!image.save(&pngBuffer, "PNG") || png.isEmpty()) return false;
    auto* data = new QMimeData();
    // The image only wraps the caller's memory. The clipboard keeps its data after this call
    // returns, so it gets a deep copy.
    data->setImageData(image.copy());
    for (const char* format : {"image/png", "image/x-png", "PNG"}) data->setData(QString::fromLatin1(format), png);
    const QByteArray bmpBytes(reinterpret_cast<const char*>(bmp.data()), static_cast<qsizetype>(bmp.size()));
    for (const char* format : {"image/bmp", "image/x-bmp", "image/x-MS-bmp", "image/x-win-bitmap", "BMP"})
        data->setData(QString::fromLatin1(format), bmpBytes);
    data->setData(QString::fromLatin1(TokenFormat), QByteArray(reinterpret_cast<const char*>(token.Bytes.data()),
                                                               static_cast<qsizetype>(token.Bytes.size())));
    clipboard->setMimeData(data);  // the clipboard owns it
    return true;
}

bool QtClipboardHost::HoldsOwnData() const {
    QClipboard* clipboard = SystemClipboard();
    return clipboard && clipboard->ownsClipboard();
}

std::optional<std::vector<uint8_t>> QtClipboardHost::Token() const {
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // No token gives nullopt. A token that is present comes back byte for byte, with whatever
    // length was offered.
    if (!data || !data->hasFormat(QString::fromLatin1(TokenFormat))) return std::nullopt;
    const QByteArray bytes = data->data(QString::fromLatin1(TokenFormat));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::optional<ClipboardImage> QtClipboardHost::Image() const {
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data) return std::nullopt;
    // Our own copy is a picture already; anything else arrives as encoded
    // bytes, whose declared size is checked before they are decoded.
    if (clipboard->ownsClipboard() && data->hasImage())
        if (auto image = ToRgba(qvariant_cast<QImage>(data->imageData()))) return image;
    const QStringList offered = data->formats();
    bool encoded = false;
    for (const char* format : {"image/png", "image/x-png", "PNG", "image/tiff", "image/webp", "image/jpeg", "image/bmp",
                               "image/x-bmp", "image/x-MS-bmp", "image/x-win-bitmap", "BMP"}) {
        if (!offered.contains(QString::fromLatin1(format))) continue;
        // Set as soon as an encoded format is offered, even if its bytes turn out empty or are
        // refused; this closes the fallback below. The loop itself goes on to the next format.
        encoded = true;
        const QByteArray bytes = data->data(QString::fromLatin1(format));
        if (bytes.isEmpty()) continue;
        if (auto image = DecodeChecked(bytes, maxPixels_)) return image;
    }
    // A picture offered only as the toolkit's own image type (never a
    // second, unchecked decode of bytes refused above).
    if (!encoded && data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (uint64_t(image.width()) * uint64_t(image.height()) <= maxPixels_) return ToRgba(image);
    }
    return std::nullopt;
}

}  // namespace zamo
