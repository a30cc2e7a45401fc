#include "fx/SoftEdgeDistance.h"

#include <algorithm>
#include <cmath>

#include "core/Parallel.h"
#include "fx/Edt.h"
#include "fx/ScratchBuffers.h"

namespace zamo::SoftEdge {

namespace {

// Rows above and below a band that are swept with it. A distance below the
// reach comes from a seed within the reach plus one pixel along steps that
// all stay that close to both ends, so the margin (twice that) holds every
// step that a distance in the band is carried by.
int64_t MarginRows(float reach) { return 2 * static_cast<int64_t>(std::ceil(reach)) + 4; }

// The two sweeps over rows [first, end) of the image, which act as if they
// were the whole image; rows [keepFirst, keepEnd) of the result go to out.
// Which pixels of a window of rows lie within margin pixels of a seed along
// both axes (a square around each seed, which holds the circle of that
// radius), and which rows hold any of them.
struct NearSeeds {
    std::vector<uint8_t> Pixels;
    std::vector<uint8_t> Rows;
};

NearSeeds SeedNeighbourhood(const uint8_t* window, size_t width, size_t rows, int64_t margin) {
    NearSeeds near{ScratchBuffers::Bytes(width * rows, ScratchBuffers::Contents::Any), std::vector<uint8_t>(rows)};
    const auto m = static_cast<size_t>(margin);
    // Along rows: a seed within m columns; then along columns: such a pixel
    // within m rows, counted in a window that slides down the rows.
    std::vector<uint8_t> across = ScratchBuffers::Bytes(width * rows, ScratchBuffers::Contents::Any);
    std::vector<int32_t> seeds(width + 1);
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* row = window + y * width;
        for (size_t x = 0; x < width; ++x) seeds[x + 1] = seeds[x] + (row[x] != 0);
        for (size_t x = 0; x < width; ++x)
            across[y * width + x] = seeds[std::min(width, x + m + 1)] > seeds[x > m ? x - m : 0];
    }
    std::vector<int32_t> count(width);
    for (size_t y = 0; y < std::min(rows, m); ++y)
        for (size_t x = 0; x < width; ++x) count[x] += across[y * width + x];
    for (size_t y = 0; y < rows; ++y) {
        if (y + m < rows)
            for (size_t x = 0; x < width; ++x) count[x] += across[(y + m) * width + x];
        if (y > m)
            for (size_t x = 0; x < width; ++x) count[x] -= across[(y - m - 1) * width + x];
        uint8_t any = 0;
        for (size_t x = 0; x < width; ++x) any |= near.Pixels[y * width + x] = count[x] > 0;
        near.Rows[y] = any;
    }
    ScratchBuffers::Keep(std::move(across));
    return near;
}

// The two sweeps over rows [first, end) of the image, which act as if they
// were the whole image; rows [keepFirst, keepEnd) of the result go to out.
// Pixels farther than the margin from every seed are left out of the
// sweeps: they are not reached, and no distance within the reach is carried
// through them, for the reason the bands' margin gives.
void SweepWindow(std::span<const uint8_t> weight, int32_t width, int64_t first, int64_t end, int64_t keepFirst,
                 int64_t keepEnd, float reach, int64_t margin, std::span<float> out) {
    const auto w = static_cast<size_t>(width);
    const size_t n = w * static_cast<size_t>(end - first);
    const uint8_t* window = weight.data() + static_cast<size_t>(first) * w;
    const size_t skip = static_cast<size_t>(keepFirst - first) * w;
    float* target = out.data() + static_cast<size_t>(keepFirst) * w;
    const size_t kept = static_cast<size_t>(keepEnd - keepFirst) * w;
    // Without a seed nothing is reached (out reads Unreached already); with
    // nothing but seeds each keeps its own distance, which no other beats.
    if (std::none_of(window, window + n, [](uint8_t v) { return v != 0; })) return;
    if (std::find(window, window + n, uint8_t{0}) == window + n) {
        for (size_t i = 0; i < kept; ++i) {
            const float v = -window[skip + i] / 255.0f;
            target[i] = v < reach ? v : Edt::Unreached;
        }
        return;
    }
    std::vector<float> d = ScratchBuffers::Floats(n, ScratchBuffers::Contents::Any);
    std::fill(d.begin(), d.end(), Edt::Unreached);
    for (size_t i = 0; i < n; ++i)
        if (window[i] != 0) d[i] = -window[i] / 255.0f;
    const auto rows = static_cast<int32_t>(end - first);
    NearSeeds near = SeedNeighbourhood(window, w, static_cast<size_t>(rows), margin);
    // The steps a distance is carried by: to the eight neighbours and the
    // eight a knight's move away, each at its own length, so that an edge
    // that runs off the axes and diagonals is measured along those steps,
    // a little farther than in a straight line, as merged images show.
    struct Step {
        int32_t Dx, Dy;
        float Length;
    };
    constexpr float Diagonal = 1.41421356f, Knight = 2.23606798f;
    constexpr Step Ahead[] = {{-1, 0, 1.0f},    {-1, -1, Diagonal}, {0, -1, 1.0f},    {1, -1, Diagonal},
                              {-2, -1, Knight}, {2, -1, Knight},    {-1, -2, Knight}, {1, -2, Knight}};
    auto take = [&](int32_t x, int32_t y, int32_t sign) {
        float& to = d[static_cast<size_t>(x) + w * static_cast<size_t>(y)];
        for (const Step& step : Ahead) {
            const int32_t nx = x + sign * step.Dx, ny = y + sign * step.Dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= rows) continue;
            to = std::min(to, d[static_cast<size_t>(nx) + w * static_cast<size_t>(ny)] + step.Length);
        }
    };
    // Only pixels near a seed whose distance is above 0 take a step: a step
    // is a pixel or more long and starts at -1 or more, so it brings 0 or
    // more, and a distance of 0 or less (a seed's own) stays.
    for (int32_t y = 0; y < rows; ++y) {
        if (!near.Rows[static_cast<size_t>(y)]) continue;
        const uint8_t* nearRow = near.Pixels.data() + static_cast<size_t>(y) * w;
        const float* dRow = d.data() + static_cast<size_t>(y) * w;
        for (int32_t x = 0; x < width; ++x)
            if (nearRow[x] && dRow[x] > 0.0f) take(x, y, 1);
    }
    for (int32_t y = rows - 1; y >= 0; --y) {
        if (!near.Rows[static_cast<size_t>(y)]) continue;
        const uint8_t* nearRow = near.Pixels.data() + static_cast<size_t>(y) * w;
        const float* dRow = d.data() + static_cast<size_t>(y) * w;
        for (int32_t x = width - 1; x >= 0; --x)
            if (nearRow[x] && dRow[x] > 0.0f) take(x, y, -1);
    }
    for (size_t i = 0; i < kept; ++i) {
        const float v = d[skip + i];
        target[i] = v < reach ? v : Edt::Unreached;
    }
    ScratchBuffers::Keep(std::move(d));
    ScratchBuffers::Keep(std::move(near.Pixels));
}

}  // namespace

std::vector<float> Distance(std::span<const uint8_t> weight, int32_t width, int32_t height, float reach,
                            int32_t bandRows) {
    std::vector<float> out =
        ScratchBuffers::Floats(static_cast<size_t>(width) * static_cast<size_t>(height), ScratchBuffers::Contents::Any);
    std::fill(out.begin(), out.end(), Edt::Unreached);
    if (width <= 0 || height <= 0) return out;
    const float limit = std::isfinite(reach) ? std::max(reach, 0.0f) : static_cast<float>(width + height);
    const int64_t margin = MarginRows(std::min(limit, static_cast<float>(width + height)));
    // About two dozen bands keep every core busy on a large image; a band of
    // at least four margins keeps the rows swept twice within half a sweep
    // more of the image, and one of 128 rows or more within a third for
    // short reaches (a small image, such as a tile of effects drawn beside
    // other tiles, is left to few bands). The bands follow from the image
    // and the reach alone.
    const int64_t band = bandRows > 0 ? bandRows : std::max<int64_t>({128, 4 * margin, (height + 23) / 24});
    const int64_t bands = (height + band - 1) / band;
    ParallelFor(0, bands, [&](int64_t firstBand, int64_t endBand) {
        for (int64_t b = firstBand; b < endBand; ++b) {
            const int64_t keepFirst = b * band, keepEnd = std::min<int64_t>(height, keepFirst + band);
            SweepWindow(weight, width, std::max<int64_t>(0, keepFirst - margin),
                        std::min<int64_t>(height, keepEnd + margin), keepFirst, keepEnd, limit, margin, out);
        }
    });
    return out;
}

}  // namespace zamo::SoftEdge
