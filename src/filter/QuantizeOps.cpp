/*
 * Reduces a layer to a limited set of colours. ApplyReduceColors reads the options, counts the
 * colours in use, builds a palette and maps the pixels to it, either directly or with error
 * diffusion. One eligibility test, nonzero alpha and a nonzero mask byte if there is a mask,
 * governs both counting and writing, so other pixels neither shape the palette nor change.
 * Distances are integers and ties go to the lower palette index, which lets the fast searches
 * agree exactly with a plain scan.
 */
#include "filter/QuantizeOps.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "composite/ColorOps.h"
#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Parallel.h"
#include "document/Layer.h"
#include "filter/AutoAdjustOps.h"
#include "filter/ColorModeOps.h"
#include "filter/FilterSupport.h"

namespace zamo::QuantizeOps {

namespace {

// Red sits in the lowest byte and blue in the highest, so ascending keys sort by blue, then green,
// then red. (1, 2, 3) gives 1 + 512 + 196608 = 197121.
constexpr uint32_t Key(const Color& c) { return c[0] + (uint32_t{c[1]} << 8) + (uint32_t{c[2]} << 16); }
constexpr Color FromKey(uint32_t key) {
    return {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key >> 16)};
}

bool Eligible(const uint8_t* pixel, std::span<const uint8_t> mask, size_t i) {
    return pixel[3] != 0 && (mask.empty() || mask[i] != 0);
}

// The linear value of every byte, as ColorOps gives it for a grey pixel.
const std::array<float, 256>& LinearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int v = 0; v < 256; ++v) {
            const uint8_t grey[3] = {uint8_t(v), uint8_t(v), uint8_t(v)};
            t[v] = ColorOps::SrgbToLinear(grey)[0];
        }
        return t;
    }();
    return table;
}

// The weights sum to 10000, and green counts almost ten times as much as blue.
constexpr std::array<double, 3> PerceptualWeights = {2126, 7152, 722};

// Scaling and cutting to an integer makes sums and ties exact, whatever the order of adding. A
// full difference in green alone gives 7152000000, so the result needs more than 32 bits.
uint64_t PerceptualTerm(float a, float b, int channel) {
    const float d = a - b;
    const double term = static_cast<double>(d) * static_cast<double>(d) * PerceptualWeights[channel] * 1'000'000.0;
    return term > 0 ? static_cast<uint64_t>(term) : 0;
}

uint64_t PlainDistance(const Color& a, const Color& b) {
    uint64_t sum = 0;
    for (int c = 0; c < 3; ++c) {
        const int64_t d = int64_t{a[c]} - b[c];
        sum += static_cast<uint64_t>(d * d);
    }
    return sum;
}

// Nearest-colour search over a palette sorted along one channel: candidates
// are visited outward from the query's value on that channel, and a side
// stops once that channel alone is farther than the best so far. Ties keep
// the lower palette index, as a scan from index 0 would.
class NearestFinder {
public:
    // Order_ lists palette indices sorted by the axis value, so the palette itself keeps its order
    // and the index returned is the caller's.
    NearestFinder(const Palette& palette, bool perceptual) : palette_(palette), perceptual_(perceptual) {
        axis_ = perceptual ? 1 : 0;  // green weighs most in linear light
        order_.resize(palette.size());
        for (size_t i = 0; i < palette.size(); ++i) order_[i] = i;
        std::stable_sort(order_.begin(), order_.end(),
                         [&](size_t a, size_t b) { return palette[a][axis_] < palette[b][axis_]; });
    }

    // Starts at the first entry not below the query on the axis, then walks up and down. For greys
    // 10, 50, 60, 200 and query 55 it visits 60 at distance 75, stops at 200, then meets 50, also
    // at 75; its lower index wins, and 10 ends the walk. An empty palette gives 0, which is no
    // valid index.
    size_t Find(const Color& color) const {
        uint64_t best = std::numeric_limits<uint64_t>::max();
        size_t bestIndex = 0;
        const auto mid = std::lower_bound(order_.begin(), order_.end(), color[axis_],
                                          [&](size_t i, uint8_t v) { return palette_[i][axis_] < v; }) -
                         order_.begin();
        auto visit = [&](ptrdiff_t at) {
            const size_t index = order_[static_cast<size_t>(at)];
            const Color& p = palette_[index];
            // The comparison is strict because an entry whose bound equals the best may still tie
            // with it and have a lower index.
            if (AxisBound(color, p) > best) return false;
            const uint64_t d = ColorDistance(color, p, perceptual_);
            if (d < best || (d == best && index < bestIndex)) best = d, bestIndex = index;
            return true;
        };
        for (ptrdiff_t i = mid; i < static_cast<ptrdiff_t>(order_.size()) && visit(i); ++i) {}
        for (ptrdiff_t i = mid - 1; i >= 0 && visit(i); --i) {}
        return bestIndex;
    }

private:
    // One channel's term of ColorDistance, so it can never exceed the whole distance. Any change
    // to that formula must be made here too, or the walk could stop before the nearest entry.
    uint64_t AxisBound(const Color& a, const Color& b) const {
        if (perceptual_) return PerceptualTerm(LinearTable()[a[axis_]], LinearTable()[b[axis_]], axis_);
        const int64_t d = int64_t{a[axis_]} - b[axis_];
        return static_cast<uint64_t>(d * d);
    }

    // A reference, not a copy: the palette must outlive the finder and stay unchanged, since
    // order_ was sorted from its values.
    const Palette& palette_;
    bool perceptual_;
    int axis_;
    std::vector<size_t> order_;
};

// The nearest palette colour by plain distance (ties keep the lower index)
// through cells of the colour cube, for large layers: each cell of 8 x 8 x 8
// colours lists, in palette order, the entries that can be nearest to one of
// its colours (those whose least distance to the cell is within the least of
// all entries' greatest distances to it, which bounds the nearest distance
// of each of its colours; entries tied at that distance are all listed), so
// a search scans its cell's few entries alone. A cell's list is made when a
// colour first falls in it; tasks that race to make one keep the first.
class CellFinder {
public:
    // All 32768 cells start as null pointers. The palette is copied channel by channel, so this
    // class does not depend on the caller's palette afterwards.
    explicit CellFinder(const Palette& palette) : cells_(Cells) {
        for (int c = 0; c < 3; ++c) {
            channels_[c].resize(palette.size());
            for (size_t i = 0; i < palette.size(); ++i) channels_[c][i] = palette[i][c];
        }
    }
    ~CellFinder() {
        // Relaxed loads are enough, because no search may still be running when the object is
        // destroyed.
        for (auto& cell : cells_) delete[] cell.load(std::memory_order_relaxed);
    }
    CellFinder(const CellFinder&) = delete;
    CellFinder& operator=(const CellFinder&) = delete;

    size_t Find(const Color& color) const {
        // The cell number joins the top five bits of each channel, red lowest: (200, 100, 50)
        // gives 25 + 12 * 32 + 6 * 1024 = 6553. MakeList unpacks the same layout.
        const uint16_t* list = ListOf((uint32_t{color[0]} >> Shift) | (uint32_t{color[1]} >> Shift) << Bits |
                                      (uint32_t{color[2]} >> Shift) << (2 * Bits));
        int32_t best = std::numeric_limits<int32_t>::max();
        size_t bestIndex = 0;
        for (uint32_t k = 1; k <= list[0]; ++k) {
            const uint16_t i = list[k];
            const int32_t r = channels_[0][i] - color[0], g = channels_[1][i] - color[1],
                          b = channels_[2][i] - color[2];
            const int32_t d = r * r + g * g + b * b;
            // Entries are listed in ascending index order, so a strict comparison keeps the lower
            // index on a tie.
            if (d < best) best = d, bestIndex = i;
        }
        return bestIndex;
    }

private:
    static constexpr uint32_t Bits = 5, Shift = 8 - Bits, Cells = 1u << (3 * Bits);

    // The cell's entry count, then its entries.
    const uint16_t* ListOf(uint32_t cell) const {
        // Acquire pairs with the release in the exchange below, so a thread that sees the pointer
        // also sees the entries written behind it.
        uint16_t* list = cells_[cell].load(std::memory_order_acquire);
        if (list) return list;
        uint16_t* made = MakeList(cell);
        // On failure the exchange stores the winner's pointer in list. Both lists hold the same
        // entries, so the loser deletes its own and uses that one.
        if (cells_[cell].compare_exchange_strong(list, made, std::memory_order_acq_rel)) return made;
        delete[] made;
        return list;
    }

    // Needs a palette of at least one entry, because the smallest of the farthest distances is
    // read without a check.
    uint16_t* MakeList(uint32_t cell) const {
        const size_t n = channels_[0].size();
        // Per entry, the least and the greatest squared distance to the cell.
        std::vector<int32_t> nearest(n, 0), farthest(n, 0);
        for (int c = 0; c < 3; ++c) {
            // Recovers the cell's lowest and highest value on this channel: red part 25 covers 200
            // to 207.
            const int32_t lo = static_cast<int32_t>((cell >> (c * Bits)) & ((1u << Bits) - 1)) << Shift;
            const int32_t hi = lo + (1 << Shift) - 1;
            const int32_t* v = channels_[c].data();
            for (size_t i = 0; i < n; ++i) {
                const int32_t below = lo - v[i], above = v[i] - hi;
                // The near gap is 0 when the entry lies within the cell's span. For the span 200
                // to 207, a value of 190 has near 10 and far 17, while 203 has near 0 and far 4.
                const int32_t near = std::max({below, above, 0}), far = std::max(v[i] - lo, hi - v[i]);
                nearest[i] += near * near;
                farthest[i] += far * far;
            }
        }
        // The entry that sets this bound is itself no farther than it at its nearest, so the list
        // holds at least one entry.
        const int32_t bound = *std::min_element(farthest.begin(), farthest.end());
        const auto count =
            static_cast<size_t>(std::count_if(nearest.begin(), nearest.end(), [&](int32_t d) { return d <= bound; }));
        // Ownership passes to cells_ if ListOf publishes the array; the destructor then frees it.
        auto* made = new uint16_t[count + 1];
        made[0] = static_cast<uint16_t>(count);
        for (size_t i = 0, k = 1; i < n; ++i)
            if (nearest[i] <= bound) made[k++] = static_cast<uint16_t>(i);
        return made;
    }

    std::array<std::vector<int32_t>, 3> channels_;
    // Mutable because the const Find fills cells on demand; the atomic pointers let several rows
    // do so at once.
    mutable std::vector<std::atomic<uint16_t*>> cells_;
};

// The nearest palette index of a colour: by cells of the colour cube for
// layers large enough to repay making them, else over the palette sorted
// along one channel.
class Nearest {
public:
    Nearest(const Palette& palette, size_t pixels) : finder_(palette, false) {
        // The cells pay off from 65536 pixels, such as 256 x 256. Larger palettes are kept out
        // because entry counts and indices are stored in 16 bits.
        if (pixels >= (size_t{1} << 16) && palette.size() <= UINT16_MAX) cells_.emplace(palette);
    }

    size_t Find(const Color& color) const { return cells_ ? cells_->Find(color) : finder_.Find(color); }

private:
    NearestFinder finder_;
    std::optional<CellFinder> cells_;
};

// Changes only A to Z, independent of the locale; other bytes pass through.
std::string LowerAscii(std::string text) {
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

Palette EveryColor(std::span<const ColorCount> entries) {
    Palette palette;
    palette.reserve(entries.size());
    for (const ColorCount& e : entries) palette.push_back(e.Value);
    return palette;
}

// Only ever sets the flag, so a run that changes nothing keeps an earlier dirty mark.
bool Finish(Layer& layer, bool changed) {
    if (changed) layer.Dirty = true;
    return changed;
}

}  // namespace

uint32_t GetUInt(std::string_view key, uint32_t fallback, const JsonValue* parameters) {
    return ColorModeOps::GetUInt(key, fallback, parameters);
}

bool GetBool(std::string_view key, bool fallback, const JsonValue* parameters) {
    return FilterSupport::LenientBool(key, fallback, parameters);
}

std::string GetString(std::string_view key, const std::string& fallback, const JsonValue* parameters) {
    return FilterSupport::LenientString(key, fallback, parameters);
}

// The two modes use different scales, up to 195075 for plain and about 10^10 for perceptual, so
// only distances made with the same flag may be compared.
uint64_t ColorDistance(const Color& a, const Color& b, bool perceptual) {
    if (!perceptual) return PlainDistance(a, b);
    const auto& lin = LinearTable();
    uint64_t sum = 0;
    for (int c = 0; c < 3; ++c) sum += PerceptualTerm(lin[a[c]], lin[b[c]], c);
    return sum;
}

// The plain scan whose answers NearestFinder reproduces. An empty palette gives 0, so callers must
// rule that out before indexing.
size_t NearestColorIndex(const Color& color, const Palette& palette, bool perceptual) {
    size_t best = 0;
    uint64_t bestDistance = std::numeric_limits<uint64_t>::max();
    for (size_t i = 0; i < palette.size(); ++i) {
        const uint64_t d = ColorDistance(color, palette[i], perceptual);
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

// Returns each distinct eligible colour once with its pixel count, in ascending key order. Sorting
// the keys brings equal colours together, so counting them is then one walk over runs.
std::vector<ColorCount> ColorCounts(const Layer& layer, std::span<const uint8_t> mask) {
    AutoAdjustOps::ValidateMask(layer, mask);
    const size_t n = static_cast<size_t>(layer.Width) * layer.Height;
    const uint8_t* px = layer.Pixels.data();
    // The eligible pixels' keys, gathered by parts in parallel and packed in
    // pixel order.
    const auto parts = static_cast<size_t>(std::clamp<size_t>(n / 65536, 1, 64));
    // Splits count items into contiguous parts that cover them without gaps: 200000 items in 3
    // parts are cut at 66666 and 133333. The same rule later divides the smaller packed array.
    const auto slice = [&](size_t part, size_t count) { return part * count / parts; };
    std::vector<uint32_t> keys(n);
    std::vector<size_t> gathered(parts);
    ParallelFor(0, static_cast<int64_t>(parts), [&](int64_t first, int64_t last) {
        for (auto part = static_cast<size_t>(first); part < static_cast<size_t>(last); ++part) {
            // Each part packs its keys at the front of its own slice. The write position never
            // passes the read position or leaves the slice, so the parts do not disturb each
            // other.
            size_t out = slice(part, n);
            for (size_t i = slice(part, n); i < slice(part + 1, n); ++i)
                if (Eligible(px + 4 * i, mask, i)) keys[out++] = Key({px[4 * i], px[4 * i + 1], px[4 * i + 2]});
            gathered[part] = out - slice(part, n);
        }
    });
    size_t total = 0;
    for (size_t part = 0; part < parts; ++part) {
        // The ranges may overlap, hence memmove. Moving parts in ascending order is safe because
        // the destination never lies past the source, so keys still to be moved are not
        // overwritten.
        std::memmove(keys.data() + total, keys.data() + slice(part, n), gathered[part] * sizeof(uint32_t));
        total += gathered[part];
    }
    keys.resize(total);
    // Sorted a byte at a time from the lowest, each pass a stable placement
    // by that byte with the parts in parallel: a part's keys of a byte value
    // go after the earlier parts' keys of that value.
    std::vector<uint32_t> placed(total);
    std::vector<std::array<size_t, 256>> counts(parts);
    // Three passes cover the 24 bits of a key. Each must be stable, or it would undo the order
    // made by the lower bytes.
    for (int shift = 0; shift < 24; shift += 8) {
        ParallelFor(0, static_cast<int64_t>(parts), [&](int64_t first, int64_t last) {
            for (auto part = static_cast<size_t>(first); part < static_cast<size_t>(last); ++part) {
                counts[part].fill(0);
                for (size_t i = slice(part, total); i < slice(part + 1, total); ++i)
                    ++counts[part][(keys[i] >> shift) & 0xFF];
            }
        });
        // Turns counts into start positions, by value first and by part within a value. If two
        // parts hold 2 and 3 keys of value 0 and 1 and 4 of value 1, their starts are 0 and 2,
        // then 5 and 6.
        size_t next = 0;
        for (size_t value = 0; value < 256; ++value)
            for (auto& count : counts) next += std::exchange(count[value], next);
        // The slices must be those used for counting. Each part then fills ranges reserved for it
        // alone, so the parallel writes never meet.
        ParallelFor(0, static_cast<int64_t>(parts), [&](int64_t first, int64_t last) {
            for (auto part = static_cast<size_t>(first); part < static_cast<size_t>(last); ++part)
                for (size_t i = slice(part, total); i < slice(part + 1, total); ++i)
                    placed[counts[part][(keys[i] >> shift) & 0xFF]++] = keys[i];
        });
        keys.swap(placed);
    }
    size_t distinct = 0;
    // Counts the runs first, so the entries are reserved at their exact number.
    for (size_t i = 0; i < total; ++i) distinct += i == 0 || keys[i] != keys[i - 1];
    std::vector<ColorCount> entries;
    entries.reserve(distinct);
    for (size_t i = 0; i < total;) {
        size_t j = i;
        while (j < total && keys[j] == keys[i]) ++j;
        entries.push_back({FromKey(keys[i]), j - i});
        i = j;
    }
    return entries;
}

Color ChannelRanges(std::span<const ColorCount> box) {
    Color lo{255, 255, 255}, hi{0, 0, 0};
    for (const ColorCount& e : box)
        for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], e.Value[c]), hi[c] = std::max(hi[c], e.Value[c]);
    // An empty box would leave lo at 255 and hi at 0, and the subtraction would wrap to 1.
    if (box.empty()) return {0, 0, 0};
    return {static_cast<uint8_t>(hi[0] - lo[0]), static_cast<uint8_t>(hi[1] - lo[1]),
            static_cast<uint8_t>(hi[2] - lo[2])};
}

// The mean colour weighted by pixel count, with halves rounded up by adding total / 2: one pixel
// each of 10 and 13 gives (1 + 23) / 2 = 12. A box without pixels gives black instead of dividing
// by zero.
Color WeightedCentroid(std::span<const ColorCount> box) {
    uint64_t total = 0;
    std::array<uint64_t, 3> sums{};
    for (const ColorCount& e : box) {
        total += e.Count;
        for (int c = 0; c < 3; ++c) sums[c] += e.Count * e.Value[c];
    }
    if (total == 0) return {0, 0, 0};
    Color out{};
    for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((total / 2 + sums[c]) / total);
    return out;
}

// A median cut: it keeps splitting the box with the widest channel range at its weighted median
// until there are n boxes, then takes each box's weighted mean. When n covers all the entries they
// are returned unchanged.
Palette AdaptivePalette(std::span<const ColorCount> entries, uint32_t n) {
    if (n >= entries.size()) return EveryColor(entries);
    // Boxes are ranges of one working copy. A split needs only which colours
    // fall on each side of the weighted median along the chosen channel (the
    // next split sorts again, and distinct colours make every sort total), so
    // it partitions around the median value and sorts only the colours that
    // share it, instead of sorting the whole box.
    std::vector<ColorCount> work(entries.begin(), entries.end());
    struct Box {
        size_t Begin, End;
        Color Ranges;
    };
    auto makeBox = [&](size_t begin, size_t end) {
        return Box{begin, end, ChannelRanges(std::span(work).subspan(begin, end - begin))};
    };
    std::vector<Box> boxes = {makeBox(0, work.size())};
    while (boxes.size() < n) {
        int bestRange = 0, bestChannel = 0;
        ptrdiff_t chosen = -1;
        for (size_t b = 0; b < boxes.size(); ++b) {
            // A single colour cannot be split. Two or more distinct colours differ in some
            // channel, so such a box always has a nonzero range.
            if (boxes[b].End - boxes[b].Begin <= 1) continue;
            for (int c = 0; c < 3; ++c) {
                const int range = boxes[b].Ranges[c];
                // On equal ranges the higher channel wins, blue over green over red, and after
                // that the earlier box. This fixed rule makes the palette repeatable.
                if (range > bestRange || (range == bestRange && c > bestChannel))
                    bestRange = range, bestChannel = c, chosen = static_cast<ptrdiff_t>(b);
            }
        }
        if (chosen < 0) break;
        // A copy, since the insert below may move the vector's storage.
        const Box box = boxes[static_cast<size_t>(chosen)];
        const auto first = work.begin() + static_cast<ptrdiff_t>(box.Begin);
        const auto last = work.begin() + static_cast<ptrdiff_t>(box.End);
        const int c0 = bestChannel, c1 = (c0 + 1) % 3, c2 = (c0 + 2) % 3;
        std::array<uint64_t, 256> weight{};
        uint64_t total = 0;
        for (auto it = first; it != last; ++it) weight[it->Value[c0]] += it->Count, total += it->Count;
        // The median value v: the first whose running weight reaches half.
        uint64_t below = 0;
        int v = 0;
        while (2 * (below + weight[static_cast<size_t>(v)]) < total) below += weight[static_cast<size_t>(v++)];
        // The two partitions leave three groups in place: below v, equal to v and above v. Only
        // the middle one can hold the cut.
        const auto equal = std::partition(first, last, [&](const ColorCount& e) { return e.Value[c0] < v; });
        const auto greater = std::partition(equal, last, [&](const ColorCount& e) { return e.Value[c0] == v; });
        std::sort(equal, greater, [&](const ColorCount& a, const ColorCount& b) {
            if (a.Value[c1] != b.Value[c1]) return a.Value[c1] < b.Value[c1];
            return a.Value[c2] < b.Value[c2];
        });
        const size_t size = box.End - box.Begin;
        size_t index = static_cast<size_t>(equal - first), split = size - 1;
        uint64_t accumulated = below;
        for (auto it = equal; it != greater; ++it, ++index) {
            accumulated += it->Count;
            if (2 * accumulated >= total) {
                // Split is the number of colours in the left box, the median one included, held to
                // size - 1 so the right box is never empty. For colours in order with counts 1, 1,
                // 1, 5 half of 8 is first reached at the fourth, so split is 3 and the heavy
                // colour stands alone.
                split = std::min(index + 1, size - 1);
                break;
            }
        }
        const size_t middle = box.Begin + split;
        // The right half overwrites the old box before the left is inserted ahead of it; the other
        // way round, the index would point at the wrong box.
        boxes[static_cast<size_t>(chosen)] = makeBox(middle, box.End);
        boxes.insert(boxes.begin() + chosen, makeBox(box.Begin, middle));
    }
    Palette palette;
    palette.reserve(boxes.size());
    for (const Box& box : boxes)
        palette.push_back(WeightedCentroid(std::span(work).subspan(box.Begin, box.End - box.Begin)));
    return palette;
}

// Refines k centres over eight rounds: each colour joins its nearest centre by perceptual
// distance, then each centre moves to the weighted mean of its colours, taken on the stored byte
// values.
Palette PerceptualPalette(std::span<const ColorCount> entries, uint32_t n) {
    const size_t k = std::min<size_t>(n, entries.size());
    if (k == entries.size()) return EveryColor(entries);
    std::vector<ColorCount> sorted(entries.begin(), entries.end());
    // The weights sum to 256, so this is brightness scaled by 256 without a division; only the
    // order matters.
    auto luma = [](const Color& c) { return 54u * c[0] + 183u * c[1] + 19u * c[2]; };
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const ColorCount& a, const ColorCount& b) { return luma(a.Value) < luma(b.Value); });
    Palette centres(k);
    // Starting centres are spread evenly over the brightness order: 10 colours and k = 4 pick
    // positions 0, 2, 5 and 7. As k is below the number of colours, no position is picked twice.
    for (size_t i = 0; i < k; ++i) centres[i] = sorted[i * sorted.size() / k].Value;
    for (int round = 0; round < 8; ++round) {
        std::vector<uint64_t> weight(k, 0);
        std::vector<std::array<uint64_t, 3>> sums(k, {0, 0, 0});
        // A new finder is needed each round, because moving the centres makes the sorted order of
        // the last one stale.
        const NearestFinder nearest(centres, true);
        for (const ColorCount& e : entries) {
            const size_t c = nearest.Find(e.Value);
            weight[c] += e.Count;
            for (int ch = 0; ch < 3; ++ch) sums[c][ch] += e.Count * e.Value[ch];
        }
        // A centre that attracted no colour stays where it is, which also avoids a division by
        // zero.
        for (size_t c = 0; c < k; ++c)
            if (weight[c] > 0)
                for (int ch = 0; ch < 3; ++ch)
                    centres[c][ch] = static_cast<uint8_t>((weight[c] / 2 + sums[c][ch]) / weight[c]);
    }
    // Rounding can bring centres together. Sorting puts equal ones side by side for unique, so the
    // palette may hold fewer than n colours; it also fixes the indices that decide ties.
    std::sort(centres.begin(), centres.end());
    centres.erase(std::unique(centres.begin(), centres.end()), centres.end());
    return centres;
}

// Takes evenly spaced entries of the 216-colour cube, in which blue changes fastest. With n = 8
// the step is 27, and entry 27 is (0, 204, 153). More than 216 are never returned.
Palette WebPalette(uint32_t n) {
    Palette cube;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                cube.push_back(
                    {static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51)});
    const size_t m = std::min<size_t>(n, cube.size());
    Palette palette;
    for (size_t i = 0; i < m; ++i) palette.push_back(cube[i * cube.size() / m]);
    return palette;
}

Palette GrayscalePalette(uint32_t n) {
    Palette palette;
    // One level would make the divisor n - 1 zero, so fewer than two levels give black and white.
    if (n < 2) return {{0, 0, 0}, {255, 255, 255}};
    for (uint32_t i = 0; i < n; ++i) {
        // Adding half the divisor rounds to the nearest level: n = 4 gives 0, 85, 170 and 255.
        const auto v = static_cast<uint8_t>(((n - 1) / 2 + uint64_t{i} * 255) / (n - 1));
        palette.push_back({v, v, v});
    }
    return palette;
}

// Names are matched exactly, so the caller lowers the case first. Only the adaptive and perceptual
// palettes look at the entries; the others depend on n alone.
Palette BuildPalette(std::string_view kind, std::span<const ColorCount> entries, uint32_t n) {
    if (kind == "adaptive") return AdaptivePalette(entries, n);
    if (kind == "perceptual") return PerceptualPalette(entries, n);
    if (kind == "web" || kind == "web-safe" || kind == "web_safe") return WebPalette(n);
    if (kind == "gray" || kind == "grey" || kind == "grayscale") return GrayscalePalette(n);
    throw ArgumentError("unknown reduce_colors palette: " + std::string(kind));
}

bool QuantizeDirect(Layer& layer, std::span<const uint8_t> mask, const Palette& palette) {
    AutoAdjustOps::ValidateMask(layer, mask);
    // The searches return an index even for an empty palette, so this check must come before any
    // lookup.
    if (palette.empty()) return false;
    const Nearest nearest(palette, layer.Pixels.size() / 4);
    const size_t width = layer.Width;
    uint8_t* px = layer.Pixels.data();
    // Each pixel depends only on itself, so rows run in parallel; a row
    // reports a change through its own flag.
    std::vector<uint8_t> rowChanged(layer.Height, 0);
    FilterSupport::ForEachRow(layer.Height, [&](int32_t y) {
        for (size_t x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            uint8_t* p = px + 4 * i;
            if (!Eligible(p, mask, i)) continue;
            const Color& c = palette[nearest.Find({p[0], p[1], p[2]})];
            // The flags are bytes because the packed bits of a vector<bool> would let neighbouring
            // rows race on shared storage.
            if (p[0] != c[0] || p[1] != c[1] || p[2] != c[2]) rowChanged[static_cast<size_t>(y)] = 1;
            p[0] = c[0], p[1] = c[1], p[2] = c[2];
        }
    });
    return Finish(layer, std::find(rowChanged.begin(), rowChanged.end(), 1) != rowChanged.end());
}

// Floyd-Steinberg error diffusion, scanning every row left to right. Each pixel needs the errors
// of those before it, so unlike QuantizeDirect this cannot run its rows in parallel.
bool QuantizeDithered(Layer& layer, std::span<const uint8_t> mask, const Palette& palette) {
    AutoAdjustOps::ValidateMask(layer, mask);
    if (palette.empty()) return false;
    const Nearest nearest(palette, layer.Pixels.size() / 4);
    const int64_t w = layer.Width, h = layer.Height;
    uint8_t* px = layer.Pixels.data();
    // Two rows of error suffice: diffusion reaches only the next row.
    std::vector<std::array<float, 3>> current(static_cast<size_t>(w)), next(static_cast<size_t>(w));
    bool changed = false;
    for (int64_t y = 0; y < h; ++y) {
        // After the swap below, next still holds the errors of the finished row and has to be
        // cleared before it collects new ones.
        std::fill(next.begin(), next.end(), std::array<float, 3>{0, 0, 0});
        for (int64_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y * w + x);
            uint8_t* p = px + 4 * i;
            if (!Eligible(p, mask, i)) continue;
            // The sum clamped and rounded half to even.
            Color adjusted{};
            // Matching uses the pixel plus the error it received, and the new error is measured
            // from this adjusted value, so earlier error is carried on.
            for (int c = 0; c < 3; ++c) adjusted[c] = RoundToByte(p[c] + current[static_cast<size_t>(x)][c]);
            const Color& chosen = palette[nearest.Find(adjusted)];
            for (int c = 0; c < 3; ++c) {
                // The comparison must come before the write, or a change would never be seen.
                changed |= p[c] != chosen[c];
                p[c] = chosen[c];
            }
            auto diffuse = [&](int64_t dx, int64_t dy, float weight) {
                const int64_t nx = x + dx, ny = y + dy;
                if (nx < 0 || nx >= w || ny >= h) return;
                const size_t ni = static_cast<size_t>(ny * w + nx);
                // Error meant for a pixel outside the mask or fully transparent is dropped, not
                // shared among the other neighbours. The alpha tested here is never written, so
                // the answer stays the same throughout the scan.
                if (!Eligible(px + 4 * ni, mask, ni)) return;
                auto& target = dy == 0 ? current[static_cast<size_t>(nx)] : next[static_cast<size_t>(nx)];
                for (int c = 0; c < 3; ++c)
                    target[c] += static_cast<float>(int{adjusted[c]} - int{chosen[c]}) * (weight * 0.0625f);
            };
            // The weights are sixteenths and sum to 16. An adjusted value of 100 mapped to 68
            // leaves 32, passed on as 14 to the right and 6, 10 and 2 below.
            diffuse(1, 0, 7);
            diffuse(-1, 1, 3);
            diffuse(0, 1, 5);
            diffuse(1, 1, 1);
        }
        std::swap(current, next);
    }
    return Finish(layer, changed);
}

bool ApplyReduceColors(Layer& layer, std::span<const uint8_t> mask, const JsonValue* parameters) {
    const uint32_t n = std::clamp<uint32_t>(GetUInt("colors", 256, parameters), 2, 256);
    // The "palette" key wins over "method", and "adaptive" applies when neither gives a string.
    const std::string kind = LowerAscii(GetString("palette", GetString("method", "adaptive", parameters), parameters));
    const bool dither = GetBool("dither", false, parameters);
    const std::vector<ColorCount> entries = ColorCounts(layer, mask);
    // With no eligible pixel there is nothing to build a palette from, so the layer is reported as
    // unchanged.
    if (entries.empty()) return false;
    const Palette palette = BuildPalette(kind, entries, n);
    return dither ? QuantizeDithered(layer, mask, palette) : QuantizeDirect(layer, mask, palette);
}

}  // namespace zamo::QuantizeOps
