#include "filter/FilterSupport.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "core/Errors.h"
#include "core/Simd.h"
#include "document/Layer.h"
#include "filter/RegionFilters.h"

#if ZAMO_HAS_AVX2_BUILD
#include <immintrin.h>
#endif

namespace zamo::FilterSupport {

namespace {

const char* KindName(JsonKind kind) {
    switch (kind) {
        case JsonKind::Null: return "Null";
        case JsonKind::Bool: return "Boolean";
        case JsonKind::Number: return "Number";
        case JsonKind::String: return "String";
        case JsonKind::Array: return "Array";
        case JsonKind::Object: return "Object";
    }
    return "Undefined";
}

}  // namespace

void ThrowWrongKind(const char* wanted, const JsonValue& value) {
    throw InvalidOperationError(std::string("The requested operation requires an element of type '") + wanted +
                                "', but the target element has type '" + KindName(value.Kind()) + "'.");
}

void ThrowBadNumber() { throw FormatError("One of the identified items was in an invalid format."); }

const JsonValue* FindKey(std::string_view key, const JsonValue* parameters) {
    return parameters && parameters->IsObject() ? parameters->FindLast(key) : nullptr;
}

float LenientFloat(std::string_view key, float fallback, const JsonValue* parameters) {
    const JsonValue* v = FindKey(key, parameters);
    if (!v || !v->IsNumber()) return fallback;
    const auto value = v->TryGetFloat();
    if (!value) ThrowBadNumber();
    return *value;
}

bool LenientBool(std::string_view key, bool fallback, const JsonValue* parameters) {
    const JsonValue* v = FindKey(key, parameters);
    return v && v->IsBool() ? v->GetBool() : fallback;
}

std::string LenientString(std::string_view key, const std::string& fallback, const JsonValue* parameters) {
    const JsonValue* v = FindKey(key, parameters);
    return v && v->IsString() ? v->GetString() : fallback;
}

int32_t StrictInt32(std::string_view key, int32_t fallback, const JsonValue* parameters) {
    const JsonValue* v = FindKey(key, parameters);
    if (!v) return fallback;
    if (!v->IsNumber()) ThrowWrongKind("Number", *v);
    const auto value = v->TryGetInt32();
    if (!value) ThrowBadNumber();
    return *value;
}

bool StrictBool(std::string_view key, bool fallback, const JsonValue* parameters) {
    const JsonValue* v = FindKey(key, parameters);
    if (!v) return fallback;
    if (!v->IsBool()) ThrowWrongKind("Boolean", *v);
    return v->GetBool();
}

namespace {

static_assert(std::endian::native == std::endian::little);

// Each pixel as one little-endian word, alpha the high byte: the three
// colour bytes looked up and the word written whole. Each kernel comes with
// and without `was` (Keeps): a pass that keeps nothing runs no more code than
// its own, which matters where its code is fetched cold.
template <bool Masked, bool Keeps>
bool LookUpWords(const uint8_t* in, uint8_t* out, uint8_t* was, const uint8_t* mask, size_t count,
                 const std::array<uint8_t, 256>& table) {
    uint32_t changed = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t own;
        std::memcpy(&own, in + 4 * i, 4);
        if constexpr (Keeps) std::memcpy(was + 4 * i, &own, 4);
        uint32_t mapped = uint32_t{table[own & 0xFF]} | uint32_t{table[(own >> 8) & 0xFF]} << 8 |
                          uint32_t{table[(own >> 16) & 0xFF]} << 16 | (own & 0xFF000000u);
        if constexpr (Masked) mapped = mask[i] != 0 ? mapped : own;
        changed |= mapped ^ own;
        std::memcpy(out + 4 * i, &mapped, 4);
    }
    return changed != 0;
}

using Words = uint32_t __attribute__((vector_size(32)));
using MaskBytes = uint8_t __attribute__((vector_size(8)));

// The colour bits `key` (alpha's byte clear) flipped in eight pixels a step,
// where the mask selects them. Unmasked, a byte changed exactly when there
// were pixels and bits to flip, so nothing is tallied, and the pass takes
// four vectors a step: a short run (a small selection's row) is otherwise
// half loop overhead, which a loaded core feels most.
template <bool Masked, bool Keeps>
ZAMO_SIMD_INLINE bool FlipWordsImpl(const uint8_t* in, uint8_t* out, uint8_t* was, const uint8_t* mask, size_t count,
                                    uint32_t key) {
    Words flipped{};
    size_t i = 0;
    // Unmasked, a run of eight pixels or more that does not end on a step
    // ends with its last eight, read before any store and written last: the
    // pixels they share with the steps before get the bytes those gave them,
    // and the run takes no pixel-at-a-time tail.
    [[maybe_unused]] const bool endsOverlapped = !Masked && count >= 8 && count % 8 != 0;
    [[maybe_unused]] Words last{};
    if constexpr (!Masked)
        if (endsOverlapped) std::memcpy(&last, in + 4 * (count - 8), sizeof last);
    if constexpr (!Masked) {
        const Words flip = Words{} + key;
        for (; i + 32 <= count; i += 32) {
            Words a, b, c, d;
            std::memcpy(&a, in + 4 * i, sizeof a);
            std::memcpy(&b, in + 4 * i + 32, sizeof b);
            std::memcpy(&c, in + 4 * i + 64, sizeof c);
            std::memcpy(&d, in + 4 * i + 96, sizeof d);
            if constexpr (Keeps) {
                std::memcpy(was + 4 * i, &a, sizeof a);
                std::memcpy(was + 4 * i + 32, &b, sizeof b);
                std::memcpy(was + 4 * i + 64, &c, sizeof c);
                std::memcpy(was + 4 * i + 96, &d, sizeof d);
            }
            a ^= flip;
            b ^= flip;
            c ^= flip;
            d ^= flip;
            std::memcpy(out + 4 * i, &a, sizeof a);
            std::memcpy(out + 4 * i + 32, &b, sizeof b);
            std::memcpy(out + 4 * i + 64, &c, sizeof c);
            std::memcpy(out + 4 * i + 96, &d, sizeof d);
        }
    }
    for (; i + 8 <= count; i += 8) {
        Words words, flip = Words{} + key;
        std::memcpy(&words, in + 4 * i, sizeof words);
        if constexpr (Keeps) std::memcpy(was + 4 * i, &words, sizeof words);
        if constexpr (Masked) {
            MaskBytes m;
            std::memcpy(&m, mask + i, sizeof m);
            flip &= reinterpret_cast<Words>(__builtin_convertvector(m, Words) != 0);
            flipped |= flip;
        }
        words ^= flip;
        std::memcpy(out + 4 * i, &words, sizeof words);
    }
    if constexpr (!Masked)
        if (endsOverlapped) {
            if constexpr (Keeps) std::memcpy(was + 4 * (count - 8), &last, sizeof last);
            last ^= Words{} + key;
            std::memcpy(out + 4 * (count - 8), &last, sizeof last);
            i = count;
        }
    uint32_t any = 0;
    if constexpr (Masked)
        for (int lane = 0; lane < 8; ++lane) any |= flipped[lane];
    for (; i < count; ++i) {
        uint32_t word;
        std::memcpy(&word, in + 4 * i, 4);
        if constexpr (Keeps) std::memcpy(was + 4 * i, &word, 4);
        const uint32_t flip = !Masked || mask[i] != 0 ? key : 0;
        any |= flip;
        word ^= flip;
        std::memcpy(out + 4 * i, &word, 4);
    }
    if constexpr (!Masked) return count > 0 && key != 0;
    return any != 0;
}

// The flip kernels in the shape of a run's kernel (see ColourRunKernelFor).
#if ZAMO_HAS_AVX2_BUILD
template <bool Masked, bool Keeps>
ZAMO_TARGET_AVX2 bool FlipWordsAvx2(const uint8_t* in, uint8_t* out, uint8_t* was, const uint8_t* mask, size_t count,
                                    const ColourTable& table) {
    return FlipWordsImpl<Masked, Keeps>(in, out, was, mask, count, uint32_t{*table.FlippedBits} * 0x010101u);
}
#endif

template <bool Masked, bool Keeps>
bool FlipWordsBaseline(const uint8_t* in, uint8_t* out, uint8_t* was, const uint8_t* mask, size_t count,
                       const ColourTable& table) {
    return FlipWordsImpl<Masked, Keeps>(in, out, was, mask, count, uint32_t{*table.FlippedBits} * 0x010101u);
}

#if ZAMO_HAS_AVX2_BUILD
// LookUpWords eight pixels a step: each byte looked up in the rows of its
// half of the table (see ColourTable) by shuffles of its low four bits, its
// index lowered by a row's sixteen before each next row, so that the shuffle
// (which gives zero where an index byte's high bit is set) takes the rows up
// to its own; the two halves' results are picked by the byte's high bit, and
// alpha (and, masked, an unselected pixel) is kept.
template <bool Masked, bool Keeps>
ZAMO_TARGET_AVX2 bool LookUpWordsAvx2(const uint8_t* in, uint8_t* out, uint8_t* was, const uint8_t* mask, size_t count,
                                      const ColourTable& table) {
    __m256i rows[16];
    for (int k = 0; k < 16; ++k)
        rows[k] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.ChainedRows.data() + 16 * k)));
    const __m256i step = _mm256_set1_epi8(0x10), high = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    __m256i changed = _mm256_setzero_si256();
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i own = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 4 * i));
        if constexpr (Keeps) _mm256_storeu_si256(reinterpret_cast<__m256i*>(was + 4 * i), own);
        __m256i low = own, up = _mm256_xor_si256(own, high);
        __m256i fromLow = _mm256_setzero_si256(), fromUp = fromLow;
        for (int k = 0; k < 8; ++k) {
            fromLow = _mm256_xor_si256(fromLow, _mm256_shuffle_epi8(rows[k], low));
            fromUp = _mm256_xor_si256(fromUp, _mm256_shuffle_epi8(rows[k + 8], up));
            low = _mm256_sub_epi8(low, step);
            up = _mm256_sub_epi8(up, step);
        }
        __m256i kept = alpha;
        if constexpr (Masked) {
            const __m256i selected = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + i)));
            kept = _mm256_or_si256(kept, _mm256_cmpeq_epi32(selected, _mm256_setzero_si256()));
        }
        const __m256i mapped = _mm256_blendv_epi8(_mm256_blendv_epi8(fromLow, fromUp, own), own, kept);
        changed = _mm256_or_si256(changed, _mm256_xor_si256(mapped, own));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), mapped);
    }
    const bool rest = LookUpWords<Masked, Keeps>(in + 4 * i, out + 4 * i, Keeps ? was + 4 * i : nullptr,
                                                 Masked ? mask + i : nullptr, count - i, table.Bytes);
    return rest || !_mm256_testz_si256(changed, changed);
}
#endif

template <bool Masked, bool Keeps>
bool LookUpWordsBaseline(const uint8_t* in, uint8_t* out, uint8_t* was, const uint8_t* mask, size_t count,
                         const ColourTable& table) {
    return LookUpWords<Masked, Keeps>(in, out, was, mask, count, table.Bytes);
}

ZAMO_SIMD_INLINE Words LoadWords(const uint8_t* at) {
    Words words;
    std::memcpy(&words, at, sizeof words);
    return words;
}

ZAMO_SIMD_INLINE void StoreFlipped(uint8_t* at, Words words, Words flip) {
    words ^= flip;
    std::memcpy(at, &words, sizeof words);
}

// Four vectors (32 pixels), read together before any of them is written.
struct WordBlock {
    Words A, B, C, D;
};

ZAMO_SIMD_INLINE WordBlock LoadBlock(const uint8_t* at) {
    return {LoadWords(at), LoadWords(at + 32), LoadWords(at + 64), LoadWords(at + 96)};
}

ZAMO_SIMD_INLINE void StoreFlippedBlock(uint8_t* at, const WordBlock& block, Words flip) {
    StoreFlipped(at, block.A, flip);
    StoreFlipped(at + 32, block.B, flip);
    StoreFlipped(at + 64, block.C, flip);
    StoreFlipped(at + 96, block.D, flip);
}

// A run of pixels flipped in place. One of 8 to 63 pixels takes as many
// vectors from its back as from its front (one, two or four of each), all
// read before any is written, so that where they overlap they write the
// same bytes: its length costs one guess of three ways rather than a guess
// for each loop of the steps, which a shape's rows, each of its own length,
// make wrong from one row to the next. Longer and shorter runs take the
// steps.
ZAMO_SIMD_INLINE void FlipRun(uint8_t* p, int32_t count, uint32_t key) {
    const Words flip = Words{} + key;
    if (count < 8 || count >= 64) {
        FlipWordsImpl<false, false>(p, p, nullptr, nullptr, static_cast<size_t>(count), key);
    } else if (count < 16) {
        uint8_t* back = p + 4 * (count - 8);
        const Words a = LoadWords(p), z = LoadWords(back);
        StoreFlipped(p, a, flip);
        StoreFlipped(back, z, flip);
    } else if (count < 32) {
        uint8_t* back = p + 4 * (count - 16);
        const Words a = LoadWords(p), b = LoadWords(p + 32), y = LoadWords(back), z = LoadWords(back + 32);
        StoreFlipped(p, a, flip);
        StoreFlipped(p + 32, b, flip);
        StoreFlipped(back, y, flip);
        StoreFlipped(back + 32, z, flip);
    } else {
        uint8_t* back = p + 4 * (count - 32);
        const WordBlock front = LoadBlock(p), last = LoadBlock(back);
        StoreFlippedBlock(p, front, flip);
        StoreFlippedBlock(back, last, flip);
    }
}

// Runs[i] up to Runs[end] of a row flipped within the columns of `rows`,
// `line` the row's pixels from column frameX0.
ZAMO_SIMD_INLINE bool FlipRowRuns(uint8_t* line, const RegionFilters::MaskRuns::Run* all, uint32_t i, uint32_t end,
                                  PixelRect rows, int32_t frameX0, uint32_t key) {
    bool any = false;
    for (; i < end; ++i) {
        const int32_t a = std::max(all[i].first, rows.X0), b = std::min(all[i].second, rows.X1);
        if (a >= b) continue;
        FlipRun(line + 4 * static_cast<size_t>(a - frameX0), b - a, key);
        any = true;
    }
    return any;
}

// A rectangle's rows flipped in place, `row` its first row's first pixel.
// Narrower than 64 pixels a row is one run (see FlipRun); from 64 across,
// each row's last 32 pixels are read as four vectors before any of its
// stores, the steps of 32 before them cover the rest (overlapping those where
// the width is not a whole number of steps, with the same bytes), and every
// row takes the same number of steps: a row costs its vectors and one loop
// whose length the processor learns from the first rows, where the steps of a
// run of any length cost twice the instructions and a guess at each end.
ZAMO_SIMD_INLINE void FlipRectangleRows(uint8_t* row, size_t stride, int32_t width, int32_t height, uint32_t key) {
    if (width < 64) {
        for (int32_t y = 0; y < height; ++y, row += stride) FlipRun(row, width, key);
        return;
    }
    const Words flip = Words{} + key;
    const size_t steps = static_cast<size_t>(width - 1) / 32, backAt = 4 * static_cast<size_t>(width - 32);
    for (int32_t y = 0; y < height; ++y, row += stride) {
        uint8_t* back = row + backAt;
        const WordBlock last = LoadBlock(back);
        uint8_t* p = row;
        for (size_t k = 0; k < steps; ++k, p += 128) StoreFlippedBlock(p, LoadBlock(p), flip);
        StoreFlippedBlock(back, last, flip);
    }
}

// FlipColourRuns' rows, the flip of each run inlined. A row whose place is
// read from memory behind the stores of the rows before it (whose addresses
// the processor cannot yet tell from its own) waits on them, which made a
// small selection's pass take about twice a pass without them: a rectangle
// (one run a row, across the bounds) is flipped from registers alone, and
// eight rows of one run each (an ellipse's, most of a lasso's) have their
// runs read as two vectors before any of the eight is flipped.
ZAMO_SIMD_INLINE bool FlipRunRowsImpl(uint8_t* pixels, size_t stride, PixelRect frame, PixelRect rect,
                                      const RegionFilters::MaskRuns& runs, uint32_t key) {
    const PixelRect rows = runs.Bounds.Intersect(rect);
    if (rows.IsEmpty()) return false;
    uint8_t* row = pixels + static_cast<size_t>(rows.Y0 - frame.Y0) * stride;
    if (runs.Filled) {
        FlipRectangleRows(row + 4 * static_cast<size_t>(rows.X0 - frame.X0), stride, rows.Width(), rows.Height(), key);
        return true;
    }
    // Held in locals: a store of pixel bytes may alias anything, so members
    // read through `runs` would be read again after each run.
    const uint32_t* starts = runs.RowStarts.data() + (rows.Y0 - runs.Bounds.Y0);
    const RegionFilters::MaskRuns::Run* all = runs.Runs.data();
    bool any = false;
    using Ints = int32_t __attribute__((vector_size(32)));
    int32_t y = rows.Y0;
    for (; y + 8 <= rows.Y1; y += 8, starts += 8) {
        Ints from, to;
        std::memcpy(&from, starts, sizeof from);
        std::memcpy(&to, starts + 1, sizeof to);
        const Ints single = (to - from) == 1;
        uint64_t each[4];
        std::memcpy(each, &single, sizeof each);
        if ((each[0] & each[1] & each[2] & each[3]) != ~uint64_t{0}) {
            for (int k = 0; k < 8; ++k, row += stride)
                any |= FlipRowRuns(row, all, starts[k], starts[k + 1], rows, frame.X0, key);
            continue;
        }
        // One run a row: the eight lie one after another.
        Ints lo, hi;
        std::memcpy(&lo, all + starts[0], sizeof lo);
        std::memcpy(&hi, all + starts[0] + 4, sizeof hi);
        Ints first = __builtin_shufflevector(lo, hi, 0, 2, 4, 6, 8, 10, 12, 14);
        Ints end = __builtin_shufflevector(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15);
        const Ints left = Ints{} + rows.X0, right = Ints{} + rows.X1;
        first = first > left ? first : left;
        end = end < right ? end : right;
        // Each row's place within it taken here too, so that no row's
        // address waits on anything read after the flips before it.
        const Ints count = end - first, at = first - frame.X0;
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k, row += stride) {
            if (count[k] <= 0) continue;
            uint8_t* line = row + 4 * static_cast<ptrdiff_t>(at[k]);
            FlipRun(line, count[k], key);
            any = true;
        }
    }
    for (; y < rows.Y1; ++y, ++starts, row += stride)
        any |= FlipRowRuns(row, all, starts[0], starts[1], rows, frame.X0, key);
    return any;
}

#if ZAMO_HAS_AVX2_BUILD
ZAMO_TARGET_AVX2 bool FlipRunRowsAvx2(uint8_t* pixels, size_t stride, PixelRect frame, PixelRect rect,
                                      const RegionFilters::MaskRuns& runs, uint32_t key) {
    return FlipRunRowsImpl(pixels, stride, frame, rect, runs, key);
}
#endif

bool FlipRunRowsBaseline(uint8_t* pixels, size_t stride, PixelRect frame, PixelRect rect,
                         const RegionFilters::MaskRuns& runs, uint32_t key) {
    return FlipRunRowsImpl(pixels, stride, frame, rect, runs, key);
}

template <bool Masked, bool Keeps>
ColourRunKernel KernelFor(const ColourTable& table, [[maybe_unused]] bool avx2) {
#if ZAMO_HAS_AVX2_BUILD
    if (avx2) return table.FlippedBits ? FlipWordsAvx2<Masked, Keeps> : LookUpWordsAvx2<Masked, Keeps>;
#endif
    return table.FlippedBits ? FlipWordsBaseline<Masked, Keeps> : LookUpWordsBaseline<Masked, Keeps>;
}

}  // namespace

std::optional<uint8_t> FlippedBits(const std::array<uint8_t, 256>& bytes) {
    // Sixteen entries a step against their indices, every step taken without
    // an early way out: it comes before each pass over a selection.
    using Sixteen = uint8_t __attribute__((vector_size(16)));
    Sixteen indices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, differs{};
    const Sixteen flip = Sixteen{} + bytes[0];
    for (size_t v = 0; v < 256; v += 16, indices += 16) {
        Sixteen entries;
        std::memcpy(&entries, bytes.data() + v, sizeof entries);
        differs |= entries ^ indices ^ flip;
    }
    uint64_t halves[2];
    std::memcpy(halves, &differs, sizeof halves);
    if ((halves[0] | halves[1]) != 0) return std::nullopt;
    return bytes[0];
}

ColourTable::ColourTable(const std::array<uint8_t, 256>& bytes)
    : Bytes(bytes), FlippedBits(FilterSupport::FlippedBits(bytes)) {
    // Flipped whole: the rows are not looked up.
    if (FlippedBits) return;
    for (int v = 0; v < 256; ++v) ChainedRows[v] = static_cast<uint8_t>(bytes[v] ^ (v % 128 < 16 ? 0 : bytes[v - 16]));
}

ColourRunKernel ColourRunKernelFor(const ColourTable& table, bool masked, bool keeps) {
#if ZAMO_HAS_AVX2_BUILD
    const bool avx2 = ActiveSimdLevel() == SimdLevel::Avx2;
#else
    const bool avx2 = false;
#endif
    if (masked) return keeps ? KernelFor<true, true>(table, avx2) : KernelFor<true, false>(table, avx2);
    return keeps ? KernelFor<false, true>(table, avx2) : KernelFor<false, false>(table, avx2);
}

bool FlipColourRuns(uint8_t* pixels, size_t stride, PixelRect frame, PixelRect rect,
                    const RegionFilters::MaskRuns& runs, uint8_t bits) {
    const PixelRect within = rect.Intersect(frame);
    if (within.IsEmpty() || bits == 0) return false;
    const uint32_t key = uint32_t{bits} * 0x010101u;
#if ZAMO_HAS_AVX2_BUILD
    if (ActiveSimdLevel() == SimdLevel::Avx2) return FlipRunRowsAvx2(pixels, stride, frame, within, runs, key);
#endif
    return FlipRunRowsBaseline(pixels, stride, frame, within, runs, key);
}

bool MapColourRun(const uint8_t* in, uint8_t* out, size_t count, const ColourTable& table, uint8_t* was) {
    return ColourRunKernelFor(table, false, was != nullptr)(in, out, was, nullptr, count, table);
}

bool MapSelectedColourRun(const uint8_t* in, uint8_t* out, const uint8_t* mask, size_t count, const ColourTable& table,
                          uint8_t* was) {
    return ColourRunKernelFor(table, true, was != nullptr)(in, out, was, mask, count, table);
}

void MapColours(Layer& layer, const std::array<uint8_t, 256>& table) {
    uint8_t* const px = layer.Pixels.data();
    const int64_t count = std::min<int64_t>(static_cast<int64_t>(layer.Width) * layer.Height,
                                            static_cast<int64_t>(layer.Pixels.size() / 4));
    const ColourTable prepared(table);
    ParallelFor(
        0, count,
        [px, &prepared](int64_t begin, int64_t end) {
            MapColourRun(px + 4 * begin, px + 4 * begin, static_cast<size_t>(end - begin), prepared);
        },
        4096);
}

}  // namespace zamo::FilterSupport
