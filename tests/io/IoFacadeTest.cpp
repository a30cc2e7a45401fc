/*
 * Follows images through IoFacade from file or bytes to a raster layer and back to a file. Loading
 * is checked for pixels, layer name, fresh ids and the note left by a cut file; saving is checked
 * for what it writes and for leaving the old file intact on failure. Fixtures provide a 32 x 24
 * PNG with its known pixels, and tests that write use a temporary directory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/Errors.h"
#include "io/FileReadNotes.h"
#include "io/ImageCodecs.h"
#include "io/IoFacade.h"
#include "io/IoTestSupport.h"

namespace zamo {
namespace {

TEST(IoFacade, LoadsAFileAsARasterLayer) {
    test::TempDir dir;
    const std::filesystem::path path = dir.Path() / "holiday.final.png";
    const std::vector<uint8_t> png = test::Fixture("decode/rgba8.png");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());

    const std::shared_ptr<Layer> first = IoFacade::LoadImage(path);
    // Only the last extension is removed, so the inner dot survives.
    EXPECT_EQ(first->Name, "holiday.final");
    EXPECT_EQ(first->Type, LayerType::Raster);
    EXPECT_EQ(first->Width, 32u);
    EXPECT_EQ(first->Height, 24u);
    EXPECT_EQ(first->Pixels, test::Fixture("decode/rgba8.rgba"));
    EXPECT_EQ(first->Opacity, 1.0f);
    EXPECT_TRUE(first->Visible);
    EXPECT_NE(first->Id, 0u);
    // Loading the same file twice must give two layers with different ids.
    EXPECT_NE(IoFacade::LoadImage(path)->Id, first->Id);
    EXPECT_FALSE(first->ImportNotes);
}

TEST(IoFacade, ACutFileOpensWithANoteOfTheRowsItKept) {
    const std::vector<uint8_t> png = test::Fixture("decode/rgba8.png");
    // Keeps the first two thirds of the bytes, so the header survives and the pixel data stops
    // partway.
    const std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() * 2 / 3));
    const RgbaImage decoded = IoFacade::DecodeImage(cut, "cut.png");
    ASSERT_TRUE(decoded.RowsDecoded);
    const std::shared_ptr<Layer> layer = IoFacade::LoadImage(cut, "cut.png");
    ASSERT_TRUE(layer->ImportNotes);
    ASSERT_EQ(layer->ImportNotes->size(), 1u);
    const std::string& note = layer->ImportNotes->front();
    // The row count is taken from the decoder and not written in, so the test does not depend on
    // where the cut falls. The 24 is the full height.
    EXPECT_EQ(note, "image.ended-early:" + std::to_string(*decoded.RowsDecoded) + "->24");
    EXPECT_EQ(FileReadNotes::Describe(note), "The file ended early: " + std::to_string(*decoded.RowsDecoded) +
                                                 " of 24 rows were decoded in full; the rest is transparent or "
                                                 "incomplete.");
}

TEST(IoFacade, LoadsBytesByTheExtensionOfTheirName) {
    const std::vector<uint8_t> png = test::Fixture("decode/rgba8.png");
    const std::shared_ptr<Layer> layer = IoFacade::LoadImage(png, "/tmp/clip board.PNG");
    EXPECT_EQ(layer->Name, "clip board");
    EXPECT_EQ(layer->Pixels, test::Fixture("decode/rgba8.rgba"));
    // The name's extension picks the codec even when the bytes say otherwise.
    EXPECT_EQ(test::MessageOf([&] { IoFacade::LoadImage(png, "scan.TGA"); }), "Palette TGA images are not supported.");
}

TEST(IoFacade, LayerIdsAreNeverZeroOrTheTopValues) {
    std::set<uint64_t> seen;
    for (int i = 0; i < 10000; ++i) {
        const uint64_t id = IoFacade::NewLayerId();
        EXPECT_GE(id, 1u);
        // The highest id allowed is 2^63 - 2, which also fits a signed 64-bit integer.
        EXPECT_LE(id, (uint64_t{1} << 63) - 2);
        seen.insert(id);
    }
    // A set drops duplicates, so one repeated id would make it smaller than 10000.
    EXPECT_EQ(seen.size(), 10000u);
}

TEST(IoFacade, SavesTheLayersPixelsAtomically) {
    test::TempDir dir;
    const std::shared_ptr<Layer> layer = Layer::WithPixels("art", 16, 9, test::NoiseImage(16, 9, 4), LayerType::Raster);
    // The ending ".image" names no format here: the separate "PNG" argument picks the encoder, in
    // either case.
    const std::filesystem::path path = dir.Path() / "out.image";
    IoFacade::SaveImage(*layer, path, "PNG", nullptr);
    const std::vector<uint8_t> written = test::ReadBytes(path);
    EXPECT_EQ(written, IoFacade::EncodeImage(*layer, "png", nullptr));
    EXPECT_EQ(ImageCodecs::LoadRgba(written, "png").Rgba, layer->Pixels);

    // A failed save leaves the earlier file as it was and no temporary file.
    EXPECT_THROW(IoFacade::SaveImage(*layer, path, "svg", nullptr), ZamoException);
    // The buffer still holds 16 * 9 * 4 = 576 bytes while 16 x 10 needs 640, so encoding must
    // refuse.
    layer->Height = 10;
    EXPECT_THROW(IoFacade::SaveImage(*layer, path, "png", nullptr), ArgumentError);
    EXPECT_EQ(test::ReadBytes(path), written);
    // The distance between the iterators counts directory entries; a leftover temporary file would
    // make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace zamo
