// PNG files of every kind, written by libpng with each row filter, decode to
// the bytes libpng's own reader gives; the plain kinds (8-bit RGB and RGBA)
// also where their data is split, damaged or followed by more chunks.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "io/IoTestSupport.h"
#include "io/library/LibraryRasterCodec.h"

namespace zamo {
namespace {

struct Kind {
    const char* Name;
    int ColorType;
    int BitDepth;
    bool Interlaced = false;
    bool Transparent = false;  // a tRNS chunk
};

struct Written {
    int Filter = PNG_ALL_FILTERS;
    size_t IdatBytes = 8192;      // the most a data chunk holds
    bool TextAfterImage = false;  // a tEXt chunk between the data and IEND
};

void Append(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Noise at the kind's depth, written by libpng.
std::vector<uint8_t> WritePng(const Kind& kind, const Written& written, uint32_t width, uint32_t height) {
    std::vector<uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the file";
        return {};
    }
    png_set_write_fn(png, &file, Append, nullptr);
    png_set_IHDR(png, info, width, height, kind.BitDepth, kind.ColorType,
                 kind.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const int channels = png_get_channels(png, info);
    if (kind.ColorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette(16);
        for (int i = 0; i < 16; ++i) palette[i] = {uint8_t(i * 16), uint8_t(255 - i * 9), uint8_t(i * 5)};
        png_set_PLTE(png, info, palette.data(), 16);
    }
    if (kind.Transparent) {
        png_color_16 colour{};
        colour.gray = colour.red = 3;
        std::vector<png_byte> alphas{0, 128, 255, 7};
        png_set_tRNS(png, info, alphas.data(), kind.ColorType == PNG_COLOR_TYPE_PALETTE ? 4 : 0, &colour);
    }
    png_set_filter(png, 0, written.Filter);
    png_set_compression_buffer_size(png, written.IdatBytes);
    png_write_info(png, info);
    const size_t rowBytes = (size_t{width} * channels * kind.BitDepth + 7) / 8;
    std::vector<uint8_t> rows = test::NoiseImage(static_cast<int>(rowBytes), static_cast<int>(height), 5);
    for (uint32_t y = 0; y < height; ++y)
        for (size_t x = 0; x < rowBytes; ++x) {
            uint8_t& v = rows[(y * rowBytes + x) * 4];
            // Smooth runs beside the noise, so that every filter has work.
            if (x % 7 < 3) v = static_cast<uint8_t>(x + y);
            if (kind.ColorType == PNG_COLOR_TYPE_PALETTE && kind.BitDepth == 8) v &= 15;
        }
    std::vector<png_bytep> pointers(height);
    std::vector<uint8_t> packed(rowBytes * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < rowBytes; ++x) packed[y * rowBytes + x] = rows[(y * rowBytes + x) * 4];
        pointers[y] = packed.data() + y * rowBytes;
    }
    png_write_image(png, pointers.data());
    if (written.TextAfterImage) {
        png_text text{};
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>("Comment");
        text.text = const_cast<char*>("after the image");
        png_set_text(png, info, &text, 1);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

struct ReadCursor {
    const std::vector<uint8_t>* File;
    size_t At = 0;
};

void ReadNext(png_structp png, png_bytep data, size_t length) {
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (cursor->At + length > cursor->File->size()) png_error(png, "read past the end");
    std::memcpy(data, cursor->File->data() + cursor->At, length);
    cursor->At += length;
}

// A 16-bit RGB or RGBA file's samples as libpng's sequential reader gives
// them, each rounded to the nearest 8-bit value (its simple reader takes
// them as linear light and premultiplies them).
std::optional<std::vector<uint8_t>> WideRgba(const std::vector<uint8_t>& file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ReadCursor cursor{&file};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &cursor, ReadNext);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    const uint32_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    const int channels = png_get_channels(png, info);
    png_bytepp rows = png_get_rows(png, info);
    std::vector<uint8_t> rgba(size_t{width} * height * 4, 255);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const png_bytep sample = rows[y] + (size_t{x} * channels + c) * 2;
                const uint32_t v = (uint32_t{sample[0]} << 8) | sample[1];
                rgba[(size_t{y} * width + x) * 4 + c] = static_cast<uint8_t>((v * 255 + 32767) / 65535);
            }
    png_destroy_read_struct(&png, &info, nullptr);
    return rgba;
}

// What libpng's own simple reader makes of the file as 8-bit RGBA.
std::optional<std::vector<uint8_t>> LibpngRgba(const std::vector<uint8_t>& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return std::nullopt;
    if ((image.format & PNG_FORMAT_FLAG_LINEAR) != 0) {
        png_image_free(&image);
        return WideRgba(file);
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return std::nullopt;
    return rgba;
}

// The offset of the first chunk of the type.
size_t ChunkOffset(const std::vector<uint8_t>& file, const char* type) {
    for (size_t at = 8; at + 8 <= file.size();) {
        const uint32_t length = (uint32_t{file[at]} << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        if (std::memcmp(file.data() + at + 4, type, 4) == 0) return at;
        at += 12 + length;
    }
    return file.size();
}

TEST(PngKinds, EveryKindAndFilterDecodesAsLibpngReadsIt) {
    const Kind kinds[] = {
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8},
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"rgb 8 with a transparent colour", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16},
        {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8},
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1},
        {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"palette 8 with alphas", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"palette 4", PNG_COLOR_TYPE_PALETTE, 4},
        {"rgb 8 interlaced", PNG_COLOR_TYPE_RGB, 8, true},
        {"rgba 8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
    };
    const std::pair<const char*, int> filters[] = {{"none", PNG_FILTER_NONE},   {"sub", PNG_FILTER_SUB},
                                                   {"up", PNG_FILTER_UP},       {"average", PNG_FILTER_AVG},
                                                   {"paeth", PNG_FILTER_PAETH}, {"adaptive", PNG_ALL_FILTERS}};
    for (const Kind& kind : kinds)
        for (const auto& [filterName, filter] : filters) {
            SCOPED_TRACE(std::string(kind.Name) + ", " + filterName);
            // An odd width, so that RGB rows do not fall on whole words.
            const std::vector<uint8_t> file = WritePng(kind, {filter}, 37, 23);
            const std::optional<std::vector<uint8_t>> expected = LibpngRgba(file);
            ASSERT_TRUE(expected);
            const RgbaImage image = LibraryRasterCodec::Decode(file);
            ASSERT_EQ(image.Width, 37);
            ASSERT_EQ(image.Height, 23);
            EXPECT_TRUE(image.Rgba == *expected);
            EXPECT_FALSE(image.RowsDecoded);
        }
}

TEST(PngKinds, PlainFilesSplitDamagedOrFollowedByChunksDecodeAsLibpngDecidesThem) {
    const Kind rgb{"rgb 8", PNG_COLOR_TYPE_RGB, 8};
    const Kind rgba{"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8};
    const std::vector<uint8_t> base = WritePng(rgba, {}, 300, 200);
    const std::vector<uint8_t> expected = *LibpngRgba(base);
    // A byte of the image data changed with its chunk's CRC left as it was.
    std::vector<uint8_t> badCrc = base;
    badCrc[ChunkOffset(badCrc, "IDAT") + 20] ^= 0x10;
    // The zlib stream's check value, at the end of the last data chunk.
    std::vector<uint8_t> badCheck = base;
    badCheck[ChunkOffset(badCheck, "IEND") - 5] ^= 0x01;
    // Without IEND: every row, but an end that never came.
    const std::vector<uint8_t> noEnd(base.begin(),
                                     base.begin() + static_cast<std::ptrdiff_t>(ChunkOffset(base, "IEND")));
    // A text chunk after the image whose CRC is wrong: libpng skips it.
    std::vector<uint8_t> badText = WritePng(rgba, {PNG_ALL_FILTERS, 8192, true}, 300, 200);
    badText[ChunkOffset(badText, "tEXt") + 9] ^= 0x20;

    struct Case {
        const char* Name;
        std::vector<uint8_t> File;
        const char* Error;  // null when it decodes
        bool Whole;
    };
    const Case cases[] = {
        {"one data chunk", WritePng(rgba, {PNG_ALL_FILTERS, size_t{1} << 20}, 300, 200), nullptr, true},
        {"many small data chunks", WritePng(rgba, {PNG_ALL_FILTERS, 100}, 300, 200), nullptr, true},
        {"rgb in small data chunks", WritePng(rgb, {PNG_FILTER_PAETH, 333}, 300, 200), nullptr, true},
        {"text after the image", WritePng(rgba, {PNG_ALL_FILTERS, 8192, true}, 300, 200), nullptr, true},
        {"text after the image with a wrong CRC", badText, nullptr, true},
        {"a data chunk with a wrong CRC", badCrc, "The image could not be decoded (ErrorInInput).", false},
        {"a wrong zlib check value", badCheck, "The image could not be decoded (ErrorInInput).", false},
        {"no IEND", noEnd, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RgbaImage image;
        const std::string error = test::MessageOf([&] { image = LibraryRasterCodec::Decode(c.File); });
        if (c.Error) {
            EXPECT_EQ(error, c.Error);
            continue;
        }
        ASSERT_EQ(error, "no error");
        const std::optional<std::vector<uint8_t>> reference = LibpngRgba(c.File);
        if (reference) {
            EXPECT_TRUE(image.Rgba == *reference);
        }
        if (c.Whole) {
            EXPECT_FALSE(image.RowsDecoded);
        } else {
            EXPECT_EQ(image.RowsDecoded, 200) << "every row arrived, the end did not";
            EXPECT_TRUE(image.Rgba == expected);
        }
    }
}

}  // namespace
}  // namespace zamo
