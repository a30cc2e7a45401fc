/*
 * Forwards AVIF work to the libavif wrapper, or throws in builds without it. The choice is made at
 * compile time, so the discarded call needs only its declaration, not a linked definition.
 */
#include "io/avif/AvifCodec.h"

#include "core/Errors.h"
#include "io/PixelBufferArguments.h"
#include "io/avif/AvifNative.h"

namespace zamo::AvifCodec {

RgbaImage Decode(std::span<const uint8_t> bytes) {
    if constexpr (!AvifNative::IsAvailable) {
        throw ZamoException("AVIF is not implemented yet.");
    } else {
        return AvifNative::Decode(bytes);
    }
}

ImageHeader ReadHeader(std::span<const uint8_t> bytes) {
    if constexpr (!AvifNative::IsAvailable) {
        throw ZamoException("AVIF is not implemented yet.");
    } else {
        return AvifNative::ReadHeader(bytes);
    }
}

std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height) {
    // Runs before the availability test, so bad arguments fail alike in both builds;
    // AvifNative::Encode relies on this check.
    CheckPixelBufferArguments(rgba, width, height, "AVIF images", NegativeSide::ExceedsBufferLimit);
    if constexpr (!AvifNative::IsAvailable) {
        throw ZamoException("AVIF is not implemented yet.");
    } else {
        return AvifNative::Encode(rgba, width, height);
    }
}

}  // namespace zamo::AvifCodec
