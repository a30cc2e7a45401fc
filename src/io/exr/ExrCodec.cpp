/*
 * Hands decoding, header reading and encoding to ExrNative when ExrNative::IsAvailable is true,
 * and throws a ZamoException otherwise.
 */
#include "io/exr/ExrCodec.h"

#include "core/Errors.h"
#include "io/PixelBufferArguments.h"
#include "io/exr/ExrNative.h"

namespace zamo::ExrCodec {

RgbaImage Decode(std::span<const uint8_t> bytes) {
    // Outside a template the discarded branch is still compiled, so ExrNative must declare its
    // functions in either build; only their definitions can be absent.
    if constexpr (!ExrNative::IsAvailable) {
        throw ZamoException("EXR is not implemented yet.");
    } else {
        return ExrNative::Decode(bytes);
    }
}

ImageHeader ReadHeader(std::span<const uint8_t> bytes) {
    if constexpr (!ExrNative::IsAvailable) {
        throw ZamoException("EXR is not implemented yet.");
    } else {
        return ExrNative::ReadHeader(bytes);
    }
}

std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height) {
    // ExrNative::Encode has no checks of its own: it divides by the row size and reads width x
    // height x 4 bytes from rgba.
    CheckPixelBufferArguments(rgba, width, height, "OpenEXR images", NegativeSide::ExceedsBufferLimit);
    if constexpr (!ExrNative::IsAvailable) {
        throw ZamoException("EXR is not implemented yet.");
    } else {
        return ExrNative::Encode(rgba, width, height);
    }
}

}  // namespace zamo::ExrCodec
