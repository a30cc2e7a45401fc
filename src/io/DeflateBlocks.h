#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace zamo::DeflateBlocks {

// The checksum a stream's container keeps of the bytes it holds: zlib's
// Adler-32 or zip's CRC-32. Only the one asked for is worked out.
enum class Check { Adler, Crc };

// One piece of a raw deflate stream and the checksum of the bytes it holds.
struct Block {
    std::vector<uint8_t> Bytes;
    uint32_t Adler = 1;
    uint32_t Crc = 0;
    size_t Size = 0;
};

// Compresses size bytes at data as one piece of a raw deflate stream at
// zlib's default level, strategy and memory level with a 32 KB window,
// primed with the window bytes before data, as zlib's window would hold them
// had it compressed them first. A last piece finishes the stream; any other
// ends on a byte boundary (a sync flush) so that the next one joins it.
void Deflate(const uint8_t* data, size_t size, size_t window, bool last, Check check, Block& block);

// The window a block is primed with: the 32 KB before it, or what there is.
constexpr size_t WindowBytes = size_t{32} << 10;

// The raw deflate stream of count blocks after the bytes of prefix (a
// container's header), each made by make(i, block) (through Deflate) on the
// thread pool and joined in order, with the checksum the blocks were asked
// for of everything they hold. Blocks cut where the caller cuts them, not
// by the processor count, give the same bytes on every machine; a stream of
// one block is what zlib writes for the bytes at once.
struct Stream {
    std::vector<uint8_t> Bytes;
    uint32_t Adler = 1;
    uint32_t Crc = 0;
    uint64_t Size = 0;
};
Stream Join(int64_t count, const std::function<void(int64_t, Block&)>& make, std::vector<uint8_t> prefix = {});

// The raw deflate stream of bytes held in memory, in blocks of about 1 MB.
Stream Contiguous(std::span<const uint8_t> bytes, Check check);

}  // namespace zamo::DeflateBlocks
