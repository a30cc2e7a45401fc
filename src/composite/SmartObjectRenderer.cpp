/*
 * Draws by inverse mapping: RenderQuad solves the map from destination to source once, then walks
 * the destination pixels in the quad's bounding box, takes each centre back to a source point,
 * samples there and blends the sample into the pixel in place. Colour stays premultiplied from the
 * sampler to the compositor, which divides by the resulting alpha before storing because the
 * buffers hold straight alpha. Buffer lengths are checked only in RenderQuad; the helpers index
 * without a check of their own.
 */
#include "composite/SmartObjectRenderer.h"

#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "core/Numerics.h"

namespace zamo::SmartObjectRenderer {

uint8_t Quantize(double value) {
    const double v = RoundHalfEven(value * 255.0);
    // Negated so that NaN leaves here with the negatives. Both ends are settled before the cast,
    // which is undefined for a double outside the byte's range.
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v);
}

std::array<double, 8> SolveTargetToSourceHomography(int32_t sourceWidth, int32_t sourceHeight, double x0, double y0,
                                                    double x1, double y1, double x2, double y2, double x3, double y3) {
    const double W = sourceWidth, H = sourceHeight;
    const double xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
    const double us[4] = {0, W, W, 0}, vs[4] = {0, 0, H, H};
    double m[8][9];
    // Each corner gives two linear equations. Multiplying u = (h0 x + h1 y + h2) / w by w and
    // moving the h6 and h7 terms to the left gives h0 x + h1 y + h2 - h6 x u - h7 y u = u; v does
    // the same with h3 to h5. Column 8 holds the right-hand side.
    for (int k = 0; k < 4; ++k) {
        const double x = xs[k], y = ys[k], u = us[k], v = vs[k];
        double* a = m[2 * k];
        double* b = m[2 * k + 1];
        const double rowU[9] = {x, y, 1, 0, 0, 0, -x * u, -y * u, u};
        const double rowV[9] = {0, 0, 0, x, y, 1, -x * v, -y * v, v};
        std::copy(rowU, rowU + 9, a);
        std::copy(rowV, rowV + 9, b);
    }
    for (int c = 0; c < 8; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 8; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
        // Written as a negated >= so that a NaN pivot fails too.
        if (!(std::fabs(m[pivot][c]) >= 1e-12))
            throw ArgumentError("Destination quad is degenerate; no projective map exists.");
        // Columns left of c are already zero in both rows, so the swap can start at c.
        if (pivot != c)
            for (int k = c; k < 9; ++k) std::swap(m[c][k], m[pivot][k]);
        const double p = m[c][c];
        for (int k = c; k < 9; ++k) m[c][k] /= p;
        // Clearing the column above the pivot as well as below leaves the identity matrix, so
        // column 8 is the solution without back substitution.
        for (int r = 0; r < 8; ++r) {
            if (r == c || m[r][c] == 0.0) continue;
            const double f = m[r][c];
            for (int k = c; k < 9; ++k) m[r][k] -= f * m[c][k];
        }
    }
    std::array<double, 8> h{};
    for (int r = 0; r < 8; ++r) h[static_cast<size_t>(r)] = m[r][8];
    return h;
}

void AccumulateTexel(std::span<const uint8_t> source, size_t byteOffset, double weight, Sample& acc) {
    // Weighting colour by alpha keeps hidden colours out: opaque red and fully transparent green
    // at weight 0.5 each add up to R 0.5, G 0, A 0.5.
    const double alpha = source[byteOffset + 3] / 255.0;
    acc.R += source[byteOffset] / 255.0 * alpha * weight;
    acc.G += source[byteOffset + 1] / 255.0 * alpha * weight;
    acc.B += source[byteOffset + 2] / 255.0 * alpha * weight;
    acc.A += weight * alpha;
}

Sample SamplePremultipliedBilinear(std::span<const uint8_t> source, int32_t sourceWidth, int32_t sourceHeight, double u,
                                   double v) {
    // Texel centres lie at half-integers, hence the 0.5. For u = 2.25 the floor of 1.75 is 1 and
    // fx is 0.75, so column 1 weighs 0.25 and column 2 weighs 0.75.
    const double fxFloor = std::floor(u - 0.5), fyFloor = std::floor(v - 0.5);
    const double fx = u - 0.5 - fxFloor, fy = v - 0.5 - fyFloor;
    // The floors are clamped before any conversion, so huge coordinates stay defined.
    auto column = [&](double c) {
        return static_cast<size_t>(std::clamp(c, 0.0, static_cast<double>(sourceWidth - 1)));
    };
    auto row = [&](double r) { return static_cast<size_t>(std::clamp(r, 0.0, static_cast<double>(sourceHeight - 1))); };
    // The fractions come from the unclamped floors. At u = 0 the columns -1 and 0 both clamp to 0,
    // and their weights still add up to 1.
    const size_t c0 = column(fxFloor), c1 = column(fxFloor + 1), r0 = row(fyFloor), r1 = row(fyFloor + 1);
    const size_t stride = static_cast<size_t>(sourceWidth) * 4;
    Sample s;
    AccumulateTexel(source, r0 * stride + c0 * 4, (1 - fx) * (1 - fy), s);
    AccumulateTexel(source, r0 * stride + c1 * 4, fx * (1 - fy), s);
    AccumulateTexel(source, r1 * stride + c0 * 4, (1 - fx) * fy, s);
    AccumulateTexel(source, r1 * stride + c1 * 4, fx * fy, s);
    return s;
}

void CompositeSourceOver(std::span<uint8_t> destination, size_t byteOffset, double r, double g, double b, double a) {
    // Nothing to add: returning early leaves the stored bytes exactly as they were, without a
    // round trip through doubles.
    if (!(a > 0.0)) return;
    uint8_t* px = destination.data() + byteOffset;
    const double ad = px[3] / 255.0;
    const double k = 1.0 - a;
    const double ao = a + ad * k;
    const double channels[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        const double cd = px[c] / 255.0;
        // Half-covering red (r 0.5, a 0.5) over opaque white gives ao 1, red (0.5 + 0.5) / 1 = 255
        // and green 0.5, which is 127.5 and rounds to 128.
        px[c] = Quantize(ao > 0.0 ? (cd * ad * k + channels[c]) / ao : 0.0);
    }
    px[3] = Quantize(ao);
}

void RenderQuad(std::span<const uint8_t> source, int32_t sourceWidth, int32_t sourceHeight,
                std::span<uint8_t> destination, double x0, double y0, double x1, double y1, double x2, double y2,
                double x3, double y3, int32_t targetWidth, int32_t targetHeight) {
    if (sourceWidth < 1 || sourceHeight < 1) throw ArgumentError("Source dimensions must be positive.");
    if (targetWidth < 1 || targetHeight < 1) throw ArgumentError("Target dimensions must be positive.");
    // The product is taken in 64 bits, where two positive 32-bit sides times 4 cannot wrap.
    if (source.size() != uint64_t(sourceWidth) * uint64_t(sourceHeight) * 4)
        throw ArgumentError("Source buffer length does not match source dimensions.");
    if (destination.size() != uint64_t(targetWidth) * uint64_t(targetHeight) * 4)
        throw ArgumentError("Target buffer length does not match target dimensions.");

    const auto h = SolveTargetToSourceHomography(sourceWidth, sourceHeight, x0, y0, x1, y1, x2, y2, x3, y3);

    // The box of destination pixels whose centres can fall inside the quad,
    // clamped before converting so that far-away corners stay defined.
    auto first = [](double lo, int32_t) { return std::max(std::floor(lo - 0.5), 0.0); };
    auto last = [](double hi, int32_t size) { return std::min(std::ceil(hi - 0.5), static_cast<double>(size - 1)); };
    const double minX = std::min({x0, x1, x2, x3}), maxX = std::max({x0, x1, x2, x3});
    const double minY = std::min({y0, y1, y2, y3}), maxY = std::max({y0, y1, y2, y3});
    const double left = first(minX, targetWidth), right = last(maxX, targetWidth);
    const double top = first(minY, targetHeight), bottom = last(maxY, targetHeight);
    // A quad wholly off the target ends here: with a target 10 wide and a quad starting at x = 20,
    // left is 19 and right is 9.
    if (!(left <= right) || !(top <= bottom)) return;

    const double W = sourceWidth, H = sourceHeight;
    const size_t stride = static_cast<size_t>(targetWidth) * 4;
    for (auto i = static_cast<int64_t>(top); i <= static_cast<int64_t>(bottom); ++i) {
        const double y = static_cast<double>(i) + 0.5;
        for (auto j = static_cast<int64_t>(left); j <= static_cast<int64_t>(right); ++j) {
            const double x = static_cast<double>(j) + 0.5;
            const double w = h[6] * x + h[7] * y + 1.0;
            // The map has no finite source point where w is 0.
            if (w == 0.0) continue;
            const double u = (h[0] * x + h[1] * y + h[2]) / w;
            // The box is only a bound; these range tests cut it to the quad. The small tolerance
            // keeps centres that rounding pushes just past an edge, and the sampler's clamping
            // makes them read edge texels.
            if (!(u >= -1e-9 && u <= W + 1e-9)) continue;  // also skips NaN
            const double v = (h[3] * x + h[4] * y + h[5]) / w;
            if (!(v >= -1e-9 && v <= H + 1e-9)) continue;
            const Sample s = SamplePremultipliedBilinear(source, sourceWidth, sourceHeight, u, v);
            CompositeSourceOver(destination, static_cast<size_t>(i) * stride + static_cast<size_t>(j) * 4, s.R, s.G,
                                s.B, s.A);
        }
    }
}

}  // namespace zamo::SmartObjectRenderer
