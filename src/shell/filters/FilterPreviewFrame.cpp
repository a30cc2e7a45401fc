#include "shell/filters/FilterPreviewFrame.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

#include "composite/CompositeOps.h"
#include "core/JsonWriter.h"
#include "core/Parallel.h"
#include "core/StreamingStores.h"
#include "document/Layer.h"
#include "document/RgbaView.h"
#include "filter/FilterOps.h"
#include "filter/FilterRows.h"
#include "shell/engine/EngineService.h"

namespace zamo {
namespace {

PixelRect WholeOf(const Layer& layer) {
    return PixelRect::Clamped(0, 0, layer.Width, layer.Height, layer.Width, layer.Height);
}

bool HoldsItsSize(const Layer& layer) {
    return layer.Pixels.size() == static_cast<size_t>(layer.Width) * layer.Height * 4;
}

// The parameters with the length that sets the reach divided by `divisor`
// (whole numbers stay whole, and a reach stays a reach).
JsonValue ShrunkParameters(const FilterRow& row, const JsonValue& parameters, double divisor) {
    if (!parameters.IsObject()) return parameters;
    const FilterParam* declared = FilterRows::FindParam(row, row.ReachKey);
    const bool whole = !declared || declared->Type != FilterParamType::Float;
    std::vector<JsonMember> members = parameters.Members();
    for (JsonMember& member : members) {
        if (member.Key != row.ReachKey || !member.Value.IsNumber()) continue;
        const std::optional<double> value = member.Value.TryGetDouble();
        if (!value) continue;
        const double shrunk = *value / divisor;
        member.Value =
            whole ? JsonValue::Number(std::to_string(std::max<int64_t>(std::llround(shrunk), *value >= 1 ? 1 : 0)))
                  : JsonValue::Number(JsonWriter().Float(static_cast<float>(shrunk)).Take());
    }
    return JsonValue::Object(std::move(members));
}

bool Contains(const PixelRect& outer, const PixelRect& inner) {
    return inner.IsEmpty() || outer.Intersect(inner) == inner;
}

// A buffer of at least `bytes` to write before reading: an earlier frame's
// when it is large enough (its memory is already there), else a new one.
PixelBuffer AtLeast(PixelBuffer buffer, size_t bytes) {
    return buffer.size() >= bytes ? std::move(buffer) : PixelBuffer::ForOverwrite(bytes);
}

// Frames from this size on are spread past the cache (see
// StreamingStores.h): more than the cache could keep for the composite that
// reads them next.
constexpr size_t StreamedFrameBytes = size_t{16} << 20;

// One side of the step grid: square i runs from Edge(i) to Edge(i + 1), the
// whole numbers below the multiples of the step (a whole step gives squares
// of that side), cut at the layer's side.
class StepAxis {
public:
    StepAxis(double step, int32_t side) : step_(step), side_(side) {
        count_ = static_cast<int32_t>(std::ceil(side / step));
        while (count_ > 0 && Raw(count_ - 1) >= side) --count_;
        while (Raw(count_) < side) ++count_;
    }
    int32_t Count() const { return count_; }
    int32_t Edge(int64_t i) const { return static_cast<int32_t>(std::min<int64_t>(Raw(i), side_)); }
    // The square that holds layer coordinate x (0 <= x < side).
    int32_t SquareOf(int32_t x) const {
        auto q = static_cast<int32_t>(std::floor(x / step_));
        while (Raw(q + 1) <= x) ++q;
        while (q > 0 && Raw(q) > x) --q;
        return q;
    }
    // The squares that touch layer coordinates [x0, x1), within the grid.
    std::pair<int32_t, int32_t> SquaresOf(int32_t x0, int32_t x1) const {
        x0 = std::clamp(x0, 0, side_);
        x1 = std::clamp(x1, 0, side_);
        if (x0 >= x1) return {0, 0};
        return {SquareOf(x0), SquareOf(x1 - 1) + 1};
    }

private:
    int64_t Raw(int64_t i) const { return static_cast<int64_t>(std::floor(static_cast<double>(i) * step_)); }
    double step_;
    int32_t side_;
    int32_t count_ = 0;
};

struct StepGrid {
    StepGrid(double step, const PixelRect& whole) : X(step, whole.X1), Y(step, whole.Y1) {}
    // The squares that touch a rectangle of layer pixels.
    PixelRect SquaresOf(const PixelRect& rect) const {
        const auto [x0, x1] = X.SquaresOf(rect.X0, rect.X1);
        const auto [y0, y1] = Y.SquaresOf(rect.Y0, rect.Y1);
        if (x0 >= x1 || y0 >= y1) return {};
        return {x0, y0, x1, y1};
    }
    StepAxis X, Y;
};

// The mean of each square of the step grid within `squares`, from a source
// whose pixel (0, 0) is the grid's pixel `origin` (the layer's own: 0, 0).
std::shared_ptr<ShrunkPixels> Shrink(ConstRgbaView source, PixelRect squares, const StepGrid& grid, double step,
                                     std::pair<int32_t, int32_t> origin = {0, 0}) {
    auto shrunk = std::make_shared<ShrunkPixels>();
    shrunk->Step = step;
    shrunk->Squares = squares;
    const auto width = static_cast<int32_t>(squares.Width()), height = static_cast<int32_t>(squares.Height());
    // Each byte is written below, on the loop's threads, which touch the
    // new memory themselves.
    shrunk->Pixels = PixelBuffer::ForOverwrite(static_cast<size_t>(width) * height * 4);
    if (width == 0 || height == 0) return shrunk;
    const int32_t x0 = grid.X.Edge(squares.X0), x1 = grid.X.Edge(squares.X1);
    const auto [originX, originY] = origin;
    std::vector<int32_t> edges(static_cast<size_t>(width) + 1);
    for (int32_t x = 0; x <= width; ++x) edges[x] = grid.X.Edge(squares.X0 + x) - x0;
    uint8_t* pixels = shrunk->Pixels.data();
    ParallelFor(
        0, height,
        [&, originX = originX, originY = originY](int64_t first, int64_t last) {
            // The rows of a square summed byte by byte first (a loop the
            // compiler vectorises), then each square's columns.
            const auto bytes = static_cast<size_t>(x1 - x0) * 4;
            std::vector<uint32_t> columns(bytes);
            for (auto y = static_cast<int32_t>(first); y < last; ++y) {
                const int32_t y0 = grid.Y.Edge(squares.Y0 + y), y1 = grid.Y.Edge(squares.Y0 + y + 1);
                std::fill(columns.begin(), columns.end(), 0u);
                for (int32_t sy = y0; sy < y1; ++sy) {
                    const uint8_t* p = source.Row(sy - originY, x0 - originX, x1 - originX).data();
                    uint32_t* column = columns.data();
                    for (size_t b = 0; b < bytes; ++b) column[b] += p[b];
                }
                uint8_t* o = pixels + static_cast<size_t>(y) * width * 4;
                for (int32_t x = 0; x < width; ++x) {
                    const int32_t c0 = edges[x], c1 = edges[x + 1];
                    const auto count = static_cast<uint32_t>((c1 - c0) * (y1 - y0));
                    uint32_t sum[4] = {0, 0, 0, 0};
                    for (int32_t i = c0; i < c1; ++i)
                        for (int c = 0; c < 4; ++c) sum[c] += columns[static_cast<size_t>(i) * 4 + c];
                    for (int c = 0; c < 4; ++c) o[x * 4 + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
                }
            }
        },
        8);
    return shrunk;
}

// Outside the selection the layer keeps its own pixels.
void KeepUnselected(ConstRgbaView source, const std::vector<uint8_t>& mask, const PixelRect& region, RgbaView out) {
    if (mask.size() != static_cast<size_t>(source.Width) * source.Height) return;
    for (int32_t y = region.Y0; y < region.Y1; ++y) {
        const uint8_t* in = source.Row(y, region.X0, region.X1).data();
        uint8_t* o = out.Row(y - region.Y0, 0, out.Width).data();
        const uint8_t* m = mask.data() + static_cast<size_t>(y) * source.Width + region.X0;
        for (int32_t x = 0; x < out.Width; ++x)
            if (m[x] == 0) std::memcpy(o + 4 * x, in + 4 * x, 4);
    }
}

// A wide Gaussian blur previews on a grid coarser than the screen's: its
// result holds no detail much finer than its sigma, so from a sigma of
// 1.5 CoarseSigma screen pixels it runs on blocks of Factor x Factor
// screen squares (at least 2, leaving it 3 to 4 or about CoarseSigma blocks
// wide), and each square reads the blur between the four nearest block
// centres. Taking the blocks' means and reading between centres widen the
// blur by about Factor^2 / 4 square pixels of variance, which the blocks'
// sigma gives back. What the screen shows stays within a level or two of
// the blur on its own grid, for a small part of the work.
constexpr double CoarseSigma = 4;

struct CoarseGrid {
    int32_t Factor = 1;
    // The blur's parameters on the blocks.
    JsonValue Parameters;
    // In blocks: those the blur writes (the ones the screen squares read
    // between) and those it reads (grown by its reach).
    PixelRect Blocks;
    PixelRect Source;
    int32_t GridWidth = 0;
    int32_t GridHeight = 0;

    // The screen squares of a rectangle of blocks.
    PixelRect SquaresOf(const PixelRect& blocks) const {
        return {blocks.X0 * Factor, blocks.Y0 * Factor, std::min(blocks.X1 * Factor, GridWidth),
                std::min(blocks.Y1 * Factor, GridHeight)};
    }
};

// None where the filter is not that blur, its blur is narrow on the
// screen's grid, or its parameters cannot be read (the frame then fails as
// the filter does).
std::optional<CoarseGrid> CoarseGridFor(const FilterRow& row, const JsonValue& parameters, double step,
                                        const PixelRect& squares, int32_t gridWidth, int32_t gridHeight) {
    if (row.Id != "gaussian_blur" || squares.IsEmpty()) return std::nullopt;
    double sigma = 0;
    try {
        // The blur holds its sigma at the largest it takes.
        sigma = std::min(ParseFilterArgs(row, &parameters).Float(row.ReachKey), FilterOps::MaxGaussianSigma) / step;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!std::isfinite(sigma) || sigma < 1.5 * CoarseSigma || sigma > double{INT32_MAX}) return std::nullopt;
    CoarseGrid coarse;
    coarse.Factor = static_cast<int32_t>(std::clamp(std::floor(sigma / CoarseSigma), 2.0, 1024.0));
    const int32_t f = coarse.Factor;
    const double widened = f * f / 4.0 - 1.0 / 12.0;
    coarse.Parameters = ShrunkParameters(row, parameters, step * f * sigma / std::sqrt(sigma * sigma - widened));
    coarse.GridWidth = gridWidth;
    coarse.GridHeight = gridHeight;
    const int32_t blocksWide = (gridWidth + f - 1) / f, blocksHigh = (gridHeight + f - 1) / f;
    coarse.Blocks = PixelRect::Clamped(squares.X0 / f - 1, squares.Y0 / f - 1, (squares.X1 - 1) / f + 2,
                                       (squares.Y1 - 1) / f + 2, blocksWide, blocksHigh);
    const int64_t reach = row.Reach(ParseFilterArgs(row, &coarse.Parameters));
    const PixelRect& b = coarse.Blocks;
    coarse.Source = PixelRect::Clamped(b.X0 - reach, b.Y0 - reach, int64_t{b.X1} + reach, int64_t{b.Y1} + reach,
                                       blocksWide, blocksHigh);
    return coarse;
}

// Where a screen square reads between two blocks: their indices and the
// second one's weight in 64ths, beyond 0 ... 64 where the square lies
// outside the outermost centres at the grid's edges (the blur carried on in
// a line, not held).
struct Between {
    int32_t First;
    int32_t Second;
    int16_t Weight;
};
constexpr int16_t WholeWeight = 64;

// For squares [s0, s1) of a side of `side` squares, within blocks [b0, b1)
// of `factor` squares (the last one cut by the side).
std::vector<Between> BetweenOf(int32_t s0, int32_t s1, int32_t b0, int32_t b1, int32_t factor, int32_t side) {
    const auto centre = [&](int32_t b) {
        return (std::min(b * factor, side) + std::min((b + 1) * factor, side)) / 2.0;
    };
    std::vector<Between> out;
    out.reserve(static_cast<size_t>(s1 - s0));
    int32_t b = b0;
    for (int32_t j = s0; j < s1; ++j) {
        if (b1 - b0 < 2) {
            out.push_back({0, 0, 0});
            continue;
        }
        const double at = j + 0.5;
        while (b + 2 < b1 && centre(b + 1) <= at) ++b;
        const double w = (at - centre(b)) / (centre(b + 1) - centre(b));
        out.push_back({b - b0, b + 1 - b0, static_cast<int16_t>(std::lround(w * WholeWeight))});
    }
    return out;
}

// One block row read between its pixels at each square: 16-bit values,
// 64 times the bytes' mix (the weights lie within -32 ... 96, so they stay
// within a signed 16 bits).
void ReadAcross(const uint8_t* blocks, const std::vector<Between>& across, int16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const auto pixel = [&](int32_t i) {
        int32_t bytes = 0;
        std::memcpy(&bytes, blocks + 4 * static_cast<size_t>(i), 4);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero);
    };
    for (const Between& b : across) {
        const __m128i first =
            _mm_mullo_epi16(pixel(b.First), _mm_set1_epi16(static_cast<int16_t>(WholeWeight - b.Weight)));
        const __m128i second = _mm_mullo_epi16(pixel(b.Second), _mm_set1_epi16(b.Weight));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_add_epi16(first, second));
        out += 4;
    }
}

// A square's row between two rows of ReadAcross, rounded to bytes: sixteen
// values a step, each pair of values multiplied by the pair of weights.
void ReadDown(const int16_t* first, const int16_t* second, int16_t weight, size_t values, uint8_t* out) {
    const __m128i weights =
        _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(WholeWeight - weight)) |
                                            static_cast<uint32_t>(static_cast<uint16_t>(weight)) << 16));
    const __m128i half = _mm_set1_epi32(1 << 11);
    const auto mix = [&](size_t at) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + at));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + at));
        const __m128i lo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(p, q), weights), half), 12);
        const __m128i hi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(p, q), weights), half), 12);
        return _mm_packs_epi32(lo, hi);
    };
    size_t i = 0;
    for (; i + 16 <= values; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(mix(i), mix(i + 8)));
    const int32_t wq = weight, wp = WholeWeight - weight;
    for (; i < values; ++i)
        out[i] = static_cast<uint8_t>(std::clamp((first[i] * wp + second[i] * wq + (1 << 11)) >> 12, 0, 255));
}

// The means of the blocks a screen shrink holds whole (or cut by the
// grid's edge): those of an earlier frame while they cover the plan's.
std::shared_ptr<const ShrunkPixels> BlockMeans(const CoarseGrid& coarse,
                                               const std::shared_ptr<const ShrunkPixels>& shrunk,
                                               std::shared_ptr<const ShrunkPixels> earlier) {
    if (earlier && earlier->Of == shrunk && earlier->Step == coarse.Factor && Contains(earlier->Squares, coarse.Source))
        return earlier;
    const PixelRect& held = shrunk->Squares;
    const int32_t f = coarse.Factor;
    const auto lastBlock = [f](int32_t end, int32_t side) { return end == side ? (end + f - 1) / f : end / f; };
    const PixelRect whole{(held.X0 + f - 1) / f, (held.Y0 + f - 1) / f, lastBlock(held.X1, coarse.GridWidth),
                          lastBlock(held.Y1, coarse.GridHeight)};
    const auto hw = static_cast<int32_t>(held.Width()), hh = static_cast<int32_t>(held.Height());
    const StepGrid blocks(f, PixelRect{0, 0, coarse.GridWidth, coarse.GridHeight});
    std::shared_ptr<ShrunkPixels> means = Shrink(ConstRgbaView{shrunk->Pixels, hw, hh, static_cast<size_t>(hw) * 4},
                                                 whole, blocks, f, {held.X0, held.Y0});
    means->Of = shrunk;
    return means;
}

// The blur of a plan's blocks, read between them at the squares: a square
// row is read between two block rows, each read between its blocks along
// the squares as it is first needed (a thread's rows run down the blocks,
// so it keeps the last two).
struct BlockRows {
    // The blurred blocks, in the first bytes of the frame's scratch.
    PixelBuffer Blurred;
    int32_t BlocksWide = 0;
    std::vector<Between> Across;
    std::vector<Between> Down;
    size_t Values = 0;

    // One thread's block rows read along the squares, and their indices.
    struct Reading {
        std::vector<int16_t> Rows[2];
        int32_t Of[2] = {-1, -1};
    };

    // Square row `y` (of the plan's squares) as bytes in `out`.
    void Read(int32_t y, Reading& reading, uint8_t* out) const {
        const Between& b = Down[y];
        const int16_t* first = Along(b.First, -1, reading);
        ReadDown(first, Along(b.Second, b.First, reading), b.Weight, Values, out);
    }

private:
    // Block row `blockRow` read along the squares, leaving row `keep`.
    const int16_t* Along(int32_t blockRow, int32_t keep, Reading& reading) const {
        for (int i = 0; i < 2; ++i)
            if (reading.Of[i] == blockRow) return reading.Rows[i].data();
        // The older of the two gives way (rows are asked for in order).
        const int i = reading.Of[0] == keep ? 1 : reading.Of[1] == keep ? 0 : reading.Of[0] < reading.Of[1] ? 0 : 1;
        reading.Rows[i].resize(Values);
        reading.Of[i] = blockRow;
        ReadAcross(std::as_const(Blurred).data() + static_cast<size_t>(blockRow) * BlocksWide * 4, Across,
                   reading.Rows[i].data());
        return reading.Rows[i].data();
    }
};

// The blur of the plan's blocks from their means, ready to be read at each
// square of `squares`.
BlockRows FilterCoarse(const FilterRow& row, const CoarseGrid& coarse, const ShrunkPixels& means,
                       const PixelRect& squares, PixelBuffer scratch) {
    const PixelRect& held = means.Squares;
    const auto mw = static_cast<int32_t>(held.Width());
    const PixelRect &source = coarse.Source, &written = coarse.Blocks;
    const auto sw = static_cast<int32_t>(source.Width()), sh = static_cast<int32_t>(source.Height());
    const auto bw = static_cast<int32_t>(written.Width()), bh = static_cast<int32_t>(written.Height());
    BlockRows rows;
    rows.Blurred = AtLeast(std::move(scratch), static_cast<size_t>(bw) * bh * 4);
    rows.BlocksWide = bw;
    const size_t start = (static_cast<size_t>(source.Y0 - held.Y0) * mw + (source.X0 - held.X0)) * 4;
    row.Region(
        ConstRgbaView{std::span<const uint8_t>(means.Pixels).subspan(start), sw, sh, static_cast<size_t>(mw) * 4},
        PixelRect{written.X0 - source.X0, written.Y0 - source.Y0, written.X1 - source.X0, written.Y1 - source.Y0},
        RgbaView{std::span<uint8_t>(rows.Blurred.data(), static_cast<size_t>(bw) * bh * 4), bw, bh,
                 static_cast<size_t>(bw) * 4},
        ParseFilterArgs(row, &coarse.Parameters));
    rows.Across = BetweenOf(squares.X0, squares.X1, written.X0, written.X1, coarse.Factor, coarse.GridWidth);
    rows.Down = BetweenOf(squares.Y0, squares.Y1, written.Y0, written.Y1, coarse.Factor, coarse.GridHeight);
    rows.Values = static_cast<size_t>(squares.Width()) * 4;
    return rows;
}

// A pointwise filter gives the mean of a square much as it gives the
// square's pixels, so it previews shrunk as well. Parameters it cannot read
// keep it at full size; the frame fails as the filter does.
bool ReadsOnlyItsPixel(const FilterRow& row, const JsonValue* parameters) {
    try {
        return row.Reach(ParseFilterArgs(row, parameters)) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

ConstRgbaView SavedPixels(const Layer& baseline) {
    return {std::span<const uint8_t>(baseline.Pixels), static_cast<int32_t>(baseline.Width),
            static_cast<int32_t>(baseline.Height), static_cast<size_t>(baseline.Width) * 4};
}

// A whole-layer buffer for a frame of `region`, a part of the layer, that
// holds the saved pixels outside it: `spare` when it is one, which may
// differ from them in `changed` (put back there, unless the region covers
// all of that: the same view again), else a copy. The region's tight `rows`,
// when given, go in in the same pass.
PixelBuffer LayerBuffer(const Layer& baseline, const PixelRect& region, PixelBuffer spare, const PixelRect& changed,
                        const uint8_t* rows) {
    const PixelRect whole = WholeOf(baseline);
    const bool reuse = spare.size() == baseline.Pixels.size();
    const PixelRect differs = reuse ? changed.Intersect(whole) : whole;
    const PixelRect restore = Contains(region, differs) ? PixelRect{} : differs;
    PixelBuffer buffer = reuse ? std::move(spare) : PixelBuffer(baseline.Pixels.size());
    const auto stride = static_cast<size_t>(baseline.Width) * 4;
    const ConstRgbaView saved = SavedPixels(baseline);
    const RgbaView out{std::span<uint8_t>(buffer.data(), buffer.size()), static_cast<int32_t>(baseline.Width),
                       static_cast<int32_t>(baseline.Height), stride};
    const auto rowBytes = static_cast<size_t>(region.Width()) * 4;
    const int32_t y0 = rows ? region.Y0 : restore.Y0, y1 = rows ? region.Y1 : restore.Y1;
    ParallelFor(
        restore.IsEmpty() ? y0 : std::min(restore.Y0, y0), restore.IsEmpty() ? y1 : std::max(restore.Y1, y1),
        [&](int64_t first, int64_t last) {
            for (auto y = static_cast<int32_t>(first); y < last; ++y) {
                if (!restore.IsEmpty() && y >= restore.Y0 && y < restore.Y1) {
                    const std::span<const uint8_t> from = saved.Row(y, restore.X0, restore.X1);
                    std::memcpy(out.Row(y, restore.X0, restore.X1).data(), from.data(), from.size());
                }
                if (rows && y >= region.Y0 && y < region.Y1)
                    std::memcpy(out.Row(y, region.X0, region.X1).data(),
                                rows + static_cast<size_t>(y - region.Y0) * rowBytes, rowBytes);
            }
        },
        64);
    return buffer;
}

}  // namespace

PreviewArea PreviewAreaFor(const std::string& filterId, const Layer& layer, const std::optional<PreviewView>& view,
                           const JsonValue* parameters) {
    const PixelRect whole = WholeOf(layer);
    const FilterRow* row = FilterRows::Find(filterId);
    if (!view || !row || !row->Region || !row->Reach || !HoldsItsSize(layer)) return {whole, 1};
    const auto edge = [](double v) {
        return static_cast<int64_t>(std::clamp(v, -double{INT32_MAX}, double{INT32_MAX}));
    };
    const PixelRect region =
        PixelRect::Clamped(edge(std::floor(view->X - layer.OffsetX)), edge(std::floor(view->Y - layer.OffsetY)),
                           edge(std::ceil(view->X + view->Width - layer.OffsetX)),
                           edge(std::ceil(view->Y + view->Height - layer.OffsetY)), layer.Width, layer.Height);
    if (region.IsEmpty()) return {};
    double step = 1;
    if (view->Scale > 0 && view->Scale < 1 && (!row->ReachKey.empty() || ReadsOnlyItsPixel(*row, parameters))) {
        // The screen's pixel in layer pixels; a scale such as 1 / 3 that
        // misses a whole step by rounding alone takes the whole one.
        step = std::clamp(1.0 / view->Scale, 1.0, 64.0);
        if (std::abs(step - std::round(step)) < 1e-6) step = std::round(step);
    }
    return {region, step};
}

FilterPreviewFrame RenderPreviewFrame(const Layer& baseline, const std::vector<uint8_t>& mask,
                                      const std::string& filterId, const JsonValue& parameters, PreviewArea area,
                                      std::shared_ptr<const ShrunkPixels> shrunk, PixelBuffer spare,
                                      PixelBuffer scratch, PreviewBuffers* layer) {
    const PixelRect whole = WholeOf(baseline);
    const FilterRow* row = FilterRows::Find(filterId);
    const bool regional = row && row->Region && row->Reach && HoldsItsSize(baseline);
    if (!regional || (area.Region == whole && area.Step == 1)) {
        const std::shared_ptr<Layer> copy = Layer::CloneLayer(baseline);
        FilterOps::ApplyFilterMasked(*copy, filterId, mask, &parameters);
        return {whole, std::move(copy->Pixels), nullptr, std::move(scratch), {}};
    }
    const PixelRect region = area.Region.Intersect(whole);
    const auto width = static_cast<int32_t>(region.Width()), height = static_cast<int32_t>(region.Height());
    FilterPreviewFrame frame;
    frame.Region = region;
    const double step = std::isfinite(area.Step) ? std::clamp(area.Step, 1.0, 64.0) : 1.0;
    if (region.IsEmpty() || step == 1) frame.Scratch = std::move(scratch);
    if (region.IsEmpty()) return frame;
    RgbaView out;
    if (layer && region != whole) {
        const bool own = layer->Layer.size() == baseline.Pixels.size();
        frame.LayerPixels = LayerBuffer(baseline, region, own ? std::move(layer->Layer) : std::move(spare),
                                        own ? layer->LayerChanged : whole, nullptr);
        layer->Layer = PixelBuffer();
        const auto stride = static_cast<size_t>(baseline.Width) * 4;
        out = {std::span<uint8_t>(frame.LayerPixels.data(), frame.LayerPixels.size())
                   .subspan(static_cast<size_t>(region.Y0) * stride + static_cast<size_t>(region.X0) * 4),
               width, height, stride};
    } else {
        const size_t bytes = static_cast<size_t>(width) * height * 4;
        frame.Pixels = spare.size() == bytes ? std::move(spare) : PixelBuffer(bytes);
        out = {std::span<uint8_t>(frame.Pixels.data(), frame.Pixels.size()), width, height,
               static_cast<size_t>(width) * 4};
    }
    const ConstRgbaView source = SavedPixels(baseline);
    if (step == 1) {
        row->Region(source, region, out, ParseFilterArgs(*row, &parameters));
        KeepUnselected(source, mask, region, out);
        return frame;
    }
    // The squares the filter reads; a shrink that holds them is reused, else
    // one half as large again on each side is made, for the next frames.
    const StepGrid grid(step, whole);
    const int32_t gridWidth = grid.X.Count(), gridHeight = grid.Y.Count();
    const PixelRect read = FilterOps::FilterReadRect(filterId, &parameters, region, whole.X1, whole.Y1);
    const PixelRect squares = grid.SquaresOf(region);
    const std::optional<CoarseGrid> coarse = CoarseGridFor(*row, parameters, step, squares, gridWidth, gridHeight);
    PixelRect readSquares = grid.SquaresOf(read).Union(squares);
    if (coarse) readSquares = readSquares.Union(coarse->SquaresOf(coarse->Source));
    // The blocks' means of an earlier frame hold the shrink they came from.
    std::shared_ptr<const ShrunkPixels> blocks;
    if (shrunk && shrunk->Of) blocks = std::exchange(shrunk, shrunk->Of);
    if (!shrunk || shrunk->Step != step || !Contains(shrunk->Squares, readSquares)) {
        const int64_t grow = std::max(readSquares.Width(), readSquares.Height()) / 2;
        shrunk = Shrink(source,
                        PixelRect::Clamped(readSquares.X0 - grow, readSquares.Y0 - grow, readSquares.X1 + grow,
                                           readSquares.Y1 + grow, gridWidth, gridHeight),
                        grid, step);
    }
    const PixelRect& held = shrunk->Squares;
    const PixelRect local{squares.X0 - held.X0, squares.Y0 - held.Y0, squares.X1 - held.X0, squares.Y1 - held.Y0};
    const auto rw = static_cast<int32_t>(local.Width()), rh = static_cast<int32_t>(local.Height());
    const auto hw = static_cast<int32_t>(held.Width()), hh = static_cast<int32_t>(held.Height());
    // The squares' filtered rows, or for a wide blur its blocks' rows that
    // each square row is read from as it is spread.
    PixelBuffer small;
    std::optional<BlockRows> blockRows;
    if (coarse) {
        blocks = BlockMeans(*coarse, shrunk, std::move(blocks));
        blockRows = FilterCoarse(*row, *coarse, *blocks, squares, std::move(scratch));
        shrunk = std::move(blocks);
    } else {
        small = AtLeast(std::move(scratch), static_cast<size_t>(rw) * rh * 4);
        const JsonValue shrunkParameters = ShrunkParameters(*row, parameters, step);
        row->Region(ConstRgbaView{shrunk->Pixels, hw, hh, static_cast<size_t>(hw) * 4}, local,
                    RgbaView{std::span<uint8_t>(small.data(), static_cast<size_t>(rw) * rh * 4), rw, rh,
                             static_cast<size_t>(rw) * 4},
                    ParseFilterArgs(*row, &shrunkParameters));
    }
    frame.Shrunk = std::move(shrunk);
    // Each computed row is spread into a row of the thread's own and copied
    // into the rows of its squares, past the cache when the frame is too
    // large for it to keep.
    const auto rowBytes = static_cast<size_t>(out.Width) * 4;
    const bool stream = rowBytes * static_cast<size_t>(out.Height) >= StreamedFrameBytes;
    std::vector<int32_t> column(static_cast<size_t>(out.Width));
    for (int32_t x = region.X0; x < region.X1; ++x)
        column[x - region.X0] = std::clamp(grid.X.SquareOf(x) - squares.X0, 0, rw - 1) * 4;
    const bool masked = mask.size() == static_cast<size_t>(source.Width) * source.Height;
    ParallelFor(
        region.Y0, region.Y1,
        [&](int64_t first, int64_t last) {
            int32_t spread = -1;
            std::vector<uint8_t> spreadRow(rowBytes);
            std::vector<uint8_t> read(blockRows ? blockRows->Values : 0);
            BlockRows::Reading reading;
            for (auto y = static_cast<int32_t>(first); y < last; ++y) {
                const int32_t sy = std::clamp(grid.Y.SquareOf(y) - squares.Y0, 0, rh - 1);
                if (sy != spread) {
                    if (blockRows) blockRows->Read(sy, reading, read.data());
                    const uint8_t* in =
                        blockRows ? read.data() : std::as_const(small).data() + static_cast<size_t>(sy) * rw * 4;
                    uint8_t* o = spreadRow.data();
                    for (int32_t x = 0; x < out.Width; ++x) std::memcpy(o + 4 * x, in + column[x], 4);
                    spread = sy;
                }
                uint8_t* o = out.Row(y - region.Y0, 0, out.Width).data();
                if (stream)
                    StreamBytes(o, spreadRow.data(), rowBytes);
                else
                    std::memcpy(o, spreadRow.data(), rowBytes);
            }
            if (stream) StreamFence();
            if (!masked) return;
            const PixelRect rows{region.X0, static_cast<int32_t>(first), region.X1, static_cast<int32_t>(last)};
            KeepUnselected(source, mask, rows,
                           RgbaView{out.Pixels.subspan(static_cast<size_t>(first - region.Y0) * out.Stride), out.Width,
                                    static_cast<int32_t>(last - first), out.Stride});
        },
        32);
    frame.Scratch = blockRows ? std::move(blockRows->Blurred) : std::move(small);
    return frame;
}

ComposedPreview ComposePreviewFrame(const Layer& baseline, FilterPreviewFrame& frame, const PreviewScene* scene,
                                    PreviewBuffers spares) {
    ComposedPreview composed;
    const PixelRect whole = WholeOf(baseline);
    if (frame.Region == whole) {
        composed.LayerPixels = std::move(frame.Pixels);
        frame.Pixels = PixelBuffer();
    } else if (!frame.LayerPixels.empty()) {
        composed.LayerPixels = std::move(frame.LayerPixels);
        frame.LayerPixels = PixelBuffer();
    } else if (frame.Region.IsEmpty()) {
        composed.LayerPixels = baseline.Pixels;
    } else {
        composed.LayerPixels = LayerBuffer(baseline, frame.Region, std::move(spares.Layer), spares.LayerChanged,
                                           std::as_const(frame.Pixels).data());
    }
    if (!scene || scene->Target >= scene->Layers.size()) return composed;

    // The target's copy takes the frame's pixels; its effects are drawn
    // afresh from them.
    LayerList layers = scene->Layers;
    std::shared_ptr<Layer> target = Layer::CloneLayer(*layers[scene->Target]);
    target->Pixels = composed.LayerPixels;
    target->Width = baseline.Width;
    target->Height = baseline.Height;
    target->MarkContentChanged();
    target->EffectCache.Invalidate();
    layers[scene->Target] = std::move(target);

    const uint32_t w = scene->Width, h = scene->Height;
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    std::shared_ptr<PresentationBitmap> bitmap = std::move(spares.Composite);
    if (!bitmap || bitmap->Pixels.size() != bytes) {
        bitmap = std::make_shared<PresentationBitmap>();
        bitmap->Pixels.resize(bytes);
    }
    bitmap->Width = w;
    bitmap->Height = h;
    const PixelRect& r = scene->Region;
    const auto* excluded = scene->Excluded && !scene->Excluded->empty() ? scene->Excluded.get() : nullptr;
    composed.TransparentPixels =
        CompositeOps::CompositeTiledRegionCounting(layers, {}, static_cast<int32_t>(w), static_cast<int32_t>(h), r.X0,
                                                   r.Y0, r.X1, r.Y1, bitmap->Pixels, excluded, scene->Services);
    composed.Composite = std::move(bitmap);
    return composed;
}

}  // namespace zamo
