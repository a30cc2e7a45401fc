/*
 * Rejects a pixel buffer whose size does not fit its stated dimensions, before an encoder reads
 * it. Zero sides are refused first, then negative or oversized ones by the caller's rule, and last
 * a wrong byte count.
 */
#include "io/PixelBufferArguments.h"

#include <limits>
#include <string>

#include "core/Errors.h"

namespace zamo {

void CheckPixelBufferArguments(std::span<const uint8_t> rgba, int32_t width, int32_t height, std::string_view noun,
                               NegativeSide negativeSide) {
    if (width == 0) throw ArgumentOutOfRangeError("width", std::string(noun) + " must be at least one pixel wide");
    if (height == 0) throw ArgumentOutOfRangeError("height", std::string(noun) + " must be at least one pixel tall");
    uint64_t expected = 0;
    if (negativeSide == NegativeSide::Overflows) {
        if (width < 0 || height < 0) throw OverflowError();
        // Both sides are below 2^31 here, so the product with 4 stays below 2^64.
        expected = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    } else {
        // Both sides below 2^32, so the pixel count fits 64 bits; the byte count is checked through it.
        const uint64_t pixels = uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height);
        // The limit is 536870911 pixels. A side of -1 counts as 4294967295, so it fails here even
        // when the other side is 1.
        if (pixels > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) / 4)
            throw ArgumentError("Image dimensions overflow the 32-bit buffer size", "width");
        expected = pixels * 4;
    }
    if (rgba.size() != expected)
        throw ArgumentError("Pixel buffer must be exactly width * height * 4 bytes (" + std::to_string(expected) +
                                "), got " + std::to_string(rgba.size()),
                            "rgba");
}

}  // namespace zamo
