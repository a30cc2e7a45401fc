/*
 * Checks how many pictures a file is said to hold, and of which kind: frames, sizes or pages.
 * Fixtures and freshly encoded files go through the counter as bytes together with an extension,
 * which selects the kind. Damaged bytes still give a count, while formats that are not counted and
 * files that cannot be read give no result.
 */
#include <gtest/gtest.h>

#include "io/FilePictures.h"
#include "io/IoTestSupport.h"
#include "io/gif/GifCodec.h"
#include "io/ico/IcoCodec.h"

namespace zamo {
namespace {

// The counts are those ImageMagick's identify lists for each fixture.
TEST(FilePictures, CountsThePicturesOfEachKindOfFile) {
    // The kind follows from the format and not from the count, so a GIF with a single picture is
    // still expected to report Frames.
    const struct {
        const char* Fixture;
        const char* Extension;
        PictureKind Kind;
        int32_t Count;
    } cases[] = {
        {"decode/animated.gif", "gif", PictureKind::Frames, 2},
        {"decode/animated.webp", "WEBP", PictureKind::Frames, 2},
        {"pictures/sizes.ico", "ico", PictureKind::Sizes, 3},
        {"tiff/im-twopage.tif", "tif", PictureKind::Pages, 2},
        {"tiff/im-twopage.tif", "TIFF", PictureKind::Pages, 2},
        {"decode/transparent.gif", "gif", PictureKind::Frames, 1},
        {"decode/interlaced.gif", "gif", PictureKind::Frames, 1},
        {"decode/lossless.webp", "webp", PictureKind::Frames, 1},
        {"tiff/im-rgba-8x6.tif", "tif", PictureKind::Pages, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fixture);
        const std::optional<FilePictures> pictures = FilePictureCount::Count(test::Fixture(c.Fixture), c.Extension);
        // An empty result would make the two reads below invalid, so the test stops at this case.
        ASSERT_TRUE(pictures);
        EXPECT_EQ(pictures->Kind, c.Kind);
        EXPECT_EQ(pictures->Count, c.Count);
    }
    const std::vector<uint8_t> pixel(4, 255);
    EXPECT_EQ(FilePictureCount::Count(IcoCodec::Encode(pixel, 1, 1), "ico")->Count, 1);
    EXPECT_EQ(FilePictureCount::Count(GifCodec::Encode(pixel, 1, 1), "gif")->Count, 1);
    // Formats of one picture are not counted at all.
    EXPECT_FALSE(FilePictureCount::Count(test::Fixture("decode/rgba8.png"), "png"));
    EXPECT_FALSE(FilePictureCount::KindOf("jpg"));
}

// What a broken file holds before the break is counted, and at least one
// picture; a file that is no such file counts as one.
TEST(FilePictures, ABrokenFileCountsWhatComesBeforeTheBreak) {
    std::vector<uint8_t> gif = test::Fixture("decode/animated.gif");
    gif.resize(gif.size() - 200);
    EXPECT_EQ(FilePictureCount::Count(gif, "gif")->Count, 2) << "cut inside the second frame's data";
    std::vector<uint8_t> ico = test::Fixture("pictures/sizes.ico");
    // An ICO file starts with a 6-byte header and has 16 bytes per directory entry. Cutting at 38
    // bytes keeps two of the three entries and none of the image data, so the count must come from
    // the directory alone.
    ico.resize(6 + 2 * 16);
    EXPECT_EQ(FilePictureCount::Count(ico, "ico")->Count, 2) << "the entries that lie in the file";
    const std::vector<uint8_t> junk(40, 7);
    // The extension alone makes these bytes countable, so the answer is 1 and not an empty result.
    for (const char* extension : {"gif", "webp", "ico", "tif"})
        EXPECT_EQ(FilePictureCount::Count(junk, extension)->Count, 1);

    test::TempDir dir;
    // A missing file differs from a damaged one: there is nothing to count, so the result is empty
    // and not 1.
    EXPECT_FALSE(FilePictureCount::CountInFile(dir.Path() / "missing.gif"));
    EXPECT_FALSE(FilePictureCount::CountInFile(dir.Path() / "any.png"));
}

}  // namespace
}  // namespace zamo
