#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// The zlib streams that hold the layer blobs of native files.
namespace zamo::NativeBlobs {

// One complete zlib stream (RFC 1950, deflate level 1, 15-bit window), kept
// as the consecutive pieces it was compressed in.
struct CompressedBlob {
    std::vector<std::vector<uint8_t>> Parts;

    uint64_t Size() const;
    std::vector<uint8_t> Joined() const;
};

// Compresses every input to its own zlib stream. Inputs are cut into chunks
// of a fixed size that are deflated in parallel, each primed with the 32 KiB
// before it, and joined at byte boundaries into one stream; the output
// depends only on the inputs, never on the number of threads.
std::vector<CompressedBlob> CompressAll(std::span<const std::span<const uint8_t>> inputs);

// The same streams handed to take(input index, bytes) piece by piece in
// order (input after input, each from its header to its check value) as
// soon as they are ready, with at most inFlight chunks compressed and not
// yet taken, so only that many chunks' bytes are held at once.
void CompressInOrder(std::span<const std::span<const uint8_t>> inputs, size_t inFlight,
                     const std::function<void(size_t, std::vector<uint8_t>)>& take);

// The most bytes the stream of an input of the given size can take, header,
// chunk markers and check value included.
uint64_t MaxCompressedSize(uint64_t inputSize);

// The most bytes a zlib stream of the given length can inflate to (deflate
// codes at most 258 bytes in two bits), so a size declared elsewhere can be
// checked against the stream before anything is allocated.
uint64_t MaxInflatedSize(uint64_t streamLength);

// Inflates a zlib stream that must give exactly expectedSize bytes; the
// output is never grown past that. Data that is not a valid zlib stream, a
// stream that ends early, one that holds more or fewer bytes, or one whose
// check value does not match, fails with FormatError.
std::vector<uint8_t> Inflate(std::span<const uint8_t> stream, uint64_t expectedSize);
// The same for a stream of streamLength bytes handed over in pieces:
// read(offset, length) gives the stream's bytes [offset, offset + length),
// valid until the next call, so a stream read from a file never needs to be
// in memory whole.
using StreamPieces = std::function<std::span<const uint8_t>(uint64_t offset, size_t length)>;
std::vector<uint8_t> Inflate(const StreamPieces& read, uint64_t streamLength, uint64_t expectedSize);

}  // namespace zamo::NativeBlobs
