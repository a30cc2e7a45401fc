#include "io/exr/ExrNative.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <Imath/half.h>
#include <OpenEXR/Iex.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfRgbaFile.h>

#include "core/Errors.h"
#include "io/exr/ExrHeaderProbe.h"
#include "io/library/LibraryRasterCodecLimits.h"

namespace zamo::ExrNative {
namespace {

// OpenEXR names a stream in its messages; ours are never files.
constexpr const char* StreamName = "<image>";
// Scanlines converted per call into the library: at most 64 (a multiple of
// every compression's chunk height up to 32), fewer for wide images, so the
// staging halves stay within the budget.
constexpr int64_t BandRows = 64;
constexpr int64_t Budget = int64_t{16} << 20;
// A buffer beyond the budget, ours or the library's for one chunk, needs a
// file that could fill it: no compression of OpenEXR's shrinks flat data much
// beyond zlib's limit of about 1032 to 1.
constexpr uint64_t MaxCompressionRatio = 1100;
// The side limit of the other decoders.
using LibraryRasterCodec::MaxSide;

class MemoryInput final : public Imf::IStream {
public:
    explicit MemoryInput(std::span<const uint8_t> bytes) : Imf::IStream(StreamName), bytes_(bytes) {}

    bool isMemoryMapped() const override { return true; }

    // Returns true while more data follows, as OpenEXR's own streams do.
    bool read(char c[], int n) override {
        std::memcpy(c, Take(n), static_cast<size_t>(n));
        return position_ < bytes_.size();
    }

    char* readMemoryMapped(int n) override {
        // OpenEXR only reads through the pointer it is given.
        return const_cast<char*>(reinterpret_cast<const char*>(Take(n)));
    }

    uint64_t tellg() override { return position_; }
    void seekg(uint64_t position) override { position_ = position; }

private:
    const uint8_t* Take(int n) {
        if (n < 0 || position_ > bytes_.size() || static_cast<uint64_t>(n) > bytes_.size() - position_)
            throw Iex::InputExc("Unexpected end of file.");
        const uint8_t* start = bytes_.data() + position_;
        position_ += static_cast<uint64_t>(n);
        return start;
    }

    std::span<const uint8_t> bytes_;
    uint64_t position_ = 0;
};

class MemoryOutput final : public Imf::OStream {
public:
    MemoryOutput() : Imf::OStream(StreamName) {}

    void write(const char c[], int n) override {
        const uint64_t end = position_ + static_cast<uint64_t>(n);
        if (end > bytes_.size()) bytes_.resize(end);
        std::memcpy(bytes_.data() + position_, c, static_cast<size_t>(n));
        position_ = end;
    }

    uint64_t tellp() override { return position_; }
    void seekp(uint64_t position) override { position_ = position; }

    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
    uint64_t position_ = 0;
};

// The half nearest b / 255 for every byte. b / 255 is never halfway between
// two halves, so rounding through float first lands on the same one.
const std::array<half, 256>& ByteToHalf() {
    static const std::array<half, 256> table = [] {
        std::array<half, 256> t{};
        for (size_t b = 0; b < t.size(); ++b) t[b] = half(static_cast<float>(b) / 255.0f);
        return t;
    }();
    return table;
}

// Every half as a byte: not above 0 (NaN included) is 0, at least 1 is 255,
// else v x 255 + 0.5 truncated, in single precision.
const std::array<uint8_t, 65536>& HalfToByte() {
    static const std::array<uint8_t, 65536> table = [] {
        std::array<uint8_t, 65536> t{};
        for (size_t bits = 0; bits < t.size(); ++bits) {
            half h;
            h.setBits(static_cast<uint16_t>(bits));
            const float v = h;
            t[bits] = !(v > 0.0f) ? 0 : v >= 1.0f ? 255 : static_cast<uint8_t>(v * 255.0f + 0.5f);
        }
        return t;
    }();
    return table;
}

[[noreturn]] void Fail(const std::string& context, const std::exception& error) {
    throw ZamoException(context + error.what());
}

int64_t RowBytes(int64_t width) { return width * static_cast<int64_t>(sizeof(Imf::Rgba)); }

int64_t BandRowsFor(int64_t width) { return std::clamp<int64_t>(Budget / RowBytes(width), 1, BandRows); }

// Both sides positive and the RGBA buffer within 2^31 - 1 bytes; and, with
// the chunk size of the header when it is known, every large buffer backed.
void CheckDataWindow(int64_t xMin, int64_t yMin, int64_t xMax, int64_t yMax, uint64_t chunkBytes, size_t fileBytes) {
    const int64_t width = xMax - xMin + 1, height = yMax - yMin + 1;
    constexpr int64_t limit = std::numeric_limits<int32_t>::max();
    bool refused = width <= 0 || height <= 0 || width > MaxSide || height > MaxSide || width * height > limit / 4;
    if (!refused) {
        const uint64_t largest = std::max(chunkBytes, static_cast<uint64_t>(RowBytes(width)));
        refused = largest > static_cast<uint64_t>(Budget) && largest / MaxCompressionRatio > fileBytes;
    }
    if (refused)
        throw ZamoException("OpenEXR data window " + std::to_string(xMin) + "," + std::to_string(yMin) + ".." +
                            std::to_string(xMax) + "," + std::to_string(yMax) + " is empty or too large to decode");
}

// The frame-buffer base that puts pixel (x0, y0) of the data window at
// `first`. Computed on integers: the base itself lies outside the buffer.
Imf::Rgba* BaseFor(Imf::Rgba* first, int64_t x0, int64_t y0, int64_t width) {
    const auto offset = static_cast<uintptr_t>(y0 * width + x0) * sizeof(Imf::Rgba);
    return reinterpret_cast<Imf::Rgba*>(reinterpret_cast<uintptr_t>(first) - offset);
}

// The header read without the library and its data window checked; Read
// or NotExr.
ExrHeaderProbe::Result CheckedProbe(std::span<const uint8_t> bytes, ExrHeaderProbe& probe) {
    const ExrHeaderProbe::Result result = ExrHeaderProbe::Read(bytes, probe);
    if (result == ExrHeaderProbe::Result::Damaged)
        throw ZamoException("Not a valid OpenEXR image: the header is damaged");
    if (result == ExrHeaderProbe::Result::Read)
        CheckDataWindow(probe.XMin, probe.YMin, probe.XMax, probe.YMax, probe.ChunkBytes, bytes.size());
    return result;
}

}  // namespace

ImageHeader ReadHeader(std::span<const uint8_t> bytes) {
    ExrHeaderProbe probe;
    if (CheckedProbe(bytes, probe) != ExrHeaderProbe::Result::Read)
        throw ZamoException("Not a valid OpenEXR image: the magic number is missing");
    return {static_cast<uint32_t>(int64_t{probe.XMax} - probe.XMin + 1),
            static_cast<uint32_t>(int64_t{probe.YMax} - probe.YMin + 1), probe.BitsPerChannel, probe.Channels,
            probe.HasAlpha};
}

RgbaImage Decode(std::span<const uint8_t> bytes) {
    // OpenEXR allocates its chunk buffers as it opens a file, so the header
    // is checked before the library sees it.
    ExrHeaderProbe probe;
    // Without the magic number the library says what the data is not.
    if (CheckedProbe(bytes, probe) == ExrHeaderProbe::Result::Read) {
        if (const std::optional<std::string> fault = probe.ChunkTableFault(bytes))
            throw ZamoException("OpenEXR decode failed: " + *fault);
    }
    MemoryInput stream(bytes);
    std::optional<Imf::RgbaInputFile> file;
    try {
        file.emplace(stream);
    } catch (const std::exception& error) {
        Fail("Not a valid OpenEXR image: ", error);
    }
    const Imath::Box2i window = file->dataWindow();
    CheckDataWindow(window.min.x, window.min.y, window.max.x, window.max.y, 0, bytes.size());
    const int64_t width = int64_t{window.max.x} - window.min.x + 1;
    const int64_t height = int64_t{window.max.y} - window.min.y + 1;

    // Band by band, so the buffer only grows with scanlines that decode.
    const int64_t bandRows = BandRowsFor(width);
    const auto& toByte = HalfToByte();
    std::vector<Imf::Rgba> staging(static_cast<size_t>(width * std::min(height, bandRows)));
    RgbaImage image;
    for (int64_t first = 0; first < height; first += bandRows) {
        const int64_t rows = std::min(bandRows, height - first);
        const int64_t y0 = window.min.y + first;
        try {
            file->setFrameBuffer(BaseFor(staging.data(), window.min.x, y0, width), 1, static_cast<size_t>(width));
        } catch (const std::exception& error) {
            Fail("OpenEXR decode failed: framebuffer setup: ", error);
        }
        try {
            file->readPixels(static_cast<int>(y0), static_cast<int>(y0 + rows - 1));
        } catch (const std::exception& error) {
            Fail("OpenEXR decode failed: pixel read: ", error);
        }
        const size_t start = image.Rgba.size();
        image.Rgba.resize(start + static_cast<size_t>(width * rows) * 4);
        uint8_t* out = image.Rgba.data() + start;
        for (size_t p = 0; p < static_cast<size_t>(width * rows); ++p, out += 4) {
            const Imf::Rgba& px = staging[p];
            out[0] = toByte[px.r.bits()];
            out[1] = toByte[px.g.bits()];
            out[2] = toByte[px.b.bits()];
            out[3] = toByte[px.a.bits()];
        }
    }
    image.Width = static_cast<int32_t>(width);
    image.Height = static_cast<int32_t>(height);
    return image;
}

std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height) {
    std::optional<Imf::Header> header;
    try {
        // Display and data windows (0, 0)-(width - 1, height - 1).
        header.emplace(width, height);
        header->compression() = Imf::ZIP_COMPRESSION;
    } catch (const std::exception& error) {
        Fail("OpenEXR encode failed: header allocation: ", error);
    }
    MemoryOutput stream;
    {
        std::optional<Imf::RgbaOutputFile> file;
        try {
            file.emplace(stream, *header, Imf::WRITE_RGBA);
        } catch (const std::exception& error) {
            Fail("OpenEXR encode failed: file creation: ", error);
        }
        const auto& toHalf = ByteToHalf();
        const int64_t bandRows = BandRowsFor(width);
        std::vector<Imf::Rgba> staging(static_cast<size_t>(width * std::min<int64_t>(height, bandRows)));
        for (int64_t first = 0; first < height; first += bandRows) {
            const int64_t rows = std::min<int64_t>(bandRows, height - first);
            const uint8_t* in = rgba.data() + static_cast<size_t>(first * width) * 4;
            for (size_t p = 0; p < static_cast<size_t>(rows * width); ++p, in += 4)
                staging[p] = Imf::Rgba(toHalf[in[0]], toHalf[in[1]], toHalf[in[2]], toHalf[in[3]]);
            try {
                file->setFrameBuffer(BaseFor(staging.data(), 0, first, width), 1, static_cast<size_t>(width));
            } catch (const std::exception& error) {
                Fail("OpenEXR encode failed: framebuffer setup: ", error);
            }
            try {
                file->writePixels(static_cast<int>(rows));
            } catch (const std::exception& error) {
                Fail("OpenEXR encode failed: pixel write: ", error);
            }
        }
        // Closing the file writes the chunk offset table.
    }
    return stream.Take();
}

}  // namespace zamo::ExrNative
