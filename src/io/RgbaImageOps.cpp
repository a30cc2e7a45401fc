/*
 * Turns, flips, crops, resizes, blurs and sharpens RGBA pixels into newly allocated images. Most
 * turns and flips run through Remap, which asks a small function for the source of each output
 * pixel, while Orient walks the source by fixed steps, in parallel. Resize picks between area
 * averaging and bilinear sampling, and UnsharpMask builds on GaussianBlur. No state is shared
 * between calls; CheckBuffer guards the raw pointer arithmetic, so it must run before pixels are
 * read.
 */
#include "io/RgbaImageOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/LargeBuffer.h"
#include "core/Numerics.h"
#include "core/Parallel.h"

namespace zamo::RgbaImageOps {
namespace {

inline void CopyPixel(const uint8_t* src, uint8_t* dst) { std::memcpy(dst, src, 4); }

// The buffer starts zeroed, which is transparent black; AreaResize relies on this for areas
// without any alpha.
RgbaImage Blank(int32_t width, int32_t height) {
    RgbaImage image;
    image.Width = width;
    image.Height = height;
    image.Rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return image;
}

// Copies every destination pixel from the source pixel `map` names.
template <typename Map>
RgbaImage Remap(std::span<const uint8_t> rgba, int32_t width, int32_t height, int32_t outWidth, int32_t outHeight,
                Map map) {
    CheckBuffer(rgba, width, height);
    RgbaImage out = Blank(outWidth, outHeight);
    for (int32_t y = 0; y < outHeight; ++y)
        for (int32_t x = 0; x < outWidth; ++x) {
            // The map goes from output to source, so each output pixel is written exactly once and
            // no gaps can appear.
            auto [sx, sy] = map(x, y);
            CopyPixel(
                rgba.data() + (static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)) * 4,
                out.Rgba.data() +
                    (static_cast<size_t>(y) * static_cast<size_t>(outWidth) + static_cast<size_t>(x)) * 4);
        }
    return out;
}

// Each output pixel averages a whole-pixel block of the source. Colours are weighted by alpha, so
// the hidden colour of transparent pixels does not bleed into visible edges.
RgbaImage AreaResize(std::span<const uint8_t> rgba, int32_t w, int32_t h, int32_t nw, int32_t nh) {
    RgbaImage out = Blank(nw, nh);
    // Source column span of every destination column, computed once.
    std::vector<int64_t> x0s(static_cast<size_t>(nw)), x1s(static_cast<size_t>(nw));
    for (int64_t j = 0; j < nw; ++j) {
        const int64_t x0 = int64_t{w} * j / nw;
        x0s[static_cast<size_t>(j)] = x0;
        // Going from 5 columns to 2 gives the spans 0 to 2 and 2 to 5, end excluded. The lower
        // bound of x0 + 1 keeps a span from being empty when this axis grows while the other
        // shrinks.
        x1s[static_cast<size_t>(j)] = std::max(x0 + 1, int64_t{w} * (j + 1) / nw);
    }
    const size_t stride = static_cast<size_t>(w) * 4;
    for (int64_t i = 0; i < nh; ++i) {
        const int64_t y0 = int64_t{h} * i / nh;
        const int64_t y1 = std::max(y0 + 1, int64_t{h} * (i + 1) / nh);
        for (int64_t j = 0; j < nw; ++j) {
            int64_t sa = 0, sr = 0, sg = 0, sb = 0, k = 0;
            for (int64_t y = y0; y < y1; ++y) {
                const uint8_t* row = rgba.data() + static_cast<size_t>(y) * stride;
                for (int64_t x = x0s[static_cast<size_t>(j)]; x < x1s[static_cast<size_t>(j)]; ++x) {
                    const uint8_t* p = row + static_cast<size_t>(x) * 4;
                    const int64_t a = p[3];
                    sa += a;
                    sr += p[0] * a;
                    sg += p[1] * a;
                    sb += p[2] * a;
                    ++k;
                }
            }
            uint8_t* o =
                out.Rgba.data() + (static_cast<size_t>(i) * static_cast<size_t>(nw) + static_cast<size_t>(j)) * 4;
            auto clamp = [](int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); };
            // With no alpha in the block there is no weight to divide by, and the colour stays at
            // the zeros from Blank.
            if (sa > 0) {
                // Adding half the divisor rounds the integer division to nearest. The divisor is
                // the alpha sum, because each colour was multiplied by its alpha.
                o[0] = clamp((sr + sa / 2) / sa);
                o[1] = clamp((sg + sa / 2) / sa);
                o[2] = clamp((sb + sa / 2) / sa);
            }
            // Alpha is the plain mean over the k pixels of the block, transparent ones included.
            o[3] = clamp((sa + k / 2) / std::max<int64_t>(k, 1));
        }
    }
    return out;
}

// The two neighbouring source positions along one axis and the share, 0 to 1, that the second one
// gets.
struct Tap {
    int32_t i0, i1;
    float f;
};

// Aligns pixel centres rather than corners. From size 2 to 4, index 1 lands at 1.5 * 2 / 4 - 0.5 =
// 0.25, so it takes a quarter of pixel 1 and the rest of pixel 0.
Tap BilinearTap(int32_t index, int32_t size, int32_t newSize) {
    const float s = (static_cast<float>(index) + 0.5f) * static_cast<float>(size) / static_cast<float>(newSize) - 0.5f;
    int32_t i0 = static_cast<int32_t>(std::floor(s));
    // Clamped before f is taken: index 0 of that example lands at -0.25, which becomes pixel 0
    // with f = 0. The size must be at least 1, or the clamp would have its bounds reversed.
    i0 = std::clamp(i0, 0, size - 1);
    const float f = std::clamp(s - static_cast<float>(i0), 0.0f, 1.0f);
    // At the far edge both taps name the last pixel, so nothing past the row or column is read.
    return {i0, std::min(i0 + 1, size - 1), f};
}

RgbaImage BilinearResize(std::span<const uint8_t> rgba, int32_t w, int32_t h, int32_t nw, int32_t nh) {
    RgbaImage out = Blank(nw, nh);
    // The column taps are the same for every row, so they are worked out once.
    std::vector<Tap> cols(static_cast<size_t>(nw));
    for (int32_t j = 0; j < nw; ++j) cols[static_cast<size_t>(j)] = BilinearTap(j, w, nw);
    auto px = [&](int32_t x, int32_t y, int c) {
        return static_cast<float>(rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 +
                                       static_cast<size_t>(c)]);
    };
    for (int32_t i = 0; i < nh; ++i) {
        const Tap r = BilinearTap(i, h, nh);
        for (int32_t j = 0; j < nw; ++j) {
            const Tap& t = cols[static_cast<size_t>(j)];
            uint8_t* o =
                out.Rgba.data() + (static_cast<size_t>(i) * static_cast<size_t>(nw) + static_cast<size_t>(j)) * 4;
            for (int c = 0; c < 4; ++c) {
                // Blends along x in the upper and the lower source row, then between the two
                // results along y; rounding happens once, at the end.
                const float top = px(t.i0, r.i0, c) + (px(t.i1, r.i0, c) - px(t.i0, r.i0, c)) * t.f;
                const float bottom = px(t.i0, r.i1, c) + (px(t.i1, r.i1, c) - px(t.i0, r.i1, c)) * t.f;
                o[c] = RoundToByte(top + (bottom - top) * r.f);
            }
        }
    }
    return out;
}

// One output pixel of a blur pass: the weighted sum of the taps along one axis.
void Accumulate(const uint8_t* base, ptrdiff_t step, int32_t position, int32_t size, const std::vector<double>& weights,
                int32_t radius, uint8_t* out) {
    double sum[4] = {0, 0, 0, 0};
    for (int32_t k = -radius; k <= radius; ++k) {
        // Taps beyond the edge repeat the edge pixel, so the weights still add up to 1 there.
        const int32_t at = std::clamp(position + k, 0, size - 1);
        // The step is in bytes: 4 walks along a row, the row stride walks down a column. One
        // routine thus serves both blur passes.
        const uint8_t* p = base + at * step;
        const double wgt = weights[static_cast<size_t>(k + radius)];
        for (int c = 0; c < 4; ++c) sum[c] += p[c] * wgt;
    }
    for (int c = 0; c < 4; ++c) out[c] = RoundToByte(sum[c]);
}

}  // namespace

void CheckBuffer(std::span<const uint8_t> rgba, int64_t width, int64_t height) {
    // Must come before the casts below, which would turn a negative side into a huge unsigned
    // number.
    if (width < 0 || height < 0) throw ArgumentError("Image dimensions must not be negative.", "rgba");
    const uint64_t needed = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    if (rgba.size() != needed)
        throw ArgumentError("The RGBA buffer holds " + std::to_string(rgba.size()) + " bytes but the dimensions need " +
                                std::to_string(needed) + ".",
                            "rgba");
}

RgbaImage Rotate90Cw(std::span<const uint8_t> rgba, int32_t w, int32_t h) {
    // The output is h wide and w tall. Its top left pixel comes from (0, h - 1), the bottom left
    // of the source.
    return Remap(rgba, w, h, h, w, [&](int32_t x, int32_t y) { return std::pair(y, h - 1 - x); });
}

RgbaImage Rotate90Ccw(std::span<const uint8_t> rgba, int32_t w, int32_t h) {
    // Here the top left output pixel comes from (w - 1, 0), the top right of the source.
    return Remap(rgba, w, h, h, w, [&](int32_t x, int32_t y) { return std::pair(w - 1 - y, x); });
}

RgbaImage Rotate180(std::span<const uint8_t> rgba, int32_t w, int32_t h) {
    return Remap(rgba, w, h, w, h, [&](int32_t x, int32_t y) { return std::pair(w - 1 - x, h - 1 - y); });
}

RgbaImage FlipHorizontal(std::span<const uint8_t> rgba, int32_t w, int32_t h) {
    return Remap(rgba, w, h, w, h, [&](int32_t x, int32_t y) { return std::pair(w - 1 - x, y); });
}

RgbaImage FlipVertical(std::span<const uint8_t> rgba, int32_t w, int32_t h) {
    CheckBuffer(rgba, w, h);
    RgbaImage out = Blank(w, h);
    const size_t stride = static_cast<size_t>(w) * 4;
    // Rows keep their inner order, so whole rows are copied instead of single pixels.
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(out.Rgba.data() + static_cast<size_t>(y) * stride,
                    rgba.data() + static_cast<size_t>(h - 1 - y) * stride, stride);
    return out;
}

RgbaImage Orient(std::span<const uint8_t> rgba, int32_t w, int32_t h, uint16_t orientation) {
    CheckBuffer(rgba, w, h);
    // Values 5 to 8 exchange rows and columns, so the output takes its width from the source
    // height.
    const bool turns = orientation >= 5 && orientation <= 8;
    RgbaImage out;
    out.Width = turns ? h : w;
    out.Height = turns ? w : h;
    // Fresh pages faulted in on every core rather than one by one below.
    out.Rgba = NewLargeBuffer(rgba.size());
    // The source pixel of output pixel (x, y) is base + x * across + y * down,
    // counted in pixels.
    const int64_t width = w, last = int64_t{h} - 1, right = int64_t{w} - 1;
    // For orientation 6 on a 3 x 2 image the base is 3, across is -3 and down is 1. The first
    // output row reads source pixels 3 and 0, the second 4 and 1, which is a clockwise quarter
    // turn.
    int64_t base = 0, across = 1, down = width;
    switch (orientation) {
        case 2: base = right, across = -1, down = width; break;
        case 3: base = last * width + right, across = -1, down = -width; break;
        case 4: base = last * width, across = 1, down = -width; break;
        case 5: base = 0, across = width, down = 1; break;
        case 6: base = last * width, across = -width, down = 1; break;
        case 7: base = last * width + right, across = -width, down = -1; break;
        case 8: base = right, across = width, down = -1; break;
        default: break;
    }
    // In squares of pixels, so that a turn reads each source row a square's
    // width at a time rather than one pixel per row, on every core.
    constexpr int32_t Square = 64;
    const int32_t ow = out.Width, oh = out.Height;
    const uint8_t* from = rgba.data();
    uint8_t* to = out.Rgba.data();
    // The work is shared out in bands of 64 output rows. Each band writes its own rows alone, so
    // the threads need no lock; the last band is cut off at the image height.
    ParallelFor(0, (oh + Square - 1) / Square, [&](int64_t first, int64_t end) {
        for (int64_t band = first; band < end; ++band) {
            const int64_t y0 = band * Square, y1 = std::min<int64_t>(oh, y0 + Square);
            for (int64_t x0 = 0; x0 < ow; x0 += Square) {
                const int64_t x1 = std::min<int64_t>(ow, x0 + Square);
                for (int64_t y = y0; y < y1; ++y) {
                    // Found afresh for each row of the square; from here every step to the right
                    // adds across.
                    int64_t at = base + x0 * across + y * down;
                    uint8_t* row = to + static_cast<size_t>(y * ow) * 4;
                    for (int64_t x = x0; x < x1; ++x, at += across)
                        std::memcpy(row + static_cast<size_t>(x) * 4, from + static_cast<size_t>(at) * 4, 4);
                }
            }
        }
    });
    return out;
}

RgbaImage Crop(std::span<const uint8_t> rgba, int32_t w, int32_t h, int32_t x, int32_t y, int32_t cw, int32_t ch) {
    // The sums are made in 64 bits, so a large x plus cw cannot wrap around and pass the test. A
    // rectangle that fails is reported before a wrong buffer size is.
    if (x < 0 || y < 0 || cw <= 0 || ch <= 0 || int64_t{x} + cw > w || int64_t{y} + ch > h)
        throw ArgumentOutOfRangeError("cropWidth", "The crop rectangle must lie inside the source image.");
    CheckBuffer(rgba, w, h);
    RgbaImage out = Blank(cw, ch);
    const size_t rowBytes = static_cast<size_t>(cw) * 4;
    for (int32_t r = 0; r < ch; ++r)
        std::memcpy(out.Rgba.data() + static_cast<size_t>(r) * rowBytes,
                    rgba.data() + ((static_cast<size_t>(y) + static_cast<size_t>(r)) * static_cast<size_t>(w) +
                                   static_cast<size_t>(x)) *
                                      4,
                    rowBytes);
    return out;
}

RgbaImage Resize(std::span<const uint8_t> rgba, int32_t w, int32_t h, int32_t nw, int32_t nh) {
    if (nw <= 0 || nh <= 0) throw ArgumentOutOfRangeError("targetWidth", "Target dimensions must be positive.");
    CheckBuffer(rgba, w, h);
    // An unchanged size still returns a copy, so the caller always owns the result.
    if (nw == w && nh == h) return RgbaImage{std::vector<uint8_t>(rgba.begin(), rgba.end()), w, h};
    // A source without pixels gives a transparent image; neither resizer could pick a source pixel
    // from it.
    if (w == 0 || h == 0) return Blank(nw, nh);
    // One shrinking side is enough for averaging, since two taps per axis would skip source
    // pixels. The side that grows then repeats pixels.
    if (nw < w || nh < h) return AreaResize(rgba, w, h, nw, nh);
    return BilinearResize(rgba, w, h, nw, nh);
}

RgbaImage GaussianBlur(std::span<const uint8_t> rgba, int32_t w, int32_t h, double sigma) {
    CheckBuffer(rgba, w, h);
    // Written as a negation so that a NaN sigma also returns a copy.
    if (!(sigma > 0.0) || w == 0 || h == 0) return RgbaImage{std::vector<uint8_t>(rgba.begin(), rgba.end()), w, h};
    // Three sigmas to each side hold nearly all of the curve. Sigma 1 gives radius 3 and 7
    // weights; sigma 0.8 gives ceil(2.4), also 3.
    const int32_t radius = std::max(1, static_cast<int32_t>(std::ceil(3.0 * sigma)));
    std::vector<double> weights(static_cast<size_t>(2 * radius + 1));
    double total = 0;
    for (int32_t j = -radius; j <= radius; ++j) {
        const double v = std::exp(-double(j) * double(j) / (2.0 * sigma * sigma));
        weights[static_cast<size_t>(j + radius)] = v;
        total += v;
    }
    // Scaled to a sum of 1, so an evenly coloured area keeps its value.
    for (double& v : weights) v /= total;

    // The first pass blurs along the rows into tmp, the second down the columns of tmp into out.
    // Two passes cost 2 * (2 * radius + 1) taps per pixel instead of the square of that width. The
    // second needs a separate target because it still reads neighbours from tmp.
    RgbaImage tmp = Blank(w, h), out = Blank(w, h);
    const size_t stride = static_cast<size_t>(w) * 4;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            Accumulate(rgba.data() + static_cast<size_t>(y) * stride, 4, x, w, weights, radius,
                       tmp.Rgba.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            Accumulate(tmp.Rgba.data() + static_cast<size_t>(x) * 4, static_cast<ptrdiff_t>(stride), y, h, weights,
                       radius, out.Rgba.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4);
    return out;
}

// The blur also checks the buffer, so rgba can be indexed afterwards. Its result is reused as the
// output, each blurred value being read just before it is replaced.
RgbaImage UnsharpMask(std::span<const uint8_t> rgba, int32_t w, int32_t h, double amount) {
    RgbaImage blurred = GaussianBlur(rgba, w, h, 1.0);
    for (size_t i = 0; i < blurred.Rgba.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            const double v = rgba[i + c];
            // A value of 100 with a blurred value of 90 and amount 1 becomes 110; in a flat area
            // the difference is 0 and nothing changes.
            blurred.Rgba[i + c] = RoundToByte(v + (v - blurred.Rgba[i + c]) * amount);
        }
        // The blur softened alpha as well, so the source alpha is put back.
        blurred.Rgba[i + 3] = rgba[i + 3];
    }
    return blurred;
}

}  // namespace zamo::RgbaImageOps
