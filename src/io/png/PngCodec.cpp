#include "io/png/PngCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "io/DeflateBlocks.h"
#include "io/EncoderArguments.h"
#include "io/png/Crc32.h"

namespace zamo::PngCodec {
namespace {

constexpr uint32_t MaxSide = 1'000'000;
// PNG limits a chunk's length to 2^31 - 1; only a larger stream is split.
constexpr size_t MaxChunkLength = 0x7FFFFFFF;

inline uint8_t Grey(const uint8_t* p) {
    return static_cast<uint8_t>((299u * p[0] + 587u * p[1] + 114u * p[2] + 500u) / 1000u);
}

// Converts one row of RGBA pixels to PNG samples. At 16 bits every 8-bit
// value v is written as v, v (v x 257).
template <int Channels, int Bytes>
void FillScanline(const uint8_t* px, size_t width, uint8_t* out) {
    if constexpr (Channels == 4 && Bytes == 1) {
        std::memcpy(out, px, width * 4);
    } else {
        for (size_t x = 0; x < width; ++x, px += 4) {
            uint8_t samples[4];
            if constexpr (Channels == 4) {
                std::memcpy(samples, px, 4);
            } else if constexpr (Channels == 3) {
                samples[0] = px[0];
                samples[1] = px[1];
                samples[2] = px[2];
            } else {
                samples[0] = Grey(px);
                samples[1] = px[3];
            }
            for (int c = 0; c < Channels; ++c) {
                for (int b = 0; b < Bytes; ++b) *out++ = samples[c];
            }
        }
    }
}

using FillFn = void (*)(const uint8_t*, size_t, uint8_t*);

FillFn SelectFill(int channels, int bytesPerSample) {
    const bool wide = bytesPerSample == 2;
    switch (channels) {
        case 1: return wide ? FillScanline<1, 2> : FillScanline<1, 1>;
        case 2: return wide ? FillScanline<2, 2> : FillScanline<2, 1>;
        case 3: return wide ? FillScanline<3, 2> : FillScanline<3, 1>;
        default: return wide ? FillScanline<4, 2> : FillScanline<4, 1>;
    }
}

// Eight samples widened to 16-bit lanes. The filter arithmetic below is
// written once for plain ints and for these vectors (GCC vector extensions,
// SSE2 on x86-64 and NEON on ARM), which the hot loop uses eight bytes at a time.
using Lanes = int16_t __attribute__((vector_size(16)));
using Bytes8 = uint8_t __attribute__((vector_size(8)));
constexpr size_t LaneCount = 8;

inline Lanes Load8(const uint8_t* p) {
    Bytes8 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return __builtin_convertvector(bytes, Lanes);
}

inline void Store8(uint8_t* p, Lanes v) {
    const Bytes8 bytes = __builtin_convertvector(v & 0xFF, Bytes8);
    std::memcpy(p, &bytes, sizeof bytes);
}

template <typename V>
inline V Abs(V v) {
    return v < 0 ? -v : v;
}

template <typename V>
inline V Paeth(V a, V b, V c) {
    const V pa = Abs(b - c);
    const V pb = Abs(a - c);
    const V pc = Abs(a + b - c - c);
    return ((pa <= pb) & (pa <= pc)) ? a : (pb <= pc ? b : c);
}

// The predictor of filter type 0 None, 1 Sub, 2 Up, 3 Average or 4 Paeth,
// from the bytes to the left (a), above (b) and above left (c).
template <typename V>
inline V Predict(uint8_t type, V a, V b, V c) {
    switch (type) {
        case 1: return a;
        case 2: return b;
        case 3: return (a + b) >> 1;
        case 4: return Paeth(a, b, c);
        default: return a - a;
    }
}

// The cost of a filtered byte: its absolute value read as a signed byte.
template <typename V>
inline V Cost(V filtered) {
    const V d = filtered & 0xFF;
    return d < 128 ? d : 256 - d;
}

template <typename V, typename Sum>
inline void AddCosts(V x, V a, V b, V c, Sum (&sum)[5]) {
    for (uint8_t t = 0; t < 5; ++t) sum[t] += Cost(x - Predict(t, a, b, c));
}

// Picks the filter type whose output has the least sum of costs, the lower
// type on ties, and writes the filtered row to out. All five sums come from
// one pass over the row; that picks the same type as filtering and summing
// each candidate in turn.
template <size_t Bpp>
uint8_t ChooseFilter(const uint8_t* cur, const uint8_t* prev, size_t n, uint8_t* out) {
    uint64_t sum[5] = {0, 0, 0, 0, 0};
    // Bytes without a left neighbour predict from zero.
    const size_t head = std::min(n, Bpp);
    for (size_t i = 0; i < head; ++i) AddCosts<int>(cur[i], 0, prev[i], 0, sum);
    size_t i = head;
    // Lane sums stay below 2^15: at most 128 per byte, 255 rounds at a time.
    while (i + LaneCount <= n) {
        Lanes lanes[5] = {};
        for (int round = 0; round < 255 && i + LaneCount <= n; ++round, i += LaneCount)
            AddCosts(Load8(cur + i), Load8(cur + i - Bpp), Load8(prev + i), Load8(prev + i - Bpp), lanes);
        for (size_t t = 0; t < 5; ++t) {
            for (size_t lane = 0; lane < LaneCount; ++lane) sum[t] += static_cast<uint64_t>(lanes[t][lane]);
        }
    }
    for (; i < n; ++i) AddCosts<int>(cur[i], cur[i - Bpp], prev[i], prev[i - Bpp], sum);

    uint8_t best = 0;
    for (uint8_t t = 1; t < 5; ++t) {
        if (sum[t] < sum[best]) best = t;
    }
    for (i = 0; i < head; ++i) out[i] = static_cast<uint8_t>(cur[i] - Predict<int>(best, 0, prev[i], 0));
    for (; i + LaneCount <= n; i += LaneCount) {
        const Lanes x = Load8(cur + i);
        Store8(out + i, x - Predict(best, Load8(cur + i - Bpp), Load8(prev + i), Load8(prev + i - Bpp)));
    }
    for (; i < n; ++i) out[i] = static_cast<uint8_t>(cur[i] - Predict<int>(best, cur[i - Bpp], prev[i], prev[i - Bpp]));
    return best;
}

using ChooseFn = uint8_t (*)(const uint8_t*, const uint8_t*, size_t, uint8_t*);

ChooseFn SelectChoose(size_t bpp) {
    switch (bpp) {
        case 1: return ChooseFilter<1>;
        case 2: return ChooseFilter<2>;
        case 3: return ChooseFilter<3>;
        case 4: return ChooseFilter<4>;
        case 6: return ChooseFilter<6>;
        default: return ChooseFilter<8>;
    }
}

struct Layout {
    FillFn Fill;
    ChooseFn Choose;
    size_t Width;
    size_t RowBytes;
};

// Writes rows [y0, y1) as filter byte plus filtered samples into out. Each
// row depends only on its own pixels and the row above.
void FilterRows(const uint8_t* rgba, const Layout& layout, int64_t y0, int64_t y1, uint8_t* out) {
    const size_t stride = layout.Width * 4;
    std::vector<uint8_t> previous(layout.RowBytes, 0), current(layout.RowBytes);
    if (y0 > 0) layout.Fill(rgba + static_cast<size_t>(y0 - 1) * stride, layout.Width, previous.data());
    for (int64_t y = y0; y < y1; ++y) {
        layout.Fill(rgba + static_cast<size_t>(y) * stride, layout.Width, current.data());
        uint8_t* row = out + static_cast<size_t>(y - y0) * (layout.RowBytes + 1);
        row[0] = layout.Choose(current.data(), previous.data(), layout.RowBytes, row + 1);
        std::swap(previous, current);
    }
}

// The rows of one block come to about this many filtered bytes.
constexpr size_t BlockBytes = size_t{1} << 20;

// The zlib stream of the filtered rows of the image. The rows are cut into
// blocks of whole rows that do not depend on the processor count, so neither
// do the bytes; each block is filtered and compressed on the thread pool,
// together with the rows before it that fill its window (filtering costs
// little beside compression), and the pieces are joined in order. An image
// of one block is compressed as zlib compresses the stream at once; larger
// ones come within a few bytes a block of that.
std::vector<uint8_t> DeflateRows(const uint8_t* rgba, const Layout& layout, int64_t height) {
    const size_t filteredRow = layout.RowBytes + 1;
    const auto blockRows = static_cast<int64_t>(std::max<size_t>(1, BlockBytes / filteredRow));
    const auto primeRows = static_cast<int64_t>((DeflateBlocks::WindowBytes + filteredRow - 1) / filteredRow);
    const int64_t blocks = (height + blockRows - 1) / blockRows;
    // The zlib header of a 32 KB window at the default level before the
    // data, and the Adler-32 of the filtered rows after it.
    DeflateBlocks::Stream deflated =
        DeflateBlocks::Join(blocks,
                            [&](int64_t i, DeflateBlocks::Block& block) {
                                const int64_t y0 = i * blockRows;
                                const int64_t y1 = std::min(height, y0 + blockRows);
                                const int64_t from = std::max<int64_t>(0, y0 - primeRows);
                                std::vector<uint8_t> filtered(static_cast<size_t>(y1 - from) * filteredRow);
                                FilterRows(rgba, layout, from, y1, filtered.data());
                                const size_t prime = static_cast<size_t>(y0 - from) * filteredRow;
                                DeflateBlocks::Deflate(filtered.data() + prime, filtered.size() - prime,
                                                       std::min(prime, DeflateBlocks::WindowBytes), y1 == height,
                                                       DeflateBlocks::Check::Adler, block);
                            },
                            {0x78, 0x9C});
    std::vector<uint8_t> stream = std::move(deflated.Bytes);
    uint8_t trailer[4];
    StoreU32BE(trailer, deflated.Adler);
    stream.insert(stream.end(), trailer, trailer + 4);
    return stream;
}

void PutUInt32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t bytes[4];
    StoreU32BE(bytes, v);
    out.insert(out.end(), bytes, bytes + 4);
}

}  // namespace

void WriteChunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
    PutUInt32(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uint32_t crc = Crc32::Append(0xFFFFFFFFu, std::span(out).subspan(typeAt)) ^ 0xFFFFFFFFu;
    PutUInt32(out, crc);
}

uint8_t ColorTypeCode(int channels) {
    switch (channels) {
        case 1: return 0;
        case 2: return 4;
        case 3: return 2;
        default: return 6;
    }
}

std::vector<uint8_t> EncodeWithOptions(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                       const ImageSaveOptions* options) {
    CheckEncoderArguments(rgba, width, height, MaxSide,
                          "PNG dimensions must be positive and within the supported range.");

    const int bitDepth = options && options->PngBitDepth.value_or(0) == 16 ? 16 : 8;
    int channels = 4;
    switch (options ? options->PngColorType.value_or(0) : 0) {
        case 1: channels = 3; break;
        case 2: channels = 1; break;
        case 3: channels = 2; break;
        default: break;
    }
    const int bytesPerSample = bitDepth / 8;
    const size_t bpp = static_cast<size_t>(channels * bytesPerSample);
    const Layout layout{SelectFill(channels, bytesPerSample), SelectChoose(bpp), static_cast<size_t>(width),
                        static_cast<size_t>(width) * bpp};
    const std::vector<uint8_t> deflated = DeflateRows(rgba.data(), layout, height);
    const std::span<const uint8_t> idat(deflated);

    std::vector<uint8_t> file(Signature.begin(), Signature.end());
    const size_t idatChunks = (idat.size() + MaxChunkLength - 1) / MaxChunkLength;
    file.reserve(Signature.size() + 25 + idat.size() + 12 * idatChunks + 12);
    std::array<uint8_t, 13> ihdr{};
    StoreU32BE(ihdr.data(), static_cast<uint32_t>(width));
    StoreU32BE(ihdr.data() + 4, static_cast<uint32_t>(height));
    ihdr[8] = static_cast<uint8_t>(bitDepth);
    ihdr[9] = ColorTypeCode(channels);
    WriteChunk(file, "IHDR", ihdr);
    if (const std::optional<double> ppi = ImageSaveOptions::RecordedPpi(options)) {
        // Pixels per metre on both axes, the unit byte 1 saying metres.
        const double perMetre = std::clamp(std::round(*ppi / 0.0254), 1.0, 2147483647.0);
        std::array<uint8_t, 9> phys{};
        StoreU32BE(phys.data(), static_cast<uint32_t>(perMetre));
        StoreU32BE(phys.data() + 4, static_cast<uint32_t>(perMetre));
        phys[8] = 1;
        WriteChunk(file, "pHYs", phys);
    }
    for (size_t at = 0; at < idat.size(); at += MaxChunkLength)
        WriteChunk(file, "IDAT", idat.subspan(at, std::min(MaxChunkLength, idat.size() - at)));
    WriteChunk(file, "IEND", {});
    return file;
}

}  // namespace zamo::PngCodec
