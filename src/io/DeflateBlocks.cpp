/*
 * Compresses bytes as separate blocks on the thread pool and appends them in index order to form
 * one raw deflate stream. Contiguous cuts the input and has Join call Deflate for each block,
 * while Join also merges the block checksums. Blocks need not wait for each other because each is
 * primed from the input before it, not from its predecessor's output.
 */
#include "io/DeflateBlocks.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "core/Errors.h"
#include "core/Parallel.h"

namespace zamo::DeflateBlocks {
namespace {

constexpr size_t BlockBytes = size_t{1} << 20;

}  // namespace

void Deflate(const uint8_t* data, size_t size, size_t window, bool last, Check check, Block& block) {
    z_stream z{};
    // Negative window bits ask zlib for a raw stream without header or trailer, which lets the
    // pieces be concatenated.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw InvalidOperationError("The compressor could not be initialised.");
    const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&z, deflateEnd);
    // The dictionary is read from just before data, so the caller must own at least window bytes
    // there.
    if (window > 0 && deflateSetDictionary(&z, data - window, static_cast<uInt>(window)) != Z_OK)
        throw InvalidOperationError("The compressor failed.");
    // The bound holds a finished stream; a sync flush adds a few bytes, and
    // the loop grows the buffer should it ever need more.
    block.Bytes.resize(deflateBound(&z, size) + 16);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    size_t written = 0;
    for (;;) {
        z.next_out = block.Bytes.data() + written;
        z.avail_out = static_cast<uInt>(block.Bytes.size() - written);
        const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            throw InvalidOperationError("The compressor failed.");
        written = static_cast<size_t>(z.next_out - block.Bytes.data());
        // A sync flush is complete only when output room is left over; a full buffer may leave
        // bytes pending inside zlib, so it is doubled and deflate is called again.
        if (last ? result == Z_STREAM_END : z.avail_out > 0 && z.avail_in == 0) break;
        block.Bytes.resize(block.Bytes.size() * 2);
    }
    block.Bytes.resize(written);
    if (check == Check::Adler) {
        block.Adler = static_cast<uint32_t>(adler32(1, data, static_cast<uInt>(size)));
    } else {
        block.Crc = static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(size)));
    }
    block.Size = size;
}

Stream Join(int64_t count, const std::function<void(int64_t, Block&)>& make, std::vector<uint8_t> prefix) {
    // With 8 threads and 100 blocks there are 16 slots: block 16 shares slot 0 with block 0 and
    // must not be made until block 0 has been appended. The lower bound of 1 keeps the modulo
    // valid when count is 0.
    const int64_t inFlight = std::max<int64_t>(1, std::min<int64_t>(count, 2 * static_cast<int64_t>(PoolThreads())));
    std::vector<Block> ring(static_cast<size_t>(inFlight));
    Stream stream;
    stream.Bytes = std::move(prefix);
    uLong adler = 1, crc = 0;
    ParallelOrdered(
        count, inFlight, [&](int64_t i) { make(i, ring[static_cast<size_t>(i % inFlight)]); },
        [&](int64_t i) {
            Block& block = ring[static_cast<size_t>(i % inFlight)];
            stream.Bytes.insert(stream.Bytes.end(), block.Bytes.begin(), block.Bytes.end());
            adler = adler32_combine(adler, block.Adler, static_cast<z_off_t>(block.Size));
            crc = crc32_combine(crc, block.Crc, static_cast<z_off_t>(block.Size));
            stream.Size += block.Size;
            // Drops the compressed bytes and restores the starting checksums, since Deflate sets
            // only the one asked for.
            block = {};
        });
    stream.Adler = static_cast<uint32_t>(adler);
    stream.Crc = static_cast<uint32_t>(crc);
    return stream;
}

Stream Contiguous(std::span<const uint8_t> bytes, Check check) {
    // 2.5 MB gives three blocks; empty input still gives one, because a last block is needed to
    // finish the stream.
    const auto count = static_cast<int64_t>(std::max<size_t>(1, (bytes.size() + BlockBytes - 1) / BlockBytes));
    return Join(count, [&](int64_t i, Block& block) {
        const size_t at = static_cast<size_t>(i) * BlockBytes;
        const size_t size = std::min(BlockBytes, bytes.size() - at);
        Deflate(bytes.data() + at, size, std::min(at, WindowBytes), i + 1 == count, check, block);
    });
}

}  // namespace zamo::DeflateBlocks
