#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ByteOrder.h"
#include "io/AllocationProbe.h"
#include "io/DocumentMemory.h"
#include "io/HostileWebp.h"
#include "io/ImageCodecs.h"
#include "io/IoTestSupport.h"
#include "io/ico/IcoCodec.h"
#include "io/inspection/ImageFileInspection.h"
#include "io/inspection/ImageMetadataReader.h"
#include "io/library/LibraryRasterCodec.h"

namespace zamo {
namespace {

using test::MessageOf;

// Files made by tests/data/io/hostile/make-fixtures.py: headers that declare
// far more than their bytes hold, behind valid checksums. Each is refused
// with its reader's message, and no single allocation on the way may exceed
// the probe's slack: none of them justifies any buffer of its size, however
// much memory there is.
struct HostileFile {
    const char* Name;
    const char* Extension;
    const char* Message;
};

const HostileFile HostileFiles[] = {
    {"png-wide.png", "png", "The image declares an invalid dimension."},
    {"webp-small-frame.webp", "webp", "The image declares more pixels than its data can hold."},
    {"webp-no-frame.webp", "webp", "The image declares more pixels than its data can hold."},
    {"webp-lossy-stretched.webp", "webp", "The image declares more pixels than its data can hold."},
    {"webp-lossless-codes.webp", "webp", "The image could not be decoded (ErrorInInput)."},
    {"tiff-jpeg-strip.tif", "tif",
     "TIFF decode failed: strip 0 holds 159 bytes, too few for the 331537339 it declares"},
    {"tiff-empty-second-strip.tif", "tif",
     "TIFF decode failed: strip 1 holds 0 bytes, too few for the 8388608 it declares"},
#if ZAMO_WITH_EXR
    {"exr-wide-window.exr", "exr", "OpenEXR data window 0,0..131088,10 is empty or too large to decode"},
    {"exr-short-chunks.exr", "exr", "OpenEXR decode failed: chunk 0 declares 136 bytes for 505888 bytes of pixels"},
    {"exr-table-into-header.exr", "exr", "OpenEXR decode failed: chunk 0 starts inside the header"},
    {"exr-huge-attribute.exr", "exr", "Not a valid OpenEXR image: the header is damaged"},
    {"exr-huge-chunks.exr", "exr", "OpenEXR data window 0,0..99999,63 is empty or too large to decode"},
#endif
#if ZAMO_WITH_AVIF
    {"avif-huge.avif", "avif", "AVIF decode failed: 28 bytes of image data cannot hold 16384x16384 pixels"},
#endif
};

std::vector<uint8_t> Hostile(const std::string& name) { return test::Fixture("hostile/" + name); }

TEST(HostileFiles, AreRefusedBeforeAnythingTheirSizeIsAllocated) {
    const DocumentMemory::ScopedBudget budget(uint64_t{64} << 30);
    for (const HostileFile& file : HostileFiles) {
        SCOPED_TRACE(file.Name);
        const std::vector<uint8_t> bytes = Hostile(file.Name);
        const test::AllocationProbe probe;
        EXPECT_EQ(MessageOf([&] { ImageCodecs::LoadRgba(bytes, file.Extension); }), file.Message);
        EXPECT_TRUE(probe.Within(0)) << probe.Largest();
    }
}

// An icon entry holding the PNG: its 6-byte header and one 16-byte entry.
std::vector<uint8_t> IconAround(const std::vector<uint8_t>& png) {
    std::vector<uint8_t> icon = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0};
    icon.resize(22);
    StoreU32LE(icon.data() + 14, static_cast<uint32_t>(png.size()));
    StoreU32LE(icon.data() + 18, 22);
    icon.insert(icon.end(), png.begin(), png.end());
    return icon;
}

TEST(HostileFiles, TheWidePngIsRefusedOnEveryRouteToTheLibrary) {
    const std::vector<uint8_t> png = Hostile("png-wide.png");
    const std::string dimension = "The image declares an invalid dimension.";
    const test::AllocationProbe probe;
    EXPECT_EQ(MessageOf([&] { ImageCodecs::LoadRgba(png, ""); }), dimension);
    EXPECT_EQ(MessageOf([&] { IcoCodec::Decode(IconAround(png)); }), dimension);
    const FileInspection inspection =
        ImageFileInspection::Inspect((std::filesystem::path(ZAMO_TEST_DATA_DIR) / "io/hostile/png-wide.png").string());
    EXPECT_TRUE(probe.Within(0)) << probe.Largest();
    // The inspection reports the size the header declares.
    ASSERT_TRUE(inspection.File);
    EXPECT_EQ(inspection.File->DetectedFormat, "PNG");
    EXPECT_EQ(inspection.Image.Width, 2147483647);
    EXPECT_EQ(inspection.Image.Height, 1);
}

TEST(HostileFiles, AnImageTooLargeForTheMemoryIsRefusedBeforeTheLibraryDecodesIt) {
    const DocumentMemory::ScopedBudget budget(64 << 20);
    const std::vector<uint8_t> huge = test::HugeLosslessWebp();
    {
        const test::AllocationProbe probe;
        EXPECT_EQ(MessageOf([&] { ImageCodecs::LoadRgba(huge, "webp"); }),
                  "The WebP image of 10000 x 10000 pixels needs 1908 MiB of memory; 64 MiB are available.");
        EXPECT_TRUE(probe.Within(0)) << probe.Largest();
    }
    // An image that fits the same budget decodes.
    const std::vector<uint8_t> rgba(64 * 48 * 4, 200);
    const RgbaImage small = ImageCodecs::LoadRgba(LibraryRasterCodec::EncodeWebp(rgba, 64, 48, 90, true), "webp");
    EXPECT_EQ(small.Width, 64);
    EXPECT_EQ(small.Rgba, rgba);
}

// Lossy data is bounded by the prediction modes its first partition holds;
// a flat image, its best case, still decodes at either end of the quality
// scale.
TEST(HostileFiles, AFlatLossyWebpStillDecodes) {
    std::vector<uint8_t> rgba(size_t{2000} * 1500 * 4, 255);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 40, rgba[i + 1] = 120;
    for (const int32_t quality : {1, 100}) {
        SCOPED_TRACE(quality);
        const std::vector<uint8_t> file = LibraryRasterCodec::EncodeWebp(rgba, 2000, 1500, quality, false);
        const RgbaImage flat = ImageCodecs::LoadRgba(file, "webp");
        EXPECT_EQ(flat.Width, 2000);
        EXPECT_EQ(flat.Height, 1500);
        EXPECT_FALSE(flat.RowsDecoded);
        EXPECT_NEAR(flat.Rgba[rgba.size() - 3], 120, 4) << "the last pixel's green";
    }
}

// The machine's budget: what is available less the system's margin, but a
// busy machine (little available, as under a parallel build) still opens a
// small document rather than refusing an 8 x 6 file for "0 KiB".
TEST(HostileFiles, TheMachinesBudgetKeepsAMarginAndNeverRefusesASmallDocument) {
    constexpr uint64_t mib = uint64_t{1} << 20, gib = mib << 10;
    const struct {
        uint64_t Total, Available, Budget;
    } cases[] = {
        {24 * gib, 10 * gib, 10 * gib - 24 * gib / 16},  // a sixteenth kept
        {4 * gib, 2 * gib, 2 * gib - 512 * mib},         // at least 512 MiB kept
        {24 * gib, 900 * mib, 256 * mib},                // busy: the small-document floor
        {24 * gib, 0, 256 * mib},
        {1 * gib, 0, 64 * mib},  // a small machine's floor is a sixteenth of it
        {0, 0, 256 * mib},       // memory unknown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Total / mib) + " MiB total, " + std::to_string(c.Available / mib) + " available");
        EXPECT_EQ(DocumentMemory::BudgetFromMachine(c.Total, c.Available), c.Budget);
    }
    // A document far beyond the floor is still refused on a busy machine.
    EXPECT_LT(DocumentMemory::BudgetFromMachine(24 * gib, 0), DocumentMemory::EstimateBytes(10000, 10000, 0));
}

// exiv2 lets std::overflow_error out for this RIFF size; it arrives as ours.
TEST(HostileFiles, MetadataErrorsOfEveryKindArriveAsIoErrors) {
    const std::vector<uint8_t> riff = Hostile("metadata-riff-overflow.webp");
    EXPECT_THROW(ImageMetadataReader::Read(riff), IoError);
    EXPECT_EQ(MessageOf([&] { ImageMetadataReader::Read(riff); }), "Overflow in addition");
}

}  // namespace
}  // namespace zamo
