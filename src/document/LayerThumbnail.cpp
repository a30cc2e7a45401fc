/*
 * Shrinks or enlarges an RGBA8 image by averaging a small grid of samples for each output pixel.
 * SamplesPerPixel picks the grid's side for each axis, SourceIndex turns each sample into a source
 * row or column, and ThumbnailSampled sums alpha and alpha-weighted colour, then divides. The
 * zero-size check has to come first, since both helpers divide by the sizes it rules out.
 */
#include "document/LayerThumbnail.h"

#include <algorithm>
#include <cmath>

#include "core/Errors.h"

namespace zamo::Helpers {
namespace {

// The source row or column of sample s (of n) in output pixel o: negative
// positions give 0, the result stays below size.
uint64_t SourceIndex(uint32_t s, uint32_t n, uint32_t o, uint32_t size, uint32_t thumbSize) {
    // Samples sit at the centres of n equal parts of the output pixel: for size 100, thumbSize 10
    // and n 4, pixel 0 gives 1.25, 3.75, 6.25 and 8.75, so indices 1, 3, 6 and 8.
    const double position = ((s + 0.5) / n + o) * size / thumbSize;
    const double truncated = position > 0 ? std::trunc(position) : 0.0;
    return std::min<uint64_t>(size - 1, static_cast<uint64_t>(truncated));
}

uint32_t SamplesPerPixel(uint32_t size, uint32_t thumbSize) {
    // 100 to 30 gives 3.33, so 4 samples; enlarging 50 to 100 gives 0.5, so 1.
    const double ratio = std::ceil(static_cast<double>(size) / thumbSize);
    return static_cast<uint32_t>(std::clamp(ratio, 1.0, 4.0));
}

}  // namespace

std::vector<uint8_t> ThumbnailSampled(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                      uint32_t thumbWidth, uint32_t thumbHeight) {
    if (width == 0 || height == 0 || thumbWidth == 0 || thumbHeight == 0) return {};
    const uint64_t outputPixels = static_cast<uint64_t>(thumbWidth) * thumbHeight;
    if (outputPixels > 1073741823) throw OverflowError("The thumbnail is too large.");

    const uint32_t sx = SamplesPerPixel(width, thumbWidth);
    const uint32_t sy = SamplesPerPixel(height, thumbHeight);
    const uint64_t samples = static_cast<uint64_t>(sx) * sy;
    const uint64_t rowBytes = static_cast<uint64_t>(width) * 4;
    // Rows from here on start past the buffer; stopping there keeps the
    // index arithmetic from wrapping.
    const uint64_t rowsInBuffer = rgba.size() / rowBytes;
    std::vector<uint8_t> out(static_cast<size_t>(outputPixels * 4));

    for (uint32_t i = 0; i < thumbHeight; ++i) {
        for (uint32_t j = 0; j < thumbWidth; ++j) {
            uint64_t a = 0, r = 0, g = 0, b = 0;
            for (uint32_t k = 0; k < sy; ++k) {
                const uint64_t row = SourceIndex(k, sy, i, height, thumbHeight);
                // The row equal to rowsInBuffer may be cut short, so it passes here and the index
                // check below decides pixel by pixel.
                if (row > rowsInBuffer) continue;
                for (uint32_t l = 0; l < sx; ++l) {
                    const uint64_t column = SourceIndex(l, sx, j, width, thumbWidth);
                    const uint64_t index = row * rowBytes + column * 4;
                    if (index + 3 >= rgba.size()) continue;
                    const uint64_t alpha = rgba[index + 3];
                    a += alpha;
                    r += rgba[index] * alpha;
                    g += rgba[index + 1] * alpha;
                    b += rgba[index + 2] * alpha;
                }
            }
            uint8_t* px = out.data() + (static_cast<uint64_t>(i) * thumbWidth + j) * 4;
            // Skipped samples still count in the divisor, as transparent: one opaque sample out of
            // 4 gives (255 + 2) / 4 = 64.
            px[3] = static_cast<uint8_t>(std::min<uint64_t>((a + samples / 2) / samples, 255));
            // With no alpha there is nothing to divide by, and the colour stays 0.
            if (a >= 1) {
                px[0] = static_cast<uint8_t>(std::min<uint64_t>((r + a / 2) / a, 255));
                px[1] = static_cast<uint8_t>(std::min<uint64_t>((g + a / 2) / a, 255));
                px[2] = static_cast<uint8_t>(std::min<uint64_t>((b + a / 2) / a, 255));
            }
        }
    }
    return out;
}

}  // namespace zamo::Helpers
