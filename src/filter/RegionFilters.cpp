#include "filter/RegionFilters.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Parallel.h"
#include "core/Simd.h"
#include "document/Layer.h"
#include "document/LayerOps.h"
#include "filter/FilterSupport.h"

namespace zamo::RegionFilters {

namespace {

// Whether a row of mask bytes holds no selected pixel: an OR of every byte,
// as most rows of a small selection are clear, taken four sixteen-byte words
// a cache line (the loop the compiler makes of a plain OR of the bytes takes
// them sixteen at a time, one after another, in about four times as long).
bool Clear(std::span<const uint8_t> row) {
    using Word = uint64_t __attribute__((vector_size(16)));
    const auto load = [](const uint8_t* p) {
        Word w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    const uint8_t* p = row.data();
    const size_t n = row.size();
    Word a{}, b{}, c{}, d{};
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        a |= load(p + i);
        b |= load(p + i + 16);
        c |= load(p + i + 32);
        d |= load(p + i + 48);
    }
    a |= b | c | d;
    uint64_t any = a[0] | a[1];
    for (; i < n; ++i) any |= p[i];
    return any == 0;
}

// The top bit of each byte of an eight-byte word set where the byte is not
// zero, and no other bit: exact per byte, as no carry crosses a byte.
uint64_t NonZeroBytes(uint64_t word) {
    constexpr uint64_t Low = 0x7F7F7F7F7F7F7F7Full;
    return (((word & Low) + Low) | word) & ~Low;
}

// The first column from x up to end whose byte is non-zero, or end: eight
// bytes a step.
int32_t FirstSelected(const uint8_t* row, int32_t x, int32_t end) {
    for (; end - x >= 8; x += 8) {
        uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        if (const uint64_t hits = NonZeroBytes(word); hits != 0)
            return x +
                   (std::endian::native == std::endian::little ? std::countr_zero(hits) : std::countl_zero(hits)) / 8;
    }
    while (x < end && row[x] == 0) ++x;
    return x;
}

// One past the last non-zero byte of row[from, end), or from: eight bytes a
// step from the end.
int32_t EndOfSelected(const uint8_t* row, int32_t from, int32_t end) {
    int32_t x = end;
    for (; x - from >= 8; x -= 8) {
        uint64_t word;
        std::memcpy(&word, row + x - 8, sizeof word);
        if (const uint64_t hits = NonZeroBytes(word); hits != 0)
            return x - 8 +
                   (std::endian::native == std::endian::little ? 8 - std::countl_zero(hits) / 8
                                                               : 8 - std::countr_zero(hits) / 8);
    }
    while (x > from && row[x - 1] == 0) --x;
    return x;
}

// Bit i set where row[i] is not zero, for up to 64 bytes: sixteen bytes a
// compare, so that a row's runs come from the transitions of a word.
uint64_t SelectedBits(const uint8_t* row, int32_t count) {
    uint64_t bits = 0;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; count - i >= 16; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const auto clear = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
        bits |= uint64_t{~clear & 0xFFFFu} << i;
    }
#endif
    for (; i < count; ++i) bits |= uint64_t{row[i] != 0} << i;
    return bits;
}

// Rows of `width` pixels of `bytesPerPixel` bytes that make a task worth
// handing to the pool: a small region runs on the calling thread at once.
int64_t RowsPerTask(int64_t width, int64_t bytesPerPixel) {
    constexpr int64_t BytesPerTask = 64 * 1024;
    return std::max<int64_t>(1, BytesPerTask / std::max<int64_t>(1, width * bytesPerPixel));
}

// Writes into `out` the filtered pixel where the row's mask byte selects it
// and the layer's own elsewhere (`out` may be either of the two), and, where
// `was` is given, the layer's own pixel into it (it may be `filtered`), and
// reports whether `out` differs from the layer's own; every pixel is
// written, so the loop runs without branches.
bool Select(const uint8_t* own, const uint8_t* filtered, const uint8_t* mask, uint8_t* out, int32_t count,
            uint8_t* was = nullptr) {
    uint32_t changed = 0;
    for (int32_t x = 0; x < count; ++x) {
        uint32_t kept, result;
        std::memcpy(&kept, own + 4 * static_cast<size_t>(x), 4);
        std::memcpy(&result, filtered + 4 * static_cast<size_t>(x), 4);
        const uint32_t chosen = mask[x] != 0 ? result : kept;
        changed |= chosen ^ kept;
        std::memcpy(out + 4 * static_cast<size_t>(x), &chosen, 4);
        if (was) std::memcpy(was + 4 * static_cast<size_t>(x), &kept, 4);
    }
    return changed != 0;
}

// Walks a row of `count` pixels from column x0 whose selected pixels are
// the runs (in the row's columns): between(from, to) for the pixels between
// them and selected(offset, bytes) for each run's part, counted in bytes
// from the row's first pixel; reports whether any selected(...) did.
template <typename Between, typename Selected>
bool WalkRuns(std::span<const MaskRuns::Run> runs, int32_t x0, int32_t count, Between&& between, Selected&& selected) {
    bool changed = false;
    int32_t at = 0;
    const auto leave = [&](int32_t from, int32_t to) {
        if (to > from) between(4 * static_cast<size_t>(from), 4 * static_cast<size_t>(to - from));
    };
    for (const auto& [first, end] : runs) {
        const int32_t a = std::clamp(first - x0, at, count), b = std::clamp(end - x0, a, count);
        if (a == b) continue;
        leave(at, a);
        changed = selected(4 * static_cast<size_t>(a), 4 * static_cast<size_t>(b - a)) || changed;
        at = b;
    }
    leave(at, count);
    return changed;
}

// Select for a row whose selected pixels are the runs, without a mask.
bool SelectRuns(const uint8_t* own, const uint8_t* filtered, std::span<const MaskRuns::Run> runs, uint8_t* out,
                int32_t x0, int32_t count) {
    bool changed = false;
    return WalkRuns(
        runs, x0, count,
        [&](size_t offset, size_t bytes) {
            if (out != own) std::memcpy(out + offset, own + offset, bytes);
        },
        [&](size_t offset, size_t bytes) {
            // Once a change is found the rest need no comparison.
            if (!changed) changed = std::memcmp(filtered + offset, own + offset, bytes) != 0;
            if (out != filtered) std::memcpy(out + offset, filtered + offset, bytes);
            return changed;
        });
}

// Exchanges two runs of bytes, reporting whether any pair differed: the
// comparison and the exchange in one pass over both.
ZAMO_SIMD_INLINE bool ExchangeBytesBody(uint8_t* a, uint8_t* b, size_t length) {
    using Lane = uint64_t __attribute__((vector_size(32)));
    Lane differs{};
    size_t at = 0;
    for (; at + sizeof(Lane) <= length; at += sizeof(Lane)) {
        Lane x, y;
        std::memcpy(&x, a + at, sizeof(Lane));
        std::memcpy(&y, b + at, sizeof(Lane));
        differs |= x ^ y;
        std::memcpy(a + at, &y, sizeof(Lane));
        std::memcpy(b + at, &x, sizeof(Lane));
    }
    uint64_t rest = differs[0] | differs[1] | differs[2] | differs[3];
    for (; at < length; ++at) {
        rest |= a[at] ^ b[at];
        std::swap(a[at], b[at]);
    }
    return rest != 0;
}

bool ExchangeBytesBaseline(uint8_t* a, uint8_t* b, size_t length) { return ExchangeBytesBody(a, b, length); }
ZAMO_TARGET_AVX2 bool ExchangeBytesAvx2(uint8_t* a, uint8_t* b, size_t length) {
    return ExchangeBytesBody(a, b, length);
}

// A row whose result (in `result`) the layer's row (`own`) takes where the
// runs select, `result` keeping the layer's pixels in their place: Select
// and SwapSubrect's exchange in one pass. Reports whether the layer's row
// changed.
bool ExchangeRuns(uint8_t* own, uint8_t* result, std::span<const MaskRuns::Run> runs, int32_t x0, int32_t count,
                  bool (*exchange)(uint8_t*, uint8_t*, size_t)) {
    return WalkRuns(
        runs, x0, count, [&](size_t offset, size_t bytes) { std::memcpy(result + offset, own + offset, bytes); },
        [&](size_t offset, size_t bytes) { return exchange(own + offset, result + offset, bytes); });
}

// Asks for the first line of the pixel at `at` and, where there is a mask,
// of its byte. Always inlined: the compiler takes a function that only asks
// for lines for one without effects and drops its calls, hints and all,
// unless it is inlined before it looks.
[[gnu::always_inline]] inline void FetchRow(const uint8_t* pixels, const uint8_t* mask, size_t at) {
    if (mask) __builtin_prefetch(mask + at);
    __builtin_prefetch(pixels + 4 * at);
}

// The pixels of a row from column a to b (counted from the row's first, x0)
// that are left as they are: copied apart, or kept.
[[gnu::always_inline]] inline void LeaveRun(const uint8_t* in, uint8_t* out, uint8_t* was, bool inPlace, int32_t x0,
                                            int32_t a, int32_t b) {
    if (b <= a) return;
    const size_t at = 4 * static_cast<size_t>(a - x0), bytes = 4 * static_cast<size_t>(b - a);
    if (!inPlace) std::memcpy(out + at, in + at, bytes);
    if (was) std::memcpy(was + at, in + at, bytes);
}

// MapSelectedRows' rows begin to end of a selection given as runs, each
// run mapped by the pass's kernel and the pixels between them left (or
// copied, and kept): its values held in locals, as the kernel's call through
// a pointer would have them read again from the caller's frame after each run.
bool MapRunRows(const uint8_t* from, uint8_t* to, size_t toStride, int32_t width, PixelRect area, int64_t begin,
                int64_t end, const MaskRuns& runs, FilterSupport::ColourRunKernel kernel,
                const FilterSupport::ColourTable& table, uint8_t* kept) {
    const bool inPlace = from == to;
    // A flip in place is the pass a self-inverse edit of the runs runs.
    if (inPlace && !kept && table.FlippedBits)
        return FilterSupport::FlipColourRuns(to, 4 * static_cast<size_t>(width), {0, 0, width, area.Y1},
                                             {area.X0, static_cast<int32_t>(begin), area.X1, static_cast<int32_t>(end)},
                                             runs, *table.FlippedBits);
    const size_t rowBytes = 4 * static_cast<size_t>(area.Width());
    const int32_t x0 = area.X0, x1 = area.X1;
    const auto rowOf = [&](int64_t y) { return static_cast<size_t>(y) * width + x0; };
    for (int64_t y = begin; y < std::min(end, begin + RowsAhead); ++y) FetchRow(from, nullptr, rowOf(y));
    bool any = false;
    for (int64_t y = begin; y < end; ++y) {
        if (y + RowsAhead < end) FetchRow(from, nullptr, rowOf(y + RowsAhead));
        const uint8_t* in = from + 4 * rowOf(y);
        uint8_t* out = inPlace ? const_cast<uint8_t*>(in) : to + static_cast<size_t>(y - area.Y0) * toStride;
        uint8_t* was = kept ? kept + static_cast<size_t>(y - area.Y0) * rowBytes : nullptr;
        const auto leave = [&](int32_t a, int32_t b) { LeaveRun(in, out, was, inPlace, x0, a, b); };
        int32_t at = x0;
        for (const auto& [first, last] : runs.Row(static_cast<int32_t>(y))) {
            const int32_t a = std::clamp(first, at, x1), b = std::clamp(last, a, x1);
            if (a == b) continue;
            leave(at, a);
            const size_t offset = 4 * static_cast<size_t>(a - x0);
            any |= kernel(in + offset, out + offset, was ? was + offset : nullptr, nullptr, static_cast<size_t>(b - a),
                          table);
            at = b;
        }
        leave(at, x1);
    }
    return any;
}

// Maps the table over the selected pixels of the rows of `area` of a layer
// `width` pixels wide, from `from` into `to` (the layer itself, or a buffer
// of the area's rows, `toStride` bytes apart, that takes the unselected
// pixels as they are), reading each row of the mask once with its pixels: a
// row that selects nothing is left (or copied), one that selects every pixel
// is mapped whole. In place, `kept` (when given: a buffer of the area's rows,
// tight) takes each row as it was, in the same pass that maps it. Returns
// whether any byte changed.
bool MapSelectedRows(const uint8_t* from, uint8_t* to, size_t toStride, std::span<const uint8_t> mask, int32_t width,
                     PixelRect area, const FilterSupport::ColourTable& prepared, const MaskRuns* runs,
                     uint8_t* kept = nullptr) {
    const auto w = static_cast<size_t>(area.Width());
    const bool inPlace = from == to;
    const auto rowOf = [&](int64_t y) { return static_cast<size_t>(y) * width + area.X0; };
    const auto target = [&](int64_t y) {
        return inPlace ? to + 4 * rowOf(y) : to + static_cast<size_t>(y - area.Y0) * toStride;
    };
    // The kernels chosen once for the pass, not once a row.
    const FilterSupport::ColourRunKernel whole = FilterSupport::ColourRunKernelFor(prepared, false, kept != nullptr),
                                         selected = FilterSupport::ColourRunKernelFor(prepared, true, kept != nullptr);
    const uint8_t* const maskRows = runs ? nullptr : mask.data();
    std::atomic<bool> changed{false};
    ParallelFor(
        area.Y0, area.Y1,
        [&](int64_t begin, int64_t end) {
            if (runs) {
                if (MapRunRows(from, to, toStride, width, area, begin, end, *runs, whole, prepared, kept))
                    changed.store(true, std::memory_order_relaxed);
                return;
            }
            const auto fetch = [&](int64_t y) { FetchRow(from, maskRows, rowOf(y)); };
            for (int64_t y = begin; y < std::min(end, begin + RowsAhead); ++y) fetch(y);
            bool any = false;
            for (int64_t y = begin; y < end; ++y) {
                if (y + RowsAhead < end) fetch(y + RowsAhead);
                const uint8_t* in = from + 4 * rowOf(y);
                uint8_t* out = target(y);
                uint8_t* was = kept ? kept + static_cast<size_t>(y - area.Y0) * 4 * w : nullptr;
                const uint8_t* m = mask.data() + rowOf(y);
                size_t unselected = 0;
                for (size_t x = 0; x < w; ++x) unselected += m[x] == 0;
                if (unselected == w) {
                    LeaveRun(in, out, was, inPlace, area.X0, area.X0, area.X1);
                    continue;
                }
                any |= unselected == 0 ? whole(in, out, was, nullptr, w, prepared)
                                       : selected(in, out, was, m, w, prepared);
            }
            if (any) changed.store(true, std::memory_order_relaxed);
        },
        RowsPerTask(static_cast<int64_t>(w), 4));
    return changed.load();
}

std::optional<ConstRgbaView> LayerView(const Layer& layer) {
    return ConstRgbaView::Tight(layer.Pixels, static_cast<int32_t>(layer.Width), static_cast<int32_t>(layer.Height));
}

}  // namespace

void PrefetchArea(ConstRgbaView view, PixelRect area) {
    const PixelRect cut = area.ClampTo(view.Width, view.Height);
    const size_t rowBytes = 4 * static_cast<size_t>(cut.Width());
    if (cut.IsEmpty() || rowBytes * static_cast<size_t>(cut.Height()) > PrefetchedAreaBytes) return;
    constexpr uintptr_t Line = 64;
    for (int32_t y = cut.Y0; y < cut.Y1; ++y) {
        const uint8_t* first =
            view.Pixels.data() + static_cast<size_t>(y) * view.Stride + 4 * static_cast<size_t>(cut.X0);
        const auto end = reinterpret_cast<uintptr_t>(first + rowBytes);
        for (uintptr_t at = reinterpret_cast<uintptr_t>(first) & ~(Line - 1); at < end; at += Line)
            __builtin_prefetch(reinterpret_cast<const void*>(at));
    }
}

void FilterWholeLayer(Layer& layer, const Filter& filter) {
    const std::optional<ConstRgbaView> source = LayerView(layer);
    if (!source || source->Bounds().IsEmpty()) return;
    // Left uninitialised: the filter writes every byte, and the pages are
    // first touched by the threads that fill them.
    const size_t bytes = static_cast<size_t>(source->Height) * source->Stride;
    const std::unique_ptr<uint8_t[]> out(new uint8_t[bytes]);
    filter(*source, source->Bounds(), *RgbaView::Tight({out.get(), bytes}, source->Width, source->Height));
    ParallelFor(
        0, source->Height,
        [&](int64_t begin, int64_t end) {
            std::memcpy(layer.Pixels.data() + begin * source->Stride, out.get() + begin * source->Stride,
                        static_cast<size_t>(end - begin) * source->Stride);
        },
        64);
}

void FilterRowsInPlace(Layer& layer, int32_t reach, const RowFilter& filter) {
    const std::optional<ConstRgbaView> view = LayerView(layer);
    if (!view || view->Bounds().IsEmpty()) return;
    // The filter reads 2 reach + 1 rows whatever the height (null beyond it).
    const int32_t h = view->Height, r = std::max(reach, 0);
    const size_t rowBytes = view->Stride;
    // Bands of at least four reaches of rows, a few per core; one on one.
    const int32_t threads = CoreCount();
    const int32_t bands = IsForceSerial() ? 1 : std::clamp(h / std::max(16, 4 * r), 1, 4 * threads);
    const auto start = [&](int32_t band) { return static_cast<int32_t>(int64_t{band} * h / bands); };
    uint8_t* const pixels = layer.Pixels.data();
    // Per band, the r rows above it and the r below it, as they are now.
    const size_t haloBytes = 2 * static_cast<size_t>(r) * rowBytes;
    const std::unique_ptr<uint8_t[]> halos(new uint8_t[static_cast<size_t>(bands) * haloBytes]);
    ParallelFor(0, bands, [&](int64_t first, int64_t last) {
        for (auto band = static_cast<int32_t>(first); band < last; ++band) {
            uint8_t* halo = halos.get() + static_cast<size_t>(band) * haloBytes;
            const int32_t y0 = start(band), y1 = start(band + 1);
            for (int32_t i = 0; i < r; ++i) {
                if (y0 - r + i >= 0) std::memcpy(halo + i * rowBytes, pixels + (y0 - r + i) * rowBytes, rowBytes);
                if (y1 + i < h) std::memcpy(halo + (r + i) * rowBytes, pixels + (y1 + i) * rowBytes, rowBytes);
            }
        }
    });
    ParallelFor(0, bands, [&](int64_t first, int64_t last) {
        // The band's own rows from r above the current one to it, as they
        // were, each kept before it is overwritten.
        const std::unique_ptr<uint8_t[]> kept(new uint8_t[static_cast<size_t>(r + 1) * rowBytes]);
        std::vector<const uint8_t*> rows(2 * static_cast<size_t>(r) + 1);
        for (auto band = static_cast<int32_t>(first); band < last; ++band) {
            const uint8_t* halo = halos.get() + static_cast<size_t>(band) * haloBytes;
            const int32_t y0 = start(band), y1 = start(band + 1);
            for (int32_t y = y0; y < y1; ++y) {
                uint8_t* own = pixels + static_cast<size_t>(y) * rowBytes;
                std::memcpy(kept.get() + static_cast<size_t>(y % (r + 1)) * rowBytes, own, rowBytes);
                for (int32_t i = 0; i <= 2 * r; ++i) {
                    const int32_t sy = y - r + i;
                    rows[i] = sy < 0 || sy >= h ? nullptr
                              : sy < y0         ? halo + static_cast<size_t>(sy - (y0 - r)) * rowBytes
                              : sy <= y         ? kept.get() + static_cast<size_t>(sy % (r + 1)) * rowBytes
                              : sy < y1         ? pixels + static_cast<size_t>(sy) * rowBytes
                                                : halo + static_cast<size_t>(r + sy - y1) * rowBytes;
                }
                filter(rows.data(), own);
            }
        }
    });
}

void ThroughLayer(ConstRgbaView source, PixelRect region, RgbaView destination, int64_t reach,
                  const std::function<void(Layer&)>& run) {
    if (region.IsEmpty()) return;
    const int64_t r = std::clamp<int64_t>(reach, 0, INT32_MAX);
    const PixelRect grown =
        PixelRect::Clamped(region.X0 - r, region.Y0 - r, region.X1 + r, region.Y1 + r, source.Width, source.Height);
    const auto w = static_cast<int32_t>(grown.Width()), h = static_cast<int32_t>(grown.Height());
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y) {
        const auto row = source.Row(grown.Y0 + y, grown.X0, grown.X1);
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    const std::shared_ptr<Layer> copy = Layer::WithPixels("region", static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                                                          std::move(pixels), LayerType::Raster);
    run(*copy);
    // The filters keep the layer's size; a buffer that no longer holds it
    // leaves the destination as it was.
    const std::optional<ConstRgbaView> done = LayerView(*copy);
    if (!done) return;
    for (int32_t y = region.Y0; y < region.Y1; ++y) {
        const auto row = done->Row(y - grown.Y0, region.X0 - grown.X0, region.X1 - grown.X0);
        std::memcpy(destination.Row(y - region.Y0, 0, destination.Width).data(), row.data(), row.size());
    }
}

namespace {

// The bounds of the selected bytes of rows [begin, end) of `area` of a mask
// `width` bytes a row, each row read once (`copy`, when given, of the mask's
// size, takes the rows as they are read); empty when none is selected.
PixelRect BoundRows(const uint8_t* mask, uint8_t* copy, int32_t width, PixelRect area, int64_t begin, int64_t end) {
    int32_t x0 = area.X1, x1 = area.X0, y0 = area.Y1, y1 = area.Y0;
    const auto fetch = [&](int64_t y) { __builtin_prefetch(mask + static_cast<size_t>(y) * width + area.X0); };
    for (int64_t y = begin; y < std::min(end, begin + RowsAhead); ++y) fetch(y);
    for (int64_t y = begin; y < end; ++y) {
        if (y + RowsAhead < end) fetch(y + RowsAhead);
        const size_t first = static_cast<size_t>(y) * width + area.X0;
        const std::span<const uint8_t> row(mask + first, static_cast<size_t>(area.Width()));
        // The copy's row is read from the first level, which the copy
        // brought it into.
        if (copy) std::memcpy(copy + first, row.data(), row.size());
        if (Clear(row)) continue;
        // Only the bytes outside the columns found so far can widen them, a
        // word at a time.
        const uint8_t* at = row.data() - area.X0;
        if (x0 > area.X0 && !Clear(row.first(static_cast<size_t>(x0 - area.X0)))) x0 = FirstSelected(at, area.X0, x0);
        if (x1 < area.X1 && !Clear(row.subspan(static_cast<size_t>(x1 - area.X0)))) x1 = EndOfSelected(at, x1, area.X1);
        y0 = std::min(y0, static_cast<int32_t>(y));
        y1 = static_cast<int32_t>(y + 1);
    }
    return y1 > y0 ? PixelRect{x0, y0, x1, y1} : PixelRect{};
}

// MaskBounds' rows in parallel, the copy taking them where given.
PixelRect BoundArea(const uint8_t* mask, uint8_t* copy, int32_t width, PixelRect area) {
    PixelRect bounds{};
    std::mutex merge;
    ParallelFor(
        area.Y0, area.Y1,
        [&](int64_t begin, int64_t end) {
            const PixelRect local = BoundRows(mask, copy, width, area, begin, end);
            if (local.IsEmpty()) return;
            const std::lock_guard lock(merge);
            bounds = bounds.IsEmpty() ? local : bounds.Union(local);
        },
        RowsPerTask(area.Width(), 1));
    return bounds;
}

}  // namespace

PixelRect MaskBounds(std::span<const uint8_t> mask, int32_t width, int32_t height, PixelRect within) {
    const PixelRect area = within.ClampTo(width, height);
    if (area.IsEmpty() || mask.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return {};
    return BoundArea(mask.data(), nullptr, width, area);
}

PixelRect CopyMaskBounds(std::span<const uint8_t> mask, std::span<uint8_t> into, int32_t width, int32_t height) {
    const size_t bytes = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    if (mask.size() != bytes || into.size() != bytes)
        throw std::invalid_argument("CopyMaskBounds: the mask and its copy must both be width x height bytes");
    if (bytes == 0) return {};
    // A mask copied onto itself is only bounded.
    return BoundArea(mask.data(), into.data() == mask.data() ? nullptr : into.data(), width, {0, 0, width, height});
}

PixelRect MaskBounds(std::span<const uint8_t> mask, int32_t width, int32_t height) {
    return MaskBounds(mask, width, height, {0, 0, width, height});
}

bool MaskRuns::Find(std::span<const uint8_t> mask, int32_t width, int32_t height, PixelRect within, size_t most) {
    Bounds = {};
    RowStarts.assign(1, 0);
    Runs.clear();
    Filled = false;
    if (width < 0 || height < 0 || mask.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    const PixelRect area = within.ClampTo(width, height);
    if (area.IsEmpty()) return true;
    // Most selections hold a run on every row of their bounds.
    Runs.reserve(std::min(most, static_cast<size_t>(area.Height())));
    RowStarts.reserve(static_cast<size_t>(area.Height()) + 1);
    int32_t x0 = area.X1, x1 = area.X0, y0 = -1, y1 = -1;
    int64_t selected = 0;
    const auto rowOf = [&](int64_t y) { return mask.data() + static_cast<size_t>(y) * width; };
    for (int64_t y = area.Y0; y < std::min<int64_t>(area.Y1, area.Y0 + RowsAhead); ++y)
        __builtin_prefetch(rowOf(y) + area.X0);
    const auto add = [&](int32_t first, int32_t end) {
        if (Runs.size() == most) return false;
        Runs.emplace_back(first, end);
        selected += end - first;
        return true;
    };
    for (int32_t y = area.Y0; y < area.Y1; ++y) {
        if (y + RowsAhead < area.Y1) __builtin_prefetch(rowOf(y + RowsAhead) + area.X0);
        const uint8_t* row = rowOf(y);
        const size_t before = Runs.size();
        // The row 64 columns a word: a run starts or ends at each bit whose
        // byte differs from the one before it (before the first, whether a
        // run is still open from the word before).
        int32_t open = -1;
        bool room = true;
        for (int32_t x = area.X0; x < area.X1 && room; x += 64) {
            const int32_t count = std::min(64, area.X1 - x);
            const uint64_t bits = SelectedBits(row + x, count);
            // A run reaching the last column of a whole word stays open; one
            // reaching that of the row's last, shorter word ends past it.
            uint64_t edges = bits ^ (bits << 1 | uint64_t{open >= 0});
            for (; edges != 0 && room; edges &= edges - 1) {
                const int32_t at = x + std::countr_zero(edges);
                if (open < 0) {
                    open = at;
                } else {
                    room = add(open, at);
                    open = -1;
                }
            }
        }
        if (room && open >= 0) room = add(open, area.X1);
        if (!room) {
            RowStarts.assign(1, 0);
            Runs.clear();
            return false;
        }
        // Rows are counted from the first that holds a run.
        if (Runs.size() == before && y0 < 0) continue;
        RowStarts.push_back(static_cast<uint32_t>(Runs.size()));
        if (Runs.size() == before) continue;
        if (y0 < 0) y0 = y;
        y1 = y + 1;
        x0 = std::min(x0, Runs[before].first);
        x1 = std::max(x1, Runs.back().second);
    }
    if (y0 < 0) return true;
    Bounds = {x0, y0, x1, y1};
    // Drop the rows past the last that holds a run.
    RowStarts.resize(static_cast<size_t>(y1 - y0) + 1);
    if (selected == Bounds.Width() * Bounds.Height()) MakeRectangle(Bounds);
    return true;
}

void MaskRuns::MakeRectangle(PixelRect box) {
    Filled = !box.IsEmpty();
    Bounds = Filled ? box : PixelRect{};
    RowStarts.assign(Filled ? 0 : 1, 0);
    Runs.clear();
    Across = Filled ? Run{box.X0, box.X1} : Run{};
}

void MaskRuns::Start(size_t rows) {
    Bounds = {};
    RowStarts.assign(1, 0);
    Runs.clear();
    RowStarts.reserve(rows + 1);
    Runs.reserve(rows);
    Filled = false;
    Across = {};
}

void MaskRuns::Add(int32_t y, int32_t first, int32_t end) {
    if (first >= end) return;
    if (Runs.empty()) {
        // The bounds gather the runs as they come: Y1 is one past the row
        // being added to.
        Bounds = {first, y, end, y + 1};
    } else {
        // Each row passed ends where the runs end now.
        for (; Bounds.Y1 <= y; ++Bounds.Y1) RowStarts.push_back(static_cast<uint32_t>(Runs.size()));
        Bounds.X0 = std::min(Bounds.X0, first);
        Bounds.X1 = std::max(Bounds.X1, end);
        if (Runs.size() > RowStarts.back() && first <= Runs.back().second) {
            Runs.back().second = std::max(Runs.back().second, end);
            return;
        }
    }
    Runs.emplace_back(first, end);
}

void MaskRuns::Finish() {
    if (Runs.empty()) return;
    RowStarts.push_back(static_cast<uint32_t>(Runs.size()));
    int64_t selected = 0;
    for (const auto& [first, end] : Runs) selected += end - first;
    if (selected == Bounds.Width() * Bounds.Height()) MakeRectangle(Bounds);
}

std::optional<MaskRuns> MaskRuns::Of(std::span<const uint8_t> mask, int32_t width, int32_t height, PixelRect within,
                                     size_t most) {
    MaskRuns runs;
    if (!runs.Find(mask, width, height, within, most)) return std::nullopt;
    return runs;
}

std::span<const MaskRuns::Run> MaskRuns::Row(int32_t y) const {
    if (y < Bounds.Y0 || y >= Bounds.Y1) return {};
    if (Filled) return {&Across, 1};
    const auto i = static_cast<size_t>(y - Bounds.Y0);
    return std::span<const Run>(Runs).subspan(RowStarts[i], RowStarts[i + 1] - RowStarts[i]);
}

MaskRuns MaskRuns::Cut(PixelRect rect) const {
    MaskRuns cut;
    cut.RowStarts.push_back(0);
    PixelRect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    const PixelRect rows = Bounds.Intersect(rect);
    int64_t selected = 0;
    for (int32_t y = rows.Y0; y < rows.Y1; ++y) {
        for (const auto& [first, end] : Row(y)) {
            const int32_t a = std::max(first, rect.X0), b = std::min(end, rect.X1);
            if (a >= b) continue;
            cut.Runs.emplace_back(a - rect.X0, b - rect.X0);
            bounds = bounds.Union({a - rect.X0, y - rect.Y0, b - rect.X0, y - rect.Y0 + 1});
            selected += b - a;
        }
        // Rows are counted from the first that holds a run.
        if (cut.Runs.empty()) continue;
        cut.RowStarts.push_back(static_cast<uint32_t>(cut.Runs.size()));
    }
    if (cut.Runs.empty()) return {PixelRect{}, {0}, {}};
    // Drop the rows past the last that holds a run.
    cut.Bounds = bounds;
    cut.RowStarts.resize(static_cast<size_t>(bounds.Height()) + 1);
    if (selected == bounds.Width() * bounds.Height()) cut.MakeRectangle(bounds);
    return cut;
}

std::vector<uint8_t> MaskRuns::Paint(int32_t width, int32_t height) const {
    std::vector<uint8_t> mask(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0), 0);
    const PixelRect rows = Bounds.ClampTo(width, height);
    for (int32_t y = rows.Y0; y < rows.Y1; ++y)
        for (const auto& [first, end] : Row(y)) {
            const int32_t a = std::clamp(first, 0, width), b = std::clamp(end, a, width);
            std::fill(mask.begin() + static_cast<ptrdiff_t>(y) * width + a,
                      mask.begin() + static_cast<ptrdiff_t>(y) * width + b, uint8_t{255});
        }
    return mask;
}

bool FilterMasked(Layer& layer, std::span<const uint8_t> mask, const Filter& filter, std::optional<PixelRect> selected,
                  const MaskRuns* runs) {
    const std::optional<ConstRgbaView> source = LayerView(layer);
    const PixelRect within =
        source ? selected.value_or(source->Bounds()).ClampTo(source->Width, source->Height) : PixelRect{};
    const PixelRect bounds = !source ? PixelRect{}
                             : runs  ? runs->Bounds.Intersect(within)
                             : mask.size() == static_cast<size_t>(source->Width) * source->Height
                                 ? MaskBounds(mask, source->Width, source->Height, within)
                                 : PixelRect{};
    const int32_t w = static_cast<int32_t>(bounds.Width()), h = static_cast<int32_t>(bounds.Height());
    // Left uninitialised, as the filter writes every byte.
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    const std::unique_ptr<uint8_t[]> result(new uint8_t[bytes]);
    const std::span<uint8_t> out(result.get(), bytes);
    // Run even on an empty selection, so bad parameters fail as they would on the layer.
    filter(source.value_or(ConstRgbaView{}), bounds, *RgbaView::Tight(out, w, h));
    std::atomic<bool> changed{false};
    ParallelFor(
        0, h,
        [&](int64_t begin, int64_t end) {
            bool any = false;
            uint8_t* pixels = layer.Pixels.data();
            for (int64_t y = begin; y < end; ++y) {
                const size_t first = static_cast<size_t>(bounds.Y0 + y) * source->Width + bounds.X0;
                const uint8_t* filtered = out.data() + 4 * static_cast<size_t>(y) * w;
                any |= runs ? SelectRuns(pixels + 4 * first, filtered, runs->Row(static_cast<int32_t>(bounds.Y0 + y)),
                                         pixels + 4 * first, bounds.X0, w)
                            : Select(pixels + 4 * first, filtered, mask.data() + first, pixels + 4 * first, w);
            }
            if (any) changed.store(true, std::memory_order_relaxed);
        },
        RowsPerTask(w, 4));
    if (changed.load()) layer.Dirty = true;
    return changed.load();
}

namespace {

// Runs the filter on `region` into `out`, then row(y, first, outRow) over
// the region's rows in parallel (first: the index of the row's first pixel
// in the layer); reports whether any row did. Where the layer, the mask or
// `out` does not fit the region the filter runs on an empty one, so that bad
// parameters fail alike, and no row is walked.
template <typename Row>
bool FilterThenRows(const Layer& layer, std::span<const uint8_t> mask, const Filter& filter, PixelRect region,
                    RgbaView out, const MaskRuns* runs, Row&& row) {
    const std::optional<ConstRgbaView> source = LayerView(layer);
    const bool fits = source && (runs || mask.size() == static_cast<size_t>(source->Width) * source->Height) &&
                      region.ClampTo(source->Width, source->Height) == region && out.Width == region.Width() &&
                      out.Height == region.Height();
    if (!fits) region = {};
    filter(source.value_or(ConstRgbaView{}), region, out);
    std::atomic<bool> changed{false};
    ParallelFor(
        region.Y0, region.Y1,
        [&](int64_t begin, int64_t end) {
            bool any = false;
            for (int64_t y = begin; y < end; ++y)
                any |= row(static_cast<int32_t>(y), static_cast<size_t>(y) * source->Width + region.X0,
                           out.Row(static_cast<int32_t>(y - region.Y0), 0, out.Width).data());
            if (any) changed.store(true, std::memory_order_relaxed);
        },
        RowsPerTask(region.Width(), 4));
    return changed.load();
}

}  // namespace

bool FilterMaskedInto(const Layer& layer, std::span<const uint8_t> mask, const Filter& filter, PixelRect region,
                      RgbaView out, const MaskRuns* runs) {
    return FilterThenRows(layer, mask, filter, region, out, runs, [&](int32_t y, size_t first, uint8_t* row) {
        const uint8_t* own = layer.Pixels.data() + 4 * first;
        return runs ? SelectRuns(own, row, runs->Row(y), row, region.X0, out.Width)
                    : Select(own, row, mask.data() + first, row, out.Width);
    });
}

bool FilterMaskedExchanging(Layer& layer, std::span<const uint8_t> mask, const Filter& filter, PixelRect region,
                            RgbaView kept, const MaskRuns* runs) {
    // A layer whose buffer is shared would copy it at the first write, even
    // for a result that changes nothing: the result is compared first there.
    if (layer.Pixels.IsShared()) {
        if (!FilterMaskedInto(std::as_const(layer), mask, filter, region, kept, runs)) return false;
        LayerOps::SwapSubrect(layer.Pixels, kept.Pixels, region, layer.Width);
        layer.Dirty = true;
        return true;
    }
    const auto exchange = ActiveSimdLevel() == SimdLevel::Avx2 ? &ExchangeBytesAvx2 : &ExchangeBytesBaseline;
    // Not shared (checked above), so taking the pointer copies nothing; the
    // filter reads the same bytes through the layer.
    uint8_t* const pixels = layer.Pixels.data();
    const bool changed = FilterThenRows(
        std::as_const(layer), mask, filter, region, kept, runs, [&](int32_t y, size_t first, uint8_t* row) {
            uint8_t* own = pixels + 4 * first;
            return runs ? ExchangeRuns(own, row, runs->Row(y), region.X0, kept.Width, exchange)
                        : Select(own, row, mask.data() + first, own, kept.Width, row);
        });
    if (changed) layer.Dirty = true;
    return changed;
}

bool MapColoursMasked(Layer& layer, std::span<const uint8_t> mask, const std::array<uint8_t, 256>& table,
                      std::optional<PixelRect> selected, const MaskRuns* runs) {
    const std::optional<ConstRgbaView> view = LayerView(layer);
    if (!view || (!runs && mask.size() != static_cast<size_t>(view->Width) * view->Height)) return false;
    const PixelRect area = selected.value_or(view->Bounds()).ClampTo(view->Width, view->Height);
    if (area.IsEmpty()) return false;
    uint8_t* const pixels = layer.Pixels.data();
    const bool changed =
        MapSelectedRows(pixels, pixels, 0, mask, view->Width, area, FilterSupport::ColourTable(table), runs);
    if (changed) layer.Dirty = true;
    return changed;
}

bool MapColoursMaskedInto(const Layer& layer, std::span<const uint8_t> mask, const std::array<uint8_t, 256>& table,
                          PixelRect region, RgbaView out, const MaskRuns* runs) {
    const std::optional<ConstRgbaView> view = LayerView(layer);
    if (!view || (!runs && mask.size() != static_cast<size_t>(view->Width) * view->Height) || region.IsEmpty() ||
        region.ClampTo(view->Width, view->Height) != region || out.Width != region.Width() ||
        out.Height != region.Height())
        return false;
    return MapSelectedRows(layer.Pixels.data(), out.Row(0, 0, out.Width).data(), out.Stride, mask, view->Width, region,
                           FilterSupport::ColourTable(table), runs);
}

bool MapColoursMaskedKeeping(Layer& layer, std::span<const uint8_t> mask, const std::array<uint8_t, 256>& table,
                             PixelRect region, std::span<uint8_t> kept, const MaskRuns* runs) {
    const std::optional<ConstRgbaView> view = LayerView(layer);
    if (!view || (!runs && mask.size() != static_cast<size_t>(view->Width) * view->Height) || region.IsEmpty() ||
        region.ClampTo(view->Width, view->Height) != region ||
        kept.size() != static_cast<size_t>(region.Width()) * region.Height() * 4)
        return false;
    uint8_t* const pixels = layer.Pixels.data();
    const bool changed = MapSelectedRows(pixels, pixels, 0, mask, view->Width, region,
                                         FilterSupport::ColourTable(table), runs, kept.data());
    if (changed) layer.Dirty = true;
    return changed;
}

bool FilterRegions(Layer& layer, std::span<const PixelRect> regions, const Filter& filter) {
    const std::optional<ConstRgbaView> source = LayerView(layer);
    if (!source) return false;
    std::vector<std::vector<uint8_t>> results(regions.size());
    for (size_t i = 0; i < regions.size(); ++i) {
        const PixelRect& region = regions[i];
        if (region.IsEmpty()) continue;
        const int32_t w = static_cast<int32_t>(region.Width()), h = static_cast<int32_t>(region.Height());
        results[i].resize(static_cast<size_t>(w) * h * 4);
        filter(*source, region, *RgbaView::Tight(results[i], w, h));
    }
    bool changed = false;
    for (size_t i = 0; i < regions.size(); ++i) {
        const PixelRect& region = regions[i];
        const size_t rowBytes = static_cast<size_t>(region.Width()) * 4;
        for (int32_t y = region.Y0; y < region.Y1 && rowBytes > 0; ++y) {
            uint8_t* row = layer.Pixels.data() + (static_cast<size_t>(y) * source->Width + region.X0) * 4;
            const uint8_t* result = results[i].data() + static_cast<size_t>(y - region.Y0) * rowBytes;
            if (std::memcmp(row, result, rowBytes) == 0) continue;
            std::memcpy(row, result, rowBytes);
            changed = true;
        }
    }
    if (changed) layer.Dirty = true;
    return changed;
}

}  // namespace zamo::RegionFilters
