#include <algorithm>
#include <cmath>
#include <limits>

#include "fx/Edt.h"
#include "fx/EmbossRelief.h"
#include "fx/FxMath.h"
#include "fx/GeneratorSupport.h"

namespace zamo::EmbossRelief {
namespace {

// The frame of uncovered pixels around the coverage, wider than the deepest
// depth read, so that every covered pixel has an edge within reach.
constexpr int32_t Frame = 18;
constexpr float DeepestDepth = 16.6f;
// Two edges count as near when their reaches differ by at most this.
constexpr float NearEdges = 13.0f;

struct Reaches {
    std::vector<float> Up, Down, Left, Right;
};

// Along one line of pixels `stride` apart: the distance from each pixel to
// the nearest uncovered one strictly beyond it toward the line's start
// (back) and toward its end (ahead), less half a pixel; past the line's ends
// counts as uncovered.
void LineReaches(const float* c, size_t stride, int32_t length, float* back, float* ahead) {
    for (int32_t i = 0, open = -1; i < length; ++i) {
        back[stride * static_cast<size_t>(i)] = static_cast<float>(i - open) - 0.5f;
        if (c[stride * static_cast<size_t>(i)] < 0.5f) open = i;
    }
    for (int32_t i = length - 1, open = length; i >= 0; --i) {
        ahead[stride * static_cast<size_t>(i)] = static_cast<float>(open - i) - 0.5f;
        if (c[stride * static_cast<size_t>(i)] < 0.5f) open = i;
    }
}

// The reaches of every pixel straight up, down, left and right.
Reaches DirectionalReaches(std::span<const float> c, int32_t width, int32_t height) {
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height), w = static_cast<size_t>(width);
    Reaches r{std::vector<float>(n), std::vector<float>(n), std::vector<float>(n), std::vector<float>(n)};
    FxMath::ForColumnBlocks(width, height, [&](int32_t x0, int32_t x1) {
        for (size_t x = static_cast<size_t>(x0); x < static_cast<size_t>(x1); ++x)
            LineReaches(c.data() + x, w, height, r.Up.data() + x, r.Down.data() + x);
    });
    FxMath::ForRows(height, width, [&](int32_t y) {
        const size_t row = w * static_cast<size_t>(y);
        LineReaches(c.data() + row, 1, width, r.Left.data() + row, r.Right.data() + row);
    });
    return r;
}

// Whether the two smallest of the four reaches lie within NearEdges of each
// other; a reach equal to the smallest counts as the second smallest.
bool NearTwoEdges(float up, float down, float left, float right) {
    float first = std::numeric_limits<float>::infinity(), second = first;
    for (const float v : {up, down, left, right}) {
        if (v < first) {
            second = first;
            first = v;
        } else if (v < second) {
            second = v;
        }
    }
    return second <= first + NearEdges;
}

}  // namespace

InteriorDip ContourHasInteriorDip(std::span<const float> contourTable) {
    float peak = -1.0f;
    size_t peakAt = 0;
    for (size_t i = 0; i < contourTable.size(); ++i)
        if (contourTable[i] > peak) peak = contourTable[i], peakAt = i;
    float low = 1.0f;
    for (size_t i = peakAt + 1; i < contourTable.size(); ++i) {
        low = std::min(low, contourTable[i]);
        if (contourTable[i] > low + 0.35f * peak) return {true, peak};
    }
    return {false, peak};
}

AmountMaps GenerateContourStampMaps(std::span<const float> coverage, int32_t width, int32_t height, bool dip, float lx,
                                    float ly) {
    const size_t n = FxMath::PixelCount(width, height);
    FxMath::RequireLength(coverage, n, "coverage");
    const int32_t pw = width + 2 * Frame, ph = height + 2 * Frame;
    std::vector<uint8_t> mask(FxMath::PixelCount(pw, ph));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (coverage[static_cast<size_t>(x) + static_cast<size_t>(width) * y] >= 0.5f)
                mask[static_cast<size_t>(x + Frame) + static_cast<size_t>(pw) * (y + Frame)] = 255;
    const std::vector<float> depth = GeneratorSupport::Roots(Edt::EdtInside(mask, pw, ph));
    const auto padded = [&](int32_t x, int32_t y) {
        return depth[static_cast<size_t>(x + Frame) + static_cast<size_t>(pw) * (y + Frame)];
    };
    const Reaches reaches = DirectionalReaches(coverage, width, height);

    // How the edge faces the light: the light against the direction in which
    // the depth grows, -1 facing away and 1 facing it.
    std::vector<float> facing(n);
    FxMath::ForRows(height, width, [&](int32_t y) {
        for (int32_t x = 0; x < width; ++x) {
            if (padded(x, y) <= 0.0f) continue;
            const float gx = padded(x + 1, y) - padded(x - 1, y), gy = padded(x, y + 1) - padded(x, y - 1);
            facing[static_cast<size_t>(x) + static_cast<size_t>(width) * y] =
                (-gx * lx - gy * ly) / (std::sqrt(gx * gx + gy * gy) + 1e-6f);
        }
    });

    AmountMaps maps{std::vector<float>(n), std::vector<float>(n)};
    const size_t pair = dip ? 2 : 0;
    FxMath::ForRows(height, width, [&](int32_t y) {
        for (int32_t x = 0; x < width; ++x) {
            const float e = padded(x, y) - 0.5f;
            if (padded(x, y) <= 0.0f || !(e < DeepestDepth)) continue;
            const int32_t q = std::min(StampColumns - 1, static_cast<int32_t>((e + 0.1f) * 2.0f));
            if (q < 0) continue;
            float sum = 0;
            for (int32_t yy = std::max(0, y - 1); yy <= std::min(height - 1, y + 1); ++yy)
                for (int32_t xx = std::max(0, x - 1); xx <= std::min(width - 1, x + 1); ++xx)
                    sum += facing[static_cast<size_t>(xx) + static_cast<size_t>(width) * yy];
            const float shade = std::clamp((sum / 9.0f + 1.0f) * 6.0f - 0.5f, 0.0f, 10.99f);
            const int32_t row = static_cast<int32_t>(shade);
            const float fraction = shade - static_cast<float>(row);
            const size_t i = static_cast<size_t>(x) + static_cast<size_t>(width) * y;
            const bool near = NearTwoEdges(reaches.Up[i], reaches.Down[i], reaches.Left[i], reaches.Right[i]);
            const size_t first = (near ? 4 : 0) + pair;
            const auto read = [&](const StampTable& t) {
                const float a = t[static_cast<size_t>(row)][static_cast<size_t>(q)];
                const float b = t[static_cast<size_t>(row) + 1][static_cast<size_t>(q)];
                return (a + fraction * (b - a)) * coverage[i];
            };
            maps.first[i] = read(ContourStampTables[first]);
            maps.second[i] = read(ContourStampTables[first + 1]);
        }
    });
    return maps;
}

}  // namespace zamo::EmbossRelief
