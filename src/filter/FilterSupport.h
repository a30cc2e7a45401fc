#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "core/Json.h"
#include "core/Parallel.h"
#include "document/PixelRect.h"

// Helpers the filter families share: the JSON reader's errors for parameter
// values, and the parallel loop over rows.
namespace zamo {
class Layer;
namespace RegionFilters {
struct MaskRuns;
}
}  // namespace zamo

namespace zamo::FilterSupport {

// A present parameter of the wrong JSON kind.
[[noreturn]] void ThrowWrongKind(const char* wanted, const JsonValue& value);
// A number the parameter's type cannot hold.
[[noreturn]] void ThrowBadNumber();

// The lenient readers of the adjustment families: a key counts only when the
// parameters are an object holding it with the right kind, else the default;
// a number beyond single precision fails with a format error.
const JsonValue* FindKey(std::string_view key, const JsonValue* parameters);
float LenientFloat(std::string_view key, float fallback, const JsonValue* parameters);
bool LenientBool(std::string_view key, bool fallback, const JsonValue* parameters);
std::string LenientString(std::string_view key, const std::string& fallback, const JsonValue* parameters);

// The seeded filters' uniform float in [0, 1): the top 24 bits of one
// Mersenne-twister draw, the same on every standard library (unlike the
// standard distributions).
inline float UniformFloat(std::mt19937& random) { return static_cast<float>(random() >> 8) * (1.0f / 16777216.0f); }

// A uniform integer in 0 .. bound - 1 from one 32-bit draw, by multiply and
// shift: the same on every standard library.
inline uint32_t BelowFromDraw(uint32_t draw, uint32_t bound) {
    return static_cast<uint32_t>((uint64_t{draw} * bound) >> 32);
}
inline uint32_t UniformBelow(std::mt19937& random, uint32_t bound) { return BelowFromDraw(random(), bound); }

// The strict readers: a present key of the wrong kind fails, and so does a
// number the type cannot hold exactly (a fraction or exponent for an integer).
int32_t StrictInt32(std::string_view key, int32_t fallback, const JsonValue* parameters);
bool StrictBool(std::string_view key, bool fallback, const JsonValue* parameters);

// One parallel loop over rows; each call of perRow(y) writes only its own row.
template <typename PerRow>
void ForEachRow(int64_t height, PerRow perRow) {
    ParallelFor(0, height, [&](int64_t begin, int64_t end) {
        for (int64_t y = begin; y < end; ++y) perRow(static_cast<int32_t>(y));
    });
}

// Maps the colour bytes of every pixel (not its alpha) through the table, in
// parallel: a colour operation of one channel value at a time costs its 256
// values once rather than once per pixel.
void MapColours(Layer& layer, const std::array<uint8_t, 256>& table);

// Flips the colour bits `bits` (alpha's byte kept) of the pixels the runs
// choose within `rect`, in place: `pixels` holds the pixels of `frame` (the
// runs' own coordinates), its rows `stride` bytes apart, and only the part of
// rect inside frame is flipped. A table of flipped bits (see ColourTable)
// maps them alike; this one pass over the runs is what a self-inverse edit
// of a selection runs for each apply, undo and redo. Returns whether a byte
// changed.
bool FlipColourRuns(uint8_t* pixels, size_t stride, PixelRect frame, PixelRect rect,
                    const RegionFilters::MaskRuns& runs, uint8_t bits);

// A table of colour bytes ready for the runs below: when every entry is its
// index with the same bits flipped (invert flips all eight, the identity
// none), a run flips those bits of whole vectors of pixels rather than
// looking each byte up. Any other table is looked up a vector of bytes at a
// time where the processor shuffles bytes (AVX2) from its sixteen rows of
// sixteen entries, each row of a half of the table (indices below 128, and
// from 128) kept as the exclusive or of its entries and those of the row
// before it in that half: a byte's lookups in its half's rows up to its own
// (those whose index the shuffle takes) then give its own entry by exclusive or.
// The bits every entry of the table flips of its index, when it flips the
// same ones of each (0xFF for invert, 0 for the identity); none otherwise.
std::optional<uint8_t> FlippedBits(const std::array<uint8_t, 256>& bytes);

struct ColourTable {
    explicit ColourTable(const std::array<uint8_t, 256>& bytes);
    std::array<uint8_t, 256> Bytes;
    std::optional<uint8_t> FlippedBits;
    std::array<uint8_t, 256> ChainedRows;  // left unset for a table of flipped bits
};

// Maps `count` pixels from `in` into `out` (the same pixels, or as many
// others that do not overlap them); returns whether a byte changed. With a
// mask (a byte per pixel), only the pixels whose byte is not zero are mapped
// and the others are copied as they are. `was`, when given (apart from both),
// takes the pixels of `in` as they were, in the same pass.
bool MapColourRun(const uint8_t* in, uint8_t* out, size_t count, const ColourTable& table, uint8_t* was = nullptr);
bool MapSelectedColourRun(const uint8_t* in, uint8_t* out, const uint8_t* mask, size_t count, const ColourTable& table,
                          uint8_t* was = nullptr);

// The kernel the two above run for a table, with a mask or not, keeping or
// not, at the active SIMD level: a pass over many short runs chooses it once.
// It takes the arguments above (`mask` null unmasked, `was` null not keeping).
using ColourRunKernel = bool (*)(const uint8_t* in, uint8_t* out, uint8_t* was, const uint8_t* mask, size_t count,
                                 const ColourTable& table);
ColourRunKernel ColourRunKernelFor(const ColourTable& table, bool masked, bool keeps);

}  // namespace zamo::FilterSupport
