#include <gtest/gtest.h>

#include <map>

#include "IoTestSupport.h"
#include "core/Files.h"
#include "io/ImageCodecs.h"
#include "io/ImageMetadataCarry.h"
#include "io/RgbaImageOps.h"
#include "io/inspection/ImageMetadataReader.h"

namespace zamo::test {
namespace {

namespace fs = std::filesystem;
using ImageMetadataCarry::CarryOver;

// "Directory|Tag" and the description of every metadata tag the file holds.
std::map<std::string, std::string> Tags(std::span<const uint8_t> file) {
    std::map<std::string, std::string> tags;
    for (const MetadataDirectory& directory : ImageMetadataReader::Read(file))
        for (const MetadataTag& tag : directory.Tags)
            tags[directory.Name + "|" + tag.Name] = tag.Description.value_or("");
    return tags;
}

const fs::path Camera = fs::path(ZAMO_TEST_DATA_DIR) / "io/metadata/camera.jpg";

// The camera JPEG's pixels, which its reader turns upright (stored 6 x 4,
// "turn 90 degrees clockwise to show"), turned a quarter more or not, written
// as each format that holds metadata: its camera data, records and colour
// profile come along, with the orientation "as stored" and the pixel size of
// the new pixels, and the pixels are those the encoder wrote.
TEST(ImageMetadataCarry, CameraDataAndProfileFollowThePixels) {
    const RgbaImage stored = ImageCodecs::LoadRgbaFromPath(Camera);
    ASSERT_EQ(stored.Width, 4);
    for (const char* extension : {"jpg", "png", "tif", "webp"}) {
        for (const bool turned : {false, true}) {
            SCOPED_TRACE(std::string(extension) + (turned ? " turned" : ""));
            const RgbaImage pixels = turned ? RgbaImageOps::Rotate90Cw(stored.Rgba, stored.Width, stored.Height)
                                            : RgbaImage(stored.Rgba, stored.Width, stored.Height);
            const std::vector<uint8_t> encoded =
                ImageCodecs::EncodeByExtension(pixels.Rgba, pixels.Width, pixels.Height, extension, nullptr);
            const std::vector<uint8_t> carried =
                CarryOver(Camera, encoded, extension, {pixels.Width, pixels.Height, turned});
            EXPECT_EQ(ImageCodecs::LoadRgba(carried, extension).Rgba, ImageCodecs::LoadRgba(encoded, extension).Rgba);
            auto tags = Tags(carried);
            EXPECT_EQ(tags["Exif Image|Make"], "Zamo Test Camera");
            EXPECT_EQ(tags["Exif Image|Model"], "ZT-2");
            EXPECT_EQ(tags["Exif Photo|Date Time Original"], "2024:05:06 07:08:09");
            EXPECT_EQ(tags["GPS|GPS Latitude"], "41deg 30' 0\"");
            EXPECT_EQ(tags["Exif Image|Orientation"], "top, left");
            EXPECT_EQ(tags["Exif Photo|Pixel X Dimension"], std::to_string(pixels.Width));
            EXPECT_EQ(tags["Exif Photo|Pixel Y Dimension"], std::to_string(pixels.Height));
            EXPECT_EQ(tags["XMP|dc:title"], "lang=\"x-default\" A title");
            EXPECT_EQ(tags["ICC Profile|Profile Description"], "Artifex Software A98 ICC Profile");
            EXPECT_EQ(tags.count("Exif Thumbnail|Compression"), 0u) << "the old preview picture is left out";
        }
    }
}

// A TIFF's reader turns its pixels as the file's orientation says: the
// orientation carried is "as stored", and the TIFF's own storage layout
// stays behind.
TEST(ImageMetadataCarry, ATiffSourceGivesItsTagsButNotItsLayout) {
    const fs::path tiff = fs::path(ZAMO_TEST_DATA_DIR) / "io/tiff/im-botleft-20x18.tif";
    const RgbaImage pixels = ImageCodecs::LoadRgbaFromPath(tiff);
    for (const char* extension : {"jpg", "tif"}) {
        SCOPED_TRACE(extension);
        const std::vector<uint8_t> encoded =
            ImageCodecs::EncodeByExtension(pixels.Rgba, pixels.Width, pixels.Height, extension, nullptr);
        const std::vector<uint8_t> carried = CarryOver(tiff, encoded, extension, {pixels.Width, pixels.Height, false});
        EXPECT_EQ(ImageCodecs::LoadRgba(carried, extension).Rgba, ImageCodecs::LoadRgba(encoded, extension).Rgba);
        auto tags = Tags(carried);
        EXPECT_EQ(tags["Exif Image|Orientation"], "top, left");
        if (std::string_view(extension) == "jpg") {
            EXPECT_EQ(tags.count("Exif Image|Strip Offsets"), 0u);
            EXPECT_EQ(tags.count("Exif Image|Bits Per Sample"), 0u);
        }
    }
}

// The files written hold colour pixels: a grey (or CMYK) source's profile
// would misdescribe them and stays behind, the camera data comes along.
TEST(ImageMetadataCarry, AProfileForOtherThanColourPixelsStaysBehind) {
    const fs::path gray = fs::path(ZAMO_TEST_DATA_DIR) / "io/metadata/gray-profile.jpg";
    const RgbaImage pixels = ImageCodecs::LoadRgbaFromPath(gray);
    for (const char* extension : {"jpg", "png", "tif", "webp"}) {
        SCOPED_TRACE(extension);
        const std::vector<uint8_t> encoded =
            ImageCodecs::EncodeByExtension(pixels.Rgba, pixels.Width, pixels.Height, extension, nullptr);
        auto tags = Tags(CarryOver(gray, encoded, extension, {pixels.Width, pixels.Height, false}));
        EXPECT_EQ(tags["Exif Image|Make"], "Zamo Test Camera");
        EXPECT_EQ(tags.count("ICC Profile|Profile Description"), 0u);
    }
}

// Formats without room for it, and sources without any, give the encoded
// bytes back untouched.
TEST(ImageMetadataCarry, NothingToCarryLeavesTheBytesAlone) {
    const std::vector<uint8_t> rgba = NoiseImage(3, 2, 5);
    const fs::path plain = fs::temp_directory_path() / "zamo-carry-plain.png";
    const std::vector<uint8_t> plainPng = ImageCodecs::EncodePng(rgba, 3, 2);
    AtomicWriteFile(plain, plainPng);
    struct Case {
        fs::path Source;
        const char* Extension;
    };
    for (const Case& c : {Case{Camera, "bmp"}, Case{Camera, "gif"}, Case{Camera, "qoi"}, Case{plain, "jpg"},
                          Case{Camera.parent_path() / "missing.jpg", "png"}, Case{Camera.parent_path(), "png"}}) {
        SCOPED_TRACE(c.Source.filename().string() + " to " + c.Extension);
        const std::vector<uint8_t> encoded = ImageCodecs::EncodeByExtension(rgba, 3, 2, c.Extension, nullptr);
        EXPECT_EQ(CarryOver(c.Source, encoded, c.Extension, {3, 2, false}), encoded);
    }
    fs::remove(plain);
}

}  // namespace
}  // namespace zamo::test
