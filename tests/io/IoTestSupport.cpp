/*
 * Supplies the image tests with input and with answers to compare against: fixture bytes, seeded
 * pixels, PNG files taken apart or altered, and decodes made directly with zlib and libpng.
 * PngRawStream builds on PngChunks, while DecodeWithLibpng16 takes a LibpngReader through header,
 * allocation and rows in that order. A file that does not open, a bad zlib stream and a libpng
 * failure all end in std::runtime_error.
 */
#include "io/IoTestSupport.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "core/ByteOrder.h"

namespace zamo::test {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Fixture(const std::string& relative) {
    return ReadBytes(std::filesystem::path(ZAMO_TEST_DATA_DIR) / "io" / relative);
}

// The standard fixes the output of mt19937, so a seed gives the same bytes on every platform. Each
// pixel draws twice, colour noise first and alpha second; changing that order changes every image
// made here.
std::vector<uint8_t> NoiseImage(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    // Smooth gradients with noise on top, like a photograph.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            // One offset from -4 to 4 moves all three colours together. At width 64, x = 63 gives
            // 255 before noise, so the clamp is what stops 259 wrapping to 3. The max calls below
            // avoid dividing by zero on a one-pixel side.
            const int noise = static_cast<int>(random() % 9) - 4;
            p[0] = static_cast<uint8_t>(std::clamp(x * 255 / std::max(1, width - 1) + noise, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(y * 255 / std::max(1, height - 1) + noise, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp((x + y) * 127 / std::max(1, width + height - 2) + noise, 0, 255));
            p[3] = static_cast<uint8_t>(255 - (random() % 3));
        }
    }
    return rgba;
}

// Starts after the 8-byte signature. A chunk takes 12 bytes besides its data (length, type, CRC),
// so an IHDR with 13 data bytes at 8 puts the next chunk at 33. The CRC is returned as stored.
std::vector<PngChunk> PngChunks(std::span<const uint8_t> file) {
    std::vector<PngChunk> chunks;
    auto u32 = [&](size_t at) { return LoadU32BE(&file[at]); };
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = u32(at);
        PngChunk chunk;
        chunk.Type.assign(reinterpret_cast<const char*>(&file[at + 4]), 4);
        chunk.Data.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        chunk.Crc = u32(at + 8 + length);
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

// IDAT chunks are slices of a single zlib stream, so they are joined before inflating. The result
// still has the filter byte in front of each row.
std::vector<uint8_t> PngRawStream(std::span<const uint8_t> file) {
    std::vector<uint8_t> compressed;
    for (const PngChunk& chunk : PngChunks(file))
        if (chunk.Type == "IDAT") compressed.insert(compressed.end(), chunk.Data.begin(), chunk.Data.end());
    z_stream z{};
    inflateInit(&z);
    std::vector<uint8_t> raw;
    uint8_t buffer[1 << 16];
    z.next_in = compressed.data();
    z.avail_in = static_cast<uInt>(compressed.size());
    int result = Z_OK;
    // Cut input ends the loop too: once inflate can make no progress it returns Z_BUF_ERROR, which
    // is reported after inflateEnd has released the state.
    while (result == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        raw.insert(raw.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    if (result != Z_STREAM_END) throw std::runtime_error("bad zlib stream");
    return raw;
}

namespace {

// Feeds libpng from memory and turns its longjmp errors into a false return. libpng keeps the
// address of this object, so it must not move between the calls; the caller creates and destroys
// Png and Info.
struct LibpngReader {
    std::span<const uint8_t> Bytes;
    size_t At = 0;
    png_structp Png = nullptr;
    png_infop Info = nullptr;

    static void Read(png_structp png, png_bytep out, size_t n) {
        auto* self = static_cast<LibpngReader*>(png_get_io_ptr(png));
        // png_error does not return: it jumps to the setjmp of the method that is running, so the
        // copy is skipped.
        if (self->At + n > self->Bytes.size()) png_error(png, "short");
        std::memcpy(out, self->Bytes.data() + self->At, n);
        self->At += n;
    }

    // No C++ object lives across these setjmp calls.
    bool ReadHeader() {
        if (setjmp(png_jmpbuf(Png))) return false;
        png_set_read_fn(Png, this, Read);
        png_read_info(Png, Info);
        // Whatever the file's colour type, these bring it to four 16-bit samples, the 8 bytes per
        // pixel the caller allocates. They must be set before png_read_update_info.
        png_set_expand_16(Png);
        png_set_gray_to_rgb(Png);
        png_set_add_alpha(Png, 0xFFFF, PNG_FILLER_AFTER);
        png_read_update_info(Png, Info);
        return true;
    }

    bool ReadImage(png_bytepp rows) {
        // A fresh jump point is needed, as the one set in ReadHeader died when that method
        // returned.
        if (setjmp(png_jmpbuf(Png))) return false;
        png_read_image(Png, rows);
        return true;
    }
};

}  // namespace

std::vector<uint8_t> DecodeWithLibpng16(std::span<const uint8_t> file, uint32_t& width, uint32_t& height) {
    LibpngReader reader{file};
    reader.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    reader.Info = png_create_info_struct(reader.Png);
    std::vector<uint8_t> rgba;
    std::vector<png_bytep> rows;
    bool ok = reader.ReadHeader();
    if (ok) {
        width = png_get_image_width(reader.Png, reader.Info);
        height = png_get_image_height(reader.Png, reader.Info);
        rgba.resize(static_cast<size_t>(width) * height * 8);
        // Row pointers are taken only after the resize, which could move the buffer.
        for (uint32_t y = 0; y < height; ++y) rows.push_back(rgba.data() + static_cast<size_t>(y) * width * 8);
        ok = reader.ReadImage(rows.data());
    }
    png_destroy_read_struct(&reader.Png, &reader.Info, nullptr);
    if (!ok) throw std::runtime_error("libpng failed");
    return rgba;
}

std::vector<uint8_t> WithPngSize(std::vector<uint8_t> file, uint32_t width, uint32_t height) {
    StoreU32BE(&file[16], width);
    StoreU32BE(&file[20], height);
    // The CRC covers the type and the 13 data bytes, 17 from offset 12, so it is computed after
    // both sides are stored.
    StoreU32BE(&file[29], static_cast<uint32_t>(crc32(0, &file[12], 17)));
    return file;
}

TempDir::TempDir() {
    std::random_device device;
    path_ = std::filesystem::temp_directory_path() / ("zamo-io-test-" + std::to_string(device()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace zamo::test
