/*
 * Turns a finished raster about its centre and tells where a source point ends up. RotateRgba
 * walks the destination pixels and maps each one back into the source, so the result has no holes.
 * RotatedOrigin applies the opposite, forward mapping to a single point. The two agree only when
 * RotatedOrigin gets the same angle and the size of the raster that RotateRgba returned.
 */
#include "text/TextRasterOps.h"

#include <cmath>
#include <numbers>

#include "core/Numerics.h"
#include "core/Parallel.h"
#include "text/TextCanvas.h"

namespace zamo::text::TextRasterOps {

TextRaster RotateRgba(std::span<const uint8_t> pixels, int32_t w, int32_t h, double angleDegrees) {
    const double r = angleDegrees * std::numbers::pi / 180.0, c = std::cos(r), s = std::sin(r);
    // The box around the turned raster: 100 by 20 at 45 degrees needs 70.7 + 14.1 = 84.9 both
    // ways, so 85 by 85.
    const double newW = std::ceil(std::fabs(w * c) + std::fabs(h * s));
    const double newH = std::ceil(std::fabs(w * s) + std::fabs(h * c));
    const int32_t W = std::max(1, SaturateToInt32(newW)), H = std::max(1, SaturateToInt32(newH));
    CheckRasterSize(W, H);
    TextRaster out{std::vector<uint8_t>(static_cast<size_t>(W) * static_cast<size_t>(H) * 4, 0), W, H};
    // Centres are in pixel indices, so a width of 5 has its centre at 2 and a width of 4 at 1.5.
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, cxd = (W - 1) / 2.0, cyd = (H - 1) / 2.0;
    auto at = [&](int32_t x, int32_t y) { return pixels.data() + (static_cast<size_t>(y) * w + x) * 4; };
    // Each task writes only its own rows of `out` and just reads the source, so the rows need no
    // locking.
    ParallelFor(0, H, [&](int64_t rowBegin, int64_t rowEnd) {
        for (auto j = static_cast<int32_t>(rowBegin); j < rowEnd; ++j) {
            uint8_t* row = out.Pixels.data() + static_cast<size_t>(j) * W * 4;
            for (int32_t i = 0; i < W; ++i) {
                const double dx = i - cxd, dy = j - cyd;
                const double sx = dx * c + dy * s + cx, sy = -dx * s + dy * c + cy;
                // Pixels from outside the source keep the zeros they were allocated with. Past
                // this test sx and sy are not negative, so the casts below round down.
                if (sx < 0 || sy < 0 || sx > w - 1 || sy > h - 1) continue;
                const auto x0 = static_cast<int32_t>(sx), y0 = static_cast<int32_t>(sy);
                // On the last column or row the neighbour is the pixel itself; its weight is then
                // 0, and the clamp only keeps the read inside the buffer.
                const int32_t x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
                const double fx = sx - x0, fy = sy - y0;
                const uint8_t* p00 = at(x0, y0);
                const uint8_t* p10 = at(x1, y0);
                const uint8_t* p01 = at(x0, y1);
                const uint8_t* p11 = at(x1, y1);
                // Between glyphs all four are clear, and so is the pixel.
                if ((p00[3] | p10[3] | p01[3] | p11[3]) == 0) continue;
                auto lerp = [&](double a00, double a10, double a01, double a11) {
                    const double top = a00 + (a10 - a00) * fx, bottom = a01 + (a11 - a01) * fx;
                    return top + (bottom - top) * fy;
                };
                const double alpha = lerp(p00[3], p10[3], p01[3], p11[3]);
                uint8_t* o = row + static_cast<size_t>(i) * 4;
                o[3] = RoundToByte(alpha);
                // Leaves the colour at zero, and keeps the division below away from an alpha of 0.
                if (o[3] == 0) continue;
                for (int ch = 0; ch < 3; ++ch) {
                    const double premultiplied = lerp(p00[ch] * double(p00[3]), p10[ch] * double(p10[3]),
                                                      p01[ch] * double(p01[3]), p11[ch] * double(p11[3]));
                    // Halfway between an opaque 255 and a clear pixel, 32512.5 / 127.5 gives 255
                    // again: the edge fades in alpha and not in colour.
                    o[ch] = RoundToByte(premultiplied / alpha);
                }
            }
        }
    });
    return out;
}

// The source centre lands on the destination centre; other points turn around it. The result is
// not rounded to whole pixels.
PointF RotatedOrigin(int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight, double x, double y,
                     double angleDegrees) {
    const double r = angleDegrees * std::numbers::pi / 180.0, c = std::cos(r), s = std::sin(r);
    const double dx = x - (srcWidth - 1) / 2.0, dy = y - (srcHeight - 1) / 2.0;
    return {static_cast<float>(c * dx - s * dy + (dstWidth - 1) / 2.0),
            static_cast<float>(s * dx + c * dy + (dstHeight - 1) / 2.0)};
}

}  // namespace zamo::text::TextRasterOps
