/*
 * Applies retouching strokes to a layer: two kinds of spot removal and a red-eye correction. A
 * stroke of pixel points becomes one mask that CriminisiInpaintWithRadius fills, whereas the dab
 * strokes edit the pixels directly. Dab spot removal handles its points one after another, each
 * reading what the earlier ones left; red-eye removal first merges its dabs into one weight map
 * and then changes a pixel at most once.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Numerics.h"
#include "vision/InpaintOps.h"

namespace zamo::InpaintOps {

namespace {

// The layer's pixel count when its buffer holds all of its pixels, else 0.
size_t WholePixels(const Layer& layer) {
    // Widened to 64 bits before multiplying, so large dimensions do not wrap. An empty layer also
    // gives 0.
    const uint64_t n = uint64_t{layer.Width} * layer.Height;
    return layer.Pixels.size() / 4 >= n ? static_cast<size_t>(n) : 0;
}

// The selection byte of a pixel, or none when no selection covers it.
std::optional<uint8_t> SelectionAt(ByteMask selection, size_t index) {
    // No selection and an index past its end both give none, which the callers treat as selected;
    // only a stored 0 shields a pixel.
    if (!selection || index >= selection->size()) return std::nullopt;
    return (*selection)[index];
}

// Subtracting as integers first keeps small distances exact even at large coordinates.
float Squared(int64_t x, int64_t px, int64_t y, int64_t py) {
    const auto dx = static_cast<float>(x - px), dy = static_cast<float>(y - py);
    return dx * dx + dy * dy;
}

}  // namespace

void DrawSpotRemoval(Layer& layer, ByteMask limit, std::span<const PixelPoint> points, float size) {
    if (points.empty()) return;
    const float radius = std::max(1.0f, size * 0.5f);
    const HoleMask mask = BuildStrokeMask(points, limit, layer.Width, layer.Height, radius);
    if (std::none_of(mask.begin(), mask.end(), [](uint8_t v) { return v != 0; })) return;
    // Radius 4 means 9 x 9 patches, whatever the brush size.
    CriminisiInpaintWithRadius(layer, mask, 4);
}

// Blends the disc of each dab towards the mean colour of the ring around it. The negated
// comparisons also turn away a NaN size or strength.
void DrawSpotRemoval(Layer& layer, ByteMask selection, std::span<const DabPoint> points, float size, float strength) {
    if (points.empty() || !(size > 0) || !(strength > 0) || layer.Width == 0 || layer.Height == 0) return;
    const size_t n = WholePixels(layer);
    if (n == 0) return;
    const int64_t w = layer.Width, h = layer.Height;
    // Size 20 gives a disc up to squared distance 100 and a ring from there to 225: a pixel 12
    // away (144) is sampled, one 10 away is not.
    const float r = std::max(1.0f, size * 0.5f), inner = r * r;
    const float outerRadius = 1.5f * r, outer = outerRadius * outerRadius;
    const auto cr = static_cast<int64_t>(std::ceil(r)), cR = static_cast<int64_t>(std::ceil(outerRadius));
    uint8_t* px = layer.Pixels.data();
    for (const auto& [cx, cy] : points) {
        const int64_t pxc = cx, pyc = cy;
        int64_t sum[4] = {0, 0, 0, 0}, count = 0;
        // For a dab beyond the image both limits clamp to the same edge row; the distance test
        // below then decides whether its pixels count.
        for (int64_t y = std::clamp(pyc - cR, int64_t{0}, h - 1); y <= std::clamp(pyc + cR, int64_t{0}, h - 1); ++y)
            for (int64_t x = std::clamp(pxc - cR, int64_t{0}, w - 1); x <= std::clamp(pxc + cR, int64_t{0}, w - 1);
                 ++x) {
                const float d2 = Squared(x, pxc, y, pyc);
                if (!(d2 > inner && d2 <= outer)) continue;
                // The selection is not consulted here, so unselected pixels around the spot still
                // lend their colour.
                const uint8_t* p = px + 4 * static_cast<size_t>(y * w + x);
                for (size_t k = 0; k < 4; ++k) sum[k] += p[k];
                ++count;
            }
        // Without a ring pixel inside the image there is no mean to take, and the division below
        // would be by zero.
        if (count == 0) continue;
        float ring[4];
        for (size_t k = 0; k < 4; ++k) ring[k] = static_cast<float>(sum[k] / count);
        for (int64_t y = std::clamp(pyc - cr, int64_t{0}, h - 1); y <= std::clamp(pyc + cr, int64_t{0}, h - 1); ++y)
            for (int64_t x = std::clamp(pxc - cr, int64_t{0}, w - 1); x <= std::clamp(pxc + cr, int64_t{0}, w - 1);
                 ++x) {
                const float d2 = Squared(x, pxc, y, pyc);
                if (d2 > inner) continue;
                const size_t i = static_cast<size_t>(y * w + x);
                // The selection is on or off here: a value of 1 lets the dab through as fully as
                // 255.
                if (SelectionAt(selection, i) == uint8_t{0}) continue;
                // The effect fades linearly from strength at the centre to 0 at the rim: with r 10
                // and strength 0.8, a pixel 5 away gets 0.4.
                const float f = std::clamp(1.0f - std::sqrt(d2) / r, 0.0f, 1.0f) * strength;
                uint8_t* p = px + 4 * i;
                for (size_t k = 0; k < 4; ++k) p[k] = RoundToByte(static_cast<float>(p[k]) * (1.0f - f) + ring[k] * f);
            }
    }
    layer.MarkContentChanged();
}

void DrawRedeyeRemoval(Layer& layer, ByteMask selection, std::span<const DabPoint> points, float size, float strength,
                       float tolerance) {
    if (points.empty()) return;
    const size_t n = WholePixels(layer);
    if (n == 0) return;
    const int64_t w = layer.Width, h = layer.Height;
    const float r = std::max(1.0f, size * 0.5f);
    const auto c = static_cast<int64_t>(std::ceil(r));
    // The clamp holds the red-to-mean factor used below between 1.985 (at 0.01) and 1.25 (at 0.5),
    // so a higher tolerance accepts weaker reds.
    tolerance = std::clamp(tolerance, 0.01f, 0.5f);
    // The weights cover only the dabs' squares: no pixel outside them can
    // change, so the map and the scan stay the size of the stroke.
    int64_t left = w, top = h, right = -1, bottom = -1;
    for (const auto& [px, py] : points) {
        left = std::min(left, std::max<int64_t>(int64_t{px} - c, 0));
        top = std::min(top, std::max<int64_t>(int64_t{py} - c, 0));
        right = std::max(right, std::min<int64_t>(int64_t{px} + c, w - 1));
        bottom = std::max(bottom, std::min<int64_t>(int64_t{py} + c, h - 1));
    }
    // Dabs wholly off the image can leave the box inverted, and a size computed from it would be
    // meaningless.
    if (left <= right && top <= bottom) {
        const int64_t bw = right - left + 1;
        std::vector<float> weight(static_cast<size_t>(bw * (bottom - top + 1)), 0.0f);
        for (const auto& [px, py] : points)
            for (int64_t y = std::max<int64_t>(int64_t{py} - c, 0); y <= std::min<int64_t>(int64_t{py} + c, h - 1); ++y)
                for (int64_t x = std::max<int64_t>(int64_t{px} - c, 0); x <= std::min<int64_t>(int64_t{px} + c, w - 1);
                     ++x) {
                    const float d2 = Squared(x, px, y, py);
                    if (d2 > r * r) continue;
                    float& at = weight[static_cast<size_t>((y - top) * bw + (x - left))];
                    // Overlapping dabs keep the larger weight instead of adding up, so passing
                    // over a spot twice in one stroke does not strengthen the effect.
                    at = std::max(at, std::clamp(1.0f - std::sqrt(d2) / r, 0.0f, 1.0f));
                }
        uint8_t* pixels = layer.Pixels.data();
        for (int64_t y = top; y <= bottom; ++y)
            for (int64_t x = left; x <= right; ++x) {
                const float wgt = weight[static_cast<size_t>((y - top) * bw + (x - left))];
                if (!(wgt > 0.001f)) continue;
                const size_t i = static_cast<size_t>(y * w + x);
                const uint8_t s = SelectionAt(selection, i).value_or(255);
                if (s == 0) continue;
                uint8_t* p = pixels + 4 * i;
                const auto red = static_cast<float>(p[0]), green = static_cast<float>(p[1]),
                           blue = static_cast<float>(p[2]);
                const float a = (green + blue) * 0.5f;
                // With tolerance 0.25 the factor is 1.625: the colour (200, 80, 60) has a mean of
                // 70 for green and blue, and 200 exceeds 113.75, 45, 92 and 69, so it is
                // corrected.
                if (!(red > a * (2.0f - 1.5f * tolerance) && red > 45.0f && red > 1.15f * green && red > 1.15f * blue))
                    continue;
                // Unlike in spot removal, a partial selection scales the effect: 128 gives about
                // half.
                const float f = wgt * strength * static_cast<float>(s) / 255.0f;
                // For (200, 80, 60) the target is the smaller of 70 and 90; at full effect the
                // pixel becomes (63, 70, 70). Alpha is left as it was.
                const float target = std::min(a, 0.45f * red);
                p[0] = RoundToByte(red * (1.0f - f) + 0.9f * target * f);
                p[1] = RoundToByte(green * (1.0f - f) + target * f);
                p[2] = RoundToByte(blue * (1.0f - f) + target * f);
            }
    }
    layer.MarkContentChanged();
}

}  // namespace zamo::InpaintOps
