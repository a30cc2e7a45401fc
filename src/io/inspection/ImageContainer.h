#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zamo {

// The raster containers that file inspection recognises by their bytes.
enum class EncodedImageFormat { Bmp, Gif, Ico, Jpeg, Png, Webp };

struct RecognisedContainer {
    EncodedImageFormat Format = EncodedImageFormat::Png;
    // As the header declares.
    uint32_t Width = 0;
    uint32_t Height = 0;
};

namespace ImageContainer {

// The container and size the data's own header declares; nullopt when no
// known container begins the data or its header does not hold together. The
// library decoders read PNG, JPEG, GIF and WebP headers; BMP and ICO headers
// are read here. Pixels are not decoded.
std::optional<RecognisedContainer> Recognise(std::span<const uint8_t> bytes);

// "BMP", "GIF", "ICO", "JPEG", "PNG", "WebP".
std::string FormatDisplayName(EncodedImageFormat format);

}  // namespace ImageContainer
}  // namespace zamo
