#include <algorithm>
#include <array>
#include <cstring>

#include "composite/BlendOps.h"
#include "core/Errors.h"

namespace zamo::BlendOps {

namespace {

// Pixels blended at once against a row of the colour on the stack.
constexpr size_t Piece = 256;

// count pixels of one colour from out, eight a store.
void FillWords(uint8_t* out, uint32_t word, size_t count) {
    using Words = uint32_t __attribute__((vector_size(32)));
    const Words words = Words{} + word;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) std::memcpy(out + 4 * i, &words, sizeof words);
    for (; i < count; ++i) std::memcpy(out + 4 * i, &word, 4);
}

// Each coverage byte's weight, c / 255.
constexpr std::array<float, 256> CoverageWeights = [] {
    std::array<float, 256> weights{};
    for (size_t c = 0; c < weights.size(); ++c) weights[c] = static_cast<float>(c) / 255.0f;
    return weights;
}();

// A colour's pixel at each coverage.
using CoverageTable = std::array<uint32_t, 256>;

// The colour over a transparent pixel at each coverage, made by the row
// kernel itself so that both ways give the same bytes; a thread keeps the
// tables of the last few colours (text alternates its fill and stroke).
const CoverageTable& OverClearTable(uint32_t word) {
    struct Table {
        uint32_t Color = 0;
        bool Made = false;
        CoverageTable Pixels;
    };
    thread_local std::array<Table, 4> tables;
    thread_local size_t next = 0;
    for (const Table& table : tables)
        if (table.Made && table.Color == word) return table.Pixels;
    Table& table = tables[next++ % tables.size()];
    CoverageTable source;
    source.fill(word);
    table.Pixels.fill(0);
    BlendRowSkippingTransparent({reinterpret_cast<uint8_t*>(table.Pixels.data()), sizeof table.Pixels},
                                {reinterpret_cast<const uint8_t*>(source.data()), sizeof source}, BlendMode::Normal,
                                nullptr, 1.0f, CoverageWeights);
    table.Color = word;
    table.Made = true;
    return table.Pixels;
}

// Readies a piece of a covered run for the row kernel: a transparent pixel
// takes the colour at its coverage from the table (most of a glyph lands on
// nothing), and it and every pixel of no coverage get a transparent source,
// which the kernel leaves as it is; the others get the colour at their
// coverage's weight. False, with nothing readied, when no pixel is left to
// blend.
bool ReadyCoveredPiece(uint8_t* row, const uint8_t* cover, size_t count, uint32_t word, const CoverageTable& overClear,
                       uint32_t* source, float* weights) {
    size_t i = 0;
    for (; i < count; ++i) {
        if (cover[i] == 0) continue;
        if (row[i * 4 + 3] != 0) break;
        std::memcpy(row + i * 4, &overClear[cover[i]], 4);
    }
    if (i == count) return false;
    std::fill_n(source, i, 0u);
    std::fill_n(weights, i, 0.0f);
    for (; i < count; ++i) {
        const uint8_t c = cover[i];
        bool blend = false;
        if (c != 0) {
            if (row[i * 4 + 3] == 0)
                std::memcpy(row + i * 4, &overClear[c], 4);
            else
                blend = true;
        }
        source[i] = blend ? word : 0;
        weights[i] = blend ? CoverageWeights[c] : 0.0f;
    }
    return true;
}

const uint8_t* Bytes(const uint32_t* words) { return reinterpret_cast<const uint8_t*>(words); }

// A colour without alpha still clears transparent pixels, which the row
// kernel would skip; cover is null for full coverage.
void BlendWithoutAlpha(uint8_t* out, const uint8_t* cover, size_t pixels, std::span<const uint8_t, 4> color) {
    for (size_t i = 0; i < pixels; ++i) {
        if (cover && cover[i] == 0) continue;
        BlendPixelsInto({out + 4 * i, 4}, color, BlendMode::Normal, nullptr, cover ? CoverageWeights[cover[i]] : 1.0f,
                        {out + 4 * i, 4});
    }
}

void BlendCoveredRow(uint8_t* out, const uint8_t* cover, size_t pixels, uint32_t word, const CoverageTable& overClear) {
    std::array<uint32_t, Piece> source;
    std::array<float, Piece> weights;
    for (size_t done = 0; done < pixels; done += Piece) {
        const size_t count = std::min(pixels - done, Piece);
        if (ReadyCoveredPiece(out + done * 4, cover + done, count, word, overClear, source.data(), weights.data()))
            BlendRowSkippingTransparent({out + done * 4, count * 4}, {Bytes(source.data()), count * 4},
                                        BlendMode::Normal, nullptr, 1.0f, std::span(weights).first(count));
    }
}

}  // namespace

void BlendColorRun(std::span<uint8_t> destination, std::span<const uint8_t, 4> color) {
    const size_t pixels = destination.size() / 4;
    uint8_t* const out = destination.data();
    if (color[3] == 0) {
        BlendWithoutAlpha(out, nullptr, pixels, color);
        return;
    }
    uint32_t word;
    std::memcpy(&word, color.data(), 4);
    if (color[3] == 255) {
        FillWords(out, word, pixels);
        return;
    }
    std::array<uint32_t, Piece> source;
    source.fill(word);
    for (size_t done = 0; done < pixels; done += Piece) {
        const size_t count = std::min(pixels - done, Piece);
        BlendRowSkippingTransparent(destination.subspan(done * 4, count * 4), {Bytes(source.data()), count * 4},
                                    BlendMode::Normal, nullptr, 1.0f);
    }
}

void BlendColorRows(std::span<uint8_t> destination, size_t destinationStride, std::span<const uint8_t> coverage,
                    size_t coverageStride, size_t width, size_t rows, std::span<const uint8_t, 4> color) {
    if (rows == 0 || width == 0) return;
    // In 64 bits: the last row's end, checked before anything is written.
    const uint64_t lastDestination = uint64_t{destinationStride} * (rows - 1) + uint64_t{width} * 4;
    const uint64_t lastCoverage = uint64_t{coverageStride} * (rows - 1) + width;
    if (lastDestination > destination.size() || lastCoverage > coverage.size())
        throw ArgumentError("The destination and the coverage must hold every row.");
    uint32_t word;
    std::memcpy(&word, color.data(), 4);
    const CoverageTable* overClear = color[3] == 0 ? nullptr : &OverClearTable(word);
    for (size_t y = 0; y < rows; ++y) {
        uint8_t* out = destination.data() + y * destinationStride;
        const uint8_t* cover = coverage.data() + y * coverageStride;
        if (overClear)
            BlendCoveredRow(out, cover, width, word, *overClear);
        else
            BlendWithoutAlpha(out, cover, width, color);
    }
}

}  // namespace zamo::BlendOps
