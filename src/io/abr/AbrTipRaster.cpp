/*
 * Turns brush samples and embedded patterns into 8-bit single-channel tiles whose sides stay
 * within a cap. Both converters check the declared size before allocating pixels, take the target
 * size from FitSize, average the source runs given by Span and go through ToUnitByte last, so each
 * value is rounded to a byte once. Patterns are first reduced to one grey float plane, while
 * samples are read straight from their bytes. They fail differently: SampleTile still returns a
 * usable tile and adds a warning, PatternTile returns nothing and gives no reason.
 */
#include "io/abr/AbrTipRaster.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zamo::abr::AbrTipRaster {
namespace {

uint8_t ToUnitByte(float value) {
    // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(value)) return 0;
    // The clamp comes before the cast because a float outside the byte range cannot be converted
    // safely. In the default rounding mode ties go to even: 0.5 gives 127.5, which becomes 128.
    return static_cast<uint8_t>(std::clamp(std::nearbyint(value * 255.0f), 0.0f, 255.0f));
}

// The source run averaged into target index i.
std::pair<int64_t, int64_t> Span(int64_t i, int64_t source, int64_t target) {
    // The end of one run is the start of the next, so when shrinking each source pixel is counted
    // once. For source 5 and target 2 the runs are [0, 2) and [2, 5).
    const int64_t start = std::min(i * source / target, source);
    // At least one source pixel is covered for any i below target, which keeps the callers'
    // divisors above zero.
    const int64_t end = std::min(source, std::max(start + 1, (i + 1) * source / target));
    return {start, end};
}

// Any depth other than 8 is read as big-endian 16-bit, so the caller must have checked both the
// depth and the data length. Bytes 0x80 0x00 give 32768 / 65535, just over 0.5.
float UnitAt(const AbrSample& sample, size_t i) {
    if (sample.Depth == 8) return sample.Data[i] / 255.0f;
    const uint32_t word = uint32_t{sample.Data[2 * i]} << 8 | sample.Data[2 * i + 1];
    return static_cast<float>(word) / 65535.0f;
}

AbrSampleTile Damaged(std::vector<std::string>& warnings) {
    warnings.emplace_back("file data is truncated, oversized or of unknown depth; replaced by a 1 px dot");
    return AbrSampleTile{{0}, 1, 1, 1};
}

// A channel as values 0..1, or nothing when it is absent, 1-bit or short.
std::optional<std::vector<float>> UnitPlane(const AbrPattern& pattern, size_t channel) {
    if (channel >= pattern.Channels.size()) return std::nullopt;
    const std::vector<uint8_t>& data = pattern.Channels[channel];
    // Relies on the caller having refused sides of zero or less; a negative side would turn into a
    // huge size here.
    const size_t pixels = static_cast<size_t>(pattern.Width) * static_cast<size_t>(pattern.Height);
    std::vector<float> plane(pixels);
    switch (pattern.Depth) {
        case 8:
            // Only short data is refused. Bytes beyond the last pixel are ignored, here and at the
            // other depths.
            if (data.size() < pixels) return std::nullopt;
            for (size_t i = 0; i < pixels; ++i) plane[i] = data[i] / 255.0f;
            return plane;
        case 16:
            if (data.size() < pixels * 2) return std::nullopt;
            for (size_t i = 0; i < pixels; ++i)
                plane[i] = static_cast<float>(uint32_t{data[2 * i]} << 8 | data[2 * i + 1]) / 65535.0f;
            return plane;
        case 32:
            if (data.size() < pixels * 4) return std::nullopt;
            for (size_t i = 0; i < pixels; ++i) {
                // Samples are stored big-endian, so the word is assembled by hand and then
                // reinterpreted, which works whatever the byte order of the machine.
                const uint32_t bits = uint32_t{data[4 * i]} << 24 | uint32_t{data[4 * i + 1]} << 16 |
                                      uint32_t{data[4 * i + 2]} << 8 | data[4 * i + 3];
                const float value = std::bit_cast<float>(bits);
                // NaN, infinities and negative values become 0, and finite values above 1 become
                // 1. Positive infinity therefore ends up as 0, not 1.
                plane[i] = std::isfinite(value) && value > 0 ? std::min(value, 1.0f) : 0.0f;
            }
            return plane;
        default: return std::nullopt;
    }
}

// The plane area-averaged down to fit the cap, or as it is when it fits.
std::vector<float> Fit(int32_t width, int32_t height, std::vector<float> plane, int32_t cap, int32_t& fittedWidth,
                       int32_t& fittedHeight) {
    const auto [w, h] = FitSize(width, height, cap);
    fittedWidth = w;
    fittedHeight = h;
    // The plane was taken by value, so an image that already fits is handed back without being
    // resampled.
    if (w == width && h == height) return plane;
    std::vector<float> fitted(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int64_t r = 0; r < h; ++r) {
        const auto [top, bottom] = Span(r, height, h);
        for (int64_t k = 0; k < w; ++k) {
            const auto [left, right] = Span(k, width, w);
            // Summed in double because a run can cover many pixels, and a float total would lose
            // the low bits of later ones.
            double sum = 0;
            for (int64_t y = top; y < bottom; ++y)
                for (int64_t x = left; x < right; ++x) sum += plane[static_cast<size_t>(y * width + x)];
            fitted[static_cast<size_t>(r * w + k)] =
                static_cast<float>(sum / static_cast<double>((bottom - top) * (right - left)));
        }
    }
    return fitted;
}

}  // namespace

std::optional<BrushPattern> PatternTile(const AbrPattern& pattern) {
    // Multiplied in 64 bits, since two large 32-bit sides would overflow before the limit could be
    // tested. Both signs are checked as well, because two negative sides give a positive product.
    const int64_t pixels = int64_t{pattern.Width} * pattern.Height;
    if (pattern.Width <= 0 || pattern.Height <= 0 || pixels > MaxPixels || pattern.Channels.empty())
        return std::nullopt;
    std::vector<float> grey(static_cast<size_t>(pixels));
    switch (pattern.Mode) {
        case 2: {
            if (!pattern.Palette) return std::nullopt;
            const std::vector<uint8_t>& index = pattern.Channels[0];
            const std::vector<uint8_t>& palette = *pattern.Palette;
            // A palette that is too short reads as 0 past its end instead of failing the pattern.
            const auto entry = [&](size_t at) { return at < palette.size() ? palette[at] / 255.0f : 0.0f; };
            for (size_t i = 0; i < grey.size(); ++i) {
                // Palette entries are three consecutive bytes, so index 7 reads bytes 21, 22 and
                // 23. Pixels missing from a short index plane use entry 0.
                const size_t at = 3 * size_t{i < index.size() ? index[i] : uint8_t{0}};
                // The weights are the Rec. 601 luma weights. They add up to 1, so the grey value
                // stays within 0..1.
                grey[i] = 0.299f * entry(at) + 0.587f * entry(at + 1) + 0.114f * entry(at + 2);
            }
            break;
        }
        case 3: {
            const auto r = UnitPlane(pattern, 0), g = UnitPlane(pattern, 1), b = UnitPlane(pattern, 2);
            if (!r || !g || !b) return std::nullopt;
            for (size_t i = 0; i < grey.size(); ++i) grey[i] = 0.299f * (*r)[i] + 0.587f * (*g)[i] + 0.114f * (*b)[i];
            break;
        }
        case 4: {
            const auto c = UnitPlane(pattern, 0), k = UnitPlane(pattern, 3);
            if (!c || !k) return std::nullopt;
            for (size_t i = 0; i < grey.size(); ++i) grey[i] = std::clamp((*c)[i] * (*k)[i], 0.0f, 1.0f);
            break;
        }
        // Every other mode value, known or not, uses channel 0 directly as grey.
        default: {
            auto plane = UnitPlane(pattern, 0);
            if (!plane) return std::nullopt;
            grey = std::move(*plane);
            break;
        }
    }
    int32_t w = 0, h = 0;
    // Scaling is done on the float plane, before the conversion to bytes below, so the averages
    // are not built from rounded values.
    const std::vector<float> fitted = Fit(pattern.Width, pattern.Height, std::move(grey), TextureCap, w, h);
    BrushPattern tile;
    tile.Kind = 1;
    tile.Width = w;
    tile.Height = h;
    tile.Pixels.resize(fitted.size());
    for (size_t i = 0; i < fitted.size(); ++i) tile.Pixels[i] = ToUnitByte(fitted[i]);
    return tile;
}

// Both sides are divided by the same scale, taken from the larger one, which keeps the proportions
// apart from rounding. With cap 2500, 5000 x 1250 has scale 2 and becomes 2500 x 625. A very thin
// image keeps one pixel: 10000 x 1 has scale 4, and 0.25 rounds to 0 but is raised to 1.
std::pair<int32_t, int32_t> FitSize(int32_t width, int32_t height, int32_t cap) {
    if (width <= cap && height <= cap) return {width, height};
    const float scale = std::max(static_cast<float>(std::max(width, height)) / static_cast<float>(cap), 1.0f);
    const auto fit = [&](int32_t v) {
        return static_cast<int32_t>(
            std::clamp(std::nearbyint(static_cast<float>(v) / scale), 1.0f, static_cast<float>(cap)));
    };
    return {fit(width), fit(height)};
}

AbrSampleTile SampleTile(const AbrSample& sample, std::vector<std::string>& warnings) {
    const int64_t pixels = int64_t{sample.Width} * sample.Height;
    // The sides are tested first, so the pixel count is positive by the time it is cast to
    // unsigned. Data must hold one or two bytes a pixel: 100 x 50 at depth 16 needs 10000 bytes.
    if (sample.Width <= 0 || sample.Height <= 0 || (sample.Depth != 8 && sample.Depth != 16) || pixels > MaxPixels ||
        sample.Data.size() < static_cast<uint64_t>(pixels) * (sample.Depth / 8))
        return Damaged(warnings);
    const auto [w, h] = FitSize(sample.Width, sample.Height, TipCap);
    AbrSampleTile tile;
    tile.Width = w;
    tile.Height = h;
    // Taken from the source sides, not the fitted ones: a 5000 x 1250 sample has a 2500 x 625 mask
    // but an edge of 5000.
    tile.Edge = static_cast<float>(std::max(sample.Width, sample.Height));
    tile.Mask.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    // An unscaled sample is converted pixel by pixel and adds no warning.
    if (w == sample.Width && h == sample.Height) {
        for (size_t i = 0; i < tile.Mask.size(); ++i) tile.Mask[i] = ToUnitByte(UnitAt(sample, i));
        return tile;
    }
    warnings.push_back(std::to_string(sample.Width) + "x" + std::to_string(sample.Height) +
                       " px was downsampled to fit the " + std::to_string(TipCap) + " px edge cap");
    // Area average: every target pixel is the mean of the source pixels it covers.
    for (int64_t r = 0; r < h; ++r) {
        const auto [top, bottom] = Span(r, sample.Height, h);
        for (int64_t k = 0; k < w; ++k) {
            const auto [left, right] = Span(k, sample.Width, w);
            double sum = 0;
            for (int64_t y = top; y < bottom; ++y)
                for (int64_t x = left; x < right; ++x) sum += UnitAt(sample, static_cast<size_t>(y * sample.Width + x));
            const double count = static_cast<double>((bottom - top) * (right - left));
            tile.Mask[static_cast<size_t>(r * w + k)] = ToUnitByte(static_cast<float>(sum / count));
        }
    }
    return tile;
}

}  // namespace zamo::abr::AbrTipRaster
