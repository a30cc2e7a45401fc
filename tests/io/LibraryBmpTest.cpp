#include <gtest/gtest.h>

#include <cstdlib>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "io/ImageCodecs.h"
#include "io/IoTestSupport.h"
#include "io/library/LibraryRasterCodec.h"

namespace zamo {
namespace {

// Bitmap layouts the system's own BMP reader declines reach the libraries'
// reader, under the .bmp extension and as bitmap data under any other.
TEST(LibraryBmp, VariantsDecodeToTheirPixels) {
    struct Case {
        const char* name;
        int width, height, tolerance;
    } cases[] = {
        {"pal8", 20, 6, 0},
        {"pal4", 20, 6, 0},
        {"pal1", 20, 6, 0},
        {"rle8", 20, 6, 0},
        {"rle4", 6, 3, 0},
        {"core8", 20, 6, 0},
        {"topdown8", 2, 2, 0},
        // ImageMagick widens 5- and 6-bit channels by bit replication, we
        // round: the two differ by one level at most.
        {"rgb565", 20, 6, 1},
        {"rgb555", 3, 2, 1},
    };
    for (const Case& c : cases) {
        const std::string base = std::string("bmp-variants/") + c.name;
        const std::vector<uint8_t> file = test::Fixture(base + ".bmp");
        const std::vector<uint8_t> expected = test::Fixture(base + ".rgba");
        for (const char* ext : {"bmp", "BMP", "dat", ""}) {
            const RgbaImage image = ImageCodecs::LoadRgba(file, ext);
            ASSERT_EQ(image.Width, c.width) << c.name;
            ASSERT_EQ(image.Height, c.height) << c.name;
            ASSERT_EQ(image.Rgba.size(), expected.size()) << c.name;
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_LE(std::abs(int(image.Rgba[i]) - int(expected[i])), c.tolerance) << c.name << " byte " << i;
        }
    }
}

TEST(LibraryBmp, TruncatedRunLengthKeepsWhatArrived) {
    std::vector<uint8_t> file = test::Fixture("bmp-variants/rle4.bmp");
    file.resize(file.size() - 8);  // the second row's delta and everything after
    const RgbaImage image = LibraryRasterCodec::Decode(file);
    const std::vector<uint8_t> full = test::Fixture("bmp-variants/rle4.rgba");
    // The bottom row (the last row of the image) arrived whole.
    const size_t row = 6 * 4;
    EXPECT_TRUE(std::equal(full.end() - static_cast<std::ptrdiff_t>(row), full.end(),
                           image.Rgba.end() - static_cast<std::ptrdiff_t>(row)));
    EXPECT_EQ(image.RowsDecoded, 1);
}

TEST(LibraryBmp, HugeDeclaredSizesAreRefusedBeforeAllocating) {
    std::vector<uint8_t> rle = test::Fixture("bmp-variants/rle8.bmp");
    StoreU32LE(&rle[18], 20000);
    StoreU32LE(&rle[22], 20000);
    try {
        LibraryRasterCodec::Decode(rle);
        FAIL();
    } catch (const ZamoException& e) {
        EXPECT_STREQ(e.what(), "The image declares more pixels than its data can hold.");
    }
    std::vector<uint8_t> raw = test::Fixture("bmp-variants/pal8.bmp");
    StoreU32LE(&raw[22], 100000);
    EXPECT_THROW(LibraryRasterCodec::Decode(raw), ZamoException);
    // An embedded JPEG or PNG bitmap (compression 4 or 5) is not read.
    std::vector<uint8_t> embedded = test::Fixture("bmp-variants/pal8.bmp");
    StoreU32LE(&embedded[30], 5);
    try {
        LibraryRasterCodec::Decode(embedded);
        FAIL();
    } catch (const ZamoException& e) {
        EXPECT_STREQ(e.what(), "The image format could not be recognised.");
    }
}

}  // namespace
}  // namespace zamo
