#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/Errors.h"
#include "io/ImageCodecs.h"
#include "io/IoFacade.h"
#include "io/IoTestSupport.h"

namespace zamo {
namespace {

TEST(IoFacade, LoadsAFileAsLayerData) {
    test::TempDir dir;
    const std::filesystem::path path = dir.Path() / "holiday.final.png";
    const std::vector<uint8_t> png = test::Fixture("decode/rgba8.png");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());

    const ImageLayerData first = IoFacade::LoadImage(path);
    EXPECT_EQ(first.Name, "holiday.final");
    EXPECT_EQ(first.Image.Width, 32);
    EXPECT_EQ(first.Image.Height, 24);
    EXPECT_EQ(first.Image.Rgba, test::Fixture("decode/rgba8.rgba"));
    const ImageLayerData second = IoFacade::LoadImage(path);
    EXPECT_NE(first.Id, second.Id);
}

TEST(IoFacade, LoadsBytesByTheExtensionOfTheirName) {
    const std::vector<uint8_t> png = test::Fixture("decode/rgba8.png");
    const ImageLayerData layer = IoFacade::LoadImage(png, "/tmp/clip board.PNG");
    EXPECT_EQ(layer.Name, "clip board");
    EXPECT_EQ(layer.Image.Rgba, test::Fixture("decode/rgba8.rgba"));
    // The name's extension picks the codec even when the bytes say otherwise.
    EXPECT_EQ(test::MessageOf([&] { IoFacade::LoadImage(png, "scan.TGA"); }), "Palette TGA images are not supported.");
}

TEST(IoFacade, LayerIdsAreNeverZeroOrTheTopValues) {
    std::set<uint64_t> seen;
    for (int i = 0; i < 10000; ++i) {
        const uint64_t id = IoFacade::NewLayerId();
        EXPECT_GE(id, 1u);
        EXPECT_LE(id, (uint64_t{1} << 63) - 2);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 10000u);
}

TEST(IoFacade, SavesAtomically) {
    test::TempDir dir;
    const std::vector<uint8_t> pixels = test::NoiseImage(16, 9, 4);
    const std::filesystem::path path = dir.Path() / "out.image";
    IoFacade::SaveImage(pixels, 16, 9, path, "PNG", nullptr);
    const std::vector<uint8_t> written = test::ReadBytes(path);
    EXPECT_EQ(written, IoFacade::EncodeImage(pixels, 16, 9, "png", nullptr));
    EXPECT_EQ(ImageCodecs::LoadRgba(written, "png").Rgba, pixels);

    // A failed save leaves the earlier file as it was and no temporary file.
    EXPECT_THROW(IoFacade::SaveImage(pixels, 16, 9, path, "svg", nullptr), ZamoException);
    EXPECT_THROW(IoFacade::SaveImage(pixels, 16, 10, path, "png", nullptr), ArgumentError);
    EXPECT_EQ(test::ReadBytes(path), written);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace zamo
