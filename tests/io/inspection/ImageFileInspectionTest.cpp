/*
 * Runs the file inspector from end to end and compares the returned file facts, image facts,
 * metadata rows and warnings with exact values. Input is a checked-in fixture, a file written into
 * a temporary directory just before the call, or a bare path where no file is needed. The path's
 * extension picks the route (raster, PSD, native or KRA); on the raster route the bytes then
 * decide the container. Trouble comes back as a warning beside whatever facts could still be
 * gathered, so the tests look at both. Since rows and warnings are matched as whole strings and in
 * order, rewording or reordering them in the inspector breaks these tests.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "core/ByteOrder.h"
#include "io/AllocationProbe.h"
#include "io/CodecTestSupport.h"
#include "io/ImageCodecs.h"
#include "io/IoTestSupport.h"
#include "io/inspection/ImageFileInspection.h"
#include "io/native/ZamoNativeCodec.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so it is flushed and closed when the statement ends, before an
// inspection opens the same path. Binary mode keeps newline bytes in pictures from being
// translated on platforms that do so.
void WriteFile(const fs::path& path, std::span<const uint8_t> bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// ZAMO_TEST_DATA_DIR must be defined as a string by the build; the fixtures are read in place and
// not copied.
fs::path FixturePath(const std::string& name) { return fs::path(ZAMO_TEST_DATA_DIR) / "io" / "inspection" / name; }

FileInspection InspectFixture(const std::string& name) {
    return ImageFileInspection::Inspect(FixturePath(name).string());
}

// Flattens each entry to "group/name=value", so one comparison covers content, count and order.
// The byte length of an entry is not in the text; tests that care about it read it from the entry.
std::vector<std::string> Rows(const FileInspection& inspection) {
    std::vector<std::string> rows;
    for (const auto& row : inspection.Metadata) rows.push_back(row.Group + "/" + row.Name + "=" + row.Value);
    return rows;
}

// Keeps the rows of one group in their original order and drops the group prefix, so a test can
// ignore what other groups contribute.
std::vector<std::string> RowsOf(const FileInspection& inspection, const std::string& group) {
    std::vector<std::string> rows;
    for (const auto& row : inspection.Metadata)
        if (row.Group == group) rows.push_back(row.Name + "=" + row.Value);
    return rows;
}

TEST(ImageFileInspection, RoutesByExtension) {
    const test::TempDir dir;
    const std::vector<uint8_t> png = ImageCodecs::EncodePng(test::Solid(3, 2, {1, 2, 3, 4}), 3, 2);

    // A path of nothing but spaces counts as no path. File stays empty here, so it must be checked
    // before it is dereferenced.
    const FileInspection blank = ImageFileInspection::Inspect("  ");
    EXPECT_FALSE(blank.File);
    EXPECT_EQ(blank.Warnings, std::vector<std::string>{"Document has no backing file on disk."});

    // The bytes are a complete PNG, yet without an extension no container is looked for: the size
    // and time are filled in, and the rows stay empty.
    WriteFile(dir.Path() / "picture", png);
    const FileInspection bare = ImageFileInspection::Inspect((dir.Path() / "picture").string());
    ASSERT_TRUE(bare.File);
    EXPECT_EQ(bare.File->ByteSize, static_cast<int64_t>(png.size()));
    EXPECT_TRUE(bare.File->ModifiedUtc);
    EXPECT_TRUE(bare.Metadata.empty());
    EXPECT_EQ(bare.Warnings, std::vector<std::string>{"File has no extension; container format is unknown."});

    // This file is never written. File facts still exist for it, with size 0 and no times, and the
    // warning ends in the system's own text for a missing file, so the expected string depends on
    // that wording.
    const std::string missing = (dir.Path() / "x.png").string();
    const FileInspection gone = ImageFileInspection::Inspect(missing);
    ASSERT_TRUE(gone.File);
    EXPECT_EQ(gone.File->ByteSize, 0);
    EXPECT_FALSE(gone.File->ModifiedUtc);
    EXPECT_FALSE(gone.File->CreatedUtc);
    EXPECT_EQ(gone.Warnings, std::vector<std::string>{"Reading 'x.png' failed: Could not open '" + missing +
                                                      "': No such file or directory"});

    // The .png extension leads to the raster route, but the bytes match no container. The format
    // stays empty, and the single warning shows that no metadata failure is reported on top.
    WriteFile(dir.Path() / "notes.png", test::Bytes("These are notes, not a picture.\n"));
    const FileInspection notes = ImageFileInspection::Inspect((dir.Path() / "notes.png").string());
    EXPECT_TRUE(notes.Metadata.empty());
    EXPECT_EQ(notes.File->DetectedFormat, "");
    EXPECT_EQ(notes.Warnings, std::vector<std::string>{"Container format could not be recognised."});

    // Upper-case extensions are lowered and take the raster route.
    WriteFile(dir.Path() / "photo.JPG", test::Fixture("inspection/jfif-cm.jpg"));
    const FileInspection photo = ImageFileInspection::Inspect((dir.Path() / "photo.JPG").string());
    EXPECT_EQ(photo.File->FileName, "photo.JPG");
    EXPECT_EQ(photo.File->Extension, "jpg");
    EXPECT_EQ(photo.File->DetectedFormat, "JPEG");
    // Only the extension is compared, so neither path has to exist. It is the text after the last
    // dot in lower case: "archive.tar.GZ" gives "gz" and not "tar.gz", and leading or doubled dots
    // do no harm.
    EXPECT_EQ(ImageFileInspection::Inspect("/tmp/archive.tar.GZ").File->Extension, "gz");
    EXPECT_EQ(ImageFileInspection::Inspect("/tmp/..hidden..PSD").File->Extension, "psd");
}

TEST(ImageFileInspection, PngWithAnRgbaHeader) {
    const test::TempDir dir;
    const fs::path path = dir.Path() / "rgba.png";
    WriteFile(path, ImageCodecs::EncodePng(test::Solid(5, 3, {9, 8, 7, 255}), 5, 3));
    const FileInspection inspection = ImageFileInspection::Inspect(path.string());
    EXPECT_EQ(inspection.File->DetectedFormat, "PNG");
    EXPECT_EQ(inspection.Image.Width, 5);
    EXPECT_EQ(inspection.Image.Height, 3);
    EXPECT_EQ(inspection.Image.BitDepth, 8);
    EXPECT_EQ(inspection.Image.ChannelCount, 4);
    // Every pixel is opaque (255), so this can only come from the header declaring an alpha
    // channel, not from looking at the pixels.
    EXPECT_TRUE(inspection.Image.HasAlpha);
    EXPECT_EQ(inspection.Image.LayerCount, 1);
    // No density was given to the encoder; the resolution has to stay unset rather than fall back
    // to a default.
    EXPECT_EQ(inspection.Image.ResolutionPpi, std::nullopt);
    // The header's own directory gives facts, not rows.
    EXPECT_EQ(Rows(inspection), (std::vector<std::string>{"File/Container format=PNG", "File/File extensions=png",
                                                          "File/Bits per pixel=32"}));
    EXPECT_TRUE(inspection.Warnings.empty());
}

TEST(ImageFileInspection, ContainersByTheirBytes) {
    const test::TempDir dir;
    // Width and height differ, so swapping them in a header reader would show.
    const std::vector<uint8_t> rgba = test::NoiseImage(7, 5, 3);
    const struct {
        const char* extension;
        const char* format;
    } cases[] = {{"bmp", "BMP"}, {"gif", "GIF"},  {"ico", "ICO"},  {"jpg", "JPEG"}, {"webp", "WebP"},
                 {"png", "PNG"}, {"tif", "TIFF"}, {"qoi", "QOI"},  {"pnm", "PNM"},  {"hdr", "HDR"},
                 {"dds", "DDS"}, {"exr", "EXR"},  {"avif", "AVIF"}};
    for (const auto& c : cases) {
        // The extension does not choose the container: every file is named .img.
        const fs::path path = dir.Path() / (std::string(c.extension) + ".img");
        // The table's extension only selects the encoder, while the path ends in .img. The
        // inspector therefore has nothing but the bytes to tell the formats apart.
        WriteFile(path, ImageCodecs::EncodeByExtension(rgba, 7, 5, c.extension, nullptr));
        const FileInspection inspection = ImageFileInspection::Inspect(path.string());
        EXPECT_EQ(inspection.File->DetectedFormat, c.format);
        EXPECT_EQ(inspection.Image.Width, 7) << c.format;
        EXPECT_EQ(inspection.Image.Height, 5) << c.format;
        // The container row must come first and the extension row second; the check after this one
        // relies on that order by index.
        EXPECT_EQ(inspection.Metadata.front(), (MetadataEntry{"File", "Container format", c.format, std::nullopt}));
        EXPECT_EQ(inspection.Metadata[1].Value, "img");
        // exiv2 reads no icons (MetadataFailureIsAWarning).
        if (std::string_view(c.format) != "ICO") {
            EXPECT_EQ(inspection.Warnings, std::vector<std::string>{}) << c.format;
        }
    }
}

// What each decoder reads of its own header, from files another program wrote.
TEST(ImageFileInspection, HeaderFactsOfTheOtherContainers) {
    const struct {
        const char* fixture;
        const char* format;
        // An empty value is an expectation of its own: block-compressed DXT5 and Radiance HDR must
        // leave the depth unset instead of reporting 0 or a guess.
        std::optional<int32_t> bits;
        std::optional<int32_t> channels;
        bool alpha;
    } cases[] = {
        {"ramp-16.tif", "TIFF", 16, 4, true},
        {"ramp.tga", "TGA", 8, 4, true},
        {"ramp-16.pgm", "PNM", 16, 1, false},
        {"ramp.ppm", "PNM", 8, 3, false},
        {"ramp.hdr", "HDR", std::nullopt, 3, false},
        {"ramp-dxt5.dds", "DDS", std::nullopt, 4, true},
        {"ramp-plain.dds", "DDS", 8, 4, true},
        {"ramp.exr", "EXR", 16, 4, true},
        // Palette pictures store one index of the table's bits.
        {"ramp.gif", "GIF", 1, 1, true},
        {"ramp-4.bmp", "BMP", 4, 1, false},
        {"ramp-24.bmp", "BMP", 8, 3, false},
        {"ramp-32.bmp", "BMP", 8, 4, true},
        {"ramp.webp", "WebP", 8, 3, false},
        {"ramp-alpha.webp", "WebP", 8, 4, true},
    };
    // All fixtures are 5 by 3, so one pair of size checks serves every container. The fixture name
    // is streamed into each message because the loop goes on after a failed EXPECT.
    for (const auto& c : cases) {
        const FileInspection inspection = InspectFixture(c.fixture);
        EXPECT_EQ(inspection.File->DetectedFormat, c.format) << c.fixture;
        EXPECT_EQ(inspection.Image.Width, 5) << c.fixture;
        EXPECT_EQ(inspection.Image.Height, 3) << c.fixture;
        EXPECT_EQ(inspection.Image.BitDepth, c.bits) << c.fixture;
        EXPECT_EQ(inspection.Image.ChannelCount, c.channels) << c.fixture;
        EXPECT_EQ(inspection.Image.HasAlpha, c.alpha) << c.fixture;
        EXPECT_EQ(inspection.Warnings, std::vector<std::string>{}) << c.fixture;
    }
    // A TGA file has no signature: only its extension lets its header be tried.
    const test::TempDir dir;
    // The same bytes were accepted above as ramp.tga; under the name .img they must be refused.
    WriteFile(dir.Path() / "targa.img", test::Fixture("inspection/ramp.tga"));
    EXPECT_EQ(ImageFileInspection::Inspect((dir.Path() / "targa.img").string()).Warnings,
              std::vector<std::string>{"Container format could not be recognised."});
}

// A header cut short or lying about its size is a warning naming the
// container, read without allocating by what it declares.
TEST(ImageFileInspection, DamagedHeadersAreWarnings) {
    // Takes the vector by value, so shortening it leaves the caller's bytes alone, as with the
    // encoded AVIF below. A size beyond the end would pad with zeros instead of cutting.
    const auto cut = [](std::vector<uint8_t> bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    std::vector<uint8_t> hugeDds = test::Fixture("inspection/ramp-plain.dds");
    // A DDS file holds its height at offset 12 and its width at 16, both little-endian. With
    // 2147483647 in each, four bytes per pixel would come to about 1.8e19 bytes, so any allocation
    // made from the header would be noticed.
    StoreU32LE(hugeDds.data() + 12, 0x7FFFFFFF);
    StoreU32LE(hugeDds.data() + 16, 0x7FFFFFFF);
    std::vector<uint8_t> hugeQoi = ImageCodecs::EncodeByExtension(test::NoiseImage(2, 2, 1), 2, 2, "qoi", nullptr);
    // QOI stores its width big-endian at offset 4, directly after the four-byte magic, hence the
    // BE store here and the LE stores around it.
    StoreU32BE(hugeQoi.data() + 4, 100'001);
    std::vector<uint8_t> hugeTga = test::Fixture("inspection/ramp.tga");
    // Offset 12 holds the 16-bit width of a TGA file, which becomes 0 here. This is the "flat.tga"
    // case, which tests a zero side and not a large one.
    StoreU16LE(hugeTga.data() + 12, 0);
    const std::vector<uint8_t> avif = ImageCodecs::EncodeByExtension(test::NoiseImage(4, 4, 1), 4, 4, "avif", nullptr);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        // Compared as a prefix. An entry may stop where the detail text of a decoder begins, as
        // "huge.dds" and "cut.avif" do.
        const char* warning;
    } cases[] = {
        {"cut.tif", cut(test::Fixture("inspection/ramp-16.tif"), 8),
         "The TIFF header could not be read: TIFF image directory could not be read."},
        {"cut.dds", cut(test::Fixture("inspection/ramp-plain.dds"), 100),
         "The DDS header could not be read: DDS file is truncated: the 128-byte header is incomplete"},
        {"huge.dds", hugeDds, "The DDS header could not be read: "},
        {"huge.qoi", hugeQoi, "The QOI header could not be read: QOI declares an invalid dimension."},
        {"cut.ppm", test::Bytes("P6\n5 "), "The PNM header could not be read: PNM header ended unexpectedly."},
        {"cut.hdr", test::Bytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n"),
         "The HDR header could not be read: Radiance RGBE header is not terminated by a blank line"},
        {"cut.exr", cut(test::Fixture("inspection/ramp.exr"), 40),
         "The EXR header could not be read: Not a valid OpenEXR image: the header is damaged"},
        {"cut.avif", cut(avif, 40), "The AVIF header could not be read: Not a valid AVIF image: "},
        {"cut.tga", cut(test::Fixture("inspection/ramp.tga"), 17),
         "The TGA header could not be read: TGA is shorter than its 18-byte header."},
        {"flat.tga", hugeTga, "The TGA header could not be read: TGA declares a zero dimension."},
    };
    const test::TempDir dir;
    for (const auto& c : cases) {
        WriteFile(dir.Path() / c.name, c.bytes);
        // Created after the file is written and anew for each case, so that the limit applies to
        // the inspection and not to preparing the bytes. The limit is 1 MiB, far below what the
        // oversized headers declare.
        const test::AllocationProbe probe;
        const FileInspection inspection = ImageFileInspection::Inspect((dir.Path() / c.name).string());
        EXPECT_LT(probe.Largest(), size_t{1} << 20) << c.name;
        // An ASSERT, because the next check indexes the first warning; it ends the whole test and
        // not just this case.
        ASSERT_EQ(inspection.Warnings.size(), 1u) << c.name;
        EXPECT_TRUE(inspection.Warnings[0].starts_with(c.warning)) << c.name << ": " << inspection.Warnings[0];
        // A header that fails must not leave a half-read size behind. The container itself was
        // still recognised, so its row is present.
        EXPECT_EQ(inspection.Image.Width, 0) << c.name;
        EXPECT_EQ(inspection.Metadata.front().Name, "Container format") << c.name;
    }
}

TEST(ImageFileInspection, PngResolutionAndProfile) {
    // The expected resolution is 2834 x 0.0254 = 71.9836, which the inspector reports rounded to
    // three decimals as 71.984.
    const FileInspection inspection = InspectFixture("density-72.png");
    // 2834 pixels per metre.
    EXPECT_DOUBLE_EQ(*inspection.Image.ResolutionPpi, 71.984);
    EXPECT_EQ(
        RowsOf(inspection, "ICC"),
        (std::vector<std::string>{"Profile Size=2576 bytes", "Version=2.1.0", "Class=Display Device", "Color Space=RGB",
                                  "Profile Connection Space=XYZ", "Rendering Intent=Perceptual",
                                  "Profile Description=Artifex Software sRGB ICC Profile",
                                  "Copyright=Copyright Artifex Software 2011"}));
}

TEST(ImageFileInspection, JpegResolutionFromJfifAndExif) {
    // JFIF alone: 118 pixels per centimetre.
    const FileInspection jfif = InspectFixture("jfif-cm.jpg");
    // 118 x 2.54 = 299.72; the value is reported per inch whatever unit the file uses.
    EXPECT_DOUBLE_EQ(*jfif.Image.ResolutionPpi, 299.72);
    EXPECT_EQ(jfif.Image.BitDepth, 8);
    EXPECT_EQ(jfif.Image.ChannelCount, 3);
    EXPECT_FALSE(jfif.Image.HasAlpha);

    // EXIF at 72 pixels per centimetre: 182.88 ppi and the unit row.
    const FileInspection exif = InspectFixture("exif-cm.jpg");
    // 72 x 2.54 = 182.88. Only the resolution fact is converted; the EXIF rows below keep the
    // stored 72 per centimetre.
    EXPECT_DOUBLE_EQ(*exif.Image.ResolutionPpi, 182.88);
    EXPECT_EQ(RowsOf(exif, "EXIF"),
              (std::vector<std::string>{"Make=Zamo Test", "X Resolution=72 dots per centimeter",
                                        "Y Resolution=72 dots per centimeter", "Resolution Unit=Centimeter",
                                        "Y Cb Cr Positioning=Centered", "GPS Version ID=2.3.0.0",
                                        "GPS Latitude Ref=North", "GPS Latitude=41deg 30' 0\""}));
    EXPECT_EQ(RowsOf(exif, "IPTC"), (std::vector<std::string>{"Caption=A caption", "Record Version=4"}));
    EXPECT_EQ(RowsOf(exif, "XMP"), std::vector<std::string>{"dc:title=lang=\"x-default\" A title"});
    // 3 channels of 8 bits give 24. The unit row comes last and tells the reader that the stored
    // numbers were per centimetre.
    EXPECT_EQ(RowsOf(exif, "File"),
              (std::vector<std::string>{"Container format=JPEG", "File extensions=jpg", "Bits per pixel=24",
                                        "Resolution unit=pixels per centimeter"}));
}

// A photo whose EXIF orientation turns it a quarter (5 to 8) is reported at
// the sides it opens at, as the editor and the viewer show it; its EXIF rows
// still say how it was stored.
TEST(ImageFileInspection, TurnedPhotosAtTheSidesTheyOpenAt) {
    // Index 0 holds the text for EXIF orientation 1, so a lookup needs o - 1.
    const std::string orientations[] = {"top, left", "top, right", "bottom, right", "bottom, left",
                                        "left, top", "right, top", "right, bottom", "left, bottom"};
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        const fs::path path =
            fs::path(ZAMO_TEST_DATA_DIR) / "io" / "metadata" / ("orientation-" + std::to_string(o) + ".jpg");
        const FileInspection inspection = ImageFileInspection::Inspect(path.string());
        // The pictures are stored 7 by 5. Orientations 1 to 4 keep the sides; 5 to 8 exchange
        // them, so orientation 6 is reported as 5 by 7.
        EXPECT_EQ(inspection.Image.Width, o >= 5 ? 5 : 7);
        EXPECT_EQ(inspection.Image.Height, o >= 5 ? 7 : 5);
        const std::vector<std::string> exif = RowsOf(inspection, "EXIF");
        // Searches for the one row instead of comparing the list, so other EXIF rows in the
        // fixtures do not matter.
        EXPECT_NE(std::find(exif.begin(), exif.end(), "Orientation=" + orientations[o - 1]), exif.end());
    }
}

TEST(ImageFileInspection, SeveralThreadsAtOnce) {
    const std::string names[] = {"exif-cm.jpg", "density-72.png"};
    // Worked out on one thread before the others start, as the reference for the concurrent
    // results.
    const FileInspection expected[] = {InspectFixture(names[0]), InspectFixture(names[1])};
    // Sized up front: each thread writes its own element and the vector never reallocates, so no
    // lock is needed around the results.
    std::vector<FileInspection> results(12);
    {
        // The inner scope matters: jthread joins in its destructor, so all twelve inspections have
        // ended before the results are read. The index is captured by value because the loop
        // changes it while threads are running.
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < results.size(); ++i)
            threads.emplace_back([&, i] { results[i] = InspectFixture(names[i % 2]); });
    }
    for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], expected[i % 2]) << names[i % 2];
}

TEST(ImageFileInspection, MetadataFailureIsAWarning) {
    // exiv2 does not read icons; the container is still recognised.
    const test::TempDir dir;
    // The explicit length of 6 is needed because the literal starts with a zero byte and would
    // otherwise make an empty string. The bytes are the icon directory: reserved 0, type 1, one
    // image, each a little-endian 16-bit number.
    std::vector<uint8_t> ico = test::Bytes(std::string("\0\0\1\0\1\0", 6));
    // 6 bytes of directory plus one 16-byte entry. No picture data follows, so the size can only
    // come from the entry.
    ico.resize(22);
    // Icon sides are single bytes, and 0 stands for 256, which does not fit.
    ico[6] = 0;   // 256 wide
    ico[7] = 48;  // 48 high
    WriteFile(dir.Path() / "a.ico", ico);
    const FileInspection inspection = ImageFileInspection::Inspect((dir.Path() / "a.ico").string());
    EXPECT_EQ(inspection.File->DetectedFormat, "ICO");
    EXPECT_EQ(inspection.Image.Width, 256);
    EXPECT_EQ(inspection.Image.Height, 48);
    // The failure to read metadata adds its warning without undoing the format and size found in
    // the header.
    ASSERT_EQ(inspection.Warnings.size(), 1u);
    EXPECT_TRUE(inspection.Warnings[0].starts_with("Metadata could not be read: ")) << inspection.Warnings[0];
}

TEST(ImageFileInspection, PsdWrittenByImageMagick) {
    const FileInspection inspection = InspectFixture("imagemagick.psd");
    // The resource blocks exiftool lists for the same file, in file order.
    std::ifstream listed(FixturePath("imagemagick.psd.resources"));
    std::vector<PsdResourceBlock> expected;
    // Reads pairs of a hexadecimal id and a decimal length until the stream runs out. If the
    // listing cannot be opened the loop does not run, and the count check after it fails instead
    // of comparing two empty lists.
    for (std::string id, length; listed >> id >> length;)
        expected.push_back(
            {static_cast<uint16_t>(std::stoul(id, nullptr, 16)), static_cast<uint32_t>(std::stoul(length))});
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(inspection.PsdResources, expected);

    EXPECT_EQ(Rows(inspection),
              (std::vector<std::string>{"PSD/Version=PSD", "PSD/Declared color mode=Rgb", "PSD/Declared channels=4",
                                        "PSD Resource/0x03ED Resolution info=H 300 ppi, V 300 ppi",
                                        "PSD Resource/0x0404 IPTC=(2,120) Hello; (2,5) Test",
                                        "PSD Resource/0x040F ICC profile=present (2576 bytes)"}));
    // Index 3 is the first resource row, after the three PSD header rows. 16 is the payload size
    // of the resolution block.
    EXPECT_EQ(inspection.Metadata[3].ByteLength, 16);
    EXPECT_EQ(inspection.File->DetectedFormat, "PSD");
    const ImageFacts& image = inspection.Image;
    EXPECT_EQ(image.Width, 20);
    EXPECT_EQ(image.Height, 10);
    EXPECT_EQ(image.ChannelCount, 4);
    // RGB needs three channels, and the file declares four.
    EXPECT_TRUE(image.HasAlpha);
    EXPECT_EQ(image.BitDepth, 8);
    EXPECT_EQ(image.ColorMode, ColorMode::Rgb);
    EXPECT_EQ(image.LayerCount, 1);
    EXPECT_EQ(image.ResolutionPpi, 300.0);
    EXPECT_TRUE(inspection.Warnings.empty());
}

TEST(ImageFileInspection, NativeDocument) {
    const test::TempDir dir;
    NativeDocumentResult document;
    document.Name = "Poster";
    document.CanvasWidth = 640;
    document.CanvasHeight = 480;
    document.ResolutionPpi = 150;
    document.BitsPerChannel = BitsPerChannel::Sixteen;
    document.ColorMode = ColorMode::Cmyk;
    // The second layer is smaller than the canvas; the size reported further down has to be that
    // of the canvas.
    document.Layers = {Layer::NewTransparent("A", 640, 480), Layer::NewTransparent("B", 4, 4)};
    document.ActiveLayerId = 7;
    document.Palette = {{1, 2, 3}, {4, 5, 6}};
    // 5000 filler bytes that form no picture: the preview row can be built only from the stored
    // sides and the byte count, without decoding.
    document.Preview = NativePreview{std::vector<uint8_t>(5000, 1), 256, 128};
    const fs::path path = dir.Path() / "poster.zamo";
    ZamoNativeCodec::SaveNativeDocument(document, path);

    const FileInspection inspection = ImageFileInspection::Inspect(path.string());
    EXPECT_EQ(Rows(inspection),
              (std::vector<std::string>{"Zamo/Document name=Poster", "Zamo/Color mode=Cmyk",
                                        "Zamo/Bits per channel=Sixteen", "Zamo/Active layer id=7",
                                        "Zamo/Palette entries=2", "Zamo/Embedded preview=256x128 (5000 bytes)"}));
    EXPECT_EQ(inspection.File->DetectedFormat, "Zamo");
    EXPECT_EQ(inspection.Image.Width, 640);
    EXPECT_EQ(inspection.Image.BitDepth, 16);
    EXPECT_EQ(inspection.Image.ColorMode, ColorMode::Cmyk);
    EXPECT_EQ(inspection.Image.ResolutionPpi, 150.0);
    EXPECT_EQ(inspection.Image.LayerCount, 2);
    // The native route leaves the channel count unset although it does report alpha, so callers
    // must not expect one to imply the other.
    EXPECT_EQ(inspection.Image.ChannelCount, std::nullopt);
    EXPECT_TRUE(inspection.Image.HasAlpha);

    // A damaged native file is one warning; the legacy extensions take the same route.
    WriteFile(dir.Path() / "broken.durv", test::Bytes("DURV"));
    EXPECT_EQ(ImageFileInspection::Inspect((dir.Path() / "broken.durv").string()).Warnings,
              std::vector<std::string>{"Reading 'broken.durv' failed: Not a valid ZAMO or legacy DURV file"});
}

// Answers from the path alone and opens no file, which lets the KRA route be tested with paths
// that need not exist. The two layers differ in size, so the reported 30 by 20 cannot have come
// from the small one.
class FakeKraImporter : public IKraLayerImporter {
public:
    LayerList ImportKra(const std::string& path) const override {
        // Takes the failing path: the exception must not leave Inspect but turn into a warning
        // carrying its message.
        if (path.ends_with("bad.kra")) throw ZamoException("Not a KRA archive.");
        return {Layer::NewTransparent("Paint", 30, 20), Layer::NewTransparent("Ink", 5, 5)};
    }
};

TEST(ImageFileInspection, KraThroughTheImporter) {
    const FakeKraImporter kra;
    // The importer is handed over as a pointer to a local object, which lives until the test ends.
    const FileInspection inspection = ImageFileInspection::Inspect("/tmp/sketch.kra", &kra);
    EXPECT_EQ(Rows(inspection), std::vector<std::string>{"KRA/Imported layers=2"});
    EXPECT_EQ(inspection.Image.Width, 30);
    EXPECT_EQ(inspection.Image.Height, 20);
    EXPECT_EQ(inspection.Image.LayerCount, 2);
    EXPECT_TRUE(inspection.Image.HasAlpha);
    EXPECT_EQ(inspection.File->DetectedFormat, "KRA");
    EXPECT_EQ(ImageFileInspection::Inspect("/tmp/bad.kra", &kra).Warnings,
              std::vector<std::string>{"Reading 'bad.kra' failed: Not a KRA archive."});
    // Without the importer argument the same path gives a warning, not a crash or an empty
    // success.
    EXPECT_EQ(ImageFileInspection::Inspect("/tmp/sketch.kra").Warnings,
              std::vector<std::string>{"Reading 'sketch.kra' failed: KRA files cannot be read by this build."});
}

}  // namespace
}  // namespace zamo
