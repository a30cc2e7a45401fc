#include "io/native/NativeBlobs.h"

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "core/Errors.h"
#include "core/Parallel.h"

#include <tbb/enumerable_thread_specific.h>

namespace zamo::NativeBlobs {

namespace {

// Big enough to spread one large layer over many threads, small enough that
// the per-chunk flush marker costs nothing.
constexpr size_t ChunkBytes = size_t{1} << 20;
constexpr size_t WindowBytes = 32768;
// Header of a stream of the fastest level: deflate, 32 KiB window, FLEVEL 0.
constexpr uint8_t StreamHeader[2] = {0x78, 0x01};
constexpr uint64_t MaxDeflateRatio = 1032;
// What one inflate call is handed at a time: a piece of a stream read from a
// file is in memory only while it is inflated.
constexpr uint64_t PieceBytes = uint64_t{1} << 20;

struct Chunk {
    size_t input;
    size_t begin;
    size_t end;
};

class Deflater {
public:
    Deflater() {
        if (deflateInit2(&z_, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void Reset() { deflateReset(&z_); }

    // Raw deflate data of data, continuing after dictionary; the last chunk
    // of a stream ends it, every other one ends on a byte boundary. The
    // deflater's own buffer, kept from chunk to chunk, takes zlib's worst
    // case; the result is an exact copy, so a chunk holds only its own bytes.
    std::vector<uint8_t> Run(std::span<const uint8_t> dictionary, std::span<const uint8_t> data, bool last) {
        if (!dictionary.empty()) deflateSetDictionary(&z_, dictionary.data(), static_cast<uInt>(dictionary.size()));
        const size_t bound = deflateBound(&z_, static_cast<uLong>(data.size())) + 16;
        if (out_.size() < bound) out_.resize(bound);
        z_.next_in = const_cast<Bytef*>(data.data());
        z_.avail_in = static_cast<uInt>(data.size());
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        size_t produced = 0;
        for (;;) {
            z_.next_out = out_.data() + produced;
            z_.avail_out = static_cast<uInt>(out_.size() - produced);
            const int result = deflate(&z_, flush);
            produced = out_.size() - z_.avail_out;
            if (result == Z_STREAM_END || (!last && result == Z_OK && z_.avail_in == 0 && z_.avail_out > 0)) break;
            if (result != Z_OK && result != Z_BUF_ERROR) throw FormatError("zlib could not compress a blob.");
            out_.resize(out_.size() * 2);
        }
        return {out_.begin(), out_.begin() + static_cast<ptrdiff_t>(produced)};
    }

private:
    z_stream z_{};
    std::vector<uint8_t> out_;
};

}  // namespace

uint64_t CompressedBlob::Size() const {
    uint64_t size = 0;
    for (const auto& part : Parts) size += part.size();
    return size;
}

std::vector<uint8_t> CompressedBlob::Joined() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(Size()));
    for (const auto& part : Parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

void CompressInOrder(std::span<const std::span<const uint8_t>> inputs, size_t inFlight,
                     const std::function<void(size_t, std::vector<uint8_t>)>& take) {
    std::vector<Chunk> chunks;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const size_t size = inputs[i].size();
        size_t begin = 0;
        do {
            const size_t end = std::min(size, begin + ChunkBytes);
            chunks.push_back({i, begin, end});
            begin = end;
        } while (begin < size);
    }

    // One deflater per thread, made when the thread first takes a chunk.
    tbb::enumerable_thread_specific<Deflater> deflaters;
    struct Slot {
        std::vector<uint8_t> Bytes;
        uLong Check = 0;
    };
    const size_t ring = std::max<size_t>(1, std::min(inFlight, chunks.size()));
    std::vector<Slot> slots(ring);
    uLong adler = adler32_z(0, nullptr, 0);
    ParallelOrdered(
        static_cast<int64_t>(chunks.size()), static_cast<int64_t>(ring),
        [&](int64_t k) {
            const Chunk& c = chunks[static_cast<size_t>(k)];
            const std::span<const uint8_t> input = inputs[c.input];
            const std::span<const uint8_t> data = input.subspan(c.begin, c.end - c.begin);
            const size_t windowBegin = c.begin > WindowBytes ? c.begin - WindowBytes : 0;
            Deflater& deflater = deflaters.local();
            deflater.Reset();
            Slot& slot = slots[static_cast<size_t>(k) % ring];
            slot.Bytes = deflater.Run(input.subspan(windowBegin, c.begin - windowBegin), data, c.end == input.size());
            slot.Check = adler32_z(adler32_z(0, nullptr, 0), data.data(), static_cast<z_size_t>(data.size()));
        },
        // Handed over in file order: each stream's header before its first
        // chunk, its check value after its last.
        [&](int64_t k) {
            const Chunk& c = chunks[static_cast<size_t>(k)];
            Slot& slot = slots[static_cast<size_t>(k) % ring];
            if (c.begin == 0) {
                adler = adler32_z(0, nullptr, 0);
                take(c.input, {std::begin(StreamHeader), std::end(StreamHeader)});
            }
            adler = adler32_combine(adler, slot.Check, static_cast<z_off_t>(c.end - c.begin));
            take(c.input, std::move(slot.Bytes));
            if (c.end == inputs[c.input].size()) {
                take(c.input, {static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
                               static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)});
            }
        });
}

std::vector<CompressedBlob> CompressAll(std::span<const std::span<const uint8_t>> inputs) {
    std::vector<CompressedBlob> blobs(inputs.size());
    CompressInOrder(inputs, std::numeric_limits<size_t>::max(),
                    [&](size_t blob, std::vector<uint8_t> part) { blobs[blob].Parts.push_back(std::move(part)); });
    return blobs;
}

uint64_t MaxCompressedSize(uint64_t inputSize) {
    const uint64_t chunks = std::max<uint64_t>(1, (inputSize + ChunkBytes - 1) / ChunkBytes);
    // zlib's bound for each chunk, and room for the flush marker that ends it.
    const uint64_t perChunk = compressBound(static_cast<uLong>(std::min<uint64_t>(inputSize, ChunkBytes))) + 16;
    return chunks * perChunk + sizeof StreamHeader + 4;
}

uint64_t MaxInflatedSize(uint64_t streamLength) {
    if (streamLength > std::numeric_limits<uint64_t>::max() / MaxDeflateRatio)
        return std::numeric_limits<uint64_t>::max();
    return streamLength * MaxDeflateRatio;
}

std::vector<uint8_t> Inflate(std::span<const uint8_t> stream, uint64_t expectedSize) {
    return Inflate([&](uint64_t offset, size_t length) { return stream.subspan(static_cast<size_t>(offset), length); },
                   stream.size(), expectedSize);
}

std::vector<uint8_t> Inflate(const StreamPieces& read, uint64_t streamLength, uint64_t expectedSize) {
    if (expectedSize > MaxInflatedSize(streamLength))
        throw FormatError("The zlib stream is too short for the " + std::to_string(expectedSize) +
                          " bytes it should hold.");
    if (expectedSize > std::numeric_limits<uInt>::max())
        throw FormatError("The zlib stream would hold more bytes than a blob may.");
    std::vector<uint8_t> out(static_cast<size_t>(expectedSize));

    z_stream z{};
    if (inflateInit2(&z, 15) != Z_OK) throw std::bad_alloc();
    struct End {
        z_stream* z;
        ~End() { inflateEnd(z); }
    } end{&z};

    uint64_t fed = 0;
    uint8_t overflow = 0;
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    bool overflowed = false;
    for (;;) {
        if (z.avail_in == 0 && fed < streamLength) {
            const auto n = static_cast<size_t>(std::min<uint64_t>(PieceBytes, streamLength - fed));
            const std::span<const uint8_t> piece = read(fed, n);
            z.next_in = const_cast<Bytef*>(piece.data());
            z.avail_in = static_cast<uInt>(n);
            fed += n;
        }
        if (z.avail_out == 0 && !overflowed) {
            // Room for one byte past the expected size tells a longer stream
            // from one that ends exactly there.
            z.next_out = &overflow;
            z.avail_out = 1;
            overflowed = true;
        }
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_STREAM_END) break;
        if (result == Z_OK && !(overflowed && z.avail_out == 0)) continue;
        if (overflowed && z.avail_out == 0)
            throw FormatError("The zlib stream holds more than the " + std::to_string(expectedSize) +
                              " bytes it should.");
        if (result == Z_BUF_ERROR && z.avail_in == 0 && fed == streamLength)
            throw FormatError("The zlib stream ends before its end marker.");
        throw FormatError("The data is not a valid zlib stream.");
    }
    const uint64_t produced = overflowed ? expectedSize + (1 - z.avail_out) : expectedSize - z.avail_out;
    if (produced != expectedSize)
        throw FormatError("The zlib stream holds " + std::to_string(produced) + " bytes, not the " +
                          std::to_string(expectedSize) + " it should.");
    return out;
}

}  // namespace zamo::NativeBlobs
