#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Event.h"
#include "core/Guid.h"

namespace zamo {

enum class ClipboardContentType : int32_t { None = 0, Raster = 1, Vector = 2 };

// What the editor copied, at full fidelity: the pixels with the canvas
// position they came from, and the token the system clipboard also carries
// so a paste knows whether the desktop still holds this copy.
class ClipboardBuffer {
public:
    ClipboardContentType ContentType() const { return type_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    float SourceOffsetX() const { return offsetX_; }
    float SourceOffsetY() const { return offsetY_; }
    const Guid& InternalToken() const { return token_; }
    bool HasContent() const { return type_ != ClipboardContentType::None && !pixels_.empty(); }

    void StoreRaster(std::span<const uint8_t> pixels, uint32_t width, uint32_t height, float offsetX, float offsetY,
                     const Guid& token);
    void Clear();

    // Raised at the end of every store and of Clear.
    Event<> Changed;

private:
    ClipboardContentType type_ = ClipboardContentType::None;
    std::vector<uint8_t> pixels_;
    uint32_t width_ = 0, height_ = 0;
    float offsetX_ = 0, offsetY_ = 0;
    Guid token_;
};

namespace ClipboardPixels {

// Every pixel whose alpha is 0 gets red, green and blue 0.
std::vector<uint8_t> Cleaned(std::span<const uint8_t> rgba);
// An FNV-1a hash over at most about 1,024 evenly spaced bytes, seeded with the size.
uint64_t Hash(std::span<const uint8_t> rgba, uint32_t width, uint32_t height);
// A 32-bit BMP with a version-4 header, bit fields and the sRGB tag, rows
// bottom-up, straight alpha. Argument errors for a non-positive size or a
// buffer that is not width x height x 4 bytes.
std::vector<uint8_t> EncodeBmp(std::span<const uint8_t> rgba, int32_t width, int32_t height);

}  // namespace ClipboardPixels

// A picture the system clipboard holds, as straight RGBA rows.
struct ClipboardImage {
    std::vector<uint8_t> Pixels;
    uint32_t Width = 0;
    uint32_t Height = 0;
};

// The desktop's clipboard as the edit commands use it (the window's, in
// the application); none means copies stay inside the editor.
class IClipboardHost {
public:
    virtual ~IClipboardHost() = default;
    // Puts the cleaned pixels (as an image, PNG and BMP) and the copy's token
    // on the clipboard; false when that failed.
    virtual bool Publish(std::span<const uint8_t> cleanedRgba, uint32_t width, uint32_t height,
                         std::span<const uint8_t> bmp, const Guid& token) = 0;
    // The clipboard still holds what this process put there.
    virtual bool HoldsOwnData() const = 0;
    // The token bytes the clipboard carries, if any.
    virtual std::optional<std::vector<uint8_t>> Token() const = 0;
    // The clipboard's picture, cleaned; none without one.
    virtual std::optional<ClipboardImage> Image() const = 0;
    // Puts the text on the clipboard (as plain text); false when that failed.
    virtual bool PublishText(const std::string& text) = 0;
};

}  // namespace zamo
