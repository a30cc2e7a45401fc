#include "io/abr/AbrTipRaster.h"

#include <algorithm>
#include <cmath>

namespace zamo::abr::AbrTipRaster {
namespace {

uint8_t ToUnitByte(float value) {
    if (std::isnan(value)) return 0;
    return static_cast<uint8_t>(std::clamp(std::nearbyint(value * 255.0f), 0.0f, 255.0f));
}

// The source run averaged into target index i.
std::pair<int64_t, int64_t> Span(int64_t i, int64_t source, int64_t target) {
    const int64_t start = std::min(i * source / target, source);
    const int64_t end = std::min(source, std::max(start + 1, (i + 1) * source / target));
    return {start, end};
}

float UnitAt(const AbrSample& sample, size_t i) {
    if (sample.Depth == 8) return sample.Data[i] / 255.0f;
    const uint32_t word = uint32_t{sample.Data[2 * i]} << 8 | sample.Data[2 * i + 1];
    return static_cast<float>(word) / 65535.0f;
}

AbrSampleTile Damaged(std::vector<std::string>& warnings) {
    warnings.emplace_back("file data is truncated, oversized or of unknown depth; replaced by a 1 px dot");
    return AbrSampleTile{{0}, 1, 1, 1};
}

}  // namespace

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
    if (sample.Width <= 0 || sample.Height <= 0 || (sample.Depth != 8 && sample.Depth != 16) || pixels > MaxPixels ||
        sample.Data.size() < static_cast<uint64_t>(pixels) * (sample.Depth / 8))
        return Damaged(warnings);
    const auto [w, h] = FitSize(sample.Width, sample.Height, TipCap);
    AbrSampleTile tile;
    tile.Width = w;
    tile.Height = h;
    tile.Edge = static_cast<float>(std::max(sample.Width, sample.Height));
    tile.Mask.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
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
