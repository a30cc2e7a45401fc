#pragma once

#include "shell/documents/ClipboardBuffer.h"

namespace zamo {

// The desktop's clipboard through Qt: a copy is offered as an image, as PNG
// and BMP bytes and with the copy's token; a paste reads the image back.
class QtClipboardHost final : public IClipboardHost {
public:
    static constexpr const char* TokenFormat = "application/x-zamo-token";
    // Pictures of other programs larger than this (by the size their header
    // declares, read before anything is decoded) are not pasted: 2^27
    // pixels, half a gigabyte of RGBA.
    static constexpr uint64_t DefaultMaxPixels = uint64_t{1} << 27;

    explicit QtClipboardHost(uint64_t maxPixels = DefaultMaxPixels) : maxPixels_(maxPixels) {}

    bool Publish(std::span<const uint8_t> cleanedRgba, uint32_t width, uint32_t height, std::span<const uint8_t> bmp,
                 const Guid& token) override;
    bool HoldsOwnData() const override;
    std::optional<std::vector<uint8_t>> Token() const override;
    std::optional<ClipboardImage> Image() const override;
    bool PublishText(const std::string& text) override;

private:
    uint64_t maxPixels_;
};

}  // namespace zamo
