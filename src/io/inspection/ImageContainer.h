#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zamo {

// The raster containers that file inspection recognises by their bytes.
enum class EncodedImageFormat { Avif, Bmp, Dds, Exr, Gif, Hdr, Ico, Jpeg, Png, Pnm, Qoi, Tga, Tiff, Webp };

struct RecognisedContainer {
    EncodedImageFormat Format = EncodedImageFormat::Png;
    // As the header declares; 0 when the header could not be read.
    uint32_t Width = 0;
    uint32_t Height = 0;
    // What the format's own decoder reads from the header, where it says.
    std::optional<int32_t> BitsPerChannel;
    std::optional<int32_t> Channels;
    std::optional<bool> HasAlpha;
    // Why the decoder refused a header whose signature is the format's;
    // empty when the header was read.
    std::string HeaderFault;
};

namespace ImageContainer {

// The container the data begins with and what its header declares; nullopt
// when no container the system opens begins the data. The library decoders
// read PNG, JPEG, GIF, WebP and BMP headers and the ICO directory is read
// here; the other formats are known by their signatures and their headers
// read by their own decoders, whose refusal becomes HeaderFault. TGA has no
// signature: data no other container begins is taken as TGA when the
// extension (without its dot, any case) is "tga". Pixels are not decoded.
std::optional<RecognisedContainer> Recognise(std::span<const uint8_t> bytes, std::string_view extension = {});

// "AVIF", "BMP", "DDS", "EXR", "GIF", "HDR", "ICO", "JPEG", "PNG", "PNM",
// "QOI", "TGA", "TIFF", "WebP".
std::string FormatDisplayName(EncodedImageFormat format);

// The extension the codecs read the format by: "avif", "bmp", ... "tif", "webp".
std::string_view CodecExtension(EncodedImageFormat format);

}  // namespace ImageContainer
}  // namespace zamo
