#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zamo {

// How an encoder of the HDR, DDS, EXR and AVIF family treats a negative side.
enum class NegativeSide {
    // The size computation overflows: an arithmetic-overflow error.
    Overflows,
    // The sides count as unsigned 32-bit numbers, so a negative side makes the
    // buffer too large for 32-bit sizes: an argument error naming "width".
    ExceedsBufferLimit,
};

// The argument checks of the HDR, DDS, EXR and AVIF encoders, in their order:
// width 0 and height 0 are out-of-range errors ("<noun> must be at least one
// pixel wide" / "... tall"); then the negative-side rule; then the buffer must
// hold exactly width x height x 4 bytes ("Pixel buffer must be exactly width
// * height * 4 bytes (<expected>), got <length>", naming "rgba").
void CheckPixelBufferArguments(std::span<const uint8_t> rgba, int32_t width, int32_t height, std::string_view noun,
                               NegativeSide negativeSide);

}  // namespace zamo
