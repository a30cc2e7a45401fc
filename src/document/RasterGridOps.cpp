/*
 * Resizes, turns, flips and shifts pixel grids, writing destination rows in parallel. The public
 * kernels first pass their buffers through CheckedGridBytes, which lets the row loops index
 * without bounds checks of their own. Resampling works out one table of sample positions per axis
 * up front, which the row tasks then only read. Turning and flipping reduce each kind to a start
 * offset and two steps, walked in tiles; shifting clips to the overlap and copies one run of bytes
 * per row. A task writes only its own destination rows, so the result does not depend on how the
 * rows are divided.
 */
#include "document/RasterGridOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Errors.h"
#include "core/LargeBuffer.h"
#include "core/Numerics.h"
#include "core/Parallel.h"
#include "core/Simd.h"

namespace zamo::RasterGridOps {
namespace {

// Rows per task: enough bytes that a task is worth starting.
int64_t RowGrain(uint64_t rowBytes) {
    // A 1000-pixel RGBA row has 4000 bytes, giving 65536 / 4000 = 16 rows per task. Rows longer
    // than 64 KiB get a task each, and the inner max keeps a row of zero bytes from dividing by
    // zero.
    constexpr uint64_t taskBytes = 65536;
    return static_cast<int64_t>(std::max<uint64_t>(1, taskBytes / std::max<uint64_t>(rowBytes, 1)));
}

// Returns the bytes the grid takes up, which may be fewer than the buffer holds: a larger buffer
// is accepted. A grid of zero width or height passes with 0 bytes, so callers deal with empty
// grids themselves. The name is the argument the error reports.
uint64_t CheckedGridBytes(uint64_t width, uint64_t height, uint32_t channels, size_t available, const char* name) {
    if (channels == 0) throw ArgumentError("A grid needs at least one byte per pixel.", "channels");
    const std::optional<uint64_t> bytes = GridBytes(width, height, channels);
    if (!bytes || *bytes > available) throw ArgumentError("The buffer is smaller than its grid.", name);
    return *bytes;
}

// Where each destination column or row samples the source: the two
// neighbours (edges repeated) and the weight of the second, as the
// single-precision pixel-centre mapping gives them.
struct Taps {
    std::vector<uint32_t> First;
    std::vector<uint32_t> Second;
    std::vector<float> Weight;
};

// Maps the centre of a destination pixel into source index space, where whole numbers are source
// pixel centres. Going from 2 pixels to 4, index 0 gives 0.5 * 2 / 4 - 0.5 = -0.25 and index 3
// gives 1.25, so results can lie outside the source and need clamping. The destination size must
// not be 0.
float SourcePosition(uint32_t index, uint32_t sourceSize, uint32_t destinationSize) {
    return ((static_cast<float>(index) + 0.5f) * static_cast<float>(sourceSize)) / static_cast<float>(destinationSize) -
           0.5f;
}

// Needs a size of at least 1, or the clamp bounds would cross; Resample returns early for empty
// grids. The 64-bit comparison keeps sizes above INT32_MAX intact.
uint32_t ClampIndex(int32_t index, uint32_t size) {
    return static_cast<uint32_t>(std::clamp<int64_t>(index, 0, int64_t{size} - 1));
}

// Going from 2 pixels to 4, destination 0 sits at -0.25: the floor is -1 and the weight 0.75, and
// both neighbours clamp to source 0, so the blend yields that pixel whatever the weight.
// Destination 1 sits at 0.25 and takes 0.75 of source 0 and 0.25 of source 1.
Taps BilinearTaps(uint32_t sourceSize, uint32_t destinationSize) {
    Taps taps;
    taps.First.resize(destinationSize);
    taps.Second.resize(destinationSize);
    taps.Weight.resize(destinationSize);
    for (uint32_t i = 0; i < destinationSize; ++i) {
        const float position = SourcePosition(i, sourceSize, destinationSize);
        const int32_t first = SaturatingCast<int32_t>(std::floor(position));
        // The weight is taken before clamping, so the edges repeat.
        taps.Weight[i] = position - static_cast<float>(first);
        taps.First[i] = ClampIndex(first, sourceSize);
        // Adding 1 to a saturated INT32_MAX would overflow a signed integer.
        taps.Second[i] = ClampIndex(first == INT32_MAX ? first : first + 1, sourceSize);
    }
    return taps;
}

// Halving 4 pixels to 2 gives positions 0.5 and 2.5; ties go to even, so sources 0 and 2 are
// taken.
std::vector<uint32_t> NearestTaps(uint32_t sourceSize, uint32_t destinationSize) {
    std::vector<uint32_t> taps(destinationSize);
    for (uint32_t i = 0; i < destinationSize; ++i)
        taps[i] = ClampIndex(SaturatingCast<int32_t>(RoundHalfEven(SourcePosition(i, sourceSize, destinationSize))),
                             sourceSize);
    return taps;
}

// Runs row(i, out) for every destination row i, out pointing at its first
// byte, rows in parallel.
template <typename Row>
void ForEachRow(MutableGrid destination, uint32_t channels, Row&& row) {
    // The row callback runs on several threads at once, so it may write only the row it is given
    // and must treat what it captures as read-only.
    const uint64_t rowBytes = uint64_t{destination.Width} * channels;
    ParallelFor(
        0, destination.Height,
        [&](int64_t begin, int64_t end) {
            for (int64_t i = begin; i < end; ++i)
                row(static_cast<size_t>(i), destination.Bytes.data() + static_cast<uint64_t>(i) * rowBytes);
        },
        RowGrain(rowBytes));
}

// Two four-channel pixels in one register of eight lanes.
using Octet = float __attribute__((vector_size(32)));
using OctetInts = int32_t __attribute__((vector_size(32)));
using OctetWords = uint32_t __attribute__((vector_size(32)));

// Lanes 0 to 3 get the channels of the first pixel and lanes 4 to 7 those of the second, in memory
// order on a little-endian processor. The copies through memcpy allow pixels at unaligned
// addresses. After masking, each lane is 0 to 255, so reading it as signed changes nothing.
[[gnu::always_inline]] inline Octet LoadPair(const uint8_t* first, const uint8_t* second) {
    uint32_t a, b;
    std::memcpy(&a, first, 4);
    std::memcpy(&b, second, 4);
    const OctetWords shifts{0, 8, 16, 24, 0, 8, 16, 24};
    const OctetWords words{a, a, a, a, b, b, b, b};
    return __builtin_convertvector(reinterpret_cast<OctetInts>((words >> shifts) & 0xFFu), Octet);
}

// Destination pixels [0, width) of one row of four-channel pixels, two at a
// time: each lane takes the operations of the per-channel loop in
// ResampleBilinear in its order, and rounds as RoundToByte does, so the bytes
// are the same. Inlined into a baseline and a 256-bit copy.
[[gnu::always_inline]] inline void BilinearQuadRowBody(const uint32_t* first, const uint32_t* second,
                                                       const float* weight, const uint8_t* top, const uint8_t* bottom,
                                                       float fy, uint8_t* out, uint32_t width) {
    // The shift is 2 to the 23rd, from where neighbouring floats are 1 apart. Adding it to a value
    // of 0 to 255 rounds away the fraction, ties to even, and subtracting it leaves the whole
    // number: 2.5 becomes 2 and 3.5 becomes 4. This needs the default rounding mode and arithmetic
    // the compiler does not reorder, so fast-math options would break it.
    const Octet zero{}, top255 = Octet{} + 255.0f, shift = Octet{} + 8388608.0f;
    const Octet wy = Octet{} + fy, wy1 = Octet{} + (1 - fy);
    uint32_t j = 0;
    for (; j + 2 <= width; j += 2) {
        const uint64_t a0 = uint64_t{first[j]} * 4, a1 = uint64_t{second[j]} * 4;
        const uint64_t b0 = uint64_t{first[j + 1]} * 4, b1 = uint64_t{second[j + 1]} * 4;
        const float fa = weight[j], fb = weight[j + 1];
        const Octet fx{fa, fa, fa, fa, fb, fb, fb, fb};
        const Octet fx1{1 - fa, 1 - fa, 1 - fa, 1 - fa, 1 - fb, 1 - fb, 1 - fb, 1 - fb};
        const Octet upper = LoadPair(top + a0, top + b0) * fx1 + LoadPair(top + a1, top + b1) * fx;
        const Octet lower = LoadPair(bottom + a0, bottom + b0) * fx1 + LoadPair(bottom + a1, bottom + b1) * fx;
        const Octet v = upper * wy1 + lower * wy;
        // Clamping comes before rounding so that the lanes fit a byte when narrowed.
        const Octet clamped = v > zero ? (v < top255 ? v : top255) : zero;
        const OctetInts bytes = __builtin_convertvector((clamped + shift) - shift, OctetInts);
        uint8_t packed[8];
        for (int c = 0; c < 8; ++c) packed[c] = static_cast<uint8_t>(bytes[c]);
        std::memcpy(out + uint64_t{j} * 4, packed, sizeof packed);
    }
    // Handles the last pixel of an odd width, where a pair would read and write past the row.
    for (; j < width; ++j) {
        const uint64_t x0 = uint64_t{first[j]} * 4, x1 = uint64_t{second[j]} * 4;
        const float fx = weight[j];
        for (uint32_t c = 0; c < 4; ++c) {
            const float upper = static_cast<float>(top[x0 + c]) * (1 - fx) + static_cast<float>(top[x1 + c]) * fx;
            const float lower = static_cast<float>(bottom[x0 + c]) * (1 - fx) + static_cast<float>(bottom[x1 + c]) * fx;
            out[uint64_t{j} * 4 + c] = RoundToByte(upper * (1 - fy) + lower * fy);
        }
    }
}

using BilinearQuadRow = void (*)(const uint32_t*, const uint32_t*, const float*, const uint8_t*, const uint8_t*, float,
                                 uint8_t*, uint32_t);

void BilinearQuadRowBaseline(const uint32_t* first, const uint32_t* second, const float* weight, const uint8_t* top,
                             const uint8_t* bottom, float fy, uint8_t* out, uint32_t width) {
    BilinearQuadRowBody(first, second, weight, top, bottom, fy, out, width);
}

// Only for processors with AVX2; BilinearQuadRowOfThisProcessor makes that choice. Enabling FMA
// here as well could let the compiler fuse multiplications with additions, which rounds
// differently and could make the bytes differ from the baseline.
[[gnu::target("avx2")]] void BilinearQuadRowWide(const uint32_t* first, const uint32_t* second, const float* weight,
                                                 const uint8_t* top, const uint8_t* bottom, float fy, uint8_t* out,
                                                 uint32_t width) {
    BilinearQuadRowBody(first, second, weight, top, bottom, fy, out, width);
}

BilinearQuadRow BilinearQuadRowOfThisProcessor() {
    return ActiveSimdLevel() == SimdLevel::Avx2 ? &BilinearQuadRowWide : &BilinearQuadRowBaseline;
}

void ResampleBilinear(ConstGrid source, MutableGrid destination, uint32_t channels) {
    const Taps columns = BilinearTaps(source.Width, destination.Width);
    const Taps rows = BilinearTaps(source.Height, destination.Height);
    const uint64_t sourceRow = uint64_t{source.Width} * channels;
    // Chosen once per call, so every row of an image goes through the same variant.
    const BilinearQuadRow quadRow = BilinearQuadRowOfThisProcessor();
    ForEachRow(destination, channels, [&](size_t i, uint8_t* out) {
        const uint8_t* top = source.Bytes.data() + rows.First[i] * sourceRow;
        const uint8_t* bottom = source.Bytes.data() + rows.Second[i] * sourceRow;
        const float fy = rows.Weight[i];
        if (channels == 4) {
            quadRow(columns.First.data(), columns.Second.data(), columns.Weight.data(), top, bottom, fy, out,
                    destination.Width);
            return;
        }
        // Other channel counts take this scalar loop. Its order of operations is the reference for
        // BilinearQuadRowBody, so a change to either must be made in both.
        for (uint32_t j = 0; j < destination.Width; ++j) {
            const uint64_t x0 = uint64_t{columns.First[j]} * channels;
            const uint64_t x1 = uint64_t{columns.Second[j]} * channels;
            const float fx = columns.Weight[j];
            for (uint32_t c = 0; c < channels; ++c) {
                const float upper = static_cast<float>(top[x0 + c]) * (1 - fx) + static_cast<float>(top[x1 + c]) * fx;
                const float lower =
                    static_cast<float>(bottom[x0 + c]) * (1 - fx) + static_cast<float>(bottom[x1 + c]) * fx;
                out[uint64_t{j} * channels + c] = RoundToByte(upper * (1 - fy) + lower * fy);
            }
        }
    });
}

// Copies whole pixels without blending, so every output pixel occurs in the source.
void ResampleNearest(ConstGrid source, MutableGrid destination, uint32_t channels) {
    const std::vector<uint32_t> columns = NearestTaps(source.Width, destination.Width);
    const std::vector<uint32_t> rows = NearestTaps(source.Height, destination.Height);
    const uint64_t sourceRow = uint64_t{source.Width} * channels;
    ForEachRow(destination, channels, [&](size_t i, uint8_t* out) {
        const uint8_t* row = source.Bytes.data() + rows[i] * sourceRow;
        for (uint32_t j = 0; j < destination.Width; ++j)
            std::memcpy(out + uint64_t{j} * channels, row + uint64_t{columns[j]} * channels, channels);
    });
}

// How the source is walked while the destination is written in order: the
// byte offset of the source pixel for destination pixel (x, y) is
// Base + x * StepX + y * StepY.
struct SourceWalk {
    int64_t Base = 0;
    int64_t StepX = 0;
    int64_t StepY = 0;
};

// Width and height are those of the source, both at least 1. For a 3 x 2 one-byte source with rows
// abc and def, a clockwise turn gives Base 3, StepX -3 and StepY 1: destination row 0 reads
// offsets 3 and 0 (d, a), row 1 reads 4 and 1 (e, b), row 2 reads 5 and 2 (f, c).
SourceWalk WalkFor(DocumentTransform kind, int64_t width, int64_t height, int64_t channels) {
    const int64_t row = width * channels;
    const int64_t lastRow = (height - 1) * row;
    const int64_t lastColumn = (width - 1) * channels;
    switch (kind) {
        case DocumentTransform::Rotate90Clockwise: return {lastRow, -row, channels};
        case DocumentTransform::Rotate90CounterClockwise: return {lastColumn, row, -channels};
        case DocumentTransform::Rotate180: return {lastRow + lastColumn, -channels, -row};
        case DocumentTransform::FlipHorizontal: return {lastColumn, -channels, row};
        case DocumentTransform::FlipVertical: return {lastRow, channels, -row};
    }
    // Any other kind walks the source in its own order, a plain copy.
    return {0, channels, row};
}

// Destination rows [begin, end) in square tiles, so that a quarter turn
// reads each source cache line once per tile rather than once per pixel.
template <uint32_t Channels>
void OrientRows(const uint8_t* source, uint8_t* destination, int64_t width, int64_t begin, int64_t end,
                const SourceWalk& walk, uint32_t channels) {
    constexpr int64_t tile = 64;
    // A nonzero template argument fixes the pixel size at compile time, so the small memcpy below
    // can become a plain load and store; 0 selects the run-time count.
    const int64_t size = Channels != 0 ? Channels : channels;
    for (int64_t x0 = 0; x0 < width; x0 += tile) {
        const int64_t x1 = std::min(x0 + tile, width);
        for (int64_t y = begin; y < end; ++y) {
            // Offsets, not pointers: the walk may step past either end after
            // the last pixel of a tile row.
            int64_t in = walk.Base + y * walk.StepY + x0 * walk.StepX;
            // Width here is the destination's, which is the source height for a quarter turn.
            uint8_t* out = destination + (y * width + x0) * size;
            for (int64_t x = x0; x < x1; ++x, in += walk.StepX, out += size)
                std::memcpy(out, source + in, static_cast<size_t>(size));
        }
    }
}

}  // namespace

std::optional<uint64_t> GridBytes(uint64_t width, uint64_t height, uint64_t channels) {
    uint64_t pixels = 0;
    uint64_t bytes = 0;
    // Both products need checking: two full 32-bit sides still fit in 64 bits when multiplied, but
    // four channels on top of that do not.
    if (!CheckedMultiply(width, height, pixels) || !CheckedMultiply(pixels, channels, bytes)) return std::nullopt;
    return bytes;
}

// The buffers must not overlap, as rows are written while other tasks still read the source.
void Resample(ConstGrid source, MutableGrid destination, uint32_t channels, bool bilinear) {
    CheckedGridBytes(source.Width, source.Height, channels, source.Bytes.size(), "source");
    CheckedGridBytes(destination.Width, destination.Height, channels, destination.Bytes.size(), "destination");
    // Comes after both checks, so a short buffer throws even when the other grid is empty. The tap
    // functions rely on sizes above 0.
    if (source.Width == 0 || source.Height == 0 || destination.Width == 0 || destination.Height == 0) return;
    if (bilinear)
        ResampleBilinear(source, destination, channels);
    else
        ResampleNearest(source, destination, channels);
}

std::vector<uint8_t> Orient(ConstGrid source, uint32_t channels, DocumentTransform kind) {
    const uint64_t bytes = CheckedGridBytes(source.Width, source.Height, channels, source.Bytes.size(), "source");
    const bool swap = SwapsAxes(kind);
    const uint64_t width = swap ? source.Height : source.Width;
    const uint64_t height = swap ? source.Width : source.Height;
    std::vector<uint8_t> result = NewLargeBuffer(static_cast<size_t>(bytes));
    // An empty grid has to leave here, since WalkFor would compute negative offsets from a width
    // or height of 0.
    if (bytes == 0) return result;
    const SourceWalk walk = WalkFor(kind, source.Width, source.Height, channels);
    const auto rows = [&](int64_t begin, int64_t end) {
        if (channels == 4)
            OrientRows<4>(source.Bytes.data(), result.data(), static_cast<int64_t>(width), begin, end, walk, 4);
        else if (channels == 1)
            OrientRows<1>(source.Bytes.data(), result.data(), static_cast<int64_t>(width), begin, end, walk, 1);
        else
            OrientRows<0>(source.Bytes.data(), result.data(), static_cast<int64_t>(width), begin, end, walk, channels);
    };
    // Whole tiles of rows per task.
    ParallelFor(0, static_cast<int64_t>(height), rows, std::max<int64_t>(64, RowGrain(width * channels)));
    return result;
}

void CopyShifted(ConstGrid source, MutableGrid destination, uint32_t channels, int64_t dx, int64_t dy) {
    CheckedGridBytes(source.Width, source.Height, channels, source.Bytes.size(), "source");
    CheckedGridBytes(destination.Width, destination.Height, channels, destination.Bytes.size(), "destination");
    // The overlap in source coordinates, in 64 bits: shifts may be far
    // larger than either grid.
    const int64_t x0 = std::clamp<int64_t>(-dx, 0, source.Width);
    // With a source 10 wide, a destination 8 wide and dx = -3, x0 is 3 and x1 is min(11, 10) = 10,
    // so seven pixels land in columns 0 to 6. Using x0 as the lower bound makes a shift past the
    // edge an empty range instead of a reversed one: dx = 20 gives 0 and 0.
    const int64_t x1 = std::clamp<int64_t>(int64_t{destination.Width} - dx, x0, source.Width);
    const int64_t y0 = std::clamp<int64_t>(-dy, 0, source.Height);
    const int64_t y1 = std::clamp<int64_t>(int64_t{destination.Height} - dy, y0, source.Height);
    if (x0 >= x1 || y0 >= y1) return;
    const uint64_t sourceRow = uint64_t{source.Width} * channels;
    const uint64_t destinationRow = uint64_t{destination.Width} * channels;
    const size_t length = static_cast<size_t>(x1 - x0) * channels;
    ParallelFor(
        y0, y1,
        [&](int64_t begin, int64_t end) {
            // Source rows drive the loop. Since y starts at -dy or later and ends before the
            // destination height less dy, y + dy is a valid destination row; the same holds for x0
            // + dx.
            for (int64_t y = begin; y < end; ++y)
                std::memcpy(
                    destination.Bytes.data() + static_cast<uint64_t>(y + dy) * destinationRow +
                        static_cast<uint64_t>(x0 + dx) * channels,
                    source.Bytes.data() + static_cast<uint64_t>(y) * sourceRow + static_cast<uint64_t>(x0) * channels,
                    length);
        },
        RowGrain(length));
}

}  // namespace zamo::RasterGridOps
