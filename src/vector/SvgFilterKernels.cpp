/*
 * Changes RGBA8 pixel buffers in plain scalar loops; the bool parameter some functions take is
 * unnamed and has no effect here. The functions that write pixels check their sizes before
 * changing a byte. Blurring copies the region to floats, runs one-dimensional passes along rows
 * and then columns, and rounds to bytes once at the end. Blending and the colour matrix work on
 * straight colour and premultiply again with the resulting alpha, while compositing uses the
 * premultiplied values directly.
 */
#include "vector/SvgFilterKernels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "composite/BlendOps.h"
#include "core/Errors.h"

namespace zamo::vector {

namespace {

// Rounds half up and clamps, so 127.5 gives 128 and 300 gives 255. The negated test also catches
// NaN, which must not reach the integer cast.
uint8_t ToByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<uint8_t>(static_cast<int>(v + 0.5f));
}

// Unit value to byte: <= 0 gives 0, >= 1 gives 255, else trunc(v x 255 + 0.5).
uint8_t UnitToByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(static_cast<int>(v * 255 + 0.5f));
}

void CheckRegion(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) throw ArgumentOutOfRangeError("width", "Region dimensions must be positive.");
}

void CheckCount(int32_t count) {
    if (count < 0) throw ArgumentOutOfRangeError("count", "Pixel count cannot be negative.");
}

// Widened before multiplying, so a large region does not overflow 32-bit arithmetic. Call
// CheckRegion first: a negative side would become a huge size.
size_t RegionBytes(int32_t width, int32_t height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

// One pass along lines of `length` pixels, `stride` floats apart within a
// line, lines `lineStep` apart. Positions outside the line are transparent.
struct Lines {
    // For a region 10 wide and 5 high, rows are {5, 10, 4, 40} and columns {10, 5, 40, 4}.
    size_t count, length, stride, lineStep;
};

// Weighs each pixel's neighbours up to r away. The buffers must differ, because later pixels still
// read inputs that earlier ones would have overwritten.
void GaussianPass(const float* in, float* out, const Lines& l, float sigma) {
    const int32_t r = GaussianBlurKernel::Radius(sigma);
    std::vector<float> weights(static_cast<size_t>(2 * r + 1));
    float sum = 0;
    for (int32_t i = -r; i <= r; ++i) {
        const float w = std::exp(-static_cast<float>(i * i) / (2 * sigma * sigma));
        weights[static_cast<size_t>(i + r)] = w;
        sum += w;
    }
    for (float& w : weights) w /= sum;
    const auto n = static_cast<int64_t>(l.length);
    for (size_t line = 0; line < l.count; ++line) {
        const float* src = in + line * l.lineStep;
        float* dst = out + line * l.lineStep;
        for (int64_t x = 0; x < n; ++x) {
            float acc[4] = {0, 0, 0, 0};
            // Clips the kernel to the line without rescaling the weights, so the missing part
            // counts as transparent. With n = 10 and r = 3, x = 1 uses k from 2 to 6 (pixels 0 to
            // 4) and x = 8 uses k from 0 to 4 (pixels 5 to 9).
            const int64_t from = x - r < 0 ? -(x - r) : 0, to = x + r >= n ? 2 * r - (x + r - n + 1) : 2 * r;
            for (int64_t k = from; k <= to; ++k) {
                const float* p = src + static_cast<size_t>(x - r + k) * l.stride;
                const float w = weights[static_cast<size_t>(k)];
                for (int c = 0; c < 4; ++c) acc[c] += p[c] * w;
            }
            float* q = dst + static_cast<size_t>(x) * l.stride;
            for (int c = 0; c < 4; ++c) q[c] = acc[c];
        }
    }
}

// A box of `size` pixels whose window starts `lead` pixels before the
// output pixel, as a running sum.
void BoxPass(const float* in, float* out, const Lines& l, int64_t size, int64_t lead) {
    const auto n = static_cast<int64_t>(l.length);
    const float inv = 1.0f / static_cast<float>(size);
    for (size_t line = 0; line < l.count; ++line) {
        const float* src = in + line * l.lineStep;
        float* dst = out + line * l.lineStep;
        // Sums in double, since adding and subtracting along a long line would let float rounding
        // errors build up.
        double acc[4] = {0, 0, 0, 0};
        const auto at = [&](int64_t x) { return src + static_cast<size_t>(x) * l.stride; };
        for (int64_t x = -lead; x < -lead + size; ++x)
            if (x >= 0 && x < n)
                for (int c = 0; c < 4; ++c) acc[c] += at(x)[c];
        for (int64_t x = 0; x < n; ++x) {
            float* q = dst + static_cast<size_t>(x) * l.stride;
            for (int c = 0; c < 4; ++c) q[c] = static_cast<float>(acc[c]) * inv;
            // With size 5 and lead 2 the window of x = 3 is pixels 1 to 5; moving to x = 4 drops 1
            // and takes in 6.
            const int64_t leave = x - lead, enter = x - lead + size;
            if (leave >= 0 && leave < n)
                for (int c = 0; c < 4; ++c) acc[c] -= at(leave)[c];
            if (enter >= 0 && enter < n)
                for (int c = 0; c < 4; ++c) acc[c] += at(enter)[c];
        }
    }
}

// Blurs along the lines from a into a (b is scratch).
void BlurLines(std::vector<float>& a, std::vector<float>& b, const Lines& l, float sigma) {
    if (sigma < 2) {
        GaussianPass(a.data(), b.data(), l, sigma);
        // A pass cannot run in place, so it writes to the other vector and the swap brings the
        // result back into a.
        a.swap(b);
        return;
    }
    // The box width grows by about 1.88 per unit of sigma: 2.5 gives 5.2 before the floor, so 5,
    // and 3 gives 6.14, so 6.
    const auto d = static_cast<int64_t>(std::floor(sigma * 3 * std::sqrt(2 * 3.14159265358979) / 4 + 0.5));
    if (d % 2 == 1) {
        for (int i = 0; i < 3; ++i) {
            BoxPass(a.data(), b.data(), l, d, d / 2);
            a.swap(b);
        }
        return;
    }
    // An even width cannot be centred. With d = 4 the first box spans x - 2 to x + 1 and the
    // second x - 1 to x + 2, so their half-pixel shifts cancel; the third is 5 wide and centred.
    // Changing one lead alone would move the image.
    BoxPass(a.data(), b.data(), l, d, d / 2);
    BoxPass(b.data(), a.data(), l, d, d / 2 - 1);
    BoxPass(a.data(), b.data(), l, d + 1, d / 2);
    a.swap(b);
}

// A direction is skipped for a zero, negative, NaN or infinite deviation, and for a region one
// pixel across.
bool Blurs(float sigma, int32_t extent) { return sigma > 0 && std::isfinite(sigma) && extent > 1; }

}  // namespace

namespace GaussianBlurKernel {

int32_t Radius(float sigma) {
    if (!(sigma > 0) || !std::isfinite(sigma)) return 0;
    // A deviation of 1.5 gives ceil(4.5) = 5. The cap is applied before the cast, so a huge
    // deviation still fits the integer.
    const float r = std::ceil(3 * sigma);
    return r < 1 ? 1 : (r > 4096 ? 4096 : static_cast<int32_t>(r));
}

void ApplyCore(std::span<uint8_t> pixels, int32_t width, int32_t height, bool, float sigmaX, float sigmaY) {
    CheckRegion(width, height);
    const size_t n = RegionBytes(width, height);
    if (pixels.size() < n) throw ArgumentError("Buffer is smaller than the region.", "pixels");
    const bool horizontal = Blurs(sigmaX, width), vertical = Blurs(sigmaY, height);
    if (!horizontal && !vertical) return;
    std::vector<float> a(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(n)), b(n);
    const auto w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    if (horizontal) BlurLines(a, b, {h, w, 4, w * 4}, sigmaX);
    if (vertical) BlurLines(a, b, {w, h, w * 4, 4}, sigmaY);
    for (size_t i = 0; i < n; ++i) pixels[i] = ToByte(a[i]);
}

}  // namespace GaussianBlurKernel

namespace OffsetKernel {

void Apply(std::span<uint8_t> destination, std::span<const uint8_t> source, int32_t width, int32_t height, int32_t dx,
           int32_t dy) {
    CheckRegion(width, height);
    const size_t n = RegionBytes(width, height);
    if (destination.size() < n || source.size() < n) throw ArgumentError("Buffer is smaller than the region.");
    // Clears first, so pixels the shifted source does not reach end up transparent. The two
    // buffers must not overlap, or this would wipe the source.
    std::fill(destination.begin(), destination.begin() + static_cast<std::ptrdiff_t>(n), uint8_t{0});
    // Destination columns that have a source pixel, in 64 bits so that width + dx cannot overflow.
    // At width 10, dx = 3 fills columns 3 to 9 from 0 to 6, dx = -3 fills 0 to 6 from 3 to 9, and
    // dx = 10 fills none.
    const int64_t x0 = std::max<int64_t>(0, dx), x1 = std::min<int64_t>(width, int64_t{width} + dx);
    if (x0 >= x1) return;
    for (int64_t y = 0; y < height; ++y) {
        const int64_t sy = y - dy;
        if (sy < 0 || sy >= height) continue;
        const size_t dst = static_cast<size_t>(y * width + x0) * 4, src = static_cast<size_t>(sy * width + x0 - dx) * 4;
        std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(src), static_cast<size_t>(x1 - x0) * 4,
                    destination.begin() + static_cast<std::ptrdiff_t>(dst));
    }
}

}  // namespace OffsetKernel

namespace FloodKernel {

void ApplyCore(std::span<uint8_t> pixels, int32_t count, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool) {
    CheckCount(count);
    if (pixels.size() < static_cast<size_t>(count) * 4)
        throw ArgumentError("Buffer is smaller than the pixel count.", "pixels");
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        pixels[i * 4] = r;
        pixels[i * 4 + 1] = g;
        pixels[i * 4 + 2] = b;
        pixels[i * 4 + 3] = a;
    }
}

}  // namespace FloodKernel

namespace BlendKernel {

namespace {
// Colour 64 at alpha 128 becomes 127.5, rounded to 128. A colour above its alpha clamps to 255,
// and alpha 0 gives black instead of a division by zero.
void Unpremultiply(uint8_t* p) {
    const uint8_t a = p[3];
    if (a == 255) return;
    for (int c = 0; c < 3; ++c) p[c] = a == 0 ? 0 : ToByte(static_cast<float>(p[c] * 255) / a);
}
void Premultiply(uint8_t* p) {
    const uint8_t a = p[3];
    if (a == 255) return;
    for (int c = 0; c < 3; ++c) p[c] = a == 0 ? 0 : ToByte(static_cast<float>(p[c] * a) / 255.0f);
}
}  // namespace

void Apply(std::span<uint8_t> backdrop, std::span<const uint8_t> source, BlendMode mode, float opacity) {
    if (backdrop.size() != source.size()) throw ArgumentError("Backdrop and source regions must have the same length.");
    const size_t pixels = backdrop.size() / 4;
    for (size_t i = 0; i < pixels; ++i) {
        // The source is read-only, so its pixel is converted in a copy, while the backdrop pixel
        // is converted where it lies.
        uint8_t s[4] = {source[i * 4], source[i * 4 + 1], source[i * 4 + 2], source[i * 4 + 3]};
        uint8_t* d = &backdrop[i * 4];
        Unpremultiply(s);
        Unpremultiply(d);
        BlendOps::BlendPixelsInto({d, 4}, {s, 4}, mode, nullptr, opacity, {d, 4});
        Premultiply(d);
    }
}

}  // namespace BlendKernel

namespace CompositeKernel {

void ApplyCore(std::span<uint8_t> destination, std::span<const uint8_t> source, int32_t count, int32_t op, float k1,
               float k2, float k3, float k4, bool) {
    CheckCount(count);
    const size_t n = static_cast<size_t>(count) * 4;
    if (destination.size() < n || source.size() < n) throw ArgumentError("Buffer is smaller than the pixel count.");
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        uint8_t* d = &destination[i * 4];
        const uint8_t* s = &source[i * 4];
        const float ad = d[3] / 255.0f, as = s[3] / 255.0f;
        float out[4];
        for (int c = 0; c < 4; ++c) {
            const float sv = s[c] / 255.0f, dv = d[c] / 255.0f;
            switch (op) {
                case 0: out[c] = sv + dv * (1 - as); break;
                case 1: out[c] = sv * ad; break;
                case 2: out[c] = sv * (1 - ad); break;
                case 3: out[c] = sv * ad + dv * (1 - as); break;
                case 4: out[c] = sv * (1 - ad) + dv * (1 - as); break;
                // Operators outside 0 to 4 land here, the one case that reads k1 to k4; the result
                // may leave 0..1 and is clamped when stored.
                default: out[c] = k1 * sv * dv + k2 * sv + k3 * dv + k4; break;
            }
        }
        for (int c = 0; c < 4; ++c) d[c] = UnitToByte(out[c]);
    }
}

}  // namespace CompositeKernel

namespace ColorMatrixKernel {

// Four rows of five coefficients yield red, green, blue and alpha; the fifth in a row is a
// constant added on the 0..1 scale.
void ApplyCore(std::span<uint8_t> pixels, int32_t count, std::span<const float> m, bool) {
    CheckCount(count);
    if (pixels.size() < static_cast<size_t>(count) * 4)
        throw ArgumentError("Buffer is smaller than the pixel count.", "pixels");
    if (m.size() != 20) throw ArgumentError("A colour matrix needs 20 coefficients.", "matrix");
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        uint8_t* p = &pixels[i * 4];
        const float a = p[3] / 255.0f;
        const float r = a > 0 ? p[0] / 255.0f / a : 0, g = a > 0 ? p[1] / 255.0f / a : 0,
                    b = a > 0 ? p[2] / 255.0f / a : 0;
        float v[4];
        for (int k = 0; k < 4; ++k) {
            const float x = m[5 * k] * r + m[5 * k + 1] * g + m[5 * k + 2] * b + m[5 * k + 3] * a + m[5 * k + 4];
            v[k] = x < 0 ? 0 : (x > 1 ? 1 : (std::isnan(x) ? 0 : x));
        }
        // Premultiplies with the new alpha, not the old: a matrix that only halves alpha turns
        // opaque full red into 128, 0, 0, 128.
        p[0] = UnitToByte(v[3] * v[0]);
        p[1] = UnitToByte(v[3] * v[1]);
        p[2] = UnitToByte(v[3] * v[2]);
        p[3] = UnitToByte(v[3]);
    }
}

}  // namespace ColorMatrixKernel

}  // namespace zamo::vector
